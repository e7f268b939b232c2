#include "platform/render/Font.h"

#include <stb_truetype.h>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/log/Log.h"

namespace Platform {

std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? b0 : (b0 & (0x3F >> extra));
        bool ok = i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms and surrogates are as malformed as truncated ones.
        static constexpr char32_t MIN_FOR_LENGTH[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < MIN_FOR_LENGTH[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool Font::LoadFile(const std::string& path, float pixelHeight) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("font: cannot open " + (path.empty() ? std::string("(no path)") : path));
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadMemory(std::move(bytes), pixelHeight);
}

bool Font::LoadMemory(std::vector<std::uint8_t> ttf, float pixelHeight) {
    _glyphs.clear();
    stbtt_fontinfo info;
    if (ttf.empty() || pixelHeight <= 0.0f || stbtt_GetFontOffsetForIndex(ttf.data(), 0) < 0 ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        Log::Error("font: not a TrueType font");
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    _pixelHeight = pixelHeight;
    _ascent = ascent * scale;
    _descent = descent * scale;
    _lineHeight = (ascent - descent + gap) * scale;

    constexpr int COUNT = static_cast<int>(LAST - FIRST + 1);
    constexpr int EXTRA_COUNT = static_cast<int>(std::size(EXTRA));
    std::vector<stbtt_packedchar> packed(COUNT + EXTRA_COUNT);
    int extraCodepoints[EXTRA_COUNT];
    for (int i = 0; i < EXTRA_COUNT; ++i) extraCodepoints[i] = static_cast<int>(EXTRA[i]);
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = ranges[1].font_size = pixelHeight;
    ranges[0].first_unicode_codepoint_in_range = static_cast<int>(FIRST);
    ranges[0].num_chars = COUNT;
    ranges[0].chardata_for_range = packed.data();
    ranges[1].array_of_unicode_codepoints = extraCodepoints;
    ranges[1].num_chars = EXTRA_COUNT;
    ranges[1].chardata_for_range = packed.data() + COUNT;
    // Grow the atlas until the whole range fits; oversampling keeps scaled-down text smooth.
    for (int side = 256; side <= 4096; side *= 2) {
        _atlasWidth = _atlasHeight = side;
        _atlas.assign(static_cast<std::size_t>(side) * side, 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, _atlas.data(), side, side, 0, 1, nullptr)) break;
        stbtt_PackSetOversampling(&pc, 2, 2);
        const int ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges, 2);
        stbtt_PackEnd(&pc);
        if (!ok) continue;
        _glyphs.resize(COUNT + EXTRA_COUNT);
        for (int i = 0; i < COUNT + EXTRA_COUNT; ++i) {
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(packed.data(), side, side, i, &x, &y, &q, 0);
            _glyphs[i] = {{q.x0, q.y0}, {q.x1, q.y1}, {q.s0, q.t0, q.s1, q.t1}, x};
            const int codepoint = i < COUNT ? static_cast<int>(FIRST) + i : extraCodepoints[i - COUNT];
            // Blank glyphs (space) get an empty quad so they cost no UI item.
            if (stbtt_IsGlyphEmpty(&info, stbtt_FindGlyphIndex(&info, codepoint)))
                _glyphs[i].Offset1 = _glyphs[i].Offset0;
        }
        return true;
    }
    Log::Error("font: glyphs do not fit an atlas at this size");
    _atlas.clear();
    return false;
}

const Font::Glyph* Font::Find(char32_t c) const {
    if (_glyphs.empty()) return nullptr;
    if (c >= FIRST && c <= LAST) return &_glyphs[c - FIRST];
    for (std::size_t i = 0; i < std::size(EXTRA); ++i)
        if (EXTRA[i] == c && LAST - FIRST + 1 + i < _glyphs.size()) return &_glyphs[LAST - FIRST + 1 + i];
    return &_glyphs[U'?' - FIRST];
}

glm::vec2 Font::Measure(std::string_view utf8, float scale) const {
    float width = 0.0f, line = 0.0f;
    int lines = 1;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c == U'\n') {
            width = std::max(width, line);
            line = 0.0f;
            ++lines;
            continue;
        }
        if (const Glyph* g = Find(c)) line += g->Advance;
    }
    width = std::max(width, line);
    return glm::vec2(width, (lines - 1) * _lineHeight + (_ascent - _descent)) * scale;
}

std::vector<GlyphQuad> Font::Layout(std::string_view utf8, glm::vec2 anchor, TextAlign align,
                                    float scale) const {
    std::vector<GlyphQuad> quads;
    if (_glyphs.empty()) return quads;
    const std::vector<char32_t> text = DecodeUtf8(utf8);
    const float blockHeight = Measure(utf8, scale).y;
    float baseline = anchor.y;
    switch (align.Vertical) {
        case TextAlignV::Top:
            baseline = anchor.y + _ascent * scale;
            break;
        case TextAlignV::Middle:
            baseline = anchor.y - blockHeight * 0.5f + _ascent * scale;
            break;
        case TextAlignV::Bottom:
            baseline = anchor.y - blockHeight + _ascent * scale;
            break;
        case TextAlignV::Baseline:
            break;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        float width = 0.0f;
        while (end < text.size() && text[end] != U'\n') width += Find(text[end++])->Advance * scale;
        float pen = anchor.x;
        if (align.Horizontal == TextAlignH::Centre)
            pen -= width * 0.5f;
        else if (align.Horizontal == TextAlignH::Right)
            pen -= width;
        for (std::size_t i = start; i < end; ++i) {
            const Glyph* g = Find(text[i]);
            const glm::vec2 p0 = glm::vec2(pen, baseline) + g->Offset0 * scale;
            const glm::vec2 p1 = glm::vec2(pen, baseline) + g->Offset1 * scale;
            if (p1.x > p0.x && p1.y > p0.y) quads.push_back({p0, p1 - p0, g->Uv});
            pen += g->Advance * scale;
        }
        start = end + 1;
        baseline += _lineHeight * scale;
    }
    return quads;
}

}  // namespace Platform
