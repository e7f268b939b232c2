/*
 * Turns a win's figures into four lines of text. The text builders are static and depend only on
 * the Result, so they can be called without a card; SetResult writes their output to whichever
 * labels are assigned.
 */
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
std::string Swipes(int n) { return std::to_string(n) + (n == 1 ? " swipe" : " swipes"); }
}  // namespace

std::string WinCard::TitleText(const Result& r) { return "LEVEL " + std::to_string(r.LevelNumber); }

std::string WinCard::SubtitleText(const Result& r) {
    if (r.BlocksLeft <= 0) return "Every block cleared";
    if (r.BlocksLeft == 1) return "Cleared - one block left";
    return "Cleared - " + std::to_string(r.BlocksLeft) + " blocks left";
}

std::string WinCard::SwipesText(const Result& r) {
    // Without a known fewest there is nothing to compare with. Otherwise 12 swipes against 10 give
    // "12 swipes (fewest 10)", and 10 or fewer earn the praise.
    if (r.Fewest < 0) return Swipes(r.Swipes);
    if (r.Swipes <= r.Fewest) return Swipes(r.Swipes) + " - the fewest possible!";
    return Swipes(r.Swipes) + " (fewest " + std::to_string(r.Fewest) + ")";
}

std::string WinCard::BestText(const Result& r) {
    if (r.Best < 0) return "First clear of this level";
    // Only a strict improvement counts: against a best of 10, 8 swipes give "New best! (was 10)",
    // while 10 or 12 give "Your best: 10 swipes".
    if (r.Swipes < r.Best) return "New best! (was " + std::to_string(r.Best) + ")";
    return "Your best: " + Swipes(r.Best);
}

void WinCard::SetResult(const Result& result) {
    if (_title) _title->SetText(TitleText(result));
    if (_subtitle) _subtitle->SetText(SubtitleText(result));
    if (_swipes) _swipes->SetText(SwipesText(result));
    if (_best) _best->SetText(BestText(result));
}

}  // namespace Pellomar::UI
