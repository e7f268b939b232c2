// Every block kind must stay apart from every other to every eye: a field with a block of each kind
// (the two checker shades of one hit point, two to nine hit points, a Hard block) is drawn under each
// colour preset, the picture is seen through simulations of protanopia, deuteranopia and tritanopia,
// and the top faces of any two kinds must differ clearly: over a grid of samples across the face, the
// tenth of the samples where the two differ most (the pips one has and the other lacks, or the whole
// face when the colour differs) must be far apart in CIELAB. The pictures stay in the build folder's
// colour-blind/ to be looked at. The character, seen the same way, stays as far from every block
// colour as the block kinds stay from each other.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

#include "app/HeadlessDriver.h"
#include "field/BaseBlock.h"
#include "field/Character.h"
#include "field/Field.h"
#include "field/FieldMover.h"
#include "game/Game.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/app/WindowApp.h"
#include "platform/engine/Engine.h"
#include "platform/image/Image.h"
#include "platform/render/scene/RenderCamera.h"
#include "presentation/colours/ColorsChanger.h"
#include "presentation/colours/ColorsPreset.h"

namespace fs = std::filesystem;
using Platform::Image;

namespace {

// Every kind once; the start block (under the character) is not measured.
constexpr const char* FIELD = "S 1 1 2 3 4\n5 6 7 8 9 X\n";
// Below this distance two faces could be taken for one another at a glance (CIELAB: about 2 is the
// least difference one notices side by side).
constexpr float MIN_DISTANCE = 20.0f;
constexpr int GRID = 10;

using Mat3 = std::array<std::array<float, 3>, 3>;
// Machado, Oliveira and Fernandes (2009), severity 1, on linear RGB.
const std::map<std::string, Mat3> SIMULATIONS = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286f, 1.052583f, -0.204868f},
       {0.114503f, 0.786281f, 0.099216f},
       {-0.003882f, -0.048116f, 1.051998f}}}},
    {"deuteranopia",
     {{{0.367322f, 0.860646f, -0.227968f},
       {0.280085f, 0.672501f, 0.047413f},
       {-0.011820f, 0.042940f, 0.968881f}}}},
    {"tritanopia",
     {{{1.255528f, -0.076749f, -0.178779f},
       {-0.078411f, 0.930809f, 0.147602f},
       {0.004733f, 0.691367f, 0.303900f}}}},
};

float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float ToSrgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

glm::vec3 Simulate(const Mat3& m, glm::vec3 srgb) {
    const glm::vec3 l(ToLinear(srgb.r), ToLinear(srgb.g), ToLinear(srgb.b));
    glm::vec3 o;
    for (int i = 0; i < 3; ++i) o[i] = m[i][0] * l.r + m[i][1] * l.g + m[i][2] * l.b;
    return {ToSrgb(o.r), ToSrgb(o.g), ToSrgb(o.b)};
}

glm::vec3 Lab(glm::vec3 srgb) {
    const glm::vec3 l(ToLinear(srgb.r), ToLinear(srgb.g), ToLinear(srgb.b));
    const float x = (0.4124f * l.r + 0.3576f * l.g + 0.1805f * l.b) / 0.95047f;
    const float y = 0.2126f * l.r + 0.7152f * l.g + 0.0722f * l.b;
    const float z = (0.0193f * l.r + 0.1192f * l.g + 0.9505f * l.b) / 1.08883f;
    const auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116.0f * f(y) - 16.0f, 500.0f * (f(x) - f(y)), 200.0f * (f(y) - f(z))};
}

glm::vec3 PixelAt(const Image& image, glm::vec2 at) {
    // A 3 x 3 average, so one pixel of an edge does not decide a sample.
    glm::vec3 sum(0.0f);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = std::clamp(static_cast<int>(at.x) + dx, 0, image.Width - 1);
            const int y = std::clamp(static_cast<int>(at.y) + dy, 0, image.Height - 1);
            const glm::u8vec4 p = image.At(x, y);
            sum += glm::vec3(p.r, p.g, p.b) / 255.0f;
        }
    return sum / 9.0f;
}

struct Kind {
    std::string name;
    std::vector<glm::vec2> samples;  // screen points across the top face
};

class ColourBlind : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("vantrel-colour-blind-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        std::ofstream(_dir / "kinds.level") << FIELD;
        Vantrel::Driver::DriverOptions options;
        options.headless = true;
        options.dataDir = (_dir / "data").string();
        options.levelFile = (_dir / "kinds.level").string();
        driver = std::make_unique<Vantrel::Driver::HeadlessDriver>(options);
        app = std::make_unique<Platform::WindowApp>();
        Platform::WindowApp::Options window;
        window.Hidden = true;
        window.HighDpi = false;
        window.Samples = 1;
        window.Haptics = false;
        window.Audio = false;
        window.DrawEveryFrame = false;
        if (!app->Open(window)) GTEST_SKIP() << "no GL ES context: " << app->ErrorMessage();
        std::string error;
        ASSERT_TRUE(driver->Start(error)) << error;
        app->AttachEngine(*Platform::Engine::Current());
    }
    void TearDown() override {
        app.reset();
        driver.reset();
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    std::vector<Kind> Kinds() {
        std::vector<Kind> kinds;
        auto* level = driver->GetGame()->CurrentLevel();
        auto* field = level->Stage()->Field();
        auto* camera = Platform::RenderCamera::Main();
        const auto* start = field->StartBlock();
        for (const auto& ref : field->Blocks()) {
            const auto* block = ref.Get();
            if (!block || block == start) continue;
            Kind k;
            if (block->Type() == Vantrel::Levels::Objects::BlockType::Hard)
                k.name = "hard";
            else if (block->Hp() == 1)
                k.name = "1 hp, shade " + std::to_string(block->BaseColorIndex());
            else
                k.name = std::to_string(block->Hp()) + " hp";
            // The top face: a hard block stands taller.
            const float top = block->Type() == Vantrel::Levels::Objects::BlockType::Hard ? 0.25f : -0.02f;
            const glm::vec3 centre = block->GetTransform().Position() + glm::vec3(0.0f, top, 0.0f);
            for (int i = 0; i < GRID; ++i)
                for (int j = 0; j < GRID; ++j) {
                    const float u = -0.36f + 0.72f * (i + 0.5f) / GRID,
                                v = -0.36f + 0.72f * (j + 0.5f) / GRID;
                    const glm::vec3 s = camera->WorldToScreenPoint(centre + glm::vec3(u, 0.0f, v));
                    k.samples.emplace_back(s.x, s.y);
                }
            kinds.push_back(std::move(k));
        }
        return kinds;
    }

    // Screen points across the middle of the character's body, where its own colour shows.
    std::vector<glm::vec2> CharacterSamples() {
        auto* character = driver->GetGame()->Character();
        auto* camera = Platform::RenderCamera::Main();
        const glm::vec3 centre = character->Position();
        const float reach = character->Size().x * 0.25f;
        std::vector<glm::vec2> samples;
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j) {
                const glm::vec3 s =
                    camera->WorldToScreenPoint(centre + glm::vec3(reach * i * 0.5f, reach * j * 0.5f, 0.0f));
                samples.emplace_back(s.x, s.y);
            }
        return samples;
    }

    fs::path _dir;
    std::unique_ptr<Vantrel::Driver::HeadlessDriver> driver;
    std::unique_ptr<Platform::WindowApp> app;
};

}  // namespace

TEST_F(ColourBlind, EveryBlockKindDiffersFromEveryOtherUnderEveryPresetAndSimulation) {
    auto* changer =
        driver->GetGame()->GetObject().GetComponentInChildren<Vantrel::Objects::ColorsChanger>(true);
    if (!changer)
        for (auto& root : Platform::Scene::Current()->Roots())
            if ((changer = root->GetComponentInChildren<Vantrel::Objects::ColorsChanger>(true))) break;
    ASSERT_NE(changer, nullptr);
    const auto presets = changer->Presets();
    ASSERT_EQ(presets.size(), 6u);
    const fs::path out = fs::current_path() / "colour-blind";
    fs::create_directories(out);

    // The camera settles on the field first.
    for (int i = 0; i < 180; ++i) app->Step(1.0f / 60.0f);
    std::ostringstream report;
    report << std::fixed << std::setprecision(1);
    for (const auto& preset : presets) {
        changer->SetCurrentPreset(preset);
        changer->SetupColors(true);
        app->Step(1.0f / 60.0f);
        app->Draw();
        const Image shot = app->Capture();
        ASSERT_FALSE(shot.Empty());
        const std::string name = fs::path(preset->AssetPath()).stem().string();
        const auto kinds = Kinds();
        ASSERT_EQ(kinds.size(), 11u);
        for (const auto& [simName, matrix] : SIMULATIONS) {
            Image seen(shot.Width, shot.Height);
            for (int y = 0; y < shot.Height; ++y)
                for (int x = 0; x < shot.Width; ++x) {
                    const glm::u8vec4 p = shot.At(x, y);
                    const glm::vec3 c = Simulate(matrix, glm::vec3(p.r, p.g, p.b) / 255.0f);
                    seen.Set(x, y, glm::u8vec4(glm::round(c * 255.0f), 255));
                }
            Platform::WritePng((out / (name + "-" + simName + ".png")).string(), seen);
            std::vector<std::vector<glm::vec3>> labs;
            for (const Kind& k : kinds) {
                std::vector<glm::vec3> lab;
                for (glm::vec2 s : k.samples) lab.push_back(Lab(PixelAt(seen, s)));
                labs.push_back(std::move(lab));
            }
            float worst = 1e9f;
            std::string worstPair;
            for (size_t a = 0; a < kinds.size(); ++a)
                for (size_t b = a + 1; b < kinds.size(); ++b) {
                    // The two checker shades are one kind: they only need to differ from the rest.
                    if (kinds[a].name.rfind("1 hp", 0) == 0 && kinds[b].name.rfind("1 hp", 0) == 0) continue;
                    std::vector<float> apart;
                    for (size_t i = 0; i < labs[a].size(); ++i)
                        apart.push_back(glm::length(labs[a][i] - labs[b][i]));
                    std::sort(apart.begin(), apart.end(), std::greater<>());
                    const size_t tenth = std::max<size_t>(1, apart.size() / 10);
                    float sum = 0.0f;
                    for (size_t i = 0; i < tenth; ++i) sum += apart[i];
                    const float d = sum / static_cast<float>(tenth);
                    if (d < worst) {
                        worst = d;
                        worstPair = kinds[a].name + " / " + kinds[b].name;
                    }
                    EXPECT_GE(d, MIN_DISTANCE) << name << ", " << simName << ": " << kinds[a].name << " and "
                                               << kinds[b].name << " look alike";
                }
            // The character against each kind's own colour: the middle value of its samples, which the
            // pips of a few hit points do not move.
            const auto median = [&](const std::vector<glm::vec2>& samples) {
                std::array<std::vector<float>, 3> channels;
                for (glm::vec2 at : samples) {
                    const glm::vec3 lab = Lab(PixelAt(seen, at));
                    for (int c = 0; c < 3; ++c) channels[c].push_back(lab[c]);
                }
                glm::vec3 m;
                for (int c = 0; c < 3; ++c) {
                    std::nth_element(channels[c].begin(), channels[c].begin() + channels[c].size() / 2,
                                     channels[c].end());
                    m[c] = channels[c][channels[c].size() / 2];
                }
                return m;
            };
            const glm::vec3 character = median(CharacterSamples());
            float nearest = 1e9f;
            std::string nearestKind;
            for (const Kind& k : kinds) {
                const float d = glm::length(character - median(k.samples));
                if (d < nearest) nearest = d, nearestKind = k.name;
                EXPECT_GE(d, MIN_DISTANCE)
                    << name << ", " << simName << ": the character looks like " << k.name;
            }
            report << "  " << std::left << std::setw(10) << name << std::setw(14) << simName
                   << " closest pair " << std::setw(26) << worstPair << " dE " << worst
                   << "; character nearest " << std::setw(16) << nearestKind << " dE " << nearest << "\n";
        }
    }
    std::cout << "colour distances between block kinds (closest pair per preset and sight):\n"
              << report.str();
}
