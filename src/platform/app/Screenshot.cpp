#include "platform/app/Screenshot.h"

#include <filesystem>
#include <system_error>

namespace Platform {

bool Screenshot::Open(std::string& error, glm::ivec2 size, int samples) {
    WindowApp::Options options;
    options.Title = "Vantrel screenshot";
    options.Size = size;
    options.Hidden = true;
    options.HighDpi = false;
    options.Samples = samples;
    options.Quality = "high";  // a picture shows the full look, however long it takes
    options.PauseWhenAway = false;
    options.WindowInput = false;
    options.DrawEveryFrame = false;
    // Feedback players still record what they play; pictures need no sound or rumble.
    options.Audio = false;
    options.Haptics = false;
    if (_app.Open(options)) return true;
    error = "cannot take a screenshot: " + _app.ErrorMessage();
    return false;
}

bool Screenshot::Write(const std::string& path, std::string& error) {
    if (!_app.IsOpen() || !_app.GetEngine()) {
        error = "cannot take a screenshot: no game is running in the window";
        return false;
    }
    _app.Draw();
    const std::filesystem::path file(path);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!_app.SaveScreenshot(path)) {
        error = "cannot write the screenshot '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace Platform
