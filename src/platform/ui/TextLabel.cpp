#include "platform/ui/TextLabel.h"

#include <algorithm>
#include <cmath>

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

// Rough metrics of a typical UI sans-serif: glyphs about half as wide as the size, lines 1.2 high.
glm::vec2 EstimateSize(std::string_view utf8, float fontSize) {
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

glm::vec2 TextAnchorFraction(TextAnchor anchor) {
    const int index = std::clamp(static_cast<int>(anchor), 0, 8);
    const float x = static_cast<float>(index % 3) * 0.5f;
    const int row = index / 3;
    const float y = 1.0f - static_cast<float>(row) * 0.5f;
    return {x, y};
}

const std::string& TextLabel::Text() const {
    if (!_textKey.empty()) {
        Localisation& localisation = Localisation::Current();
        if (_keyedGeneration != localisation.Generation()) {
            _text = localisation.Text(_textKey);
            _keyedGeneration = localisation.Generation();
        }
    }
    return _text;
}

const std::string& TextLabel::DisplayText() const {
    const std::string& text = Text();
    const Localisation& localisation = Localisation::Current();
    if (_displayGeneration == localisation.Generation() && _displayFrom == text) return _display;
    _displayFrom = text;
    _displayGeneration = localisation.Generation();
    _display = VisualText(text, localisation.Language().RightToLeft);
    return _display;
}

void TextLabel::SetFontSizeRange(float min, float max) {
    _minFontSize = std::min(min, max);
    _maxFontSize = std::max(min, max);
}

void TextLabel::SetMeasurer(Measurer measurer) { CurrentMeasurer() = std::move(measurer); }

glm::vec2 TextLabel::Measure(std::string_view utf8, float fontSize) {
    const Measurer& m = CurrentMeasurer();
    return m ? m(utf8, fontSize) : EstimateSize(utf8, fontSize);
}

float TextLabel::ResolvedFontSize() const {
    if (!_autoSize) return _fontSize;
    const RectTransform* rect = GetRectTransform();
    const float lo = std::ceil(std::min(_minFontSize, _maxFontSize));
    const float hi = std::floor(std::max(_minFontSize, _maxFontSize));
    if (!rect || hi < lo) return lo;
    const glm::vec2 box = rect->Size();
    auto fits = [&](float size) {
        const glm::vec2 need = Measure(DisplayText(), size);
        return need.x <= box.x && need.y <= box.y;
    };
    // Text grows with its size, so the largest fitting size is found by bisection on whole sizes.
    int low = static_cast<int>(lo), high = static_cast<int>(hi);
    if (!fits(static_cast<float>(low))) return lo;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (fits(static_cast<float>(mid)))
            low = mid;
        else
            high = mid - 1;
    }
    return static_cast<float>(low);
}

void TextLabel::Reflect(Reflector& r) {
    UiGraphic::Reflect(r);
    r.Field("Text", _text);
    r.Field("TextKey", _textKey);
    r.Field("FontSize", _fontSize);
    r.Field("Alignment", _alignment);
    r.Field("Font", _fontName);
    r.Field("AutoSize", _autoSize);
    r.Field("MinFontSize", _minFontSize);
    r.Field("MaxFontSize", _maxFontSize);
}

}  // namespace Platform
