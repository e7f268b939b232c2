/*
 * Turns a label's literal or translated text into the string and font size to draw. Text resolves
 * the key, then Fitted wraps the result, converts it with VisualText and picks a size, measuring
 * through the shared measurer. DisplayText and ResolvedFontSize read the same cached fit, so the
 * two always belong together. Work is redone lazily, on the first query after an input has
 * changed.
 */
#include "platform/ui/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/locale/LineBreak.h"
#include "platform/locale/Localisation.h"
#include "platform/locale/VisualText.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

PLATFORM_COMPONENT(TextLabel);

namespace {
TextLabel::Measurer& CurrentMeasurer() {
    static TextLabel::Measurer measurer;
    return measurer;
}
// Raised by each SetMeasurer call; Fitted compares it, so cached fits go stale without a list of
// labels.
int& MeasurerSerial() {
    static int serial = 0;
    return serial;
}

// Rough metrics of a typical UI sans-serif: glyphs about half as wide as the size, lines 1.2 high.
glm::vec2 EstimateSize(std::string_view utf8, float fontSize) {
    // Tracks the longest line: "ab", a newline and "abcd" at size 10 give 4 columns and 2 lines,
    // so 22 by 24. Empty text still has the height of one line.
    int lines = 1, column = 0, widest = 0;
    for (unsigned char c : utf8) {
        if (c == '\n') {
            ++lines;
            column = 0;
            continue;
        }
        if ((c & 0xC0) != 0x80) widest = std::max(widest, ++column);  // count code points, not bytes
    }
    return {0.55f * fontSize * static_cast<float>(widest), 1.2f * fontSize * static_cast<float>(lines)};
}
}  // namespace

// Anchors are numbered row by row from the top left, with y up: 5 is column 2 of row 1 and gives
// (1, 0.5). Values outside 0 to 8 are clamped.
glm::vec2 TextAnchorFraction(TextAnchor anchor) {
    const int index = std::clamp(static_cast<int>(anchor), 0, 8);
    const float x = static_cast<float>(index % 3) * 0.5f;
    const int row = index / 3;
    const float y = 1.0f - static_cast<float>(row) * 0.5f;
    return {x, y};
}

// With a key set, _text is only a cache of the translation and is overwritten on the first read
// after the generation changes.
const std::string& TextLabel::Text() const {
    if (!_textKey.empty()) {
        Localisation& localisation = Localisation::Current();
        if (_keyedGeneration != localisation.Generation()) {
            std::vector<TextArg> args;
            args.reserve(_arguments.size());
            for (const Argument& a : _arguments) {
                if (const auto* n = std::get_if<std::int64_t>(&a.Value))
                    args.emplace_back(a.Name, *n);
                else
                    args.emplace_back(a.Name, std::get<std::string>(a.Value));
            }
            _text = localisation.Text(_textKey, args);
            _keyedGeneration = localisation.Generation();
        }
    }
    return _text;
}

const std::string& TextLabel::DisplayText() const { return Fitted().Display; }

float TextLabel::ResolvedFontSize() const { return Fitted().Size; }

const TextLabel::Fit& TextLabel::Fitted() const {
    const std::string& text = Text();
    const Localisation& localisation = Localisation::Current();
    const RectTransform* rect = GetRectTransform();
    const glm::vec2 box = rect ? rect->Size() : glm::vec2(0.0f);
    Fit& f = _fit;
    // Every input of the fit must be compared here and stored below; one left out would keep
    // serving an old result.
    if (f.Generation == localisation.Generation() && f.MeasurerSerial == MeasurerSerial() && f.From == text &&
        f.Box == box && f.FontSize == _fontSize && f.Min == _minFontSize && f.Max == _maxFontSize &&
        f.AutoSize == _autoSize && f.Wrap == _wrap)
        return f;
    f.From = text;
    f.Generation = localisation.Generation();
    f.MeasurerSerial = MeasurerSerial();
    f.Box = box;
    f.FontSize = _fontSize;
    f.Min = _minFontSize;
    f.Max = _maxFontSize;
    f.AutoSize = _autoSize;
    f.Wrap = _wrap;

    const bool rightToLeft = localisation.Language().RightToLeft;
    // Half a unit or less counts as no width, so a collapsed element keeps its fixed font size
    // instead of shrinking to 0.
    const bool hasWidth = rect && box.x > 0.5f;
    auto shown = [&](float size) {
        if (!_wrap || !hasWidth) return VisualText(text, rightToLeft);
        // Breaks are chosen on the unconverted text, but each candidate line is measured after
        // VisualText, because that is the form displayed.
        const std::string wrapped = WrapText(text, box.x, [&](std::string_view line) {
            return Measure(VisualText(line, rightToLeft), size).x;
        });
        return VisualText(wrapped, rightToLeft);
    };
    if (!_autoSize) {
        f.Size = _fontSize;
        f.Display = shown(_fontSize);
        // A little over is left alone (rounding of the font's advances); more is drawn smaller.
        const float width = hasWidth ? Measure(f.Display, _fontSize).x : 0.0f;
        // Shrinks in proportion and keeps the line breaks found at full size: size 40 with width
        // 500 in a box of 400 becomes 32. Height is not considered in this mode.
        if (hasWidth && width > box.x * 1.02f) f.Size = std::floor(_fontSize * box.x / width);
        return f;
    }
    // Rounds inward to whole sizes, so 10.4 to 20.7 searches 11 to 20. The bounds are ordered
    // again because Reflect exposes them as separate fields.
    const float lo = std::ceil(std::min(_minFontSize, _maxFontSize));
    const float hi = std::floor(std::max(_minFontSize, _maxFontSize));
    if (!rect || hi < lo) {
        f.Size = lo;
        f.Display = shown(lo);
        return f;
    }
    auto fits = [&](float size) {
        const glm::vec2 need = Measure(shown(size), size);
        return need.x <= box.x && need.y <= box.y;
    };
    // Text grows with its size, so the largest fitting size is found by bisection on whole sizes.
    int low = static_cast<int>(lo), high = static_cast<int>(hi);
    // When even the smallest size does not fit, it is used anyway and the text overflows.
    if (fits(static_cast<float>(low))) {
        while (low < high) {
            // The midpoint rounds up so that "low = mid" always advances; with 11 and 12 left,
            // rounding down would try 11 forever.
            const int mid = low + (high - low + 1) / 2;
            if (fits(static_cast<float>(mid)))
                low = mid;
            else
                high = mid - 1;
        }
    }
    f.Size = static_cast<float>(low);
    // Built again because the last size probed may not be the one chosen, and wrapping depends on
    // size.
    f.Display = shown(f.Size);
    return f;
}

void TextLabel::SetFontSizeRange(float min, float max) {
    _minFontSize = std::min(min, max);
    _maxFontSize = std::max(min, max);
}

void TextLabel::SetMeasurer(Measurer measurer) {
    CurrentMeasurer() = std::move(measurer);
    ++MeasurerSerial();
}

glm::vec2 TextLabel::Measure(std::string_view utf8, float fontSize) {
    const Measurer& m = CurrentMeasurer();
    return m ? m(utf8, fontSize) : EstimateSize(utf8, fontSize);
}

void TextLabel::Reflect(Reflector& r) {
    UiGraphic::Reflect(r);
    r.Field("Text", _text);
    r.Field("TextKey", _textKey);
    r.Field("FontSize", _fontSize);
    r.Field("Alignment", _alignment);
    r.Field("Font", _fontName);
    r.Field("AutoSize", _autoSize);
    r.Field("Wrap", _wrap);
    r.Field("MinFontSize", _minFontSize);
    r.Field("MaxFontSize", _maxFontSize);
}

}  // namespace Platform
