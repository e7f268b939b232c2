// The simulated devices and their normalised safe rectangles (portrait and landscape), scaled to the
// current screen's pixels, so phone layouts can be tried on a desktop. Read-only tables; the real
// device's safe area comes from the platform's Screen.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/UiRect.h"

namespace Pellomar::SafeArea {

enum class DeviceType : std::int32_t {
    None = 0,
    iPhoneX = 1,
    iPhoneXsMax = 2,
    Pixel3XL_LSL = 3,
    Pixel3XL_LSR = 4,
    XiaomiMi8Se = 5,
    HuaweiP20 = 6,
};

class SafeAreaData {
public:
    // The safe area of the simulated device on a screen of the current size, in pixels (origin
    // bottom-left). None gives the platform's own safe area, except on a 2244-pixel-tall screen, which
    // is taken for a Huawei P20. A value outside the enumeration logs one error line and gives the
    // platform's safe area.
    static Platform::UiRect Get(DeviceType sim);

    // The device named exactly as its enumerator ("iPhoneX", "Pixel3XL_LSR", ...), ignoring case;
    // nothing for an unknown name.
    static std::optional<DeviceType> Parse(std::string_view name);
    static std::string Name(DeviceType device);
    // Every device name, comma separated, for usage and error lines.
    static std::string Names();
};

}  // namespace Pellomar::SafeArea
