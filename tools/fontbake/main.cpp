// vantrel-fontbake: bakes the UI font at every size the game draws text at, once, when the game is
// built, so starting the game reads finished glyph atlases instead of rasterising outlines.
// Usage: vantrel-fontbake FONT.ttf OUT_FOLDER   (writes OUT_FOLDER/ui-<size>.glyphs)
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/log/Log.h"
#include "platform/render/Font.h"
#include "platform/render/bridge/UiDrawer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vantrel-fontbake FONT.ttf OUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (float size : Platform::UiDrawer::FONT_SIZES) {
        Platform::Font font;
        if (!font.LoadFile(argv[1], size)) return 1;  // the font logged why
        // BakedFontPath names the file under the assets folder; only its file name matters here.
        const auto file = out / std::filesystem::path(Platform::UiDrawer::BakedFontPath(size)).filename();
        if (!font.SaveBaked(file.string())) return 1;
    }
    return 0;
}
