#include "levels/LevelEquivalence.h"

#include "levels/LevelStateSpace.h"

#include <algorithm>
#include <limits>
#include <map>

namespace Vantrel::Levels {

using namespace StateSpace;

namespace {

constexpr uint32_t NO_STATE = std::numeric_limits<uint32_t>::max();
// Rounds of refinement before a colouring is taken as it stands: far more than the shipped levels need
// to settle, and a bound on the work a huge graph can ask for.
constexpr int MAX_ROUNDS = 256;
constexpr uint64_t CHOSEN = 0x5DEECE66Dull;  // marks the state an exact check guesses at

uint64_t Scramble(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t Mix(uint64_t h, uint64_t v) { return Scramble(h ^ Scramble(v + 0x632BE59BD9B4E019ull)); }

// Who leads to each state, to refine by parents as well as by children.
struct Parents {
    std::vector<uint32_t> first;
    std::vector<uint32_t> list;

    explicit Parents(const StateGraph& g) : first(g.States() + 1, 0), list(g.Moves()) {
        for (uint32_t c : g.children) ++first[c + 1];
        for (size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
        std::vector<uint32_t> at(first.begin(), first.end() - 1);
        for (size_t s = 0; s < g.States(); ++s)
            for (uint32_t i = g.firstChild[s]; i < g.firstChild[s + 1]; ++i)
                list[at[g.children[i]]++] = static_cast<uint32_t>(s);
    }
};

// How many different colours: an open-addressing set, as sorting every round would cost more than the
// rounds themselves.
size_t Distinct(const std::vector<uint64_t>& colours) {
    size_t slots = 16;
    while (slots < colours.size() * 2) slots *= 2;
    std::vector<uint64_t> table(slots, 0);
    const size_t mask = slots - 1;
    size_t distinct = 0;
    for (uint64_t c : colours) {
        const uint64_t key = c == 0 ? 1 : c;  // 0 marks an empty slot
        size_t at = static_cast<size_t>(Scramble(key)) & mask;
        while (table[at] != 0 && table[at] != key) at = (at + 1) & mask;
        if (table[at] == 0) {
            table[at] = key;
            ++distinct;
        }
    }
    return distinct;
}

// Colour refinement: each round a state's colour takes in the multisets of its children's and its
// parents' colours (summed through a scrambler, so order plays no part), until the partition into
// colours stops splitting. Isomorphic graphs go through the very same colours.
std::vector<uint64_t> Refine(const StateGraph& g, const Parents& p, std::vector<uint64_t> colour) {
    size_t classes = Distinct(colour);
    std::vector<uint64_t> next(colour.size());
    for (int round = 0; round < MAX_ROUNDS; ++round) {
        for (size_t s = 0; s < g.States(); ++s) {
            uint64_t down = 0, up = 0;
            for (uint32_t i = g.firstChild[s]; i < g.firstChild[s + 1]; ++i)
                down += Scramble(colour[g.children[i]]);
            for (uint32_t i = p.first[s]; i < p.first[s + 1]; ++i) up += Scramble(colour[p.list[i]] ^ 0xA5A5);
            next[s] = Mix(Mix(colour[s], down), up);
        }
        colour.swap(next);
        const size_t now = Distinct(colour);
        if (now == classes) break;
        classes = now;
    }
    return colour;
}

// A first colouring that already tells most states apart, so refinement needs few rounds: what can
// follow a state (its won mark and its children's, all the way down) and what leads to it (from the
// start), each hashed in one pass in an order where every swipe goes forward.
std::vector<uint64_t> FirstColours(const StateGraph& g, const Parents& p) {
    const size_t n = g.States();
    std::vector<uint32_t> order, waiting(n);
    order.reserve(n);
    for (size_t s = 0; s < n; ++s) {
        waiting[s] = p.first[s + 1] - p.first[s];
        if (waiting[s] == 0) order.push_back(static_cast<uint32_t>(s));
    }
    for (size_t i = 0; i < order.size(); ++i)
        for (uint32_t k = g.firstChild[order[i]]; k < g.firstChild[order[i] + 1]; ++k)
            if (--waiting[g.children[k]] == 0) order.push_back(g.children[k]);
    std::vector<uint64_t> ahead(n), behind(n), colour(n);
    for (size_t i = order.size(); i-- > 0;) {
        const uint32_t s = order[i];
        uint64_t sum = 0;
        for (uint32_t k = g.firstChild[s]; k < g.firstChild[s + 1]; ++k)
            sum += Scramble(ahead[g.children[k]]);
        ahead[s] = Mix(g.won[s] ? 2 : 1, sum);
    }
    for (const uint32_t s : order) {
        uint64_t sum = 0;
        for (uint32_t k = p.first[s]; k < p.first[s + 1]; ++k) sum += Scramble(behind[p.list[k]]);
        behind[s] = Mix(s == 0 ? 3 : 4, sum);
    }
    for (size_t s = 0; s < n; ++s) colour[s] = Mix(ahead[s], behind[s]);
    return colour;
}

struct Side {
    const StateGraph& graph;
    const Parents& parents;
};

// With every colour held by one state on each side, the map is the colours'; it must keep every swipe.
bool MapKeepsEveryMove(const Side& a, const std::vector<uint64_t>& ca, const Side& b,
                       const std::vector<uint64_t>& cb) {
    std::map<uint64_t, uint32_t> stateOfColour;
    for (size_t s = 0; s < cb.size(); ++s) stateOfColour[cb[s]] = static_cast<uint32_t>(s);
    std::vector<uint64_t> left, right;
    for (size_t s = 0; s < ca.size(); ++s) {
        const uint32_t t = stateOfColour.at(ca[s]);
        if ((s == 0) != (t == 0) || a.graph.won[s] != b.graph.won[t]) return false;
        left.clear();
        right.clear();
        for (uint32_t i = a.graph.firstChild[s]; i < a.graph.firstChild[s + 1]; ++i)
            left.push_back(ca[a.graph.children[i]]);
        for (uint32_t i = b.graph.firstChild[t]; i < b.graph.firstChild[t + 1]; ++i)
            right.push_back(cb[b.graph.children[i]]);
        std::sort(left.begin(), left.end());
        std::sort(right.begin(), right.end());
        if (left != right) return false;
    }
    return true;
}

// Individualise and refine: where a colour is shared by several states, one state of `a` is matched
// with each candidate of `b` in turn, and both colourings refined again.
bool Match(const Side& a, const std::vector<uint64_t>& ca, const Side& b, const std::vector<uint64_t>& cb,
           size_t& triesLeft) {
    std::vector<uint64_t> sa = ca, sb = cb;
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    if (sa != sb) return false;
    uint64_t shared = 0;
    size_t sharedSize = 0;
    for (size_t i = 0; i < sa.size();) {
        size_t j = i;
        while (j < sa.size() && sa[j] == sa[i]) ++j;
        if (j - i > 1 && (sharedSize == 0 || j - i < sharedSize)) {
            shared = sa[i];
            sharedSize = j - i;
        }
        i = j;
    }
    if (sharedSize == 0) return MapKeepsEveryMove(a, ca, b, cb);
    const size_t v = static_cast<size_t>(std::find(ca.begin(), ca.end(), shared) - ca.begin());
    for (size_t w = 0; w < cb.size(); ++w) {
        if (cb[w] != shared) continue;
        if (triesLeft == 0) return false;
        --triesLeft;
        std::vector<uint64_t> na = ca, nb = cb;
        na[v] = Mix(na[v], CHOSEN);
        nb[w] = Mix(nb[w], CHOSEN);
        if (Match(a, Refine(a.graph, a.parents, std::move(na)), b, Refine(b.graph, b.parents, std::move(nb)),
                  triesLeft))
            return true;
    }
    return false;
}

}  // namespace

std::optional<StateGraph> BuildStateGraph(const LevelGrid& grid, const GraderOptions& limits) {
    StateGraph graph;
    if (grid.startIndex < 0 || grid.cells.empty()) return std::nullopt;
    const FieldModel model(grid);
    const StateCodec codec(grid);
    // Payload: the won mark, then the four children. Afterwards: the lists handed out, 21 bytes a state
    // at most.
    StateSet seen(codec.Words(), 3, limits.maxBytes, std::max<size_t>(limits.maxStates, 1), 21);
    std::vector<uint64_t> packed(codec.Words()), child(codec.Words());
    std::vector<int> left;
    FieldState current = model.InitialState();
    codec.Encode(current, packed.data());
    if (seen.Insert(packed.data(), 0, SolverMove::Left).first == StateSet::FULL) return std::nullopt;
    seen.Payload(0)[0] = model.IsWon(current) ? 1 : 0;
    seen.Payload(0)[1] = seen.Payload(0)[2] = ~uint64_t{0};
    for (size_t head = 0; head < seen.Size(); ++head) {
        uint64_t* node = seen.Payload(head);
        if (node[0]) continue;
        const uint64_t* at = seen.At(head);
        codec.Decode(at, current);
        const int alive = model.AliveBaseCount(current);
        for (SolverMove move : ALL_SOLVER_MOVES) {
            const SlideResult slide = Expand(model, codec, current, at, move, child.data(), left);
            if (slide.outcome != MoveOutcome::Moved) continue;
            const auto [index, isNew] = seen.Insert(child.data(), static_cast<uint32_t>(head), move);
            if (index == StateSet::FULL) return std::nullopt;
            if (isNew) {
                uint64_t* reached = seen.Payload(index);
                reached[0] = alive - slide.killed < 2 ? 1 : 0;
                reached[1] = reached[2] = ~uint64_t{0};
            }
            const size_t m = static_cast<size_t>(move);
            const int shift = static_cast<int>(32 * (m % 2));
            uint64_t& w = node[1 + m / 2];
            w = (w & ~(uint64_t{0xFFFFFFFF} << shift)) | (static_cast<uint64_t>(index) << shift);
        }
    }
    const size_t count = seen.Size();
    graph.won.resize(count);
    graph.firstChild.reserve(count + 1);
    graph.firstChild.push_back(0);
    for (size_t s = 0; s < count; ++s) {
        const uint64_t* node = seen.Payload(s);
        graph.won[s] = static_cast<uint8_t>(node[0]);
        for (size_t m = 0; m < 4; ++m) {
            const uint32_t c = static_cast<uint32_t>(node[1 + m / 2] >> (32 * (m % 2)));
            if (c != NO_STATE) graph.children.push_back(c);
        }
        graph.firstChild.push_back(static_cast<uint32_t>(graph.children.size()));
    }
    return graph;
}

PuzzleSignature SignatureOf(const StateGraph& graph) {
    PuzzleSignature signature;
    signature.states = graph.States();
    signature.moves = graph.Moves();
    const Parents parents(graph);
    // The first colouring alone: strong enough to sort levels, and a match is checked exactly anyway.
    const std::vector<uint64_t> colour = FirstColours(graph, parents);
    uint64_t sum = 0;
    for (uint64_t c : colour) sum += Scramble(c);
    signature.hash = Mix(sum, colour.empty() ? 0 : colour[0]);
    return signature;
}

bool SameStateGraph(const StateGraph& a, const StateGraph& b, size_t maxTries) {
    if (a.States() != b.States() || a.Moves() != b.Moves()) return false;
    if (a.States() == 0) return true;
    const Parents pa(a), pb(b);
    const Side sa{a, pa}, sb{b, pb};
    size_t tries = maxTries;
    return Match(sa, Refine(a, pa, FirstColours(a, pa)), sb, Refine(b, pb, FirstColours(b, pb)), tries);
}

Sameness SamePuzzle(const LevelGrid& a, const LevelGrid& b, const GraderOptions& limits) {
    const auto ga = BuildStateGraph(a, limits);
    if (!ga) return Sameness::TooBig;
    const auto gb = BuildStateGraph(b, limits);
    if (!gb) return Sameness::TooBig;
    return SignatureOf(*ga) == SignatureOf(*gb) && SameStateGraph(*ga, *gb) ? Sameness::Same
                                                                            : Sameness::Different;
}

std::optional<size_t> PuzzleIndex::FindSame(const StateGraph& graph) const {
    const PuzzleSignature signature = SignatureOf(graph);
    for (const auto& e : _entries) {
        if (!(e.signature == signature)) continue;
        if (e.graph) {
            if (SameStateGraph(*e.graph, graph)) return e.id;
            continue;
        }
        const auto again = BuildStateGraph(*e.grid, _limits);
        if (again && SameStateGraph(*again, graph)) return e.id;
    }
    return std::nullopt;
}

void PuzzleIndex::Add(const LevelGrid& grid, const StateGraph& graph, size_t id) {
    _entries.push_back({SignatureOf(graph), grid, std::nullopt, id});
}

void PuzzleIndex::Add(StateGraph graph, size_t id) {
    const PuzzleSignature signature = SignatureOf(graph);
    _entries.push_back({signature, std::nullopt, std::move(graph), id});
}

}  // namespace Vantrel::Levels
