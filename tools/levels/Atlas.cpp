/*
 * Paints the whole catalogue into one picture in memory and writes it as a PNG in a single step at
 * the end. WriteAtlas works out the page height from the number of ordered and pool levels, then
 * paints the curve, the ordered tiles and the pool tiles into one Image. Each shape and letter
 * comes down to Image::Put, which drops what falls outside the page, so no caller clips. Later
 * paint covers earlier paint, so the order of calls is the layering: scale lines before curves,
 * curves before their dots, a block before its rings and start marker.
 */
#include "Atlas.h"

#include "levels/LevelErrors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb_image_write.h>

namespace Vantrel::Tools {
namespace {

using Rgb = std::array<uint8_t, 3>;

// The page colour, also used for the rings and crosses on blocks, which therefore look cut out of
// them.
constexpr Rgb PAPER{246, 243, 236};
constexpr Rgb INK{40, 44, 52};
constexpr Rgb FAINT{200, 196, 188};
constexpr Rgb BASE{142, 196, 226};
constexpr Rgb TOUGH{70, 128, 190};  // blocks with more hit points are darker and carry rings
constexpr Rgb HARD{88, 84, 80};
// Marks the start block and also the "NOT GRADED" line of a tile.
constexpr Rgb START{232, 98, 64};
constexpr Rgb CURVE{70, 128, 190};
constexpr Rgb POOL{150, 120, 200};
constexpr Rgb TRAPS{214, 84, 60};
constexpr Rgb DECISIONS{72, 160, 96};

// A 5x7 pixel font of capitals, digits and a few signs: the atlas needs no font file, and the same
// catalogue gives the same bytes everywhere.
const std::map<char, std::array<uint8_t, 7>>& Font() {
    // Built on the first call and shared by later ones. There are no lower-case keys, since Text
    // turns letters into capitals before it looks them up.
    static const std::map<char, std::array<uint8_t, 7>> font{
        {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
        {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
        {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
        {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
        {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
        {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
        {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
        {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
        {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
        {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
        {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
        {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
        {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
        {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
        {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
        {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
        {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
        {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
        {'.', {0, 0, 0, 0, 0, 12, 12}},      {'-', {0, 0, 0, 31, 0, 0, 0}},
        {'#', {10, 10, 31, 10, 31, 10, 10}}, {':', {0, 12, 12, 0, 12, 12, 0}},
        {'/', {0, 1, 2, 4, 8, 16, 0}},       {'(', {2, 4, 8, 8, 8, 4, 2}},
        {')', {8, 4, 2, 2, 2, 4, 8}},        {'\'', {12, 4, 8, 0, 0, 0, 0}},
        {',', {0, 0, 0, 0, 12, 4, 8}},       {'=', {0, 0, 31, 0, 31, 0, 0}},
        {'+', {0, 4, 4, 31, 4, 4, 0}},
    };
    return font;
}

// An RGB picture, three bytes a pixel, row after row from the top left with no padding. WriteAtlas
// hands this layout straight to the PNG writer with a row length of w * 3.
class Image {
public:
    Image(int w, int h) : w(w), h(h), pixels(static_cast<size_t>(w * h) * 3) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Put(x, y, PAPER);
    }
    void Put(int x, int y, Rgb c) {
        // The one bounds check for all drawing; without it a shape over the edge would write into
        // a neighbouring row or past the buffer.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::copy(c.begin(), c.end(), pixels.begin() + static_cast<std::ptrdiff_t>((y * w + x) * 3));
    }
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {  // inclusive corners
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Put(x, y, c);
    }
    void Frame(int x0, int y0, int x1, int y1, Rgb c) {
        Fill(x0, y0, x1, y0, c);
        Fill(x0, y1, x1, y1, c);
        Fill(x0, y0, x0, y1, c);
        Fill(x1, y0, x1, y1, c);
    }
    void Line(int x0, int y0, int x1, int y1, Rgb c, int thick = 1) {
        // One step for each pixel of the longer direction, so the line has no gaps; the 1 avoids
        // dividing by zero when both ends are the same point. From (0,0) to (10,4) there are 10
        // steps, and step 5 lands on (5,2).
        const int steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1});
        for (int i = 0; i <= steps; ++i) {
            const int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
            // A square brush around the point: thickness 1 covers just the point, 2 covers one
            // pixel before it and the point, 3 covers one on each side.
            Fill(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
        }
    }
    void Disc(int cx, int cy, int r, Rgb c) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) Put(cx + x, cy + y, c);
    }
    // Returns the width drawn; lower-case letters are drawn as capitals, unknown signs as a gap.
    int Text(int x, int y, const std::string& text, Rgb c, int scale = 1) {
        int at = x;
        for (char ch : text) {
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            const auto glyph = Font().find(ch);
            if (glyph != Font().end()) {
                // In a row's value 16 is the leftmost column and 1 the rightmost, so a row of 17
                // paints the first and the fifth. Each set bit becomes a square of `scale` pixels
                // a side.
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (glyph->second[static_cast<size_t>(row)] & (16 >> col))
                            Fill(at + col * scale, y + row * scale, at + col * scale + scale - 1,
                                 y + row * scale + scale - 1, c);
            }
            // Five columns for the sign and one for the space after it. A sign that is not in the
            // font moves on as well, so the width depends on the length alone: four characters at
            // scale 2 take 48 pixels.
            at += 6 * scale;
        }
        return at - x;
    }

    int w, h;
    std::vector<uint8_t> pixels;
};

// Mixes from `a` (t = 0) to `b` (t = 1), each channel rounded. Values of t outside that range are
// held at its ends, so blocks with very many hit points stay at the darkest shade.
Rgb Shade(Rgb a, Rgb b, double t) {
    Rgb out{};
    for (size_t i = 0; i < 3; ++i)
        out[i] = static_cast<uint8_t>(
            std::lround(a[i] + (static_cast<double>(b[i]) - a[i]) * std::clamp(t, 0.0, 1.0)));
    return out;
}

// A text that is too long is cut to exactly `chars` characters, the last one a full stop: with 19,
// a name of 20 keeps its first 18. `chars` must be at least 1.
std::string Fit(const std::string& text, size_t chars) {
    return text.size() <= chars ? text : text.substr(0, chars - 1) + ".";
}

std::string OneDecimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

constexpr int COLUMNS = 10;
constexpr int TILE_W = 168;
// The height leaves room for text around the picture: it starts 28 below the tile's top and ends
// at 156, and the line of facts starts at 164.
constexpr int TILE_H = 184;
constexpr int PICTURE = 128;
constexpr int MARGIN = 24;

// Top-down picture: a block is a square, more hit points add rings inside it and darken it, a Hard
// block is a dark square with a cross, an empty square inside the field's box is a faint dot, and the
// start carries a round marker.
void DrawLevel(Image& img, int x0, int y0, const Levels::LevelGrid& grid) {
    // The longer side fills the picture and the shorter one is centred: a grid of 8 by 6 gets
    // cells of 16 pixels, no offset across and 16 down. The 1 guards against dividing by zero for
    // an empty grid. The least cell of 4 pixels means a side above 32 cells runs past the
    // picture's square.
    const int cell = std::max(4, PICTURE / std::max({grid.width, grid.height, 1}));
    const int ox = x0 + (PICTURE - cell * grid.width) / 2;
    const int oy = y0 + (PICTURE - cell * grid.height) / 2;
    const int gap = std::max(1, cell / 10);
    for (int row = 0; row < grid.height; ++row)
        for (int col = 0; col < grid.width; ++col)
            if (grid.CellIndexAt(col, row) < 0)
                img.Fill(ox + col * cell + cell / 2 - 1, oy + row * cell + cell / 2 - 1,
                         ox + col * cell + cell / 2, oy + row * cell + cell / 2, FAINT);
    for (const auto& c : grid.cells) {
        // The gap is left on all sides of the block, and the corners are inclusive: a cell of 16
        // with a gap of 1 gives a block from 1 to 14, 14 pixels wide.
        const int x = ox + c.col * cell + gap, y = oy + c.row * cell + gap;
        const int x1 = ox + (c.col + 1) * cell - gap - 1, y1 = oy + (c.row + 1) * cell - gap - 1;
        if (c.type == Levels::LevelCellType::Hard) {
            img.Fill(x, y, x1, y1, HARD);
            img.Line(x + 2, y + 2, x1 - 2, y1 - 2, PAPER, std::max(1, cell / 8));
            img.Line(x + 2, y1 - 2, x1 - 2, y + 2, PAPER, std::max(1, cell / 8));
            // A Hard block gets neither shade, rings nor start marker.
            continue;
        }
        // One hit point gives BASE, two the colour halfway, three or more TOUGH.
        img.Fill(x, y, x1, y1, Shade(BASE, TOUGH, (c.hp - 1) / 2.0));
        const int step = std::max(2, cell / 7);
        // One ring for each hit point above the first, while there is room for its two sides. In a
        // cell of 16 the step is 2 and x1 - x is 13, so three rings fit and a fourth (16) would
        // cross itself.
        for (int ring = 1; ring < c.hp && step * ring * 2 < x1 - x; ++ring)
            img.Frame(x + step * ring, y + step * ring, x1 - step * ring, y1 - step * ring, PAPER);
        if (c.isStart) img.Disc((x + x1) / 2, (y + y1) / 2, std::max(2, cell / 4), START);
    }
}

// Rounds up: 11 levels take 2 rows, and an empty list takes none.
int Rows(size_t n) { return static_cast<int>((n + COLUMNS - 1) / COLUMNS); }

}  // namespace

bool WriteAtlas(const Catalogue& catalogue, const std::filesystem::path& out) {
    const auto ordered = catalogue.Ordered();
    const auto pool = catalogue.Pool();
    constexpr int PLOT_H = 260;
    constexpr int HEADING = 40;
    const int width = MARGIN * 2 + COLUMNS * TILE_W;
    // The parts are stacked from the top, each with a heading band above it, and each top is
    // worked out from the one before. The plot starts at 64 and the ordered tiles at 388; with 45
    // ordered levels, 5 rows of 184 put the pool at 1372.
    const int plotTop = MARGIN + HEADING;
    const int orderedTop = plotTop + PLOT_H + MARGIN + HEADING;
    const int poolTop = orderedTop + Rows(ordered.size()) * TILE_H + MARGIN + HEADING;
    const int height = poolTop + Rows(pool.size()) * TILE_H + MARGIN;
    Image img(width, height);

    // The curve of the ordered levels by what a player feels: choice_difficulty against the left
    // scale, trap and decision steps against the right one, the pool's choice_difficulty at the right.
    double top = 10;
    int topSteps = 2;
    // The pool counts too, as its dots use the same left scale. The starting values keep both
    // scales above zero, which yOf and yOfSteps divide by.
    for (const auto& e : catalogue.entries) {
        top = std::max(top, e.grade.choiceDifficulty);
        topSteps = std::max({topSteps, e.grade.trapSteps, e.grade.decisionSteps});
    }
    // Rounded up to the spacing of the scale marks, 20 here and 2 for the steps, so that the last
    // mark is the top of the plot: 47 becomes 60, and 5 steps become 6.
    top = std::ceil(top / 20.0) * 20.0;
    topSteps = (topSteps + 1) / 2 * 2;
    // Text returns the width it drew, so each part of the heading starts where the one before
    // ended.
    int at = MARGIN + img.Text(MARGIN, MARGIN, "CHOICE DIFFICULTY", CURVE, 2);
    at += img.Text(at, MARGIN, "  TRAP STEPS", TRAPS, 2);
    at += img.Text(at, MARGIN, "  DECISION STEPS", DECISIONS, 2);
    img.Text(at, MARGIN, "  OF THE ORDERED LEVELS", INK, 2);
    const int px0 = MARGIN + 40, px1 = width - MARGIN - 160, py0 = plotTop, py1 = plotTop + PLOT_H - 24;
    // Rows count downwards, so the value is taken off the bottom edge: 0 lies on py1 and `top` on
    // py0. The plot is 236 pixels high, so half of `top` is 118 above the bottom.
    auto yOf = [&](double v) { return py1 - static_cast<int>(std::lround((py1 - py0) * v / top)); };
    auto yOfSteps = [&](double v) { return py1 - static_cast<int>(std::lround((py1 - py0) * v / topSteps)); };
    for (double v = 0; v <= top; v += 20) {
        img.Fill(px0, yOf(v), px1, yOf(v), FAINT);
        img.Text(MARGIN, yOf(v) - 3, std::to_string(static_cast<int>(v)), CURVE);
    }
    for (int v = 0; v <= topSteps; v += 2) img.Text(px1 + 8, yOfSteps(v) - 3, std::to_string(v), INK);
    img.Line(px0, py0, px0, py1, INK);
    img.Line(px0, py1, px1, py1, INK);
    img.Line(px1, py0, px1, py1, INK);
    // Spreads the levels evenly, 6 pixels inside both axes. The least divisor of 1 is for a list
    // of one level, which would otherwise divide by zero.
    auto xOf = [&](size_t i) {
        return px0 + 6 +
               static_cast<int>((px1 - px0 - 12) * static_cast<long>(i) /
                                static_cast<long>(std::max<size_t>(ordered.size() - 1, 1)));
    };
    const auto traps = [](const CatalogueEntry* e) { return static_cast<double>(e->grade.trapSteps); };
    const auto decisions = [](const CatalogueEntry* e) {
        return static_cast<double>(e->grade.decisionSteps);
    };
    // The steps are small whole numbers: each line is drawn as the mean of five levels around a
    // place, so the two read as trends rather than as stairs over one another.
    auto smoothed = [&](size_t i, auto value) {
        // The window is cut at the ends and the sum divided by what is left in it, so in a longer
        // list the first level is the mean of three. `i` is unsigned, so i - 2 may only be taken
        // from 2 on.
        const size_t from = i < 2 ? 0 : i - 2, to = std::min(ordered.size(), i + 3);
        double sum = 0;
        for (size_t k = from; k < to; ++k) sum += value(ordered[k]);
        return sum / static_cast<double>(to - from);
    };
    for (size_t i = 0; i < ordered.size(); ++i) {
        if ((i + 1) % 10 == 0 || i == 0) img.Text(xOf(i) - 6, py1 + 8, std::to_string(i + 1), INK);
        // The first level has no level before it to be joined to.
        if (i == 0) continue;
        img.Line(xOf(i - 1), yOfSteps(smoothed(i - 1, decisions)), xOf(i), yOfSteps(smoothed(i, decisions)),
                 DECISIONS, 2);
        img.Line(xOf(i - 1), yOfSteps(smoothed(i - 1, traps)), xOf(i), yOfSteps(smoothed(i, traps)), TRAPS,
                 2);
        img.Line(xOf(i - 1), yOf(ordered[i - 1]->grade.choiceDifficulty), xOf(i),
                 yOf(ordered[i]->grade.choiceDifficulty), CURVE, 2);
    }
    // A second pass, so that no later piece of line covers a dot.
    for (size_t i = 0; i < ordered.size(); ++i)
        img.Disc(xOf(i), yOf(ordered[i]->grade.choiceDifficulty), 3, CURVE);
    // The pool as a column of dots beside the curve.
    for (const auto* e : pool) img.Disc(px1 + 90, yOf(e->grade.choiceDifficulty), 3, POOL);
    img.Text(px1 + 70, py1 + 8, "POOL", POOL);

    // Shared by both lists. `y0` is the top of the first row of tiles, and the title goes in the
    // heading band above it.
    auto drawTiles = [&](const std::vector<const CatalogueEntry*>& entries, int y0,
                         const std::string& title) {
        img.Text(MARGIN, y0 - HEADING + 8, title, INK, 2);
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& e = *entries[i];
            // Tiles run left to right, then down: index 23 lands in column 3 of row 2, both
            // counted from 0.
            const int x = MARGIN + static_cast<int>(i % COLUMNS) * TILE_W;
            const int y = y0 + static_cast<int>(i / COLUMNS) * TILE_H;
            img.Frame(x + 2, y + 2, x + TILE_W - 6, y + TILE_H - 6, FAINT);
            // An ordered level shows its own position; a pool level is numbered from 1 by its
            // place in the list. The width drawn decides where the name starts.
            const int numberWidth =
                img.Text(x + 8, y + 8,
                         std::to_string(e.list == "order" ? e.position : static_cast<int>(i) + 1), INK, 2);
            img.Text(x + 14 + numberWidth, y + 12, Fit(e.grid ? e.grid->name : e.file, 19), INK);
            if (e.grid) DrawLevel(img, x + (TILE_W - 4 - PICTURE) / 2, y + 28, *e.grid);
            // An entry whose file could not be read has no grid: its tile shows the file name, no
            // picture and "NOT GRADED".
            const bool graded = e.grid && e.grade.status == Levels::GradeStatus::Graded;
            const std::string facts = graded ? std::to_string(e.grade.fewestSwipes) + " SW  T" +
                                                   std::to_string(e.grade.trapSteps) + " D" +
                                                   std::to_string(e.grade.decisionSteps) + "  C " +
                                                   OneDecimal(e.grade.choiceDifficulty)
                                             : std::string("NOT GRADED");
            img.Text(x + 8, y + TILE_H - 20, facts, graded ? INK : START);
        }
    };
    drawTiles(ordered, orderedTop, "ORDERED LEVELS");
    drawTiles(pool, poolTop, "RANDOM POOL");

    if (!stbi_write_png(out.string().c_str(), img.w, img.h, 3, img.pixels.data(), img.w * 3)) {
        Levels::ReportLevelError("cannot write the atlas '" + out.string() + "'");
        return false;
    }
    std::printf("%s: %d x %d, %zu ordered and %zu pool levels\n", out.string().c_str(), img.w, img.h,
                ordered.size(), pool.size());
    return true;
}

}  // namespace Vantrel::Tools
