// A line (or lines) of text inside a UI element's rectangle: the string, its size, colour and where in
// the rectangle it sits, optionally shrunk or grown to fit. It owns the text data and the fitting rule;
// glyphs and drawing belong to the renderer, which also tells it how wide text is (SetMeasurer).
#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/scene/EnumNames.h"
#include "platform/ui/UiGraphic.h"

namespace Platform {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCentre,
    UpperRight,
    MiddleLeft,
    MiddleCentre,
    MiddleRight,
    LowerLeft,
    LowerCentre,
    LowerRight
};

template <>
struct EnumNames<TextAnchor> {
    static std::span<const char* const> Get() {
        static constexpr const char* NAMES[] = {"UpperLeft",  "UpperCentre",  "UpperRight",
                                                "MiddleLeft", "MiddleCentre", "MiddleRight",
                                                "LowerLeft",  "LowerCentre",  "LowerRight"};
        return NAMES;
    }
};

// Where the anchor sits in a rectangle: x 0 (left) .. 1 (right), y 0 (bottom) .. 1 (top).
glm::vec2 TextAnchorFraction(TextAnchor anchor);

// Labels are not pointer targets unless data says so, so a caption never steals a swipe or a click
// from what is under it (a button still gets clicks through its own captions when they are targets).
class TextLabel final : public UiGraphic {
public:
    // Size of a text at a font size, in the same units as the font size.
    using Measurer = std::function<glm::vec2(std::string_view utf8, float fontSize)>;

    TextLabel() : UiGraphic(false) {}

    // With a text key, the text is the catalogue's for the language shown, read again after the
    // language changes; setting a text directly drops the key.
    const std::string& Text() const;
    void SetText(std::string text) {
        _text = std::move(text);
        _textKey.clear();
    }
    // What is drawn left to right: the text with right-to-left runs shaped and reordered (see
    // VisualText.h); the text itself for left-to-right languages.
    const std::string& DisplayText() const;
    const std::string& TextKey() const { return _textKey; }
    // A catalogue text with its placeholders' values ("hud.level", {{"level", 3}}), read again in the
    // new language when the language changes.
    struct Argument {
        std::string Name;
        std::variant<std::int64_t, std::string> Value;
    };
    void SetTextKey(std::string key, std::vector<Argument> arguments = {}) {
        _textKey = std::move(key);
        _arguments = std::move(arguments);
        _keyedGeneration = -1;
    }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment) { _alignment = alignment; }
    // Font asset name; empty means the renderer's default UI font.
    const std::string& FontName() const { return _fontName; }
    void SetFontName(std::string name) { _fontName = std::move(name); }

    // Wrapped text breaks into lines that fit the rectangle's width (see LineBreak.h).
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap) { _wrap = wrap; }
    bool AutoSize() const { return _autoSize; }
    void SetAutoSize(bool autoSize) { _autoSize = autoSize; }
    float MinFontSize() const { return _minFontSize; }
    float MaxFontSize() const { return _maxFontSize; }
    void SetFontSizeRange(float min, float max);

    // The size to draw at: FontSize, or with AutoSize the largest whole size in [min, max] at which the
    // text fits the rectangle (min when even that does not fit). Without AutoSize a text wider than
    // the rectangle (a longer language) is drawn smaller until it fits, never wider than its element.
    float ResolvedFontSize() const;

    // The renderer installs the real font metrics; until then (and headless) a fixed-advance estimate
    // is used. An empty function restores the estimate.
    static void SetMeasurer(Measurer measurer);
    static glm::vec2 Measure(std::string_view utf8, float fontSize);

    void Reflect(Reflector& r) override;

private:
    mutable std::string _text;
    std::string _textKey;
    std::vector<Argument> _arguments;
    mutable int _keyedGeneration = -1;
    // The fitted size and the text as drawn, kept until the text, the language, the font, the
    // rectangle or the sizes change.
    struct Fit {
        std::string From, Display;
        int Generation = -1, MeasurerSerial = -1;
        glm::vec2 Box{-1.0f};
        float FontSize = 0, Min = 0, Max = 0, Size = 0;
        bool AutoSize = false, Wrap = false;
    };
    const Fit& Fitted() const;
    mutable Fit _fit;
    bool _wrap = false;
    float _fontSize = 36.0f;
    TextAnchor _alignment = TextAnchor::MiddleCentre;
    std::string _fontName;
    bool _autoSize = false;
    float _minFontSize = 10.0f;
    float _maxFontSize = 72.0f;
};

}  // namespace Platform
