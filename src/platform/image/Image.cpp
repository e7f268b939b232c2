/*
 * Implements pixel access for an RGBA8 buffer, file exchange through stb and two texture
 * generators. All of it relies on Pixels holding Width * Height * 4 bytes in unpadded rows, which
 * the constructor sets up and the stb calls expect.
 */
#include "platform/image/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "platform/log/Log.h"

namespace Platform {

Image::Image(int width, int height, glm::u8vec4 fill)
    : Width(std::max(0, width)), Height(std::max(0, height)) {
    // The cast comes first so that the product is computed in size_t and not in int. Negative
    // sizes were clamped to 0 and give an empty buffer.
    Pixels.resize(static_cast<std::size_t>(Width) * Height * 4);
    for (std::size_t i = 0; i < Pixels.size(); i += 4) {
        Pixels[i] = fill.r;
        Pixels[i + 1] = fill.g;
        Pixels[i + 2] = fill.b;
        Pixels[i + 3] = fill.a;
    }
}

glm::u8vec4 Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return {0, 0, 0, 0};
    // With Width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 4;
    return {Pixels[i], Pixels[i + 1], Pixels[i + 2], Pixels[i + 3]};
}

void Image::Set(int x, int y, glm::u8vec4 c) {
    // Writes outside the image are dropped, so callers can draw across the edges without clipping.
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 4;
    Pixels[i] = c.r;
    Pixels[i + 1] = c.g;
    Pixels[i + 2] = c.b;
    Pixels[i + 3] = c.a;
}

bool WritePng(const std::string& path, const Image& image) {
    if (image.Empty()) {
        Log::Error("png: nothing to write to " + path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.Width, image.Height, 4, image.Pixels.data(), image.Width * 4)) {
        Log::Error("png: cannot write " + path);
        return false;
    }
    return true;
}

Image ReadPng(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    // The last argument makes stb deliver four channels whatever the file holds, so the buffer
    // matches the size of the copy below. The file's own channel count is not used.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        Log::Error("png: cannot read " + path + ": " +
                   (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
        return {};
    }
    Image image(width, height);
    std::memcpy(image.Pixels.data(), data, image.Pixels.size());
    stbi_image_free(data);
    return image;
}

Image MakeCheckerImage(int size, int cells, glm::u8vec4 a, glm::u8vec4 b) {
    Image img(size, size);
    // Size 64 with 8 cells gives squares of 8 pixels, and pixel (8, 0) has the odd sum 1 and gets
    // b. Size 10 with 3 cells gives squares of 3 and a fourth, one pixel wide strip.
    const int cell = std::max(1, size / std::max(1, cells));
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) img.Set(x, y, ((x / cell + y / cell) % 2) ? b : a);
    return img;
}

Image MakeNoiseImage(int size, std::uint32_t seed, glm::u8vec4 base, int amplitude, int cellSize) {
    Image img(size, size);
    cellSize = std::max(1, cellSize);
    const int grid = std::max(1, size / cellSize);
    // The generator is seeded only from the argument, so equal arguments repeat the same texture
    // within one build.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> lattice(static_cast<std::size_t>(grid) * grid);
    for (float& v : lattice) v = d(rng);
    // Wrapping lattice lookups keep the texture tileable.
    auto at = [&](int x, int y) { return lattice[static_cast<std::size_t>((y % grid) * grid + (x % grid))]; };
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            const float fx = static_cast<float>(x) / cellSize, fy = static_cast<float>(y) / cellSize;
            const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
            float tx = fx - ix, ty = fy - iy;
            // Smoothstep flattens the slope at lattice points, which hides creases between cells.
            // A fraction of 0.25 becomes 0.0625 * 2.5, about 0.156.
            tx = tx * tx * (3 - 2 * tx);
            ty = ty * ty * (3 - 2 * ty);
            const float v = glm::mix(glm::mix(at(ix, iy), at(ix + 1, iy), tx),
                                     glm::mix(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
            // One delta serves all three colour channels, so the noise changes brightness more
            // than hue. The sum is clamped as an int before narrowing: 250 + 20 gives 255 and does
            // not wrap.
            const int delta = static_cast<int>(std::lround(v * amplitude));
            auto ch = [&](std::uint8_t c) {
                return static_cast<std::uint8_t>(std::clamp(c + delta, 0, 255));
            };
            img.Set(x, y, {ch(base.r), ch(base.g), ch(base.b), base.a});
        }
    return img;
}

}  // namespace Platform
