// The gameplay camera keeps the field between the HUD and the prompts on every screen shape, as large
// as that band allows: the field's corners and the UI elements are projected through the camera that
// renders, on portrait phones, a 3:4 tablet, 320x480 and landscape windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <vector>

#include "field/BaseBlock.h"
#include "field/Field.h"
#include "field/FieldFraming.h"
#include "levels/Level.h"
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

// Where the rendering camera shows every mesh of every block.
Box FieldOnScreen(const Vantrel::Levels::Objects::Field& field, glm::vec2 viewport) {
    const auto* main = GameRun::FindNamed<Platform::RenderCamera>("MainCamera");
    Platform::Camera cam;
    cam.Position = main->GetObject().GetTransform().Position();
    cam.Rotation = main->GetObject().GetTransform().Rotation();
    cam.FieldOfView = main->FieldOfView;
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& block : field.Blocks())
        for (const auto* r : block->GetObject().GetComponentsInChildren<Platform::MeshRenderer>()) {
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
    for (const char* name : {"TapToStart", "SwipeRight"}) {
        const Box prompt = UiOnScreen(name);
        EXPECT_FALSE(f.Overlaps(prompt)) << "the field runs under " << name;
        if (f.SharesColumns(prompt)) bottom = std::min(bottom, prompt.top);
    }
    EXPECT_GE(f.top, top);
    EXPECT_LE(f.bottom, bottom);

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
