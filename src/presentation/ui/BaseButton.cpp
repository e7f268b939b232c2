/*
 * Wraps a platform button with labels, a single callback and the events raised on a click.
 * OnEnable finds the button and subscribes OnClick, which filters the click and then runs the
 * callback, PressedEvent and the click sound event in that order. The sound event is shared by all
 * buttons, so one subscriber can serve them all. SetText and SetCallback return the button for
 * chaining.
 */
#include "presentation/ui/BaseButton.h"

#include <cmath>

#include "platform/image/Image.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"

namespace Pellomar {

PLATFORM_COMPONENT(BaseButton);

Platform::Event<std::int32_t>& BaseButton::ClickSoundEvent() {
    // Starts with one handler that does nothing, so the list is never empty.
    static Platform::Event<std::int32_t>& event = []() -> Platform::Event<std::int32_t>& {
        static Platform::Event<std::int32_t> e;
        // The address of this static serves as a key that no other object can share.
        static const int key = 0;
        e.Subscribe(Platform::EventKey(&key), [](std::int32_t) {});
        return e;
    }();
    return event;
}

void BaseButton::Reflect(Platform::Reflector& r) {
    BaseUIBehaviour::Reflect(r);
    r.Ref("Image", _image);
    r.Ref("Button", _button);
    r.Field("IgnoreTransparentPixel", _ignoreTransparentPixel);
    r.Refs("Texts", _texts);
    r.Field("ClickSound", _clickSound);
}

// Reads the first label only, as SetTextValue gives all of them the same text.
std::string BaseButton::Text() const {
    if (_texts.empty() || !_texts.front()) return {};
    return _texts.front()->Text();
}

void BaseButton::SetTextValue(const std::string& text) {
    for (auto& label : _texts)
        if (label) label->SetText(text);
}

BaseButton* BaseButton::SetText(const std::string& text) {
    SetTextValue(text);
    return this;
}

// Replaces the earlier callback; further listeners belong on PressedEvent.
BaseButton* BaseButton::SetCallback(std::function<void()> listener) {
    _callback = std::move(listener);
    return this;
}

void BaseButton::SetInteractable(bool interactable) {
    if (_button) _button->SetInteractable(interactable);
}

void BaseButton::OnEnable() {
    if (!_button) _button = Platform::Ref<Platform::Button>(GetObject().GetComponent<Platform::Button>());
    if (!_button) return;
    // Drops every handler on the platform button, including ones added from outside, so the one
    // below stands alone after each enabling.
    _button->OnClick.Clear();
    _button->OnClick.Subscribe(Platform::EventKey(this), [this] { OnClick(); });
}

void BaseButton::OnClick() {
    if (_ignoreTransparentPixel && IsTransparentPixel()) return;
    if (!_button || !_button->Interactable()) return;
    if (_callback) _callback();
    PressedEvent.Raise(this);
    ClickSoundEvent().Raise(_clickSound);
}

bool BaseButton::IsTransparentPixel() {
    Platform::UiImage* image = _image.Get();
    // Without readable pixels the test cannot be made, so the pixel counts as opaque and the click
    // goes through.
    if (!image || !image->IsTextureReadable()) {
        Platform::Log::Error("Image: " + GetObject().Name() + " is not readable");
        return false;
    }
    if (!_imageTexture2D) _imageTexture2D = image->Texture();
    Platform::RectTransform* rect = rectTransform();
    if (!rect) return false;
    glm::vec2 local;
    if (!rect->ScreenPointToLocalPoint(Platform::Input::PointerPosition(), local)) return false;
    // Measured from the rectangle's lower-left corner, so a centred pivot does not put half the
    // button outside its own texture.
    const Platform::UiRect r = rect->Rect();
    if (r.Width <= 0.0f || r.Height <= 0.0f) return false;
    // With r.X = -100, a width of 200 and local.x = 50, u is 0.75, which is column 48 of an image
    // 64 pixels wide. At a height of 64, v = 0.25 gives row 64 - 1 - 16 = 47.
    const float u = (local.x - r.X) / r.Width;
    const float v = (local.y - r.Y) / r.Height;
    const int column = static_cast<int>(u * static_cast<float>(_imageTexture2D->Width));
    // Image rows run from the top.
    const int row =
        _imageTexture2D->Height - 1 - static_cast<int>(v * static_cast<float>(_imageTexture2D->Height));
    return _imageTexture2D->At(column, row).a <= 0;
}

}  // namespace Pellomar
