#include "WindowMain.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/CommandLine.h"
#include "app/HeadlessDriver.h"
#include "core/config/GameConfig.h"
#include "game/DailyKeeper.h"
#include "game/LanguageChoice.h"
#include "game/PlayerSettings.h"
#include "game/Session.h"
#include "levels/LevelConfig.h"
#include "levels/LevelDaily.h"
#include "levels/LevelsStorage.h"
#include "platform/app/DeviceLocales.h"
#include "platform/app/Screenshot.h"
#include "platform/app/SoundBackendLogs.h"
#include "platform/app/WindowApp.h"
#include "platform/engine/Engine.h"
#include "platform/locale/Languages.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/window/Window.h"
#include "toolkit/SafeArea.h"
#include "toolkit/SafeAreaData.h"

namespace Vantrel::Driver {
namespace {

// Lets the intro of a level finish before a picture that follows no script.
constexpr float SETTLE_WITHOUT_SCRIPT = 1.0f;

struct WindowCommand {
    Platform::WindowApp::Options window;
    bool sizeGiven = false;
    std::string screenshot;
    bool hasScript = false;
    std::string script;
    std::string levelFile;
    std::string daily;
    std::string dataDir;
    std::string simulateDevice;
    std::string language;
    // Above 0: the game quits once it has shown this many frames (timing its start as a whole process).
    int quitAfterFrames = 0;
};

bool Parse(std::vector<std::string> args, WindowCommand& command, std::string& error) {
    const glm::ivec2 defaultSize = command.window.Size;
    if (!Platform::ParseWindowFlags(args, command.window, error)) return false;
    command.sizeGiven = command.window.Size != defaultSize;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--quit-after-frames") {
            char tail = 0;
            if (i + 1 >= args.size() ||
                std::sscanf(args[i + 1].c_str(), "%d%c", &command.quitAfterFrames, &tail) != 1 ||
                command.quitAfterFrames < 1) {
                error = "--quit-after-frames needs a number of frames above 0";
                return false;
            }
            ++i;
            continue;
        }
        std::string* into = a == "--screenshot"        ? &command.screenshot
                            : a == "--script"          ? &command.script
                            : a == "--level"           ? &command.levelFile
                            : a == "--daily"           ? &command.daily
                            : a == "--data-dir"        ? &command.dataDir
                            : a == "--simulate-device" ? &command.simulateDevice
                            : a == "--language"        ? &command.language
                                                       : nullptr;
        if (!into) {
            error = "unknown flag '" + a + "' (--json, --autoplay and the like need --headless)";
            return false;
        }
        if (i + 1 >= args.size() || (args[i + 1].empty() && a != "--script")) {
            error = "flag '" + a + "' needs a value";
            return false;
        }
        *into = args[++i];
        if (a == "--script") command.hasScript = true;
    }
    if (!command.simulateDevice.empty() && !Pellomar::SafeArea::SafeAreaData::Parse(command.simulateDevice)) {
        error = "--simulate-device wants one of " + Pellomar::SafeArea::SafeAreaData::Names() + ", got '" +
                command.simulateDevice + "'";
        return false;
    }
    if (!command.language.empty() && !Vantrel::LanguageChoice::Force(command.language)) {
        error = "unknown language '" + command.language +
                "' (one of: " + std::string(Platform::LanguageCodes()) + ")";
        return false;
    }
    if (!command.daily.empty()) {
        const auto date = Levels::ParseDate(command.daily);
        if (!date || !command.levelFile.empty()) {
            error = !date ? "--daily wants a date YYYY-MM-DD, got '" + command.daily + "'"
                          : "--daily plays the day's level; it takes no --level";
            return false;
        }
        command.levelFile = DailyKeeper::WriteLevelFile(*date);
        if (command.levelFile.empty()) return error = "no level could be made for " + command.daily, false;
    }
    if (command.hasScript && command.screenshot.empty()) {
        error = "--script plays in a window only with --screenshot (or use --headless)";
        return false;
    }
    return true;
}

// A fresh data folder for one picture, so stored progress never changes what it shows.
struct TemporaryDataDir {
    std::filesystem::path path;
    TemporaryDataDir() {
        std::error_code ec;
        path =
            std::filesystem::temp_directory_path(ec) / ("vantrel-screenshot-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directories(path, ec);
    }
    ~TemporaryDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A developer's stand-in for a phone's safe area: the window reports that device's safe rectangle.
void SimulateDevice(const WindowCommand& command, Platform::WindowApp& app) {
    const auto device = Pellomar::SafeArea::SafeAreaData::Parse(command.simulateDevice);
    if (!device || *device == Pellomar::SafeArea::DeviceType::None) return;
    Pellomar::SafeArea::SafeArea::Sim = *device;
    app.SetSafeAreaSource([d = *device] { return Pellomar::SafeArea::SafeAreaData::Get(d); });
}

// The position of a level file in the ordered catalogue (by file name), or -1 for a file of one's own.
int CatalogueIndexOf(const std::string& levelFile) {
    auto storage = Vantrel::Levels::Storage::LevelsStorage::Instance();
    if (!storage || levelFile.empty()) return -1;
    const std::string stem = std::filesystem::path(levelFile).stem().string();
    const auto& ordered = storage->LevelsByOrder();
    for (size_t i = 0; i < ordered.size(); ++i)
        if (ordered[i] && std::filesystem::path(ordered[i]->StagePath()).stem().string() == stem)
            return static_cast<int>(i);
    return -1;
}

// The player's quality setting governs the window unless --quality chose for this run; a change made
// in the settings card while playing applies either way.
void FollowQualitySetting(const WindowCommand& command, Platform::WindowApp& app) {
    if (command.window.Quality == "auto") app.SetQuality(PlayerSettings::Current().Quality);
    static const Platform::EventKey key(&app);
    PlayerSettings::Changed().Subscribe(key, [&app] { app.SetQuality(PlayerSettings::Current().Quality); });
}

DriverOptions DriverOptionsFor(const WindowCommand& command, const std::string& dataDir) {
    DriverOptions options;
    options.headless = true;  // the driver's game run; the window only draws it
    options.dataDir = dataDir;
    options.levelFile = command.levelFile;
    // A picture of one of the game's own levels shows the number the game gives it (its data folder
    // is a fresh one, so the start level written here changes no one's progress).
    if (!command.screenshot.empty() && !command.levelFile.empty())
        options.configure = [file = command.levelFile](Vantrel::Configs::GameConfig& config) {
            if (const int index = CatalogueIndexOf(file); index >= 0) {
                config.IsStartFromLevel = true;
                config.StartFromLevelNum = index;
            }
        };
    return options;
}

int TakeScreenshot(const WindowCommand& command, std::ostream& out, std::ostream& err) {
    std::unique_ptr<TemporaryDataDir> temporary;
    if (command.dataDir.empty()) temporary = std::make_unique<TemporaryDataDir>();
    HeadlessDriver driver(DriverOptionsFor(command, temporary ? temporary->path.string() : command.dataDir));
    // Declared after the driver: the window lets go of the engine before the engine goes.
    Platform::Screenshot shot;
    std::string error;
    AssetPreparation assets;  // reads the game's files while the window and its GL context come up
    const bool opened =
        shot.Open(error, command.sizeGiven ? command.window.Size : Platform::Screenshot::DEFAULT_SIZE);
    assets.Wait();
    if (!opened) {
        err << "error: " << error << "; without a display the game runs with --headless\n";
        return 2;
    }
    SimulateDevice(command, shot.App());
    if (!driver.Start(error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    shot.Attach(driver.GetEngine());
    if (command.hasScript) {
        if (!driver.RunScript(command.script, error)) {
            err << "error: " << error << "\n";
            return 1;
        }
    } else {
        driver.StepSeconds(SETTLE_WITHOUT_SCRIPT);
    }
    if (!shot.Write(command.screenshot, error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    out << "screenshot: " << command.screenshot << " (" << driver.Summary() << ")\n";
    return 0;
}

int Play(const WindowCommand& command, std::ostream& err) {
    // Before the session and the asset thread start: no thread reads the environment yet.
    Platform::PrepareWindowEnvironment();
    Vantrel::LanguageChoice::SetDeviceLocales(Platform::PreferredLocales());
    Session session(SessionOptions{command.dataDir, command.levelFile, {}, {}, true, {}});
    Platform::WindowApp app;
    Platform::QuietSoundBackendLogs();
    AssetPreparation assets;  // reads the game's files while the window and its GL context come up
    Platform::WindowApp::Options window = command.window;
    // The player's run reads no frame back, and nothing sounds or shakes before the first frame. Drawn
    // in software, "auto" would step down from the best level within its first seconds anyway: there
    // it climbs from the lowest, as in a browser.
    window.SoundsAfterFirstFrame = true;
    window.KeepPicture = false;
    window.AutoStart = "device";
    const bool opened = app.Open(window);
    assets.Wait();
    if (!opened) {
        if (app.Error() == Platform::WindowError::NoDisplay)
            err << "error: no display available; play without one with `vantrel --headless` (e.g. --headless "
                   "--autoplay 3)\n";
        else
            err << "error: " << app.ErrorMessage() << "; play without a window with `vantrel --headless`\n";
        return 2;
    }
    SimulateDevice(command, app);
    std::string error;
    if (!session.Start(error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    // Progress that will not be kept (a second game on the same data folder) is said where it is seen.
    if (!session.Store().Notice().empty()) app.GetWindow().SetTitle("Vantrel - " + session.Store().Notice());
    app.AttachEngine(session.GetEngine());
    FollowQualitySetting(command, app);
    if (command.quitAfterFrames > 0) {
        while (app.Running() && app.FramesShown() < command.quitAfterFrames) app.Frame();
        return 0;
    }
    app.Run();
    return 0;
}

}  // namespace

bool WantsWindow(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--headless") return false;
    return true;
}

std::string WindowUsageLine() {
    return "usage: vantrel [--window WxH] [--fullscreen] [--quality auto|high|medium|low] [--level FILE] "
           "[--daily YYYY-MM-DD] [--data-dir DIR] [--simulate-device "
           "NAME] [--quit-after-frames N] [--language CODE]\n"
           "       vantrel --screenshot FILE [--script \"TOKENS\"] [--level FILE] [--window WxH] "
           "[--simulate-device NAME]\n"
           "       vantrel --headless ... (see below)";
}

int RunWindow(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    WindowCommand command;
    std::string error;
    if (!Parse(std::move(args), command, error)) {
        err << "error: " << error << "\n" << WindowUsageLine() << "\n" << UsageLine() << "\n";
        return 2;
    }
    if (!command.screenshot.empty()) return TakeScreenshot(command, out, err);
    return Play(command, err);
}

}  // namespace Vantrel::Driver
