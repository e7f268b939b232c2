/*
 * Holds the display numbers in one lazily built static that the getters read and the setters
 * change. Size, density and safe area setters return early when nothing differs and otherwise
 * raise the revision, which is how readers learn that their results are stale. The display size
 * stays outside that scheme, since layout does not use it.
 */
#include "platform/ui/Screen.h"

#include <string>

#include "platform/log/Log.h"

namespace Platform {

namespace {
struct ScreenState {
    int Width = Screen::DEFAULT_WIDTH;
    int Height = Screen::DEFAULT_HEIGHT;
    float Dpi = Screen::DEFAULT_DPI;
    bool HasSafeArea = false;
    UiRect SafeArea;
    int DisplayWidth = 0;
    int DisplayHeight = 0;
    std::uint64_t Revision = 0;
};
ScreenState& State() {
    static ScreenState state;
    return state;
}
}  // namespace

int Screen::Width() { return State().Width; }
int Screen::Height() { return State().Height; }
float Screen::Dpi() { return State().Dpi; }

UiRect Screen::SafeArea() {
    const ScreenState& s = State();
    if (s.HasSafeArea) return s.SafeArea;
    return {0.0f, 0.0f, static_cast<float>(s.Width), static_cast<float>(s.Height)};
}

bool Screen::HasReportedSafeArea() { return State().HasSafeArea; }

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error("Screen: refused size " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    ScreenState& s = State();
    if (s.Width == width && s.Height == height) return;
    s.Width = width;
    s.Height = height;
    ++s.Revision;
}

void Screen::SetDpi(float dpi) {
    // The negated comparison also refuses NaN, which a plain "dpi <= 0" test would let through.
    if (!(dpi > 0.0f)) {
        Log::Error("Screen: refused density " + std::to_string(dpi) + " dpi");
        return;
    }
    ScreenState& s = State();
    if (s.Dpi == dpi) return;
    s.Dpi = dpi;
    ++s.Revision;
}

void Screen::SetSafeArea(const UiRect& area) {
    ScreenState& s = State();
    // The flag is tested first because ClearSafeArea leaves the old rectangle stored; reporting
    // that same area again must still count as a change.
    if (s.HasSafeArea && s.SafeArea == area) return;
    s.HasSafeArea = true;
    s.SafeArea = area;
    ++s.Revision;
}

void Screen::ClearSafeArea() {
    ScreenState& s = State();
    if (!s.HasSafeArea) return;
    s.HasSafeArea = false;
    ++s.Revision;
}

int Screen::DisplayWidth() { return State().DisplayWidth; }
int Screen::DisplayHeight() { return State().DisplayHeight; }

void Screen::SetDisplaySize(int width, int height) {
    ScreenState& s = State();
    // One bad dimension clears both, so 1920 by 0 is stored as 0 by 0.
    s.DisplayWidth = width > 0 && height > 0 ? width : 0;
    s.DisplayHeight = width > 0 && height > 0 ? height : 0;
}

std::uint64_t Screen::Revision() { return State().Revision; }

void Screen::Reset() {
    ScreenState& s = State();
    // The counter survives the reset and moves on; restarting at 0 could match a number a reader
    // already holds and hide the change.
    const std::uint64_t revision = s.Revision + 1;
    s = ScreenState{};
    s.Revision = revision;
}

}  // namespace Platform
