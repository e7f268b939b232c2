// Whether two levels are the same puzzle: their whole reachable state graphs (states, the swipes
// between them, which states are won) are isomorphic, whatever shapes, sizes or directions they are
// drawn in. A strong invariant (hashes of what follows and what precedes every state) sorts levels into
// candidates, and a match is only claimed after an exact isomorphism has been found (colour refinement,
// then guesses where it leaves states alike). Pure rules on parsed grids.
#pragma once
#include "levels/LevelGrader.h"
#include "levels/LevelGrid.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Vantrel::Levels {

// Every state a level can reach from its start (index 0), and the field-changing swipes between them;
// won states end the level, so they have no swipes. A swipe that falls or is blocked is no edge.
struct StateGraph {
    std::vector<uint32_t> firstChild;  // children of state s: children[firstChild[s] .. firstChild[s+1])
    std::vector<uint32_t> children;
    std::vector<uint8_t> won;

    size_t States() const { return won.size(); }
    size_t Moves() const { return children.size(); }
};

// The graph of `grid`, or no value when the search passes the limits.
std::optional<StateGraph> BuildStateGraph(const LevelGrid& grid, const GraderOptions& limits = {});

// Equal for isomorphic graphs; different values prove the graphs differ.
struct PuzzleSignature {
    uint64_t hash = 0;
    size_t states = 0;
    size_t moves = 0;
    bool operator==(const PuzzleSignature&) const = default;
};

PuzzleSignature SignatureOf(const StateGraph& graph);

// An exact check: true only when a one-to-one map of the states has been found that keeps the start,
// every swipe and every won state. `maxTries` bounds the guesses made between states that the
// invariant cannot tell apart; past it the answer is false (never a claim without proof).
bool SameStateGraph(const StateGraph& a, const StateGraph& b, size_t maxTries = 4096);

enum class Sameness { Same, Different, TooBig };

// For two level files: the same puzzle, different puzzles, or a level too big to tell.
Sameness SamePuzzle(const LevelGrid& a, const LevelGrid& b, const GraderOptions& limits = {});

// Levels added one by one; each new one is looked up among those before it. A level added with its grid
// keeps only its signature and grid, and its graph is searched again for the exact check a signature
// match needs, so a catalogue of any size holds one or two graphs at a time.
class PuzzleIndex {
public:
    explicit PuzzleIndex(const GraderOptions& limits = {}) : _limits(limits) {}
    // The id of an earlier level that is the same puzzle as `graph`, if any.
    std::optional<size_t> FindSame(const StateGraph& graph) const;
    void Add(const LevelGrid& grid, const StateGraph& graph, size_t id);
    void Add(StateGraph graph, size_t id);  // kept whole: for graphs that come from no grid
    size_t Size() const { return _entries.size(); }

private:
    struct Entry {
        PuzzleSignature signature;
        std::optional<LevelGrid> grid;
        std::optional<StateGraph> graph;
        size_t id;
    };
    GraderOptions _limits;
    std::vector<Entry> _entries;
};

}  // namespace Vantrel::Levels
