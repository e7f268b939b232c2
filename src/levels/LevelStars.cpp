/*
 * Grades a win's swipes against par; the quarter rounds down, so par 11 allows 13 for two stars,
 * par 12 allows 15.
 */
#include "levels/LevelStars.h"

#include <algorithm>

namespace Vantrel::Levels {

int TwoStarMargin(int par) { return std::max(2, par / 4); }

int StarsForWin(int moves, int par, bool hintUsed) {
    if (par < 0 || moves < 0) return 0;
    if (hintUsed) return 1;
    if (moves <= par) return 3;
    if (moves <= par + TwoStarMargin(par)) return 2;
    return 1;
}

}  // namespace Vantrel::Levels
