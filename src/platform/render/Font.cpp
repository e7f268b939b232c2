/*
 * Fills a font's glyph table and atlas either by rasterising TrueType bytes with stb_truetype or
 * by reading a file that holds an earlier bake, and turns UTF-8 text into sizes and quads from
 * that table. Both routes store the glyphs in one order, which the index arithmetic of Find
 * depends on. A deferred load fills the metrics, leaves the atlas empty and remembers where the
 * texels are to come from; LoadPixels finishes the job later. Measure needs only the advances, so
 * it works at once, while Layout also needs the glyph boxes, which a deferred TrueType load gains
 * only with LoadPixels.
 */
#include "platform/render/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "platform/files/WholeFile.h"
#include "platform/log/Log.h"

namespace Platform {

namespace {

// A baked font read piece by piece on the C library's stream, as platform/files/WholeFile.h reads
// whole files (the C++ file streams would bring the locale machinery into the browser build).
class InFile {
public:
    // A failed open leaves a null stream, which the bool conversion reports and the other methods
    // answer with false or -1.
    explicit InFile(const std::string& path) : _file(std::fopen(path.c_str(), "rb")) {}
    ~InFile() {
        if (_file) std::fclose(_file);
    }
    // The destructor closes the stream, so a copy would close it a second time.
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;
    explicit operator bool() const { return _file != nullptr; }
    // All or nothing: a short read counts as a failure, even though some bytes may already have
    // been written to the target.
    bool Read(void* to, std::size_t bytes) { return _file && std::fread(to, 1, bytes, _file) == bytes; }
    long long Tell() const { return _file ? static_cast<long long>(std::ftell(_file)) : -1; }
    bool Seek(long long at) { return _file && std::fseek(_file, static_cast<long>(at), SEEK_SET) == 0; }
    // Leaves the position at the end of the file, so a caller that still needs the old position
    // must take Tell first, as LoadBaked does.
    long long Size() {
        if (!_file || std::fseek(_file, 0, SEEK_END) != 0) return -1;
        return Tell();
    }
    // Tries to read one more byte, and consumes it if there is one. fgetc returns EOF on a read
    // error too, so feof has to confirm that the end was really reached.
    bool AtEnd() { return _file && std::fgetc(_file) == EOF && std::feof(_file); }

private:
    std::FILE* _file;
};

}  // namespace

// A malformed sequence costs only its first byte, and decoding resumes at the next one, so valid
// text after the damage survives: the bytes E2 82 41 give U+FFFD, U+FFFD, 'A'. Each step consumes
// at least one byte and adds one code point, so the reserved size is enough.
std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the number of bytes that follow: 110 means one, 1110
        // two, 11110 three. A stray continuation byte (10...) or a byte from F8 up matches none of
        // them and yields -1.
        int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 5, 4 or 3 of them for one, two or
        // three following bytes. For E2 80 A2 the lead gives 2, the next byte makes it 0x80 and
        // the last makes it 0x2022, the bullet.
        char32_t cp = extra == 0 ? b0 : (b0 & (0x3F >> extra));
        // Checks that the last byte of the sequence lies inside the text before the loop indexes
        // any of them.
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
        // For example, C0 AF assembles to 0x2F, which is below the 0x80 minimum of a two-byte form
        // and is therefore refused.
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

// Without deferPixels the bytes go straight to LoadMemory. With it, only the advances and vertical
// metrics are computed here, and the font's bytes are kept so that LoadPixels can run the real
// bake at the same height.
bool Font::LoadFile(const std::string& path, float pixelHeight, bool deferPixels) {
    const std::optional<std::string> file = ReadWholeFile(path);
    if (!file) {
        Log::Error("font: cannot open " + (path.empty() ? std::string("(no path)") : path));
        return false;
    }
    std::vector<std::uint8_t> bytes(file->begin(), file->end());
    if (!deferPixels) return LoadMemory(std::move(bytes), pixelHeight);
    _glyphs.clear();
    _atlas.clear();
    _pixelSource.clear();
    _deferredTtf.clear();
    _atlasWidth = _atlasHeight = 0;
    stbtt_fontinfo info;
    if (bytes.empty() || pixelHeight <= 0.0f || stbtt_GetFontOffsetForIndex(bytes.data(), 0) < 0 ||
        !stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
        Log::Error("font: not a TrueType font");
        return false;
    }
    // The same metrics the bake computes (its advances are scale x advance width, a missing glyph's
    // those of glyph 0); the boxes and texture coordinates come with the bake.
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    // Descent is negative in font units, so subtracting it adds to the line height: ascent 800,
    // descent -200 and gap 90 at scale 0.02 give (800 + 200 + 90) x 0.02 = 21.8 pixels.
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    _pixelHeight = pixelHeight;
    _ascent = ascent * scale;
    _descent = descent * scale;
    _lineHeight = (ascent - descent + gap) * scale;
    // The box and texture coordinates stay zero, so Layout emits no quads for these glyphs until
    // the bake replaces them.
    const auto glyphOf = [&](char32_t codepoint) {
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint)), &advance,
                               &lsb);
        Glyph g{};
        g.Advance = scale * static_cast<float>(advance);
        return g;
    };
    // Latin-1 first, then EXTRA: the same order as LoadMemory, so Find's indices hold before and
    // after the bake.
    for (char32_t c = FIRST; c <= LAST; ++c) _glyphs.push_back(glyphOf(c));
    for (char32_t c : EXTRA) _glyphs.push_back(glyphOf(c));
    _deferredTtf = std::move(bytes);
    return true;
}

// Measures the glyph boxes, finds an atlas side that holds them, rasterises into it and then
// derives the glyph table from the packed positions. The font bytes are needed only during the
// call, because info points into them and nothing keeps info afterwards.
bool Font::LoadMemory(std::vector<std::uint8_t> ttf, float pixelHeight, std::vector<char32_t> more) {
    _glyphs.clear();
    // Sorting serves twice: unique removes only neighbouring duplicates, and Find runs a binary
    // search over _more.
    std::sort(more.begin(), more.end());
    more.erase(std::unique(more.begin(), more.end()), more.end());
    // Drops code points that already have a slot in Latin-1 or EXTRA, and the control codes below
    // FIRST, so that each remaining one gets exactly one glyph.
    std::erase_if(more, [](char32_t c) {
        return (c >= FIRST && c <= LAST) ||
               std::find(std::begin(EXTRA), std::end(EXTRA), c) != std::end(EXTRA) || c < FIRST;
    });
    _more = more;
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
    const int EXTRA_COUNT = static_cast<int>(std::size(EXTRA) + more.size());
    // One entry per glyph in table order: 224 for Latin-1, then 4 for EXTRA, then those of `more`.
    // Both ranges below write into this array, the second starting at COUNT, so an index here is
    // also the index in _glyphs.
    std::vector<stbtt_packedchar> packed(static_cast<std::size_t>(COUNT + EXTRA_COUNT));
    std::vector<int> extraCodepoints;
    for (char32_t c : EXTRA) extraCodepoints.push_back(static_cast<int>(c));
    for (char32_t c : more) extraCodepoints.push_back(static_cast<int>(c));
    // Zeroed so that the first range has no code point array, which makes stb_truetype count up
    // from its first code point; the second range lists its code points one by one.
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = ranges[1].font_size = pixelHeight;
    ranges[0].first_unicode_codepoint_in_range = static_cast<int>(FIRST);
    ranges[0].num_chars = COUNT;
    ranges[0].chardata_for_range = packed.data();
    ranges[1].array_of_unicode_codepoints = extraCodepoints.data();
    ranges[1].num_chars = EXTRA_COUNT;
    ranges[1].chardata_for_range = packed.data() + COUNT;
    // Oversampling keeps scaled-down text smooth. The glyphs' boxes are measured once; the atlas is the
    // smallest square side (a power of two) they pack into, tried from the side their area needs, and
    // only that one is rasterised.
    constexpr int PADDING = 1, OVERSAMPLE = 2;
    std::vector<stbrp_rect> measured(static_cast<std::size_t>(COUNT + EXTRA_COUNT));
    {
        stbtt_pack_context pc;
        // With no pixel buffer this context only serves to measure. Padding and oversampling both
        // enter the box sizes, so they must match those used for the packing below.
        if (!stbtt_PackBegin(&pc, nullptr, 4096, 4096, 0, PADDING, nullptr)) {
            Log::Error("font: no memory to measure the glyphs");
            return false;
        }
        stbtt_PackSetOversampling(&pc, OVERSAMPLE, OVERSAMPLE);
        measured.resize(static_cast<std::size_t>(
            stbtt_PackFontRangesGatherRects(&pc, &info, ranges, 2, measured.data())));
        stbtt_PackEnd(&pc);
    }
    double area = 0.0;
    for (const stbrp_rect& r : measured) area += static_cast<double>(r.w) * r.h;
    // The summed area is a lower bound for the side: 300,000 texels rule out 256 (65,536) and 512
    // (262,144), so the search starts at 1024.
    int first = 256;
    while (first < 4096 && static_cast<double>(first) * first < area) first *= 2;
    for (int side = first; side <= 4096; side *= 2) {
        _atlasWidth = _atlasHeight = side;
        // Packing writes positions and flags into the rectangles, so each attempt works on its own
        // copy of the measured ones.
        std::vector<stbrp_rect> rects = measured;
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, nullptr, side, side, 0, PADDING, nullptr)) break;
        stbtt_PackSetOversampling(&pc, OVERSAMPLE, OVERSAMPLE);
        stbtt_PackFontRangesPackRects(&pc, rects.data(), static_cast<int>(rects.size()));
        const bool fits =
            std::all_of(rects.begin(), rects.end(), [](const stbrp_rect& r) { return r.was_packed != 0; });
        if (!fits) {
            stbtt_PackEnd(&pc);
            continue;
        }
        // The context was begun without pixels, so the buffer is attached only now that the side
        // is known to fit. It is zeroed here so that the gaps between glyphs stay blank.
        _atlas.assign(static_cast<std::size_t>(side) * side, 0);
        pc.pixels = _atlas.data();
        const int ok = stbtt_PackFontRangesRenderIntoRects(&pc, &info, ranges, 2, rects.data());
        stbtt_PackEnd(&pc);
        if (!ok) break;
        // The rows below the last glyph stay empty: keep only what the glyphs use (a texture need not
        // be a power of two), with one blank row for the filter.
        int used = 0;
        for (const stbtt_packedchar& p : packed) used = std::max(used, static_cast<int>(p.y1));
        _atlasHeight = std::min(side, used + 1);
        // The width is unchanged, so cutting the vector just drops whole rows from the bottom. If
        // the lowest glyph ends at row 700 of a 1024 side, the atlas becomes 1024 x 701.
        _atlas.resize(static_cast<std::size_t>(side) * _atlasHeight);
        _atlas.shrink_to_fit();
        _glyphs.resize(COUNT + EXTRA_COUNT);
        for (int i = 0; i < COUNT + EXTRA_COUNT; ++i) {
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            // Starting from a pen at 0,0 makes the quad's corners offsets from the pen, and leaves
            // the advance in x. It must be given the trimmed height, since the v coordinates are
            // divided by it.
            stbtt_GetPackedQuad(packed.data(), side, _atlasHeight, i, &x, &y, &q, 0);
            _glyphs[i] = {{q.x0, q.y0}, {q.x1, q.y1}, {q.s0, q.t0, q.s1, q.t1}, x};
            // Maps the table index back to its code point: 0 is the space, 224 is the first sign
            // of EXTRA.
            const int codepoint = i < COUNT ? static_cast<int>(FIRST) + i
                                            : extraCodepoints[static_cast<std::size_t>(i - COUNT)];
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

namespace {
// A baked font file: magic and version, the vertical metrics, the atlas size, the glyphs, the texels.
// Numbers are stored as this machine holds them (little-endian on every platform the game ships on);
// the magic's byte order tells a foreign file.
constexpr char BAKED_MAGIC[4] = {'V', 'F', 'N', 'T'};
// LoadBaked accepts only an equal number, so a change to the layout of the structs below needs a
// new one for older files to be refused.
constexpr std::uint32_t BAKED_VERSION = 1;
// Copied to and from the file as raw bytes, so the order and size of the fields are the file
// format: nine four-byte values, 36 bytes.
struct BakedHeader {
    char magic[4];
    std::uint32_t version;
    float pixelHeight, ascent, descent, lineHeight;
    std::uint32_t glyphCount, atlasWidth, atlasHeight;
};
struct BakedGlyph {
    float offset0[2], offset1[2], uv[4], advance;
};
// Bounds the texel count before anything is allocated from a file's header: at most 8192 x 8192,
// or 64 MiB. LoadMemory itself stops at a side of 4096.
constexpr std::uint32_t MAX_BAKED_SIDE = 8192;
}  // namespace

// Needs the pixels in memory, so a deferred or released atlas must go through LoadPixels first.
// Code points from `more` are refused because the file has no place to list them and LoadBaked
// expects a fixed glyph count.
bool Font::SaveBaked(const std::string& path) const {
    if (_glyphs.empty() || _atlas.empty() || !_more.empty()) {
        Log::Error("font: nothing baked to save to " + path);
        return false;
    }
    BakedHeader h{};
    std::memcpy(h.magic, BAKED_MAGIC, sizeof h.magic);
    h.version = BAKED_VERSION;
    h.pixelHeight = _pixelHeight;
    h.ascent = _ascent;
    h.descent = _descent;
    h.lineHeight = _lineHeight;
    h.glyphCount = static_cast<std::uint32_t>(_glyphs.size());
    h.atlasWidth = static_cast<std::uint32_t>(_atlasWidth);
    h.atlasHeight = static_cast<std::uint32_t>(_atlasHeight);
    // Written aside and renamed, so a build stopped halfway never leaves a short file behind.
    const std::string temp = path + ".tmp";
    {
        std::string out(reinterpret_cast<const char*>(&h), sizeof h);
        for (const Glyph& g : _glyphs) {
            const BakedGlyph b{{g.Offset0.x, g.Offset0.y},
                               {g.Offset1.x, g.Offset1.y},
                               {g.Uv.x, g.Uv.y, g.Uv.z, g.Uv.w},
                               g.Advance};
            out.append(reinterpret_cast<const char*>(&b), sizeof b);
        }
        out.append(reinterpret_cast<const char*>(_atlas.data()), _atlas.size());
        if (!WriteWholeFile(temp, out)) {
            Log::Error("font: cannot write " + temp);
            return false;
        }
    }
    std::error_code ec;
    // The error_code overload reports a failure through ec instead of throwing.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        Log::Error("font: cannot write " + path + ": " + ec.message());
        return false;
    }
    return true;
}

// Reads into local variables and assigns the members only after every check has passed, so a file
// rejected halfway leaves no partial glyph table behind.
bool Font::LoadBaked(const std::string& path, bool deferPixels) {
    _glyphs.clear();
    _more.clear();
    _atlas.clear();
    _pixelSource.clear();
    _deferredTtf.clear();
    InFile in(path);
    if (!in) {
        Log::Error("font: cannot open " + (path.empty() ? std::string("(no path)") : path));
        return false;
    }
    auto fail = [&](const std::string& why) {
        _glyphs.clear();
        _atlas.clear();
        _atlasWidth = _atlasHeight = 0;
        Log::Error("font: " + path + " is not a usable baked font (" + why + ")");
        return false;
    };
    BakedHeader h{};
    if (!in.Read(&h, sizeof h)) return fail("too short");
    if (std::memcmp(h.magic, BAKED_MAGIC, sizeof h.magic) != 0) return fail("wrong kind of file");
    if (h.version != BAKED_VERSION) return fail("version " + std::to_string(h.version));
    // 224 Latin-1 glyphs plus the 4 of EXTRA make 228; a bake made with a different number of
    // glyphs would break Find's indexing.
    const std::uint32_t expected = static_cast<std::uint32_t>(LAST - FIRST + 1 + std::size(EXTRA));
    if (h.glyphCount != expected) return fail(std::to_string(h.glyphCount) + " glyphs");
    if (h.atlasWidth == 0 || h.atlasHeight == 0 || h.atlasWidth > MAX_BAKED_SIDE ||
        h.atlasHeight > MAX_BAKED_SIDE)
        return fail("atlas " + std::to_string(h.atlasWidth) + "x" + std::to_string(h.atlasHeight));
    for (float v : {h.pixelHeight, h.ascent, h.descent, h.lineHeight})
        if (!std::isfinite(v)) return fail("metrics out of range");
    if (h.pixelHeight <= 0.0f) return fail("metrics out of range");
    std::vector<Glyph> glyphs(h.glyphCount);
    for (Glyph& g : glyphs) {
        BakedGlyph b{};
        if (!in.Read(&b, sizeof b)) return fail("too short");
        for (float v : b.offset0)
            if (!std::isfinite(v)) return fail("glyph out of range");
        for (float v : b.offset1)
            if (!std::isfinite(v)) return fail("glyph out of range");
        // Written as a negated range test so that NaN, which fails every comparison, is refused as
        // well.
        for (float v : b.uv)
            if (!(v >= 0.0f && v <= 1.0f)) return fail("glyph out of range");
        if (!std::isfinite(b.advance)) return fail("glyph out of range");
        g = {{b.offset0[0], b.offset0[1]},
             {b.offset1[0], b.offset1[1]},
             {b.uv[0], b.uv[1], b.uv[2], b.uv[3]},
             b.advance};
    }
    const std::size_t texels = static_cast<std::size_t>(h.atlasWidth) * h.atlasHeight;
    // Taken before Size moves the position. With a 36-byte header and 228 glyphs of 36 bytes, the
    // texels start at byte 8,244, so a 1024 x 701 atlas needs a file of exactly 726,068 bytes.
    const long long pixelOffset = in.Tell();
    std::vector<std::uint8_t> atlas;
    if (deferPixels) {
        // The size alone tells a cut or padded file; the texels are read when first drawn.
        const long long end = in.Size();
        if (end < pixelOffset + static_cast<long long>(texels)) return fail("too short");
        if (end > pixelOffset + static_cast<long long>(texels)) return fail("trailing bytes");
    } else {
        atlas.resize(texels);
        if (!in.Read(atlas.data(), atlas.size())) return fail("too short");
        if (!in.AtEnd()) return fail("trailing bytes");
    }
    _pixelHeight = h.pixelHeight;
    _ascent = h.ascent;
    _descent = h.descent;
    _lineHeight = h.lineHeight;
    _atlasWidth = static_cast<int>(h.atlasWidth);
    _atlasHeight = static_cast<int>(h.atlasHeight);
    _glyphs = std::move(glyphs);
    _atlas = std::move(atlas);
    // Remembered even when the texels were read just now, so that LoadPixels can fetch them again
    // after ReleasePixels.
    _pixelSource = path;
    _pixelOffset = pixelOffset;
    return true;
}

// Tries the sources in order: pixels already held, then a deferred TrueType font to rasterise,
// then the baked file. The first case makes repeated calls cheap.
bool Font::LoadPixels() {
    if (!_atlas.empty()) return true;
    if (!_deferredTtf.empty()) {
        // Taken out of the member first, so the font's bytes are freed once the bake returns.
        // LoadMemory then replaces the metrics-only glyphs with complete ones.
        std::vector<std::uint8_t> ttf = std::move(_deferredTtf);
        _deferredTtf.clear();
        return LoadMemory(std::move(ttf), _pixelHeight);
    }
    if (_glyphs.empty() || _pixelSource.empty()) {
        Log::Error("font: no atlas to read for the " + std::to_string(static_cast<int>(_pixelHeight)) +
                   " px font");
        return false;
    }
    InFile in(_pixelSource);
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(_atlasWidth) * _atlasHeight);
    if (!in || !in.Seek(_pixelOffset) || !in.Read(atlas.data(), atlas.size()) || !in.AtEnd()) {
        Log::Error("font: " + _pixelSource + " changed since it was opened; its text is not drawn");
        // Forgetting the path makes later calls stop at the check above instead of opening the
        // file again.
        _pixelSource.clear();
        return false;
    }
    _atlas = std::move(atlas);
    return true;
}

// Returns null only when no glyphs are loaded; an unknown code point gets the question mark.
// Indices follow the table order: 'A' is 65 - 32 = 33, the ellipsis is 224 + 2 = 226, and the
// first of _more is 228. The pointer refers into _glyphs, so it must not be kept across a load.
const Font::Glyph* Font::Find(char32_t c) const {
    if (_glyphs.empty()) return nullptr;
    if (c >= FIRST && c <= LAST) return &_glyphs[c - FIRST];
    for (std::size_t i = 0; i < std::size(EXTRA); ++i)
        if (EXTRA[i] == c && LAST - FIRST + 1 + i < _glyphs.size()) return &_glyphs[LAST - FIRST + 1 + i];
    if (const auto it = std::lower_bound(_more.begin(), _more.end(), c); it != _more.end() && *it == c) {
        const std::size_t index =
            LAST - FIRST + 1 + std::size(EXTRA) + static_cast<std::size_t>(it - _more.begin());
        if (index < _glyphs.size()) return &_glyphs[index];
    }
    return &_glyphs[U'?' - FIRST];
}

// Height counts a full line step between baselines but only ascent to descent for the last line:
// three lines with line height 22, ascent 16 and descent -4 give 2 x 22 + 20 = 64. Empty text
// still has the height of one line, and a trailing newline adds another.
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

// Vertical alignment places the block as a whole, while horizontal alignment is applied to each
// line by its own width, so centred lines are each centred on anchor.x.
std::vector<GlyphQuad> Font::Layout(std::string_view utf8, glm::vec2 anchor, TextAlign align,
                                    float scale) const {
    std::vector<GlyphQuad> quads;
    // Also guarantees that Find returns no null below, where its result is used unchecked.
    if (_glyphs.empty()) return quads;
    const std::vector<char32_t> text = DecodeUtf8(utf8);
    const float blockHeight = Measure(utf8, scale).y;
    float baseline = anchor.y;
    // Finds the first line's baseline, with y growing downwards. For anchor.y 100, a block height
    // of 64 and an ascent of 16, Top gives 116, Middle 100 - 32 + 16 = 84 and Bottom 100 - 64 + 16
    // = 52.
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
    // After the last line start becomes text.size() + 1, which ends the loop; the <= lets an empty
    // line after a final newline take its turn too.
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
            // Skips glyphs without an area, such as the space; the pen still advances past them.
            if (p1.x > p0.x && p1.y > p0.y) quads.push_back({p0, p1 - p0, g->Uv});
            pen += g->Advance * scale;
        }
        start = end + 1;
        baseline += _lineHeight * scale;
    }
    return quads;
}

}  // namespace Platform
