// The UI half of a drawn frame: lays out the scene's canvases and turns every displayed graphic, in
// draw order, into the renderer's 2D items (rounded rects, circles, fill rings, images, text) with
// its effective canvas-group alpha. It owns the UI fonts and tells TextLabel how wide text really is.
#pragma once
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Handles.h"

namespace Platform {

class Renderer;
class Scene;
class UiBatch;
class UiGraphic;
class UiImage;
class CircularFill;
class TextLabel;
struct Image;

class UiDrawer {
public:
    // Pixel heights the UI font is baked at; text uses the smallest one at least as large as it needs.
    static constexpr float FONT_SIZES[] = {28.0f, 56.0f, 112.0f};

    UiDrawer() = default;
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    // Where the build leaves the UI font baked at `pixelHeight`, relative to the assets folder.
    static std::string BakedFontPath(float pixelHeight) {
        return "fonts/ui-" + std::to_string(static_cast<int>(pixelHeight)) + ".glyphs";
    }

    // Loads the UI font and installs it as TextLabel's measurer. By default it reads the bakes the
    // build made (BakedFontPath) and bakes from the assets' fonts/ui.ttf only the sizes it lacks; a path
    // bakes that TrueType file. Without a font, one error line: text is skipped, everything else draws.
    bool LoadFont(const std::string& path = {});
    // Uploads every size's atlas (needs the renderer's context). Drawing through a renderer uploads a
    // size when text first needs it, so this is for callers that want none of that on a later frame.
    bool UploadFonts(Renderer& renderer);
    bool HasFont() const { return !_fonts.empty(); }

    // Lays out and draws the scene's UI (Scene::Current() when null) into the renderer's UI batch.
    void Draw(Renderer& renderer, Scene* scene = nullptr);
    // The same into any batch for a screen `screenHeight` pixels high; images with textures are skipped
    // unless a renderer is given to upload them.
    void Draw(UiBatch& batch, float screenHeight, Scene* scene = nullptr, Renderer* renderer = nullptr);

    // The baked font that serves text of `pixelHeight` (null without fonts).
    const Font* FontFor(float pixelHeight) const;
    // Frees the textures this drawer uploaded (atlases, images) and keeps the CPU fonts.
    void Release(Renderer& renderer);

private:
    void DrawImage(UiBatch& batch, const UiImage& image, glm::vec4 rect, float scale, Renderer* renderer);
    void DrawFill(UiBatch& batch, const CircularFill& fill, glm::vec4 rect, float scale);
    void DrawText(UiBatch& batch, const TextLabel& label, glm::vec4 rect, float scale, Renderer* renderer);
    bool Upload(Font& font, Renderer& renderer);
    // Swaps the Latin-1 bakes for the shown language's own font (fonts/lang-CODE.ttf, cut down to its
    // catalogue when the game was built) when the language changes, and back.
    void FollowLanguage(Renderer* renderer);
    void InstallMeasurer();
    TextureHandle TextureOf(const UiImage& image, Renderer& renderer);

    std::vector<std::shared_ptr<Font>> _fonts;  // by pixel height, smallest first
    std::set<const Font*> _unusable;            // sizes whose atlas could not be uploaded
    struct UploadedImage {
        std::weak_ptr<const Image> source;
        TextureHandle handle;
    };
    std::map<const Image*, UploadedImage> _images;
    bool _installedMeasurer = false;
    int _languageGeneration = -1;
    std::string _fontLanguage;  // empty: the Latin-1 UI font
};

}  // namespace Platform
