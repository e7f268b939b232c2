/*
 * Queries build on one another: Canvases feeds Graphics, Graphics feeds RaycastAll, and Raycast
 * takes its front hit. The pointer calls use that hit to find a Button or Slider and remember it
 * in one static PointerState from press to release. Lists are rebuilt from the scene on each call,
 * so keep repeated queries in a frame few. Hit tests read the rect transforms, which Layout brings
 * up to date.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiGraphic.h"

namespace Platform {

namespace {
// At most one of Held and Dragged is set per press; both stay empty when it lands on nothing
// usable. They are Refs, resolved again at each use and checked for null, because the press spans
// many frames.
struct PointerState {
    bool Down = false;
    Ref<Button> Held;
    Ref<Slider> Dragged;
};
PointerState& Pointer() {
    static PointerState state;
    return state;
}

Scene* Resolve(Scene* scene) { return scene ? scene : Scene::Current(); }

// The press handler of a target: the nearest enabled Button or Slider on its object or above.
// Either kind stops the search, interactable or not, so a disabled button still swallows the press.
void FindHandler(const SceneObject& target, Button*& button, Slider*& slider) {
    // Callers pass uninitialised pointers, so both are cleared before the search can end without a
    // match.
    button = nullptr;
    slider = nullptr;
    for (const SceneObject* o = &target; o; o = o->Parent()) {
        // Buttons are looked at before sliders, so an object carrying both enabled gives the press
        // to its Button.
        for (Button* b : o->GetComponents<Button>())
            if (b->Enabled()) return void(button = b);
        for (Slider* s : o->GetComponents<Slider>())
            if (s->Enabled()) return void(slider = s);
    }
}
}  // namespace

std::vector<Canvas*> UiSystem::Canvases(Scene* scene) {
    std::vector<Canvas*> out;
    scene = Resolve(scene);
    if (!scene) return out;
    for (const auto& root : scene->Roots())
        for (Canvas* c : root->GetComponentsInChildren<Canvas>())
            if (c->Enabled() && c->IsRootCanvas()) out.push_back(c);
    // Stability keeps hierarchy order on ties: sort orders 1, 0, 1 come out as the 0, then the two
    // 1s as they were found.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->SortOrder() < b->SortOrder(); });
    return out;
}

std::vector<UiGraphic*> UiSystem::Graphics(Scene* scene) {
    std::vector<UiGraphic*> out;
    for (Canvas* canvas : Canvases(scene))
        for (UiGraphic* g : canvas->GetObject().GetComponentsInChildren<UiGraphic>())
            if (g->IsDisplayed()) out.push_back(g);
    return out;
}

void UiSystem::Layout(Scene* scene) {
    for (Canvas* canvas : Canvases(scene)) {
        // The canvas is refreshed before its rects, since they are placed within it.
        canvas->Refresh();
        // Depth-first, so every parent is placed before its children measure against it.
        for (RectTransform* rect : canvas->GetObject().GetComponentsInChildren<RectTransform>(true))
            rect->Sync();
    }
}

std::vector<UiGraphic*> UiSystem::RaycastAll(glm::vec2 screenPoint, Scene* scene) {
    std::vector<UiGraphic*> hits;
    for (UiGraphic* g : Graphics(scene))
        if (g->RaycastTarget() && CanvasGroup::AllowsRaycasts(g->GetObject()) && g->HitTest(screenPoint))
            hits.push_back(g);
    // Graphics runs back to front, so reversing puts the last drawn first, which is the hit
    // Raycast returns.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

UiGraphic* UiSystem::Raycast(glm::vec2 screenPoint, Scene* scene) {
    const auto hits = RaycastAll(screenPoint, scene);
    return hits.empty() ? nullptr : hits.front();
}

bool UiSystem::IsPointerOverUi(glm::vec2 screenPoint, Scene* scene) {
    return Raycast(screenPoint, scene) != nullptr;
}

void UiSystem::PointerDown(glm::vec2 screenPoint) {
    if (Pointer().Down) PointerCancel();
    PointerState& p = Pointer();
    // Set before the raycast, so a press on empty space still counts as down until its release or
    // a cancel.
    p.Down = true;
    UiGraphic* target = Raycast(screenPoint);
    if (!target) return;
    Button* button;
    Slider* slider;
    FindHandler(target->GetObject(), button, slider);
    if (button && button->IsInteractable()) {
        p.Held = Ref<Button>(button);
        button->BeginHold();
    } else if (slider && slider->IsInteractable()) {
        p.Dragged = Ref<Slider>(slider);
        slider->SetValueFromScreenPoint(screenPoint);
    }
}

void UiSystem::PointerMove(glm::vec2 screenPoint) {
    PointerState& p = Pointer();
    if (!p.Down) return;
    // Only a drag reacts to movement; a held button is judged again at release. A slider that
    // stops being interactable mid-drag ignores moves but stays the drag target.
    if (Slider* slider = p.Dragged.Get(); slider && slider->IsInteractable())
        slider->SetValueFromScreenPoint(screenPoint);
}

bool UiSystem::PointerUp(glm::vec2 screenPoint) {
    PointerState& p = Pointer();
    if (!p.Down) return false;
    Button* held = p.Held.Get();
    if (Slider* slider = p.Dragged.Get(); slider && slider->IsInteractable())
        slider->SetValueFromScreenPoint(screenPoint);
    // The state is cleared before EndHold and Press run, so code they call already sees the
    // pointer as up. The held button was copied out above for this reason.
    p = PointerState{};
    if (!held) return false;
    // The hold ends wherever the release lands; only the click depends on the target found below.
    held->EndHold();
    UiGraphic* target = Raycast(screenPoint);
    if (!target) return false;
    Button* button;
    Slider* slider;
    FindHandler(target->GetObject(), button, slider);
    // The same search as on press must lead to the same button, so releasing on another child of
    // that button still clicks, while sliding onto a neighbour does not.
    return button == held && held->Press();
}

void UiSystem::PointerCancel() {
    PointerState& p = Pointer();
    if (Button* held = p.Held.Get()) held->EndHold();
    p = PointerState{};
}

bool UiSystem::IsPointerDown() { return Pointer().Down; }

void UiSystem::Reset() { PointerCancel(); }

SceneObject& UiSystem::CreateCanvas(Scene& scene, std::string name, SceneObject* parent, bool withScaler) {
    // The object gets its components while still detached, then enters the scene complete.
    auto tree = SceneObject::Create(std::move(name));
    tree->AddComponent<RectTransform>();
    if (withScaler) tree->AddComponent<CanvasScaler>();
    tree->AddComponent<Canvas>();
    return scene.Add(std::move(tree), parent);
}

SceneObject& UiSystem::CreateElement(SceneObject& parent, std::string name) {
    auto element = SceneObject::Create(std::move(name));
    element->AddComponent<RectTransform>();
    return parent.AddChild(std::move(element));
}

}  // namespace Platform
