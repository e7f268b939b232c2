// A button wrapper: a replaceable callback, two game-wide click lists and an optional test that lets
// clicks on transparent pixels through. It owns the click rule; hit testing is the UI system's.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiImage.h"
#include "presentation/ui/BaseUIBehaviour.h"

namespace Platform {
struct Image;
}

namespace Pellomar {

class BaseButton : public BaseUIBehaviour {
public:
    BaseButton() = default;

    static Platform::Event<std::int32_t>& ClickSoundEvent();
    static inline Platform::Event<BaseButton*> PressedEvent;

    virtual std::string Text() const;
    virtual void SetTextValue(const std::string& text);
    BaseButton* SetText(const std::string& text);
    BaseButton* SetCallback(std::function<void()> listener);
    void SetInteractable(bool interactable);

    void Reflect(Platform::Reflector& r) override;
    void OnEnable() override;

    // The click handler (public so drivers can click without a pointer).
    virtual void OnClick();

protected:
    bool IsTransparentPixel();

    Platform::Ref<Platform::UiImage> _image;
    Platform::Ref<Platform::Button> _button;
    bool _ignoreTransparentPixel = false;
    std::vector<Platform::Ref<Platform::TextLabel>> _texts;
    std::int32_t _clickSound = 0;
    std::shared_ptr<const Platform::Image> _imageTexture2D;
    std::function<void()> _callback;
};

}  // namespace Pellomar
