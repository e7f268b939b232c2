#include "presentation/ui/WinCard.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Pellomar::UI {

PLATFORM_COMPONENT(WinCard);

void WinCard::Reflect(Platform::Reflector& r) {
    Component::Reflect(r);
    r.Ref("Title", _title);
    r.Ref("Subtitle", _subtitle);
    r.Ref("Swipes", _swipes);
    r.Ref("Best", _best);
}

namespace {
// The card's words, in one place for translation. Every card sets a pause in a line with a spaced
// em dash, never a hyphen.
constexpr const char* DASH = " \u2014 ";
constexpr const char* LEVEL = "LEVEL ";
constexpr const char* ALL_CLEARED = "Every block cleared";
constexpr const char* CLEARED = "Cleared";
constexpr const char* ONE_LEFT = "one block left";
constexpr const char* MANY_LEFT = " blocks left";
constexpr const char* ONE_SWIPE = " swipe";
constexpr const char* MANY_SWIPES = " swipes";
constexpr const char* FEWEST_POSSIBLE = "the fewest possible!";
constexpr const char* FEWEST = " (fewest ";
constexpr const char* FIRST_CLEAR = "First clear of this level";
constexpr const char* NEW_BEST = "New best! (was ";
constexpr const char* YOUR_BEST = "Your best: ";

std::string Swipes(int n) { return std::to_string(n) + (n == 1 ? ONE_SWIPE : MANY_SWIPES); }
}  // namespace

std::string WinCard::TitleText(const Result& r) { return LEVEL + std::to_string(r.LevelNumber); }

std::string WinCard::SubtitleText(const Result& r) {
    if (r.BlocksLeft <= 0) return ALL_CLEARED;
    if (r.BlocksLeft == 1) return std::string(CLEARED) + DASH + ONE_LEFT;
    return std::string(CLEARED) + DASH + std::to_string(r.BlocksLeft) + MANY_LEFT;
}

std::string WinCard::SwipesText(const Result& r) {
    if (r.Fewest < 0) return Swipes(r.Swipes);
    if (r.Swipes <= r.Fewest) return Swipes(r.Swipes) + DASH + FEWEST_POSSIBLE;
    return Swipes(r.Swipes) + FEWEST + std::to_string(r.Fewest) + ")";
}

std::string WinCard::BestText(const Result& r) {
    if (r.Best < 0) return FIRST_CLEAR;
    if (r.Swipes < r.Best) return NEW_BEST + std::to_string(r.Best) + ")";
    return YOUR_BEST + Swipes(r.Best);
}

void WinCard::SetResult(const Result& result) {
    if (_title) _title->SetText(TitleText(result));
    if (_subtitle) _subtitle->SetText(SubtitleText(result));
    if (_swipes) _swipes->SetText(SwipesText(result));
    if (_best) _best->SetText(BestText(result));
}

}  // namespace Pellomar::UI
