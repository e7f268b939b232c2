// The gameplay camera keeps every block of the field between the HUD and the hints, whatever its size.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "field/BaseBlock.h"
#include "field/Field.h"
#include "field/FieldFraming.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/render/CameraMath.h"
#include "platform/render/scene/RenderCamera.h"
#include "support/GameRun.h"

using PresentationTests::GameRun;

namespace {

// Runs the real game on generated square levels and checks where the gameplay camera ends up. Each
// case writes a level text, lets the game run briefly, then compares the length of the camera's
// follow offset with the authored one. It then rebuilds the view from the follow target, offset
// and field of view, and projects every block of the field to the screen. The insets that bound
// the allowed band are read from the framing component itself.
std::string SquareField(int size) {
    std::string text;
    // Size 2 gives "1 1" then "S 1": the single S sits in the first column of the last row.
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            text += std::string(r == size - 1 && c == 0 ? "S" : "1") + (c + 1 < size ? " " : "\n");
    return text;
}

struct FramingCase {
    int size;
    bool movesBack;
};

class FieldFramingTest : public ::testing::TestWithParam<FramingCase> {};

}  // namespace

TEST_P(FieldFramingTest, EveryBlockStaysOnScreenAndSmallFieldsKeepTheAuthoredView) {
    PresentationTests::RunOptions options;
    options.levelText = SquareField(GetParam().size);
    GameRun run(std::move(options));
    run.Frames(2);
    auto* framing = GameRun::Find<Vantrel::Levels::Objects::FieldFraming>();
    auto* cam = GameRun::FindNamed<Platform::VirtualCamera>("GameplayCam");
    ASSERT_TRUE(framing && cam);
    // The authored offset is about 18.03 long, so a camera that moves back must exceed about
    // 18.93.
    const float authored = glm::length(glm::vec3(0, 15, -10));
    const float distance = glm::length(cam->FollowOffset);
    if (GetParam().movesBack)
        EXPECT_GT(distance, authored * 1.05f);
    else
        EXPECT_NEAR(distance, authored, 1e-3f);

    const glm::vec2 viewport = Platform::RenderCamera::ScreenSize();
    const glm::vec3 target = cam->Follow->Position();
    const auto view = Platform::Camera::LookingAt(target + cam->FollowOffset, target, cam->FieldOfView);
    auto* field = run.Game().CurrentLevel()->Stage()->Field();
    for (const auto& block : field->Blocks()) {
        // Only the block's position is projected, not its corners, so a block's edges may reach
        // past the limits checked below.
        const glm::vec3 s = Platform::WorldToScreen(view, block->GetTransform().Position(), viewport);
        EXPECT_GT(s.x, 0.0f);
        EXPECT_LT(s.x, viewport.x);
        EXPECT_GT(s.y, viewport.y * framing->TopInset) << "below the HUD";
        EXPECT_LT(s.y, viewport.y * (1.0f - framing->BottomInset)) << "above the hints";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FieldFramingTest,
                         ::testing::Values(FramingCase{2, false}, FramingCase{12, true},
                                           FramingCase{15, true}),
                         [](const auto& info) { return "Size" + std::to_string(info.param.size); });
