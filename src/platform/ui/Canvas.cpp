/*
 * Fits a root canvas to the screen and answers where a canvas stands among nested ones. Refresh
 * runs on creation and after each frame, takes the scale factor from an enabled CanvasScaler or
 * falls back to 1, and leaves nested canvases alone.
 */
#include "platform/ui/Canvas.h"

#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace Platform {

PLATFORM_COMPONENT(Canvas);

bool Canvas::IsRootCanvas() const {
    // The search starts at the parent, since this canvas would otherwise find itself.
    SceneObject* parent = GetObject().Parent();
    return !parent || !parent->GetComponentInParent<Canvas>();
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    // Walks on to the top without stopping, so the last canvas found is the outermost.
    for (SceneObject* o = GetObject().Parent(); o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

float Canvas::ScaleFactor() const {
    const CanvasScaler* scaler = GetObject().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->Enabled()) return 1.0f;
    return scaler->ComputeScaleFactor(Screen::Size());
}

void Canvas::Refresh() {
    if (!ObjectPtr() || !IsRootCanvas()) return;
    RectTransform* rect = GetObject().GetComponent<RectTransform>();
    if (!rect) {
        // Refresh runs every frame, so the flag limits this to one error per canvas.
        if (!_reportedMissingRect) Log::Error("Canvas '" + GetObject().Name() + "' has no RectTransform");
        _reportedMissingRect = true;
        return;
    }
    const glm::vec2 screen = Screen::Size();
    const float scale = ScaleFactor();
    // A 1920x1080 screen at scale 1.5 gives a 1280x720 rectangle, which the local scale below
    // turns back into screen pixels.
    const glm::vec2 size = screen / scale;
    if (rect->AnchorMin() != glm::vec2(0.0f) || rect->AnchorMax() != glm::vec2(0.0f))
        rect->SetAnchors({0, 0}, {0, 0});
    if (rect->Pivot() != glm::vec2(0.5f)) rect->SetPivot(glm::vec2(0.5f));
    if (rect->SizeDelta() != size) rect->SetSizeDelta(size);
    Transform& transform = GetObject().GetTransform();
    const glm::vec3 position = transform.Position();
    const glm::vec3 wanted(screen * 0.5f, position.z);
    if (position != wanted) transform.SetPosition(wanted);
    if (transform.LocalScale() != glm::vec3(scale)) transform.SetLocalScale(glm::vec3(scale));
    if (transform.LocalRotation() != glm::quat(1, 0, 0, 0)) transform.SetLocalRotation(glm::quat(1, 0, 0, 0));
    rect->Sync();
}

void Canvas::Reflect(Reflector& r) { r.Field("SortOrder", _sortOrder); }

}  // namespace Platform
