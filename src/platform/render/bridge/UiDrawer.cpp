/*
 * Converts laid-out UI graphics into batch items, choosing a drawing routine by each graphic's
 * concrete type. LoadFont has to succeed before text appears; after that a font size gets its
 * atlas on the first text that needs it, and a change of language replaces the whole set of fonts.
 * Image textures are cached by the address of their source image and checked for reuse of that
 * address. The destructor has no renderer to free textures with, so Release must be called while
 * the renderer still works.
 */
#include "platform/render/bridge/UiDrawer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/files/WholeFile.h"
#include "platform/image/Image.h"
#include "platform/locale/Localisation.h"
#include "platform/log/Log.h"
#include "platform/render/AssetPath.h"
#include "platform/render/Renderer.h"
#include "platform/render/UiBatch.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CircularFill.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"

namespace Platform {
namespace {

// About half a step of an 8-bit channel (0.002 * 255 = 0.51), and the same limit at which the UI
// fragment shader discards, so items skipped here would not have shown.
constexpr float MIN_VISIBLE_ALPHA = 0.002f;

// The vertical fraction counts upwards, so 1 is the top. Comparing against 0.25 and 0.75 instead
// of exact values leaves no room for rounding trouble.
TextAlign AlignOf(TextAnchor anchor) {
    const glm::vec2 f = TextAnchorFraction(anchor);
    TextAlign a;
    a.Horizontal = f.x < 0.25f ? TextAlignH::Left : f.x > 0.75f ? TextAlignH::Right : TextAlignH::Centre;
    a.Vertical = f.y > 0.75f ? TextAlignV::Top : f.y < 0.25f ? TextAlignV::Bottom : TextAlignV::Middle;
    return a;
}

// Screen pixels per element unit: the canvas scale times any scale on the way (a pressed button).
float PixelsPerUnit(const RectTransform& rect, const UiRect& screen) {
    const glm::vec2 size = rect.Size();
    // A width of 200 units shown over 300 pixels gives 1.5. Sizes of half a unit or less are not
    // divided by, as the ratio would be meaningless; if both are that small, the root canvas's
    // factor stands in, without any scaling further down.
    if (size.x > 0.5f) return screen.Width / size.x;
    if (size.y > 0.5f) return screen.Height / size.y;
    const Canvas* canvas = rect.GetObject().GetComponentInParent<Canvas>();
    return canvas ? const_cast<Canvas*>(canvas)->RootCanvas()->ScaleFactor() : 1.0f;
}

}  // namespace

// The measurer is shared by all labels and would outlive this drawer, so it is taken back, but
// only if this drawer set one.
UiDrawer::~UiDrawer() {
    if (_installedMeasurer) TextLabel::SetMeasurer({});
}

// The new set is built on the side and swapped in only when every size has loaded, so a failure
// leaves the current fonts and measurer in place. Atlas textures of the replaced fonts are not
// destroyed here; FollowLanguage does that before it calls this.
bool UiDrawer::LoadFont(const std::string& path) {
    std::vector<std::shared_ptr<Font>> fonts;
    std::string ttf = path;
    for (float size : FONT_SIZES) {
        auto font = std::make_shared<Font>();
        // The ready-made bakes hold the default font, so they are tried only when no path is
        // given.
        if (path.empty()) {
            // A damaged bake says so and the size is baked afresh below.
            if (const std::string baked = ResolveAssetPath(BakedFontPath(size)); !baked.empty())
                if (font->LoadBaked(baked, true) && font->PixelHeight() == size) {
                    fonts.push_back(std::move(font));
                    continue;
                }
            if (ttf.empty()) ttf = ResolveAssetPath("fonts/ui.ttf");
            if (ttf.empty()) {
                Log::Error("ui: fonts/ui.ttf not found in the assets folder; text is not drawn");
                return false;
            }
        }
        // Rasterised when text of this size is first drawn: a start bakes only the sizes its first
        // frame shows.
        if (!font->LoadFile(ttf, size, true)) return false;  // the font logged why
        fonts.push_back(std::move(font));
    }
    _fonts = std::move(fonts);
    // This set holds bare addresses. A new font may be allocated where an old one was and would be
    // refused without having been tried.
    _unusable.clear();
    _fontLanguage.clear();
    InstallMeasurer();
    return true;
}

void UiDrawer::InstallMeasurer() {
    // The largest bake measures closest to the outlines; widths scale linearly with the size.
    std::shared_ptr<const Font> measure = _fonts.back();
    // The lambda shares ownership of the font, so measuring goes on working after _fonts is
    // replaced. Text of size 28 measured with the 112 pixel bake uses a scale of 0.25.
    TextLabel::SetMeasurer([measure](std::string_view utf8, float fontSize) {
        return measure->Measure(utf8, fontSize / measure->PixelHeight());
    });
    _installedMeasurer = true;
}

void UiDrawer::FollowLanguage(Renderer* renderer) {
    const Localisation& localisation = Localisation::Current();
    if (_languageGeneration == localisation.Generation() || _fonts.empty()) return;
    // Recorded before the work is done, so a language font that fails to bake is tried once per
    // change and not again for every label.
    _languageGeneration = localisation.Generation();
    const std::string code(localisation.Language().Code);
    const std::string path = ResolveAssetPath("fonts/lang-" + code + ".ttf");
    // Nothing to do if this language's font is already in use, or if the language has none and the
    // default font is showing.
    if (code == _fontLanguage || (path.empty() && _fontLanguage.empty())) return;
    // The handles live in the fonts, so the textures must go before the fonts are replaced.
    if (renderer)
        for (auto& font : _fonts)
            if (font->Atlas) {
                renderer->DestroyTexture(font->Atlas);
                font->Atlas = {};
            }
    if (path.empty()) {
        LoadFont();
        return;
    }
    const std::string file = ReadWholeFile(path).value_or(std::string());
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    const std::vector<char32_t> characters = localisation.Characters();
    std::vector<std::shared_ptr<Font>> fonts;
    for (float size : FONT_SIZES) {
        auto font = std::make_shared<Font>();
        if (!font->LoadMemory(bytes, size, characters)) {
            Log::Error("ui: " + path + " could not be baked; the language's letters are not drawn");
            // One failed size sends all sizes back to the default font, so two typefaces are never
            // mixed in one set.
            LoadFont();
            return;
        }
        fonts.push_back(std::move(font));
    }
    _fonts = std::move(fonts);
    _unusable.clear();
    _fontLanguage = code;
    InstallMeasurer();
}

bool UiDrawer::UploadFonts(Renderer& renderer) {
    bool ok = true;
    // Upload stands to the left of the && so that it still runs for the remaining sizes after one
    // has failed.
    for (auto& font : _fonts) ok = Upload(*font, renderer) && ok;
    return ok;
}

bool UiDrawer::Upload(Font& font, Renderer& renderer) {
    if (font.Atlas) return true;
    if (_unusable.count(&font)) return false;
    // LoadPixels comes first because a font may have put off rasterising until now, and the upload
    // needs its pixels.
    if (!font.LoadPixels() || !renderer.UploadFont(font)) {
        // Said once (by the font or the renderer); the size's text is skipped from then on.
        _unusable.insert(&font);
        return false;
    }
    // The renderer lives as long as this drawer, so the texture is the only copy the atlas needs.
    font.ReleasePixels();
    return true;
}

// Relies on _fonts being sorted by height. The 5% tolerance accepts slight enlargement: 58 pixels
// needs at least 55.1 and takes the 56 bake, while 59 needs 56.05 and moves up to 112. Anything
// larger than the last bake is scaled up from it.
const Font* UiDrawer::FontFor(float pixelHeight) const {
    for (const auto& font : _fonts)
        if (font->PixelHeight() >= pixelHeight * 0.95f) return font.get();
    return _fonts.empty() ? nullptr : _fonts.back().get();
}

void UiDrawer::Draw(Renderer& renderer, Scene* scene) {
    Draw(renderer.Ui(), static_cast<float>(Screen::Height()), scene, &renderer);
}

void UiDrawer::Draw(UiBatch& batch, float screenHeight, Scene* scene, Renderer* renderer) {
    // Layout has to run before the rectangles are read below, or they would be those of an earlier
    // state.
    UiSystem::Layout(scene);
    for (UiGraphic* g : UiSystem::Graphics(scene)) {
        const RectTransform* rt = g->GetRectTransform();
        if (!rt) continue;
        const UiRect r = rt->ScreenRect();
        // Only a rectangle empty in both directions is dropped; one with a single zero side goes
        // on.
        if (r.Width <= 0.0f && r.Height <= 0.0f) continue;
        // The batch counts from the top-left corner, the UI from the bottom-left.
        const glm::vec4 rect(r.X, screenHeight - (r.Y + r.Height), r.Width, r.Height);
        const float scale = PixelsPerUnit(*rt, r);
        if (auto* image = dynamic_cast<UiImage*>(g))
            DrawImage(batch, *image, rect, scale, renderer);
        else if (auto* fill = dynamic_cast<CircularFill*>(g))
            DrawFill(batch, *fill, rect, scale);
        else if (auto* label = dynamic_cast<TextLabel*>(g))
            DrawText(batch, *label, rect, scale, renderer);
    }
}

// The cases are tried in order: a partial radial fill, then the texture, then the plain shape. A
// partial fill is therefore a sector in the image's colour, whatever its texture or shape, and an
// image whose texture cannot be used falls back to its shape.
void UiDrawer::DrawImage(UiBatch& batch, const UiImage& image, glm::vec4 rect, float scale,
                         Renderer* renderer) {
    const glm::vec4 colour = image.DisplayColour();
    if (colour.a < MIN_VISIBLE_ALPHA) return;
    const glm::vec2 centre(rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f);
    const float half = std::min(rect.z, rect.w) * 0.5f;
    if (image.FillMethod() == UiFillMethod::Radial360 && image.FillAmount() < 1.0f) {
        const float fill = image.FillAmount();
        float start = image.FillStartAngle() / 360.0f;
        // Rings only fill clockwise, so an anticlockwise fill starts earlier by its own length: a
        // quarter from the top starts at -0.25 and ends at the top.
        if (!image.FillClockwise()) start -= fill;
        batch.Ring(centre, half, 0.0f, fill, colour, start);
        return;
    }
    if (renderer && image.IsTextureReadable()) {
        if (TextureHandle tex = TextureOf(image, *renderer)) {
            batch.Image(rect, tex, colour);
            return;
        }
    }
    switch (image.Shape()) {
        case UiImageShape::Circle:
            batch.Circle(centre, half, colour);
            break;
        case UiImageShape::RoundedRect:
            // Capped at half the shorter side, beyond which opposite corners would overlap.
            batch.RoundedRect(rect, std::min(image.CornerRadius() * scale, half), colour);
            break;
        case UiImageShape::Rect:
            batch.RoundedRect(rect, 0.0f, colour);
            break;
    }
}

void UiDrawer::DrawFill(UiBatch& batch, const CircularFill& fill, glm::vec4 rect, float scale) {
    const glm::vec2 centre(rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f);
    const float outer = fill.OuterRadius() * scale;
    const float inner = fill.InnerRadius() * scale;
    const float groups = CanvasGroup::EffectiveAlpha(fill.GetObject());
    glm::vec4 track = fill.TrackColour();
    track.a *= groups;
    // The track goes in before the fill so that the fill covers it, and it shows even when the
    // fill is empty.
    if (track.a >= MIN_VISIBLE_ALPHA) batch.Ring(centre, outer, inner, 1.0f, track);
    const glm::vec4 colour = fill.DisplayColour();
    const float amount = fill.DisplayedFill();
    if (colour.a < MIN_VISIBLE_ALPHA || amount <= 0.0f) return;
    float start = fill.StartAngle() / 360.0f;
    if (!fill.Clockwise()) start -= amount;
    batch.Ring(centre, outer, inner, amount, colour, start);
}

void UiDrawer::DrawText(UiBatch& batch, const TextLabel& label, glm::vec4 rect, float scale,
                        Renderer* renderer) {
    const glm::vec4 colour = label.DisplayColour();
    if (colour.a < MIN_VISIBLE_ALPHA || label.Text().empty()) return;
    // This must come before FontFor: it can replace _fonts, which would leave a font pointer
    // fetched earlier dangling.
    if (renderer) FollowLanguage(renderer);
    const float pixels = label.ResolvedFontSize() * scale;
    Font* font = const_cast<Font*>(FontFor(pixels));  // the drawer owns its fonts
    if (!font || pixels <= 0.0f) return;
    // A size is uploaded when text first needs it; one that cannot be is skipped, as without a font.
    if (renderer && !font->Atlas && !Upload(*font, *renderer)) return;
    const glm::vec2 f = TextAnchorFraction(label.Alignment());
    // The fraction is flipped because rect.y is the top edge here: a top anchor (1) lands on
    // rect.y, a bottom one (0) on rect.y plus the height.
    const glm::vec2 anchor(rect.x + f.x * rect.z, rect.y + (1.0f - f.y) * rect.w);
    batch.Text(*font, label.DisplayText(), anchor, colour, AlignOf(label.Alignment()),
               pixels / font->PixelHeight());
}

TextureHandle UiDrawer::TextureOf(const UiImage& image, Renderer& renderer) {
    const std::shared_ptr<const Image>& source = image.Texture();
    auto it = _images.find(source.get());
    // The caller's image is alive, so an expired entry under its address belongs to an earlier
    // image that has been freed. Its texture shows the wrong picture and is replaced.
    if (it != _images.end() && it->second.source.expired()) {
        renderer.DestroyTexture(it->second.handle);
        _images.erase(it);
        it = _images.end();
    }
    if (it != _images.end()) return it->second.handle;
    const TextureHandle handle = renderer.CreateTexture(*source, {true, false, false});
    // An empty handle is stored too, so a texture that could not be created is not attempted again
    // on each frame.
    _images[source.get()] = {source, handle};
    return handle;
}

// Clearing the atlas handles lets later text upload its size again, starting from LoadPixels
// because the pixels were dropped after the first upload. Sizes marked unusable stay so until the
// fonts are replaced.
void UiDrawer::Release(Renderer& renderer) {
    for (auto& font : _fonts)
        if (font->Atlas) {
            renderer.DestroyTexture(font->Atlas);
            font->Atlas = {};
        }
    for (auto& [key, entry] : _images) renderer.DestroyTexture(entry.handle);
    _images.clear();
}

}  // namespace Platform
