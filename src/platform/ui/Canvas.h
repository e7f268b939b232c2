// The root of a screen-space UI tree: sizes its RectTransform to the screen (through a CanvasScaler
// on the same object when there is one) and orders itself against other canvases. It owns no drawing;
// the renderer and UiSystem walk the tree below it.
#pragma once
#include <cstdint>

#include "platform/scene/Component.h"

namespace Platform {

class RectTransform;
class CanvasScaler;

// A canvas is drawn over the 3D view. Its world units are screen pixels (origin bottom-left, y up):
// the root canvas object is placed at the screen's centre with scale = scale factor, so its rectangle
// in canvas units is the screen size divided by the scale factor. A root canvas lives at the scene's
// roots or under objects without any offset, rotation or scale of their own. A canvas below another
// one is an ordinary part of that tree (its sort order is not used). Needs a RectTransform on the same
// object. Main thread only.
class Canvas final : public Component {
public:
    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

    bool IsRootCanvas() const;
    // The outermost canvas at or above this one.
    Canvas* RootCanvas();
    // Screen pixels per canvas unit (1 without a scaler).
    float ScaleFactor() const;

    // Re-sizes the root canvas to the screen when the screen or the scaler changed; cheap otherwise.
    void Refresh();

    void OnCreate() override { Refresh(); }
    void OnAfterFrame() override { Refresh(); }
    void Reflect(Reflector& r) override;

private:
    int _sortOrder = 0;
    bool _reportedMissingRect = false;
};

}  // namespace Platform
