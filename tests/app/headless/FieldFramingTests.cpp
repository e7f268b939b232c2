// The gameplay camera keeps the field between the HUD and the prompts on every screen shape, as large
// as that band allows: the field's corners and the UI elements are projected through the camera that
// renders, on portrait phones, a 3:4 tablet, 320x480 and landscape windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <glm/geometric.hpp>
#include <vector>

#include "field/BaseBlock.h"
#include "field/Character.h"
#include "field/Field.h"
#include "field/FieldFraming.h"
#include "levels/Level.h"
#include "levels/LevelGrid.h"
#include "levels/LevelImporter.h"
#include "levels/LevelsStorage.h"
#include "levels/Stage.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/render/CameraMath.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "support/GameRun.h"
#include "support/LayoutShapes.h"

using PresentationTests::GameRun;
using PresentationTests::LayoutShape;

namespace {

struct Box {
    float left, top, right, bottom;  // pixels from the top-left
    bool Overlaps(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool SharesColumns(const Box& o) const { return left < o.right && o.left < right; }
};

// Where the rendering camera shows every mesh below `object`, grown into `box`.
void MeshesOnScreen(const Platform::SceneObject& object, glm::vec2 viewport, Box& box) {
    const auto* main = GameRun::FindNamed<Platform::RenderCamera>("MainCamera");
    Platform::Camera cam;
    cam.Position = main->GetObject().GetTransform().Position();
    cam.Rotation = main->GetObject().GetTransform().Rotation();
    cam.FieldOfView = main->FieldOfView;
    for (const auto* r : object.GetComponentsInChildren<Platform::MeshRenderer>()) {
        const Platform::Bounds b = r->WorldBounds();
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 c((i & 1) ? b.Max.x : b.Min.x, (i & 2) ? b.Max.y : b.Min.y,
                              (i & 4) ? b.Max.z : b.Min.z);
            const glm::vec3 s = Platform::WorldToScreen(cam, c, viewport);
            EXPECT_GT(s.z, 0.0f);
            box = {std::min(box.left, s.x), std::min(box.top, s.y), std::max(box.right, s.x),
                   std::max(box.bottom, s.y)};
        }
    }
}

// Where the rendering camera shows every mesh of every block.
Box FieldOnScreen(const Vantrel::Levels::Objects::Field& field, glm::vec2 viewport) {
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& block : field.Blocks()) MeshesOnScreen(block->GetObject(), viewport, box);
    return box;
}

// An element's place at rest (the prompt pulses: its scale is put back first).
Box UiOnScreen(const std::string& name) {
    auto* rect = GameRun::FindNamed<Platform::RectTransform>(name);
    EXPECT_NE(rect, nullptr) << name;
    // Below the canvas (whose own scale is its scale factor).
    for (Platform::SceneObject* o = &rect->GetObject(); o->Parent(); o = o->Parent())
        o->GetTransform().SetLocalScale(glm::vec3(1.0f));
    const Platform::UiRect r = rect->ScreenRect();
    const float h = static_cast<float>(Platform::Screen::Height());
    return {r.X, h - (r.Y + r.Height), r.X + r.Width, h - r.Y};
}

struct FramingCase {
    LayoutShape shape;
    std::string level;  // empty: the catalogue's first level
};

void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.shape.name << (c.level.empty() ? " level 1" : " 15x15");
}

std::vector<FramingCase> Cases() {
    std::vector<FramingCase> cases;
    for (const LayoutShape& shape : PresentationTests::LAYOUT_SHAPES) {
        cases.push_back({shape, ""});
        cases.push_back({shape, PresentationTests::BigFieldWithHoles()});
    }
    return cases;
}

class FieldFramingTest : public ::testing::TestWithParam<FramingCase> {
protected:
    void TearDown() override { PresentationTests::ResetScreen(); }
};

}  // namespace

TEST_P(FieldFramingTest, FieldStaysBetweenTheHudAndThePromptAndAsLargeAsTheBandAllows) {
    const FramingCase& c = GetParam();
    PresentationTests::RunOptions options;
    options.levelText = c.level;
    GameRun run(std::move(options));
    PresentationTests::UseScreen(c.shape);
    PresentationTests::SettleCamera(run);
    const glm::vec2 viewport(c.shape.width, c.shape.height);
    auto* field = run.Game().CurrentLevel()->Stage()->Field();
    const Box f = FieldOnScreen(*field, viewport);

    EXPECT_GE(f.left, 0.0f);
    EXPECT_LE(f.right, viewport.x);
    float top = 0.0f, bottom = viewport.y;
    for (const char* name : {"LevelBadge", "RestartButton", "PauseButton", "SettingsButton", "Energy"}) {
        const Box hud = UiOnScreen(name);
        EXPECT_FALSE(f.Overlaps(hud)) << "the field runs under " << name;
        if (f.SharesColumns(hud)) top = std::max(top, hud.bottom);
    }
    for (const char* name : {"TapToStart", "SwipeRight", "BlocksLeft"}) {
        const Box prompt = UiOnScreen(name);
        EXPECT_FALSE(f.Overlaps(prompt)) << "the field runs under " << name;
        if (f.SharesColumns(prompt)) bottom = std::min(bottom, prompt.top);
    }
    EXPECT_GE(f.top, top);
    EXPECT_LE(f.bottom, bottom);
    // The character standing on its block is whole on screen too (on a wide screen the zoom on a
    // tiny field once put its head above the top edge).
    auto* character = GameRun::Find<Vantrel::Characters::Character>();
    ASSERT_NE(character, nullptr);
    Box body{1e9f, 1e9f, -1e9f, -1e9f};
    MeshesOnScreen(character->GetObject(), viewport, body);
    EXPECT_GE(body.top, 0.0f) << "the character reaches above the screen";
    EXPECT_GE(body.left, 0.0f);
    EXPECT_LE(body.right, viewport.x);

    // A field that made the camera move back touches its band or the screen's sides: any further
    // back would waste room.
    auto* cam = GameRun::FindNamed<Platform::VirtualCamera>("GameplayCam");
    ASSERT_NE(cam, nullptr);
    if (glm::length(cam->FollowOffset) > glm::length(glm::vec3(0, 15, -10)) * 1.01f) {
        const float slack = std::min({f.left, viewport.x - f.right, f.top - top, bottom - f.bottom});
        EXPECT_LT(slack, viewport.y * 0.03f) << "the field could be larger";
    }
    // The room above and below the field is shared out evenly.
    EXPECT_NEAR(f.top - top, bottom - f.bottom, viewport.y * 0.04f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FieldFramingTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::string(info.param.shape.name) + (info.param.level.empty() ? "_Level1" : "_Big15");
});

namespace {

// The ground a level's grid covers (holes inside included), on the heights the real blocks reach.
Vantrel::Levels::Objects::FieldFootprint FootprintOfGrid(const Vantrel::Levels::LevelGrid& grid, float lowY,
                                                         float highY) {
    Vantrel::Levels::Objects::FieldFootprint f;
    for (const auto& cell : grid.cells) {
        const float x = static_cast<float>(cell.col) * grid.pitch;
        const float z = static_cast<float>(grid.height - 1 - cell.row) * grid.pitch;
        const glm::vec3 lo(x - grid.pitch * 0.5f, lowY, z - grid.pitch * 0.5f);
        const glm::vec3 hi(x + grid.pitch * 0.5f, highY, z + grid.pitch * 0.5f);
        f.Min = f.Empty ? lo : glm::min(f.Min, lo);
        f.Max = f.Empty ? hi : glm::max(f.Max, hi);
        f.Empty = false;
    }
    return f;
}

class FieldFillTest : public ::testing::TestWithParam<LayoutShape> {
protected:
    void TearDown() override { PresentationTests::ResetScreen(); }
};

}  // namespace

// Every shipped level, framed with the HUD and prompts of the real scene on this screen shape, fills
// most of the free band in the direction that limits it, unless the zoom limit for small fields holds
// it back; and no block is ever wider than that limit allows.
TEST_P(FieldFillTest, EveryShippedLevelFillsItsBandUpToTheZoomLimit) {
    using namespace Vantrel::Levels::Objects;
    const LayoutShape& shape = GetParam();
    GameRun run;
    PresentationTests::UseScreen(shape);
    PresentationTests::SettleCamera(run);
    auto* framing = GameRun::Find<FieldFraming>();
    ASSERT_NE(framing, nullptr);
    const FramingProblem scene = framing->CurrentProblem(*run.Game().CurrentLevel()->Stage()->Field());
    const float margin = framing->Margin;
    const glm::vec2 viewport(shape.width, shape.height);

    auto storage = Vantrel::Levels::Storage::LevelsStorage::Instance();
    ASSERT_NE(storage, nullptr);
    auto levels = storage->LevelsByOrder();
    levels.insert(levels.end(), storage->PoolLevels().begin(), storage->PoolLevels().end());
    ASSERT_GE(levels.size(), 140u);
    float least = 1.0f;
    std::string leastLevel;
    for (const auto& level : levels) {
        const std::string& path = level->StagePath();
        SCOPED_TRACE(path);
        auto grid = Vantrel::Levels::LevelImporter::ReadFile(path);
        ASSERT_TRUE(grid);
        FramingProblem p = scene;
        const FieldFootprint blocks = FootprintOfGrid(*grid, scene.Footprint.Min.y, scene.Footprint.Max.y);
        p.Footprint = blocks.Grown(margin);
        p.BlockSize = grid->pitch;
        const FramedView view = FieldFraming::Solve(p);
        const Platform::Camera cam = view.CameraFor(p.Offset, p.VerticalFov);
        const ScreenBox f = FieldFraming::Project(blocks, cam, viewport);

        float top = viewport.y * p.TopInset, bottom = viewport.y * (1.0f - p.BottomInset);
        const ::Box field{f.Left, f.Top, f.Right, f.Bottom};
        for (const ScreenBox& b : p.Above)
            if (field.SharesColumns({b.Left, b.Top, b.Right, b.Bottom})) top = std::max(top, b.Bottom);
        for (const ScreenBox& b : p.Below)
            if (field.SharesColumns({b.Left, b.Top, b.Right, b.Bottom})) bottom = std::min(bottom, b.Top);
        EXPECT_GE(f.Left, 0.0f);
        EXPECT_LE(f.Right, viewport.x);
        EXPECT_GE(f.Top, top - 1.0f);
        EXPECT_LE(f.Bottom, bottom + 1.0f);

        // One block in the middle of the field, as wide as the grid's pitch.
        FieldFootprint one = blocks;
        const glm::vec3 c = blocks.Centre(), half(grid->pitch * 0.5f, 0.0f, grid->pitch * 0.5f);
        one.Min = glm::vec3(c.x, blocks.Min.y, c.z) - half;
        one.Max = glm::vec3(c.x, blocks.Max.y, c.z) + half;
        const ScreenBox b = FieldFraming::Project(one, cam, viewport);
        const float blockShare = (b.Right - b.Left) / std::min(viewport.x, viewport.y);
        EXPECT_LE(blockShare, framing->MaxBlockShare * 1.02f) << "a block is wider than the zoom limit";

        const float fill = std::max((f.Right - f.Left) / viewport.x, (f.Bottom - f.Top) / (bottom - top));
        // The zoom limit holds the field back when loosening it brings the camera closer.
        FramingProblem looser = p;
        looser.MaxBlockShare *= 1.1f;
        const bool atZoomLimit = FieldFraming::Solve(looser).Scale < view.Scale * 0.999f;
        if (!atZoomLimit) {
            EXPECT_GE(fill, 0.85f) << grid->width << "x" << grid->height;
            if (fill < least) least = fill, leastLevel = path;
        }
    }
    std::printf("%s: least fill %.3f (%s)\n", shape.name, least, leastLevel.c_str());
}

INSTANTIATE_TEST_SUITE_P(Shapes, FieldFillTest, ::testing::ValuesIn(PresentationTests::LAYOUT_SHAPES),
                         [](const auto& info) { return std::string(info.param.name); });
