// Draws a gathered scene through the GPU renderer in a hidden GL ES context. The only GL test of
// this suite, so the process never holds two contexts.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/render/scene/RenderWorld.h"
#include "platform/render/scene/SceneAtmosphere.h"
#include "platform/window/Window.h"

using namespace Platform;

// Declaration order matters here: the window comes before the renderer, so it is destroyed after
// it.
TEST(RenderWorldGl, DrawsTheSceneAndFollowsMaterialInstanceChanges) {
    Window window;
    WindowOptions options;
    options.Hidden = true;
    options.HighDpi = false;
    if (!window.Open(options)) GTEST_SKIP() << "no GL ES context: " << window.ErrorMessage();
    Renderer renderer;
    ASSERT_TRUE(renderer.Init());

    Engine engine;
    Scene& scene = engine.GetScene();
    // The atmosphere is shared static state; resetting it keeps the picture independent of what
    // ran before.
    SceneAtmosphere::Reset();
    auto& cam = scene.CreateObject("cam");
    cam.GetTransform().SetPosition({0, 0, -4});
    cam.AddComponent<RenderCamera>();
    auto& cube = scene.CreateObject("cube").AddComponent<MeshRenderer>();
    MeshShape shape;
    shape.Kind = MeshKind::Cube;
    shape.Size = glm::vec3(2.0f);
    cube.SetShape(shape);
    auto red = std::make_shared<MaterialAsset>("Red");
    red->SetColour({1, 0, 0, 1});
    // Unlit, so the pixel shows the material's own colour and the thresholds need no allowance for
    // lighting.
    red->Value().Unlit = true;
    cube.SetSharedMaterial(red);

    const glm::ivec2 size(90, 160);
    RenderWorld world;
    world.Draw(renderer, scene, size);
    renderer.EndFrame();
    // Pixel (45, 80) is the middle of the 90 x 160 picture, where the cube is.
    glm::vec3 centre = glm::vec3(renderer.ReadPixels().At(45, 80)) / 255.0f;
    EXPECT_GT(centre.r, 0.8f);
    EXPECT_LT(centre.g, 0.2f);

    // Material() gives this renderer its own instance, so recolouring it must show in the next
    // frame while the shared red asset keeps its colour.
    cube.Material()->SetColour({0, 1, 0, 1});
    world.Draw(renderer, scene, size);
    renderer.EndFrame();
    centre = glm::vec3(renderer.ReadPixels().At(45, 80)) / 255.0f;
    EXPECT_GT(centre.g, 0.8f);
    EXPECT_LT(centre.r, 0.2f);
    EXPECT_EQ(red->Colour(), glm::vec4(1, 0, 0, 1));

    // The world hands back what it holds in the renderer while the renderer is still running.
    world.Release(renderer);
    renderer.Shutdown();
}
