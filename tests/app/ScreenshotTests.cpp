// Pictures of the game as a player sees it: the built `vantrel` executable takes `--screenshot` pictures
// of scripted runs under a private virtual X server (Xvfb with Mesa's software GL), and each picture is
// checked by measurable properties: not blank, block colours where the field is, text where a label is,
// the result card where a panel is. The pictures stay in the build folder's screenshots/ to be looked at.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/Image.h"
#include "support/LayoutShapes.h"

extern char** environ;

namespace fs = std::filesystem;
using Platform::Image;

namespace {

// The build folder: tests run in it; the assets folder the run is given sits inside it.
fs::path BuildDir() {
    if (const char* assets = std::getenv("VANTREL_ASSETS"); assets && *assets)
        return fs::path(assets).parent_path();
    return fs::current_path();
}

fs::path AssetsDir() { return BuildDir() / "assets"; }

struct Child {
    pid_t pid = -1;
    // Waits up to `timeout`; the exit code, or -1 (and the child killed) when it ran over or crashed.
    int Wait(std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (true) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (done < 0 && errno != EINTR) return -1;
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                pid = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Starts `args` with the environment changed by `set` (NAME=VALUE) and `unset` (NAME), stdout and
// stderr into `log` when given; other descriptors (a pipe the child should write to) are inherited.
Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& set,
            const std::vector<std::string>& unset, const fs::path& log) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool dropped = std::find(unset.begin(), unset.end(), name) != unset.end() ||
                             std::any_of(set.begin(), set.end(),
                                         [&](const std::string& s) { return s.rfind(name + "=", 0) == 0; });
        if (!dropped) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string logPath = log.string();
    if (!log.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    Child child;
    if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A private X server for the suite, on a display number it picks itself.
class VirtualDisplay {
public:
    bool Start(std::string& error) {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = "no pipe for Xvfb";
            return false;
        }
        _server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1080x1920x24",
                         "-nolisten", "tcp", "-noreset"},
                        {}, {}, BuildDir() / "screenshots" / "xvfb.log");
        ::close(fds[1]);
        if (_server.pid < 0) {
            ::close(fds[0]);
            error = "cannot start Xvfb (package xvfb; scripts/setup installs it)";
            return false;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 15000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            error = "Xvfb did not report a display (see screenshots/xvfb.log)";
            Stop();
            return false;
        }
        _display = ":" + number;
        return true;
    }
    void Stop() {
        if (_server.pid > 0) {
            ::kill(_server.pid, SIGTERM);
            _server.Wait(std::chrono::seconds(10));
        }
    }
    const std::string& Name() const { return _display; }

private:
    Child _server;
    std::string _display;
};

// Rectangles as fractions of the picture, so they hold at any window size with the same aspect.
struct Region {
    float x0, y0, x1, y1;
};

struct Hsv {
    float h, s, v;
};

Hsv ToHsv(glm::vec3 c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    float h = 0.0f;
    if (d > 1e-5f) {
        if (mx == c.r)
            h = std::fmod((c.g - c.b) / d + 6.0f, 6.0f);
        else if (mx == c.g)
            h = (c.b - c.r) / d + 2.0f;
        else
            h = (c.r - c.g) / d + 4.0f;
    }
    return {h * 60.0f, mx > 0.0f ? d / mx : 0.0f, mx};
}

glm::vec3 Rgb(glm::u8vec4 p) { return glm::vec3(p.r, p.g, p.b) / 255.0f; }
float Luminance(glm::u8vec4 p) { return 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b; }

template <class F>
void ForEachPixel(const Image& img, Region r, F&& f) {
    const int x0 = static_cast<int>(r.x0 * img.Width), x1 = static_cast<int>(r.x1 * img.Width);
    const int y0 = static_cast<int>(r.y0 * img.Height), y1 = static_cast<int>(r.y1 * img.Height);
    // Every second pixel each way is plenty for fractions and keeps the checks quick.
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) f(img.At(x, y));
}

// The block colours of every colour preset: which one a run draws is chance.
std::vector<Hsv> BlockColours() {
    std::vector<Hsv> colours;
    for (const auto& entry : fs::directory_iterator(AssetsDir() / "colours")) {
        const auto preset = nlohmann::json::parse(ReadText(entry.path()), nullptr, false);
        if (!preset.is_object()) continue;
        std::vector<std::string> materials;
        for (const auto& m : preset.value("BaseCubeMaterials", nlohmann::json::array()))
            materials.push_back(m.get<std::string>());
        if (preset.contains("DoubleHpBlockMaterial"))
            materials.push_back(preset["DoubleHpBlockMaterial"].get<std::string>());
        for (const auto& m : materials) {
            const auto material = nlohmann::json::parse(ReadText(AssetsDir() / m), nullptr, false);
            if (!material.is_object() || !material.contains("Colour") || !material["Colour"].is_string())
                continue;
            const std::string hex = material["Colour"].get<std::string>();
            if (hex.size() < 7 || hex[0] != '#') continue;
            const unsigned value = static_cast<unsigned>(std::stoul(hex.substr(1, 6), nullptr, 16));
            colours.push_back(
                ToHsv(glm::vec3((value >> 16) & 255, (value >> 8) & 255, value & 255) / 255.0f));
        }
    }
    return colours;
}

// Share of the region whose hue is one of the block colours (lighting changes brightness, not hue).
float BlockColourShare(const Image& img, Region r, const std::vector<Hsv>& colours) {
    int total = 0, matching = 0;
    ForEachPixel(img, r, [&](glm::u8vec4 p) {
        ++total;
        const Hsv c = ToHsv(Rgb(p));
        if (c.s < 0.22f || c.v < 0.15f) return;
        for (const Hsv& b : colours) {
            const float dh = std::abs(c.h - b.h);
            if (b.s > 0.2f && std::min(dh, 360.0f - dh) < 14.0f) {
                ++matching;
                return;
            }
        }
    });
    return total ? static_cast<float>(matching) / total : 0.0f;
}

// Share of the region that stands out from its own middle brightness: glyph strokes on a plain ground.
float TextShare(const Image& img, Region r) {
    std::vector<float> lum;
    ForEachPixel(img, r, [&](glm::u8vec4 p) { lum.push_back(Luminance(p)); });
    if (lum.empty()) return 0.0f;
    std::vector<float> sorted = lum;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const float median = sorted[sorted.size() / 2];
    const auto strokes =
        std::count_if(lum.begin(), lum.end(), [&](float l) { return std::abs(l - median) > 80.0f; });
    return static_cast<float>(strokes) / lum.size();
}

// Share of near-white pixels: the result card.
float CardShare(const Image& img, Region r) {
    int total = 0, white = 0;
    ForEachPixel(img, r, [&](glm::u8vec4 p) {
        ++total;
        white += p.r > 235 && p.g > 235 && p.b > 235;
    });
    return total ? static_cast<float>(white) / total : 0.0f;
}

struct Spread {
    float luminanceDeviation;
    std::size_t colours;  // distinct colours at 4 bits a channel
};

Spread MeasureSpread(const Image& img) {
    double sum = 0.0, sumSq = 0.0;
    std::set<int> distinct;
    int n = 0;
    ForEachPixel(img, {0, 0, 1, 1}, [&](glm::u8vec4 p) {
        const double l = Luminance(p);
        sum += l;
        sumSq += l * l;
        distinct.insert((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4));
        ++n;
    });
    const double mean = sum / n;
    return {static_cast<float>(std::sqrt(std::max(0.0, sumSq / n - mean * mean))), distinct.size()};
}

struct Shot {
    const char* name;
    const char* level;   // a shipped level below assets/, "" for the catalogue, or "field" for the test's own
    const char* script;  // nullptr: no script (the level waits for its first tap)
    const char* outcome;  // what the run's summary line must mention
    std::vector<Region> fields;
    std::vector<Region> labels;
    std::vector<Region> cards;
    const char* window = nullptr;  // WxH; the default portrait window when not given
};

void PrintTo(const Shot& shot, std::ostream* os) { *os << shot.name; }

// A mid-sized field with hard corners and 2-hit-point blocks, so a few swipes leave holes and keep going.
constexpr const char* FIELD_LEVEL =
    "name: Screenshot Field\n"
    "X 1 1 1 1 X\n"
    "1 2 1 1 2 1\n"
    "1 1 S 1 1 1\n"
    "1 2 1 1 2 1\n"
    "X 1 1 1 1 X\n";

constexpr Region LEVEL_LABEL{0.30f, 0.07f, 0.70f, 0.13f};
constexpr Region RESULT_TITLE{0.15f, 0.32f, 0.85f, 0.375f};
constexpr Region RESULT_CARD{0.14f, 0.27f, 0.86f, 0.52f};

// The layout on other screen shapes: the catalogue's first level and a 15x15 field with holes ("big"),
// before the first tap. Their geometry is checked in process (tests/presentation/cameras); these
// pictures are for looking at.
const char* const LAYOUT_WINDOWS[][2] = {{"phone_9x16", "1080x1920"},
                                         {"tablet_3x4", "768x1024"},
                                         {"small_320x480", "320x480"},
                                         {"landscape_16x9", "1280x720"},
                                         {"landscape_4x3", "1024x768"}};

std::string BigField() { return "name: Layout Field\n" + PresentationTests::BigFieldWithHoles(); }

const Shot SHOTS[] = {
    {"first_level_hint",
     "",
     "",
     "state Playing",
     {{0.41f, 0.43f, 0.59f, 0.47f}},
     {LEVEL_LABEL, {0.22f, 0.75f, 0.78f, 0.80f}},
     {}},
    {"field_after_swipes", "field", "R U L", "3 swipes", {{0.16f, 0.40f, 0.84f, 0.68f}}, {LEVEL_LABEL}, {}},
    {"win_panel", "", "R", "win", {}, {RESULT_TITLE}, {RESULT_CARD}},
    {"lose_panel", "levels/ordered/002-up-and-over.level", "D", "lose", {}, {RESULT_TITLE}, {RESULT_CARD}},
};

std::vector<Shot> AllShots() {
    std::vector<Shot> shots(std::begin(SHOTS), std::end(SHOTS));
    static std::vector<std::string> names;
    names.reserve(std::size(LAYOUT_WINDOWS) * 2);
    for (const auto& [shape, window] : LAYOUT_WINDOWS)
        for (const char* level : {"", "big"}) {
            names.push_back(std::string("layout_") + shape + (*level ? "_big15" : "_level1"));
            std::vector<Region> field;
            if (*level) field.push_back({0.40f, 0.40f, 0.60f, 0.55f});
            shots.push_back({names.back().c_str(), level, nullptr, "WaitingForStart", field, {}, {}, window});
        }
    return shots;
}

class ScreenShots : public ::testing::TestWithParam<Shot> {
protected:
    static void SetUpTestSuite() {
        std::error_code ec;
        fs::create_directories(BuildDir() / "screenshots", ec);
        _display = new VirtualDisplay;
        if (!_display->Start(_displayError)) {
            delete _display;
            _display = nullptr;
        }
    }
    static void TearDownTestSuite() {
        if (_display) _display->Stop();
        delete _display;
        _display = nullptr;
    }

    static VirtualDisplay* _display;
    static std::string _displayError;
};

VirtualDisplay* ScreenShots::_display = nullptr;
std::string ScreenShots::_displayError;

TEST_P(ScreenShots, LooksLikeTheGame) {
    ASSERT_NE(_display, nullptr) << _displayError;
    const Shot& shot = GetParam();
    const fs::path folder = BuildDir() / "screenshots";
    const fs::path png = folder / (std::string(shot.name) + ".png");
    const fs::path log = folder / (std::string(shot.name) + ".log");
    std::error_code ec;
    fs::remove(png, ec);

    std::vector<std::string> args = {(BuildDir() / "app" / "vantrel").string(), "--screenshot", png.string()};
    if (shot.script) args.insert(args.end(), {"--script", shot.script});
    if (shot.window) args.insert(args.end(), {"--window", shot.window});
    const std::string level = shot.level;
    if (level == "field") {
        const fs::path file = folder / "screenshot_field.level";
        std::ofstream(file) << FIELD_LEVEL;
        args.insert(args.end(), {"--level", file.string()});
    } else if (level == "big") {
        const fs::path file = folder / "screenshot_big15.level";
        std::ofstream(file) << BigField();
        args.insert(args.end(), {"--level", file.string()});
    } else if (!level.empty()) {
        args.insert(args.end(), {"--level", (AssetsDir() / level).string()});
    }
    Child run = Spawn(
        args,
        {"DISPLAY=" + _display->Name(), "ALSOFT_DRIVERS=null", "VANTREL_ASSETS=" + AssetsDir().string()},
        {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, log);
    ASSERT_GT(run.pid, 0) << "cannot start " << args[0];
    const int code = run.Wait(std::chrono::seconds(120));
    const std::string output = ReadText(log);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find(shot.outcome), std::string::npos) << output;

    const Image img = Platform::ReadPng(png.string());
    ASSERT_FALSE(img.Empty()) << png;
    if (shot.window)
        EXPECT_EQ(std::to_string(img.Width) + "x" + std::to_string(img.Height), shot.window);
    else
        EXPECT_EQ(img.Width * 16, img.Height * 9) << "portrait 9:16 by default";

    const Spread spread = MeasureSpread(img);
    EXPECT_GT(spread.luminanceDeviation, 8.0f) << "a flat picture";
    EXPECT_GT(spread.colours, 40u) << "too few colours for a lit scene";

    static const std::vector<Hsv> colours = BlockColours();
    ASSERT_FALSE(colours.empty()) << "no block colours in " << AssetsDir() / "colours";
    for (const Region& r : shot.fields)
        EXPECT_GT(BlockColourShare(img, r, colours), 0.25f) << "field region without blocks";
    for (const Region& r : shot.labels) {
        const float share = TextShare(img, r);
        EXPECT_GT(share, 0.03f) << "label region without text";
        EXPECT_LT(share, 0.60f) << "label region is not text on a plain ground";
    }
    for (const Region& r : shot.cards) EXPECT_GT(CardShare(img, r), 0.6f) << "no result card";
}

INSTANTIATE_TEST_SUITE_P(Game, ScreenShots, ::testing::ValuesIn(AllShots()),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
