// An RGBA8 pixel buffer (rows top to bottom) and PNG output. Used for texture sources and screenshots;
// it knows nothing about GPU textures.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace Platform {

struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;  // Width * Height * 4

    Image() = default;
    Image(int width, int height, glm::u8vec4 fill = {0, 0, 0, 0});
    bool Empty() const { return Width <= 0 || Height <= 0; }
    glm::u8vec4 At(int x, int y) const;
    void Set(int x, int y, glm::u8vec4 c);
};

// Writes the image as PNG; on failure logs one error line and returns false.
bool WritePng(const std::string& path, const Image& image);
// Reads a PNG (or any format stb_image knows) as RGBA8; an empty image and one error line on failure.
Image ReadPng(const std::string& path);

// Generated textures for materials that want some surface detail without asset files.
Image MakeCheckerImage(int size, int cells, glm::u8vec4 a, glm::u8vec4 b);
// Smooth value noise around `base`, varying by +-amplitude per channel (0..255 scale).
Image MakeNoiseImage(int size, std::uint32_t seed, glm::u8vec4 base, int amplitude, int cellSize = 8);

}  // namespace Platform
