// A TrueType font baked into a one-channel glyph atlas at one pixel size, with UTF-8 measuring and
// layout into textured quads. A bake can be saved and read back whole (glyph metrics and atlas), so the
// build bakes once and the game only reads. CPU only: the renderer uploads the atlas and draws the quads.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Handles.h"

namespace Platform {

enum class TextAlignH { Left, Centre, Right };
enum class TextAlignV { Top, Middle, Baseline, Bottom };

struct TextAlign {
    TextAlignH Horizontal = TextAlignH::Left;
    TextAlignV Vertical = TextAlignV::Top;
};

// One glyph on screen: pixel rectangle (top-left, size) and its atlas uv rectangle.
struct GlyphQuad {
    glm::vec2 Position;
    glm::vec2 Size;
    glm::vec4 Uv;  // u0, v0, u1, v1
};

// Decodes UTF-8; malformed bytes become U+FFFD so bad text never stops drawing.
std::vector<char32_t> DecodeUtf8(std::string_view text);

class Font {
public:
    // Bakes Latin-1 (U+0020..U+00FF) at pixelHeight; logs one error line and returns false on failure.
    // With deferPixels only the metrics are read now (text measures as the bake will); the glyphs are
    // rasterised by LoadPixels when a renderer first draws this size, so sizes not drawn yet cost no
    // time at start.
    bool LoadFile(const std::string& path, float pixelHeight, bool deferPixels = false);
    // `more` adds code points beyond Latin-1 (a language's letters); such a bake is not saved.
    bool LoadMemory(std::vector<std::uint8_t> ttf, float pixelHeight, std::vector<char32_t> more = {});
    // A bake written by SaveBaked; a missing, damaged or foreign file logs one error line and returns
    // false with the font left empty. With deferPixels only the metrics are read: the atlas is read by
    // LoadPixels when a renderer first needs it, so sizes never drawn cost no memory.
    bool LoadBaked(const std::string& path, bool deferPixels = false);
    bool SaveBaked(const std::string& path) const;
    bool Loaded() const { return !_glyphs.empty(); }

    float PixelHeight() const { return _pixelHeight; }
    float Ascent() const { return _ascent; }
    float Descent() const { return _descent; }  // negative: below the baseline
    float LineHeight() const { return _lineHeight; }

    // Width of the widest line and total height of all lines, at `scale` times the baked size.
    glm::vec2 Measure(std::string_view utf8, float scale = 1.0f) const;
    // Quads for the text with `anchor` meaning the point named by `align` (e.g. centre of the block).
    std::vector<GlyphQuad> Layout(std::string_view utf8, glm::vec2 anchor, TextAlign align = {},
                                  float scale = 1.0f) const;

    int AtlasWidth() const { return _atlasWidth; }
    int AtlasHeight() const { return _atlasHeight; }
    const std::vector<std::uint8_t>& AtlasPixels() const { return _atlas; }  // one byte per texel
    // Drops the atlas pixels once a texture holds them (glyph metrics stay): megabytes at large sizes.
    void ReleasePixels() { std::vector<std::uint8_t>().swap(_atlas); }
    // Reads the atlas pixels back from the bake they came from, when they are not held; false (one
    // error line) when there is none to read or it changed underneath.
    bool LoadPixels();

    // The atlas texture once a renderer has uploaded it.
    TextureHandle Atlas;

private:
    struct Glyph {
        glm::vec2 Offset0, Offset1;  // quad corners relative to the pen on the baseline
        glm::vec4 Uv;
        float Advance = 0.0f;
    };
    const Glyph* Find(char32_t c) const;

    static constexpr char32_t FIRST = 32, LAST = 255;
    // Beyond Latin-1, the few signs the game's own texts use: dashes, ellipsis, bullet.
    static constexpr char32_t EXTRA[] = {U'\u2013', U'\u2014', U'\u2026', U'\u2022'};
    std::vector<Glyph> _glyphs;
    std::vector<char32_t> _more;  // sorted; their glyphs follow Latin-1 and EXTRA in _glyphs
    std::vector<std::uint8_t> _atlas;
    std::string _pixelSource;                // the bake the atlas can be read again from
    std::vector<std::uint8_t> _deferredTtf;  // the font the atlas is still to be rasterised from
    long long _pixelOffset = 0;
    int _atlasWidth = 0, _atlasHeight = 0;
    float _pixelHeight = 0, _ascent = 0, _descent = 0, _lineHeight = 0;
};

}  // namespace Platform
