/*
 * Turns the figures of a finished level into four translated lines and writes them to the card's
 * labels. The wording depends only on the result and the translations, and SetResult skips a label
 * that is not there.
 */
#include "presentation/ui/WinCard.h"

#include "platform/locale/Localisation.h"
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
std::string Swipes(int n) { return Platform::Tr("win.swipes", {{"count", n}}); }
}  // namespace

std::string WinCard::TitleText(const Result& r) {
    return Platform::Tr("win.title", {{"level", r.LevelNumber}});
}

std::string WinCard::SubtitleText(const Result& r) {
    if (r.BlocksLeft <= 0) return Platform::Tr("win.cleared_all");
    return Platform::Tr("win.cleared_left", {{"count", r.BlocksLeft}});
}

std::string WinCard::SwipesText(const Result& r) {
    if (r.Fewest < 0) return Swipes(r.Swipes);
    // With a fewest of 5, a win in 5 swipes takes this line and one in 7 is set against the 5
    // below.
    if (r.Swipes <= r.Fewest) return Platform::Tr("win.fewest_possible", {{"swipes", Swipes(r.Swipes)}});
    return Platform::Tr("win.versus_fewest", {{"swipes", Swipes(r.Swipes)}, {"fewest", r.Fewest}});
}

// Best must be the record from before this win, negative for none. Against a best of 9, a win in 7
// is a new best and its text is given the 9; a tie falls through to the last line.
std::string WinCard::BestText(const Result& r) {
    if (r.Best < 0) return Platform::Tr("win.first_clear");
    if (r.Swipes < r.Best) return Platform::Tr("win.new_best", {{"best", r.Best}});
    return Platform::Tr("win.your_best", {{"swipes", Swipes(r.Best)}});
}

void WinCard::SetResult(const Result& result) {
    if (_title) _title->SetText(TitleText(result));
    if (_subtitle) _subtitle->SetText(SubtitleText(result));
    if (_swipes) _swipes->SetText(SwipesText(result));
    if (_best) _best->SetText(BestText(result));
}

}  // namespace Pellomar::UI
