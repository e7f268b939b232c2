#include "levels/LevelGenerator.h"

#include "levels/LevelSymmetry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>

namespace Vantrel::Levels {
namespace {

// splitmix64: the same numbers on every platform and standard library, which std's distributions
// do not promise.
class Rng {
public:
    explicit Rng(uint64_t seed) : _state(seed) {}
    uint64_t Next() {
        // The state steps by a fixed odd constant and wraps at 2^64, so it takes every 64-bit
        // value before it repeats. The lines below scramble only the returned copy.
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Takes the remainder of the next number, so Range(2, 4) gives 2 or 3. An empty or reversed
    // range returns `from` without drawing, which also keeps the divisor above zero.
    int Range(int from, int to) {  // [from, to)
        return to <= from ? from : from + static_cast<int>(Next() % static_cast<uint64_t>(to - from));
    }
    bool Percent(int p) { return Range(0, 100) < p; }

private:
    uint64_t _state;
};

uint64_t Mix(uint64_t h, uint64_t v) {
    Rng r(h ^ (v + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2)));
    return r.Next();
}

constexpr int DC[4] = {-1, 1, 0, 0};  // Left, Right, Top (toward row 0), Bottom
constexpr int DR[4] = {0, 0, -1, 1};

// A mask of squares, 1 for set and 0 for clear, stored row by row so that (c, r) sits at r * w +
// c. LayWalk and GenerateLevels number their own arrays the same way and index `cells` directly.
class Canvas {
public:
    Canvas(int w, int h) : w(w), h(h), cells(static_cast<size_t>(w * h), 0) {}
    bool Inside(int c, int r) const { return c >= 0 && r >= 0 && c < w && r < h; }
    // Unchecked, so c and r must lie inside the canvas; Set is the one that ignores squares
    // outside.
    uint8_t& At(int c, int r) { return cells[static_cast<size_t>(r * w + c)]; }
    uint8_t At(int c, int r) const { return cells[static_cast<size_t>(r * w + c)]; }
    void Set(int c, int r) {
        if (Inside(c, r)) At(c, r) = 1;
    }
    // Corners are inclusive and may come in either order, and Set drops what falls outside.
    // DrawShape relies on that when a room two rows high is drawn on a canvas of height 1.
    void Rect(int c0, int r0, int c1, int r1) {
        for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
            for (int c = std::min(c0, c1); c <= std::max(c0, c1); ++c) Set(c, r);
    }
    // 1 mirrors left-right, 2 top-bottom, 3 both, 4 turns half way round.
    void Mirror(int symmetry) {
        // Squares are only ever set, so the result is the drawing joined with its images. Copies
        // that land ahead of the scan are visited again, which changes nothing because their
        // images are set already. On a 5 by 5 canvas, (1, 0) gives (3, 0), (1, 4) and (3, 4) in
        // mode 3, but only (3, 4) in mode 4.
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                if (!At(c, r)) continue;
                if (symmetry & 1) At(w - 1 - c, r) = 1;
                if (symmetry & 2) At(c, h - 1 - r) = 1;
                if (symmetry == 3 || symmetry == 4) At(w - 1 - c, h - 1 - r) = 1;
            }
        }
    }
    int Count() const { return static_cast<int>(std::count(cells.begin(), cells.end(), 1)); }
    // Flood fills each group of set squares joined by their sides, numbers the groups in scan
    // order and keeps the biggest; on a tie the first one found stays. A walk cannot cross a gap
    // in its shape, so loose parts would only lower its coverage.
    void KeepLargestPart() {
        std::vector<int> part(cells.size(), -1);
        int best = -1, bestSize = 0, parts = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (!cells[i] || part[i] >= 0) continue;
            std::vector<size_t> stack{i};
            part[i] = parts;
            int size = 0;
            while (!stack.empty()) {
                const size_t at = stack.back();
                stack.pop_back();
                ++size;
                const int c = static_cast<int>(at) % w, r = static_cast<int>(at) / w;
                for (int d = 0; d < 4; ++d) {
                    const int nc = c + DC[d], nr = r + DR[d];
                    if (!Inside(nc, nr)) continue;
                    const size_t n = static_cast<size_t>(nr * w + nc);
                    if (cells[n] && part[n] < 0) {
                        // Marked when pushed rather than when popped, so a square with several
                        // filled neighbours is stacked and counted once.
                        part[n] = parts;
                        stack.push_back(n);
                    }
                }
            }
            if (size > bestSize) {
                bestSize = size;
                best = parts;
            }
            ++parts;
        }
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = part[i] == best ? 1 : 0;
    }

    int w, h;
    std::vector<uint8_t> cells;
};

int PickSymmetry(Rng& rng) {
    // Repeated entries act as weights: 1 and 4 each come up in two draws of seven, the others in
    // one, and 0 means no mirroring. The bound passed to Range must match the list's length.
    static constexpr int CHOICES[] = {1, 1, 2, 3, 4, 4, 0};
    return CHOICES[rng.Range(0, 7)];
}

// Shapes a walk is laid in. Each spans the whole box, most are mirrored.
Canvas DrawShape(Rng& rng, int w, int h) {
    Canvas m(w, h);
    switch (rng.Range(0, 5)) {
        case 0: {  // frame: the rim, with a cross bar or an inner ring
            m.Rect(0, 0, w - 1, 0);
            m.Rect(0, h - 1, w - 1, h - 1);
            m.Rect(0, 0, 0, h - 1);
            m.Rect(w - 1, 0, w - 1, h - 1);
            const int inner = rng.Range(0, 3);
            if (inner == 0) m.Rect(w / 2, 0, w / 2, h - 1);
            if (inner == 1) m.Rect(0, h / 2, w - 1, h / 2);
            if (inner == 2 && w > 5 && h > 5) {
                m.Rect(2, 2, w - 3, 2);
                m.Rect(2, h - 3, w - 3, h - 3);
                m.Rect(2, 2, 2, h - 3);
                m.Rect(w - 3, 2, w - 3, h - 3);
                m.Rect(0, h / 2, 2, h / 2);
            }
            m.Mirror(PickSymmetry(rng));
            break;
        }
        case 1: {  // lattice: a few full rows and columns
            const int rows = rng.Range(2, std::max(3, h / 3 + 1));
            const int cols = rng.Range(2, std::max(3, w / 3 + 1));
            for (int i = 0; i < rows; ++i) {
                const int r = rng.Range(0, h);
                // One draw per statement: the order of a call's arguments differs between compilers,
                // and the browser's build must draw the same numbers in the same order.
                const int right = w - 1 - rng.Range(0, w / 3);
                const int left = rng.Range(0, w / 2);
                m.Rect(left, r, right, r);
            }
            for (int i = 0; i < cols; ++i) {
                const int c = rng.Range(0, w);
                const int bottom = h - 1 - rng.Range(0, h / 2);
                const int top = rng.Range(0, h / 3);
                m.Rect(c, top, c, bottom);
            }
            const int spine = rng.Range(0, h);
            m.Rect(0, spine, w - 1, spine);
            m.Mirror(PickSymmetry(rng));
            break;
        }
        case 2: {  // rooms joined by corridors
            const int rooms = rng.Range(2, 4);
            int lastC = -1, lastR = -1;
            for (int i = 0; i < rooms; ++i) {
                const int rw = rng.Range(2, std::max(3, w / 2));
                const int rh = rng.Range(2, std::max(3, h / 2));
                const int c = rng.Range(0, std::max(1, w - rw + 1));
                const int r = rng.Range(0, std::max(1, h - rh + 1));
                m.Rect(c, r, c + rw - 1, r + rh - 1);
                const int cc = c + rw / 2, cr = r + rh / 2;
                if (lastC >= 0) {
                    m.Rect(lastC, lastR, cc, lastR);
                    m.Rect(cc, lastR, cc, cr);
                }
                lastC = cc;
                lastR = cr;
            }
            m.Mirror(PickSymmetry(rng));
            break;
        }
        case 3: {  // blob: a random quarter, smoothed and mirrored
            const int fill = rng.Range(45, 75);
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    if (rng.Percent(fill)) m.At(c, r) = 1;
            m.Mirror(rng.Percent(50) ? 3 : PickSymmetry(rng));
            break;
        }
        default: {  // a solid box with a few bites out of it
            m.Rect(0, 0, w - 1, h - 1);
            const int bites = rng.Range(1, 4);
            for (int i = 0; i < bites; ++i) {
                const int c = rng.Range(0, w), r = rng.Range(0, h);
                m.At(c, r) = 0;
            }
            const int symmetry = PickSymmetry(rng);
            Canvas holes(w, h);
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) holes.At(c, r) = m.At(c, r) ? 0 : 1;
            holes.Mirror(symmetry);
            for (size_t i = 0; i < m.cells.size(); ++i) m.cells[i] = holes.cells[i] ? 0 : 1;
            break;
        }
    }
    m.KeepLargestPart();
    return m;
}

// An orthogonally convex shape (every row and every column one unbroken run), so a level without holes
// can be laid in it: each row's run widens to the left edge at one row and to the right edge at another
// and narrows beyond, which keeps the columns unbroken too. Often mirrored left to right.
Canvas DrawConvexShape(Rng& rng, int w, int h) {
    // Inset of each row's run from one side: zero at the widest row, growing (never shrinking) away
    // from it, so every column stays one run.
    auto insets = [&](int widest, int step) {
        std::vector<int> inset(static_cast<size_t>(h), 0);
        for (int r = widest + 1; r < h; ++r)
            inset[static_cast<size_t>(r)] = inset[static_cast<size_t>(r - 1)] + rng.Range(0, step + 1);
        for (int r = widest - 1; r >= 0; --r)
            inset[static_cast<size_t>(r)] = inset[static_cast<size_t>(r + 1)] + rng.Range(0, step + 1);
        return inset;
    };
    Canvas m(w, h);
    // Now and then a shape held to one side (an L, a step, a wedge): every row starts at the left
    // edge, which keeps it in one piece however far the right side steps in. Turned round at random.
    if (rng.Percent(30)) {
        // One draw a statement: the order of a call's arguments is the compiler's, and the browser's differs.
        const int reach = rng.Range(1, std::max(2, w));
        const int from = rng.Range(0, h);
        const std::vector<int> right = insets(from, reach);
        const bool flip = rng.Percent(50);
        for (int r = 0; r < h; ++r) {
            const int to = std::max(0, w - 1 - right[static_cast<size_t>(r)]);
            m.Rect(flip ? w - 1 - to : 0, r, flip ? w - 1 : to, r);
        }
        return m;
    }
    const int step = rng.Range(0, 3);
    const std::vector<int> left = insets(rng.Range(0, h), step);
    const bool mirrored = rng.Percent(60);
    const std::vector<int> right = mirrored ? left : insets(rng.Range(0, h), step);
    for (int r = 0; r < h; ++r) {
        const int from = std::min(left[static_cast<size_t>(r)], w / 2);
        const int to = std::max(w - 1 - right[static_cast<size_t>(r)], (w - 1) / 2);
        m.Rect(from, r, to, r);
    }
    return m;
}

// How a designer's drawing differs from noise: it is symmetric (mirrored or turned half way round),
// or it is a path, and it has few stray blocks (blocks with one neighbour at most, away from a path).
struct ShapeLooks {
    bool symmetric = false;
    bool path = false;
    int strays = 0;
};

ShapeLooks LooksOf(const Canvas& blocks) {
    ShapeLooks looks;
    const int w = blocks.w, h = blocks.h;
    bool lr = true, tb = true, half = true;
    int widest = 0;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const bool here = blocks.At(c, r) != 0;
            lr &= here == (blocks.At(w - 1 - c, r) != 0);
            tb &= here == (blocks.At(c, h - 1 - r) != 0);
            half &= here == (blocks.At(w - 1 - c, h - 1 - r) != 0);
            if (!here) continue;
            int neighbours = 0;
            for (int d = 0; d < 4; ++d)
                neighbours += blocks.Inside(c + DC[d], r + DR[d]) && blocks.At(c + DC[d], r + DR[d]);
            widest = std::max(widest, neighbours);
            looks.strays += neighbours <= 1 ? 1 : 0;
        }
    }
    looks.symmetric = lr || tb || half;
    looks.path = widest <= 2;
    return looks;
}

// Symmetric drawings and paths always, others now and then; never a scatter of spurs.
bool LooksDesigned(Rng& rng, const Canvas& blocks) {
    const ShapeLooks looks = LooksOf(blocks);
    if (looks.path) return true;
    if (looks.strays > 2 + blocks.Count() / 12) return false;
    return looks.symmetric || rng.Percent(30);
}

// What LayWalk hands back, with squares numbered r * w + c. GenerateLevels turns `leaves` into hit
// points and gives the final square one more.
struct Walk {
    std::vector<int> leaves;  // how often the character leaves each square
    int start = -1;
    int final = -1;
    int swipes = 0;
};

// Lays slides inside the shape so that the level is won by construction. A slide must stop: beyond
// its end lies the edge, a square outside the shape, or a square that is then closed for good (a block
// left for the last time, or a hole). Closed squares are never entered again, so every block dies on
// its last leaving and the one the walk ends on is the only one left.
Walk LayWalk(Rng& rng, const Canvas& shape, int hpCap, bool avoidHoles) {
    const int w = shape.w, h = shape.h;
    Walk walk;
    walk.leaves.assign(static_cast<size_t>(w * h), 0);
    std::vector<uint8_t> closed(static_cast<size_t>(w * h), 0), visited(static_cast<size_t>(w * h), 0);
    std::vector<int> inShape;
    for (int i = 0; i < w * h; ++i)
        if (shape.cells[static_cast<size_t>(i)]) inShape.push_back(i);
    if (inShape.empty()) return walk;
    int pos = inShape[static_cast<size_t>(rng.Range(0, static_cast<int>(inShape.size())))];
    walk.start = pos;
    visited[static_cast<size_t>(pos)] = 1;
    const int revisitCost = rng.Range(0, 8);
    const int holeCost = avoidHoles ? 1000 : rng.Range(10, 40);
    const int maxSwipes = static_cast<int>(inShape.size()) * 2;

    struct Option {
        int dir, length, score;
    };
    std::vector<Option> options;
    auto open = [&](int c, int r) {
        return shape.Inside(c, r) && shape.At(c, r) && !closed[static_cast<size_t>(r * w + c)];
    };
    while (walk.swipes < maxSwipes) {
        options.clear();
        const int pc = pos % w, pr = pos / w;
        if (walk.leaves[static_cast<size_t>(pos)] + 1 > hpCap) break;
        for (int d = 0; d < 4; ++d) {
            int fresh = 0, again = 0;
            for (int k = 1;; ++k) {
                const int c = pc + DC[d] * k, r = pr + DR[d] * k;
                if (!open(c, r)) break;
                const size_t at = static_cast<size_t>(r * w + c);
                if (walk.leaves[at] + 1 > hpCap) break;
                fresh += visited[at] ? 0 : 1;
                again += visited[at] ? 1 : 0;
                const int bc = c + DC[d], br = r + DR[d];
                const bool edge =
                    !shape.Inside(bc, br) || !shape.At(bc, br) || closed[static_cast<size_t>(br * w + bc)];
                const bool makesHole = !edge && !visited[static_cast<size_t>(br * w + bc)];
                int score =
                    10 * fresh + 2 * k - revisitCost * again - (makesHole ? holeCost : 0) + rng.Range(0, 15);
                if (fresh == 0) score -= 30;
                options.push_back({d, k, score});
            }
        }
        if (options.empty()) break;
        const Option best =
            *std::max_element(options.begin(), options.end(),
                              [](const Option& a, const Option& b) { return a.score < b.score; });
        if (best.score < -20 && walk.swipes > 2) break;
        ++walk.leaves[static_cast<size_t>(pos)];
        for (int k = 1; k < best.length; ++k) {
            const size_t at = static_cast<size_t>((pr + DR[best.dir] * k) * w + pc + DC[best.dir] * k);
            ++walk.leaves[at];
            visited[at] = 1;
        }
        const int ec = pc + DC[best.dir] * best.length, er = pr + DR[best.dir] * best.length;
        pos = er * w + ec;
        visited[static_cast<size_t>(pos)] = 1;
        const int bc = ec + DC[best.dir], br = er + DR[best.dir];
        if (shape.Inside(bc, br)) closed[static_cast<size_t>(br * w + bc)] = 1;
        ++walk.swipes;
    }
    walk.final = pos;
    return walk;
}

// Every square of the shape a block of one hit point, the start on one of them; whether it can be won
// is the grader's to say.
Walk FillShape(Rng& rng, const Canvas& shape) {
    Walk walk;
    walk.leaves.assign(shape.cells.size(), 0);
    std::vector<int> inShape;
    for (size_t i = 0; i < shape.cells.size(); ++i) {
        if (!shape.cells[i]) continue;
        walk.leaves[i] = 1;
        inShape.push_back(static_cast<int>(i));
    }
    if (inShape.empty()) return walk;
    walk.start = inShape[static_cast<size_t>(rng.Range(0, static_cast<int>(inShape.size())))];
    walk.swipes = static_cast<int>(inShape.size());
    return walk;
}

const char* const FIRST_WORDS[] = {
    "Amber",   "Ashen",   "Bright", "Broken",  "Cedar", "Copper", "Coral",   "Crooked",  "Dawn",   "Dusky",
    "Ember",   "Fern",    "Frost",  "Gilded",  "Glass", "Golden", "Granite", "Hollow",   "Hushed", "Ivory",
    "Jade",    "Lantern", "Lunar",  "Maple",   "Misty", "Mossy",  "North",   "Oaken",    "Opal",   "Pale",
    "Pebble",  "Quiet",   "Rusty",  "Saffron", "Salt",  "Silver", "Slate",   "Southern", "Stone",  "Sunny",
    "Tangled", "Thistle", "Velvet", "Willow",  "Windy", "Winter"};
const char* const SECOND_WORDS[] = {
    "Alley",    "Arbor",   "Arches",   "Bastion", "Bay",    "Bridge", "Brook",  "Canal",    "Cellar",
    "Cloister", "Cove",    "Crossing", "Dunes",   "Garden", "Gate",   "Glade",  "Grove",    "Hall",
    "Harbor",   "Hollow",  "Keep",     "Ladder",  "Loft",   "Maze",   "Meadow", "Mill",     "Moor",
    "Orchard",  "Pass",    "Pier",     "Plaza",   "Quay",   "Reach",  "Ridge",  "Rooftops", "Ruins",
    "Steps",    "Terrace", "Tower",    "Vale",    "Vault",  "Walls",  "Wharf",  "Yard"};

std::string MakeName(Rng& rng, const std::set<std::string>& taken) {
    constexpr int FIRST = static_cast<int>(std::size(FIRST_WORDS));
    constexpr int SECOND = static_cast<int>(std::size(SECOND_WORDS));
    for (int tries = 0; tries < 64; ++tries) {
        // As above, one draw per statement (the second word is drawn first, as the native build did).
        const char* second = SECOND_WORDS[rng.Range(0, SECOND)];
        std::string name = std::string(FIRST_WORDS[rng.Range(0, FIRST)]) + " " + second;
        if (name.substr(0, name.find(' ')) == name.substr(name.find(' ') + 1)) continue;
        if (!taken.count(name)) return name;
    }
    for (int n = 2;; ++n) {
        const char* second = SECOND_WORDS[rng.Range(0, SECOND)];
        std::string name =
            std::string(FIRST_WORDS[rng.Range(0, FIRST)]) + " " + second + " " + std::to_string(n);
        if (!taken.count(name)) return name;
    }
}

}  // namespace

std::vector<GeneratedLevel> GenerateLevels(const GeneratorOptions& options) {
    std::vector<GeneratedLevel> out;
    const int w = std::clamp(options.width, 2, LevelGrid::MAX_SIDE);
    const int h = std::clamp(options.height, 1, LevelGrid::MAX_SIDE);
    if (options.count <= 0) return out;
    uint64_t seed = Mix(options.seed, static_cast<uint64_t>(w) * 131 + static_cast<uint64_t>(h));
    // The band joins the seed in tenths, clamped so that any band converts to an integer.
    auto tenths = [](double v) {
        return static_cast<uint64_t>(std::llround(std::clamp(v, -1e6, 1e6) * 10) + 10'000'000);
    };
    seed = Mix(seed, tenths(options.minDifficulty) * 7919 + tenths(options.maxDifficulty));
    if (options.minTraps != 0 || options.maxTraps != GeneratorOptions{}.maxTraps)
        seed = Mix(seed, static_cast<uint64_t>(std::clamp(options.minTraps, 0, 1'000'000)) * 1'000'003 +
                             static_cast<uint64_t>(std::clamp(options.maxTraps, 0, 1'000'000)));
    if (options.mechanics)
        seed = Mix(seed, 1 + static_cast<uint64_t>(options.mechanics->holes) +
                             2 * static_cast<uint64_t>(options.mechanics->hardBlocks) +
                             4 * static_cast<uint64_t>(options.mechanics->hitPoints));
    Rng rng(seed);
    std::set<std::string> keys(options.avoidKeys.begin(), options.avoidKeys.end());
    std::set<std::string> names(options.avoidNames.begin(), options.avoidNames.end());
    const int attempts = options.maxAttempts > 0 ? options.maxAttempts : 4000 * options.count;
    GraderOptions graderOptions;
    graderOptions.maxStates = options.maxStates;
    graderOptions.maxBytes = options.maxBytes;
    const bool wantHp = !options.mechanics || options.mechanics->hitPoints;
    const bool wantHard = !options.mechanics || options.mechanics->hardBlocks;
    // Plain levels (no holes) are laid in shapes without gaps, by walks that leave none.
    const bool wantHoles = !options.mechanics || options.mechanics->holes;
    PuzzleIndex made(graderOptions);

    for (int attempt = 1; attempt <= attempts && static_cast<int>(out.size()) < options.count; ++attempt) {
        const Canvas shape =
            wantHoles && !rng.Percent(20) ? DrawShape(rng, w, h) : DrawConvexShape(rng, w, h);
        if (shape.Count() < 3) continue;
        const int hpCap = wantHp && (options.mechanics || rng.Percent(50)) ? rng.Range(2, 4) : 1;
        // Walks are cheap next to grading: lay a few and keep the one that covers most of the shape.
        Walk walk;
        int covered = -1;
        // A field of single hit points may also be drawn whole and left to the search to prove: a walk
        // of slides that each run to the end of their line rarely makes one with a choice in it.
        if (!wantHoles && hpCap == 1 && rng.Percent(50)) {
            walk = FillShape(rng, shape);
            covered = shape.Count();
        }
        for (int tries = 0; tries < 8 && covered * 10 < shape.Count() * 9; ++tries) {
            Walk next = LayWalk(rng, shape, hpCap, !wantHoles);
            int cells = 0;
            for (int i = 0; i < w * h; ++i)
                cells += next.leaves[static_cast<size_t>(i)] > 0 || i == next.final ? 1 : 0;
            if (cells > covered) {
                covered = cells;
                walk = std::move(next);
            }
        }
        if (walk.swipes < 2) continue;

        Canvas blocks(w, h);
        int count = 0;
        for (int i = 0; i < w * h; ++i) {
            if (walk.leaves[static_cast<size_t>(i)] > 0 || i == walk.final) {
                blocks.cells[static_cast<size_t>(i)] = 1;
                ++count;
            }
        }
        // Not noise: the walk covers most of its shape, in a shape a designer might have drawn.
        if (count * 4 < shape.Count() * 3) continue;
        if (!LooksDesigned(rng, blocks)) continue;

        // Hard blocks on squares no slide passes keep the built solution and close other ways.
        Canvas hard(w, h);
        if (wantHard && (options.mechanics || rng.Percent(45))) {
            std::vector<int> spots;
            for (int r = 0; r < h; ++r) {
                for (int c = 0; c < w; ++c) {
                    if (blocks.At(c, r)) continue;
                    bool touches = false;
                    for (int d = 0; d < 4; ++d) {
                        const int nc = c + DC[d], nr = r + DR[d];
                        touches |= blocks.Inside(nc, nr) && blocks.At(nc, nr);
                    }
                    if (touches) spots.push_back(r * w + c);
                }
            }
            const int n = spots.empty() ? 0 : rng.Range(1, 2 + count / 14);
            for (int i = 0; i < n; ++i) {
                const int at = spots[static_cast<size_t>(rng.Range(0, static_cast<int>(spots.size())))];
                const int c = at % w, r = at / w;
                hard.At(c, r) = 1;
                if (!blocks.At(w - 1 - c, r) && rng.Percent(70)) hard.At(w - 1 - c, r) = 1;
            }
        }

        LevelGrid grid;
        grid.width = w;
        grid.height = h;
        int minC = w, maxC = -1, minR = h, maxR = -1;
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const int i = r * w + c;
                if (!blocks.At(c, r) && !hard.At(c, r)) continue;
                LevelCell cell;
                cell.col = c;
                cell.row = r;
                if (blocks.At(c, r)) {
                    cell.hp = walk.leaves[static_cast<size_t>(i)] + (i == walk.final ? 1 : 0);
                    cell.isStart = i == walk.start;
                    if (cell.isStart) grid.startIndex = static_cast<int>(grid.cells.size());
                } else {
                    cell.type = LevelCellType::Hard;
                }
                grid.cells.push_back(cell);
                minC = std::min(minC, c);
                maxC = std::max(maxC, c);
                minR = std::min(minR, r);
                maxR = std::max(maxR, r);
            }
        }
        if (minC != 0 || minR != 0 || maxC != w - 1 || maxR != h - 1 || grid.startIndex < 0) continue;
        const LevelMechanics mechanics = FindMechanics(grid);
        if (options.mechanics && !(mechanics == *options.mechanics)) continue;
        const std::string key = CanonicalKey(grid);
        if (keys.count(key)) continue;

        LevelGrade grade = GradeLevel(grid, graderOptions);
        if (grade.status != GradeStatus::Graded) continue;
        if (grade.difficulty < options.minDifficulty || grade.difficulty > options.maxDifficulty) continue;
        if (grade.trapSteps < options.minTraps || grade.trapSteps > options.maxTraps) continue;
        // Something to think about: not a corridor of forced swipes, and a wrong turn possible on the
        // way (a plain teaching level may do with a real choice instead).
        if (grade.fewestSwipes >= 4 &&
            (wantHoles ? grade.forcedMoves * 10 > grade.fewestSwipes * 6 || grade.trapSteps == 0
                       : grade.trapSteps == 0 && grade.decisionSteps == 0))
            continue;

        // Last, as it searches the level once more: a new shape may still be an old puzzle.
        auto graph = BuildStateGraph(grid, graderOptions);
        if (!graph || made.FindSame(*graph) ||
            (options.avoidPuzzles && options.avoidPuzzles->FindSame(*graph)))
            continue;
        made.Add(grid, *graph, out.size());

        keys.insert(key);
        GeneratedLevel level;
        grid.name = MakeName(rng, names);
        names.insert(grid.name);
        grid.header["name"] = grid.name;
        level.text = WriteLevelText(grid);
        level.grid = std::move(grid);
        level.grade = std::move(grade);
        level.attempt = attempt;
        out.push_back(std::move(level));
    }
    return out;
}

}  // namespace Vantrel::Levels
