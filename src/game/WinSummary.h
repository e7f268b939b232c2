// What the win card tells the player, gathered at the moment of the win: the level's number, the
// blocks left, the swipes used against the fewest that win the level, and the best so far for that
// level, which it keeps in the preference store under "bests" (one number per level file, apart from
// the progress record). It owns that record; the card's words are WinCard's.
#pragma once
#include <string>

#include "presentation/ui/WinCard.h"

namespace Platform {
class PreferenceStore;
}

namespace Vantrel {

class Game;

class WinSummary {
public:
    static constexpr const char* KEY = "bests";

    // Reads the figures off the game, updates the stored best and fills the win card.
    static Pellomar::UI::WinCard::Result Record(Game& game);

    // The stored best for a level (-1 when none); a damaged record reads as empty (one error line).
    static int Best(const Platform::PreferenceStore& store, const std::string& level);
    static void SetBest(Platform::PreferenceStore& store, const std::string& level, int swipes);
};

}  // namespace Vantrel
