// Stars for a win, measured against the level's par (the fewest swipes that win it): three at par,
// two within a margin that grows with the par, one otherwise, and never more than one once a hint was
// taken. Pure rules: no scene, no store.
#pragma once

namespace Vantrel::Levels {

inline constexpr int MAX_STARS = 3;

// Swipes over par that still earn two stars: 2, or a quarter of the par when that is more.
int TwoStarMargin(int par);
// 0 when the par is unknown (negative) or there was no win; otherwise 1 to 3.
int StarsForWin(int moves, int par, bool hintUsed);

}  // namespace Vantrel::Levels
