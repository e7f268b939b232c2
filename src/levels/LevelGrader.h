// Grades a level from an exhaustive search of every state it can reach (the character's block and every
// block's hit points): fewest swipes, how many fewest-swipe solutions, how many states are dead ends,
// how much choice each state offers, which mechanics it uses, and one difficulty score combining them.
// Pure rules on a parsed grid: no scene, no platform.
#pragma once
#include "levels/LevelGrid.h"
#include "levels/LevelSolver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::Levels {

// Mechanics a player meets, in the order the shipped levels teach them.
struct LevelMechanics {
    bool holes = false;  // an empty square inside the field: blocks on both sides of it in its row or column
    bool hardBlocks = false;  // Hard blocks that stop a slide and never break
    bool hitPoints = false;   // Base blocks (the start included) with more than one hit point

    int Count() const { return (holes ? 1 : 0) + (hardBlocks ? 1 : 0) + (hitPoints ? 1 : 0); }
    // "holes", "hard_blocks", "hit_points": the present ones, in that order.
    std::vector<std::string> Names() const;
    bool operator==(const LevelMechanics&) const = default;
};

// The names Names() uses, in teaching order.
inline constexpr const char* MECHANIC_NAMES[] = {"holes", "hard_blocks", "hit_points"};

LevelMechanics FindMechanics(const LevelGrid& grid);

enum class GradeStatus {
    Graded,      // solvable, every reachable state searched
    Unsolvable,  // every reachable state searched, none wins
    GaveUp,      // more reachable states than the limit: nothing below is known
};

struct GraderOptions {
    size_t maxStates = NO_STATE_LIMIT;  // distinct states kept before the search gives up
    size_t maxBytes = DEFAULT_MAX_SEARCH_BYTES;
};

struct LevelGrade {
    GradeStatus status = GradeStatus::GaveUp;
    int fewestSwipes = -1;    // -1 unless Graded
    size_t states = 0;        // reachable states, the start and the won ones included (those kept on GaveUp)
    size_t bytesUsed = 0;     // the most the search held at once
    uint64_t solutions = 0;   // distinct fewest-swipe move sequences; saturates at UINT64_MAX
    double deadEndRatio = 0;  // share of reachable states from which no win can be reached
    double branching = 0;     // mean number of field-changing swipes over the states not yet won
    int forcedMoves = 0;      // swipes of `solution` made where it was the only field-changing one
    // Along `solution`: steps where more than one swipe still wins, and steps where a swipe that does
    // not fall leads to a state that can no longer win (a trap to see through).
    int decisionSteps = 0;
    int trapSteps = 0;
    double forcedShare = 0;    // forcedMoves / fewestSwipes; 0 for a level won at the start
    LevelMechanics mechanics;  // from the grid alone, known even when the search gives up
    // Those the character meets in some game: a slide stops against a Hard block or at a hole (or a
    // swipe is stopped by a Hard block), or a block with more than one hit point is left and survives.
    LevelMechanics mechanicsMet;
    double difficulty = 0;             // DifficultyScore; 0 unless Graded
    double choiceDifficulty = 0;       // ChoiceDifficultyScore; 0 unless Graded
    std::vector<SolverMove> solution;  // one fewest-swipe solution when Graded
};

// The difficulty formula, as the tools print it.
inline constexpr const char* DIFFICULTY_FORMULA =
    "difficulty = 2.5*fewest_swipes + 6*log10(states) + 30*dead_end_ratio + 4*branching\n"
    "             - 4*log10(solutions) + 3*mechanics, at least 0, rounded to 0.1";

// Applies DIFFICULTY_FORMULA to the graded values of `grade` (status, difficulty and solution unused).
double DifficultyScore(const LevelGrade& grade);

// A difficulty weighed by the choices a player faces rather than by length: what a shortest solution
// asks to see through, and only the mechanics the character meets. The curve of the catalogue is
// checked by this one; `difficulty` stands beside it.
inline constexpr const char* CHOICE_DIFFICULTY_FORMULA =
    "choice_difficulty = 8*trap_steps + 4*decision_steps + 10*(1 - forced_share) + 4*log10(states)\n"
    "                    + 20*dead_end_ratio - 3*log10(solutions) + 3*mechanics_met, at least 0,\n"
    "                    rounded to 0.1";

double ChoiceDifficultyScore(const LevelGrade& grade);

// Spearman's rank correlation of `values` with their places 0, 1, 2...: 1 when they only rise, -1 when
// they only fall; equal values share the mean of their ranks. 0 for fewer than two values or when all
// are equal.
double RankCorrelationWithPlace(const std::vector<double>& values);

LevelGrade GradeLevel(const LevelGrid& grid, const GraderOptions& options = {});

}  // namespace Vantrel::Levels
