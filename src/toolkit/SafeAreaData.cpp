/*
 * Looks up a simulated device's safe rectangle as screen fractions and scales it to the current
 * screen size in pixels. The orientation picks one of two rectangles per device, and requests
 * without a table fall back to the platform's own safe area. A separate name list drives the
 * conversions between devices and text, so a new device needs an enumerator, a table, a case in
 * the switch and a name entry.
 */
#include "toolkit/SafeAreaData.h"

#include <array>
#include <cctype>

#include "platform/log/Log.h"
#include "platform/ui/Screen.h"

namespace Pellomar::SafeArea {

namespace {
using Table = std::array<Platform::UiRect, 2>;  // portrait, landscape; fractions of the screen

// Each rectangle is X, Y, Width, Height. In portrait this one leaves about 4.2% free below and 1 -
// 0.0419 - 0.9039, about 5.4%, above.
constexpr Table _iPhoneX{
    {{0.0f, 0.04187192f, 1.0f, 0.9039409f}, {0.054187194f, 0.056f, 0.89162564f, 0.944f}}};
constexpr Table _iPhoneXsMax{
    {{0.0f, 0.03794643f, 1.0f, 0.9129464f}, {0.04910714f, 0.050724637f, 0.90178573f, 0.9492754f}}};
// This table and the next share their portrait rectangle and differ in landscape: here the free
// strip is on the right, in the next one on the left.
constexpr Table _pixel3XlLsl{{{0.0f, 0.0f, 1.0f, 0.94222975f}, {0.0f, 0.0f, 0.94222975f, 1.0f}}};
constexpr Table _pixel3XlLsr{{{0.0f, 0.0f, 1.0f, 0.94222975f}, {0.05777027f, 0.0f, 0.94222975f, 1.0f}}};
constexpr Table _xiaomiMi8Se{
    {{0.0f, 0.045454547f, 1.0f, 0.9812834f}, {0.0f, 0.045454547f, 1.0f, 0.9812834f}}};
constexpr Table _huaweiP20{
    {{0.0f, 0.04187192f, 1.0f, 0.9236453f}, {0.054187194f, 0.056f, 0.89162564f, 0.944f}}};

constexpr int HUAWEI_P20_HEIGHT = 2244;

struct Named {
    DeviceType device;
    const char* name;
};
constexpr Named NAMES[] = {{DeviceType::None, "None"},
                           {DeviceType::iPhoneX, "iPhoneX"},
                           {DeviceType::iPhoneXsMax, "iPhoneXsMax"},
                           {DeviceType::Pixel3XL_LSL, "Pixel3XL_LSL"},
                           {DeviceType::Pixel3XL_LSR, "Pixel3XL_LSR"},
                           {DeviceType::XiaomiMi8Se, "XiaomiMi8Se"},
                           {DeviceType::HuaweiP20, "HuaweiP20"}};

// Compares byte by byte, so only single-byte letters can fold. The size check comes first because
// the loop indexes b with a's length, and the unsigned char casts are needed because std::tolower
// is undefined for negative values other than EOF.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

Platform::UiRect SafeAreaData::Get(DeviceType sim) {
    const float width = static_cast<float>(Platform::Screen::Width());
    const float height = static_cast<float>(Platform::Screen::Height());
    // A square screen counts as landscape.
    const bool portrait = Platform::Screen::Height() > Platform::Screen::Width();
    const Table* table = nullptr;
    switch (sim) {
        case DeviceType::iPhoneX:
            table = &_iPhoneX;
            break;
        case DeviceType::iPhoneXsMax:
            table = &_iPhoneXsMax;
            break;
        case DeviceType::Pixel3XL_LSL:
            table = &_pixel3XlLsl;
            break;
        case DeviceType::Pixel3XL_LSR:
            table = &_pixel3XlLsr;
            break;
        case DeviceType::XiaomiMi8Se:
            table = &_xiaomiMi8Se;
            break;
        case DeviceType::HuaweiP20:
            table = &_huaweiP20;
            break;
        case DeviceType::None:
            // Only the height is compared, so a screen 2244 pixels tall gets this table whatever
            // its width, and the orientation is still worked out from both sizes.
            if (Platform::Screen::Height() != HUAWEI_P20_HEIGHT) return Platform::Screen::SafeArea();
            table = &_huaweiP20;
            break;
    }
    // Each enumerator either sets a table or returns above, so this is reached only by a number
    // cast to the enumeration.
    if (!table) {
        Platform::Log::Error("SafeAreaData.Get: argument 'sim' is out of range (" +
                             std::to_string(static_cast<std::int32_t>(sim)) + ")");
        return Platform::Screen::SafeArea();
    }
    const Platform::UiRect& r = (*table)[portrait ? 0 : 1];
    // X and Width scale by the screen's width, Y and Height by its height. On a 1000 by 2000
    // screen, iPhoneX gives Y of about 83.7 and Height of about 1807.9.
    return {r.X * width, r.Y * height, r.Width * width, r.Height * height};
}

std::optional<DeviceType> SafeAreaData::Parse(std::string_view name) {
    for (const Named& each : NAMES)
        if (SameIgnoringCase(name, each.name)) return each.device;
    return std::nullopt;
}

// A device that is not in the list comes back as its decimal number, which Parse does not accept.
std::string SafeAreaData::Name(DeviceType device) {
    for (const Named& each : NAMES)
        if (each.device == device) return each.name;
    return std::to_string(static_cast<std::int32_t>(device));
}

std::string SafeAreaData::Names() {
    std::string out;
    for (const Named& each : NAMES) {
        // None is left out of the listing although Parse accepts it.
        if (each.device == DeviceType::None) continue;
        if (!out.empty()) out += ", ";
        out += each.name;
    }
    return out;
}

}  // namespace Pellomar::SafeArea
