/*
 * Rasterises small icons from polygons laid out in a unit square. A shape is a yes-or-no test of a
 * point; Paint puts it to sixteen points in every pixel and averages the colours found, which
 * smooths the edges. The star and arrow functions lay a smaller body over a rim, paint once, and
 * afterwards hand out the same shared images.
 */
#include "presentation/ui/PictureShapes.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace Pellomar::UI {

namespace {
constexpr int SIZE = 128;
constexpr int SAMPLES = 4;

struct Point {
    float x, y;
};

// Even-odd rule: a ray from the point towards greater x flips the answer at each edge it crosses.
// In a square from (0, 0) to (1, 1), the point (0.5, 0.5) crosses only the right side and is
// inside; (-0.5, 0.5) crosses two sides and is outside.
bool Inside(const std::vector<Point>& polygon, float x, float y) {
    bool in = false;
    // j starts at the last point, so the first edge tested is the one that closes the outline.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        // The first test leaves out horizontal edges, for which the division would be by zero.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// `layers` from the bottom up: each a shape and its colour; a pixel takes the topmost covering one,
// its alpha scaled by the share of samples covered.
using Shape = std::function<bool(float, float)>;
std::shared_ptr<const Platform::Image> Paint(const std::vector<std::pair<Shape, glm::u8vec4>>& layers) {
    auto image = std::make_shared<Platform::Image>(SIZE, SIZE);
    for (int py = 0; py < SIZE; ++py) {
        for (int px = 0; px < SIZE; ++px) {
            glm::vec4 sum(0.0f);
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    // Samples sit at the centres of a 4 by 4 grid, at 0.125, 0.375, 0.625 and
                    // 0.875 of the pixel's width.
                    const float x =
                        (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / SAMPLES) / SIZE;
                    const float y =
                        (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / SAMPLES) / SIZE;
                    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
                        if (!it->first(x, y)) continue;
                        sum += glm::vec4(it->second);
                        break;
                    }
                }
            }
            // Samples that hit no layer add zero but still count: 8 of 16 covered by an opaque
            // layer give alpha 127.5, rounded to 128.
            const glm::vec4 c = sum / static_cast<float>(SAMPLES * SAMPLES);
            image->Set(px, py, glm::u8vec4(glm::round(c)));
        }
    }
    return image;
}

// Unit coordinates, y down: the star's top point is at the top.
std::vector<Point> Star(float outer, float inner) {
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting straight up; the even ones are tips, the odd ones
        // notches.
        const float angle = -1.5707963f + static_cast<float>(i) * 3.14159265f / 5.0f;
        const float r = i % 2 == 0 ? outer : inner;
        // The centre lies a little below the middle to even the margins: with an outer radius of
        // 0.49 the top tip is at y 0.04 and the two lowest at about 0.93.
        points.push_back({0.5f + r * std::cos(angle), 0.53f + r * std::sin(angle)});
    }
    return points;
}
}  // namespace

std::shared_ptr<const Platform::Image> StarPicture(bool filled) {
    // The first call paints both pictures, whichever is asked for.
    static const auto FILLED = [] {
        const auto rim = Star(0.49f, 0.23f);
        const auto body = Star(0.40f, 0.18f);
        return Paint({{[rim](float x, float y) { return Inside(rim, x, y); }, {196, 120, 16, 255}},
                      {[body](float x, float y) { return Inside(body, x, y); }, {255, 204, 64, 255}}});
    }();
    static const auto EMPTY = [] {
        const auto rim = Star(0.49f, 0.23f);
        const auto body = Star(0.40f, 0.18f);
        return Paint({{[rim](float x, float y) { return Inside(rim, x, y); }, {150, 150, 172, 255}},
                      {[body](float x, float y) { return Inside(body, x, y); }, {222, 222, 232, 255}}});
    }();
    return filled ? FILLED : EMPTY;
}

std::shared_ptr<const Platform::Image> ArrowPicture(Vantrel::Objects::Direction direction) {
    using Vantrel::Objects::Direction;
    // Drawn pointing right, then turned: (x, y) of the picture maps back onto the right-pointing one.
    static const auto MAKE = [](Direction d) {
        // For Top, the picture's point (0.5, 0.1), near its upper edge, maps to (0.9, 0.5), near
        // the tip of the right-pointing arrow.
        auto toRight = [d](float x, float y) -> Point {
            switch (d) {
                case Direction::Left:
                    return {1.0f - x, y};
                case Direction::Top:
                    return {1.0f - y, x};
                case Direction::Bottom:
                    return {y, x};
                default:
                    return {x, y};
            }
        };
        const std::vector<Point> rim = {{0.06f, 0.34f}, {0.50f, 0.34f}, {0.50f, 0.10f}, {0.96f, 0.5f},
                                        {0.50f, 0.90f}, {0.50f, 0.66f}, {0.06f, 0.66f}};
        const std::vector<Point> body = {{0.12f, 0.41f}, {0.56f, 0.41f}, {0.56f, 0.25f}, {0.87f, 0.5f},
                                         {0.56f, 0.75f}, {0.56f, 0.59f}, {0.12f, 0.59f}};
        return Paint({{[rim, toRight](float x, float y) {
                           const Point p = toRight(x, y);
                           return Inside(rim, p.x, p.y);
                       },
                       {27, 31, 59, 255}},
                      {[body, toRight](float x, float y) {
                           const Point p = toRight(x, y);
                           return Inside(body, p.x, p.y);
                       },
                       {255, 214, 72, 255}}});
    };
    static const std::array<std::shared_ptr<const Platform::Image>, 4> ARROWS = {
        MAKE(Direction::Left), MAKE(Direction::Right), MAKE(Direction::Top), MAKE(Direction::Bottom)};
    // The direction's number is the index, so the array must keep the enumeration's order: Left 0,
    // Right 1, Top 2, Bottom 3.
    return ARROWS[static_cast<size_t>(direction)];
}

}  // namespace Pellomar::UI
