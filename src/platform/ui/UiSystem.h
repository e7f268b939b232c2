// The UI as a whole: the canvases of a scene in draw order, layout before drawing, the pointer-over-UI
// test, and turning pointer presses into button clicks and slider drags. It owns only the state of the
// pointer that is down; the elements are the scene's. Static, main thread only; each call works on the
// given scene or, by default, Scene::Current().
#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace Platform {

class Canvas;
class Scene;
class SceneObject;
class UiGraphic;

// Screen positions are pixels, origin bottom-left, y up (see Screen). Nothing needs installing: a
// backend or the input module calls PointerDown / PointerMove / PointerUp as the primary pointer
// changes, and the renderer calls Layout and Graphics once per frame.
class UiSystem {
public:
    // Root canvases that are active and enabled, by sort order (ties keep hierarchy order).
    static std::vector<Canvas*> Canvases(Scene* scene = nullptr);
    // Every displayed graphic in draw order, back to front: canvases by sort order, within a canvas
    // in hierarchy order (a parent before its children, earlier siblings first).
    static std::vector<UiGraphic*> Graphics(Scene* scene = nullptr);
    // Fits every root canvas to the screen and brings every element's Transform up to date.
    static void Layout(Scene* scene = nullptr);

    // Pointer targets under the point, front to back: displayed, RaycastTarget, not below a canvas
    // group that lets raycasts through, and hit by their shape.
    static std::vector<UiGraphic*> RaycastAll(glm::vec2 screenPoint, Scene* scene = nullptr);
    static UiGraphic* Raycast(glm::vec2 screenPoint, Scene* scene = nullptr);
    static bool IsPointerOverUi(glm::vec2 screenPoint, Scene* scene = nullptr);

    // The front-most target under a press decides: the nearest Button or Slider on its object or above
    // takes the press. A Button clicks when the pointer comes up over the same Button; a Slider follows
    // the pointer until it comes up. A second down without an up cancels the first press.
    static void PointerDown(glm::vec2 screenPoint);
    static void PointerMove(glm::vec2 screenPoint);
    // Returns whether the release clicked a button.
    static bool PointerUp(glm::vec2 screenPoint);
    // The press ends without a click (the pointer left the window, the app lost focus).
    static void PointerCancel();
    static bool IsPointerDown();

    // Forgets the pointer state (tests; a new scene).
    static void Reset();

    // Building blocks for code-made UI: an object with a Canvas, a RectTransform and (optionally) a
    // CanvasScaler, and a child element with a RectTransform. Both are attached to the scene at once.
    static SceneObject& CreateCanvas(Scene& scene, std::string name, SceneObject* parent = nullptr,
                                     bool withScaler = true);
    static SceneObject& CreateElement(SceneObject& parent, std::string name);
};

}  // namespace Platform
