// Draws a gathered scene through the GPU renderer in a hidden GL ES context. The only GL test of
// this suite, so the process never holds two contexts.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/GlProgram.h"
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

// A failed program is reported by the part that failed (the shaders' status is read only after the
// link fails), and a good one builds without a word.
TEST(RenderWorldGl, ProgramsReportTheShaderOrLinkThatFailed) {
    Window window;
    WindowOptions options;
    options.Hidden = true;
    options.HighDpi = false;
    if (!window.Open(options)) GTEST_SKIP() << "no GL ES context: " << window.ErrorMessage();
    Renderer renderer;
    ASSERT_TRUE(renderer.Init());

    const char* vertex = "#version 300 es\nout float v; void main() { v = 1.0; gl_Position = vec4(0.0); }";
    const char* fragment =
        "#version 300 es\nprecision mediump float; in float v; out vec4 c; void main() { c = vec4(v); }";
    const char* broken = "#version 300 es\nvoid main() { nonsense; }";
    // Compiles, but reads a varying the vertex shader never writes with that type.
    const char* mismatched =
        "#version 300 es\nprecision mediump float; in vec2 v; out vec4 c; void main() { c = vec4(v, 0.0, "
        "1.0); }";
    struct Case {
        const char* vertex;
        const char* fragment;
        bool builds;
        std::vector<std::string> errors;
    } cases[] = {
        {vertex, fragment, true, {}},
        {broken, fragment, false, {"shader p (vertex)"}},
        {vertex, broken, false, {"shader p (fragment)"}},
        {broken, broken, false, {"shader p (vertex)", "shader p (fragment)"}},
        {vertex, mismatched, false, {"shader p (link)"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        GlProgram program;
        program.Define("p", c.vertex, c.fragment);
        EXPECT_EQ(program.Ready(), c.builds) << c.vertex << " / " << c.fragment;
        EXPECT_EQ(program.Id() != 0, c.builds);
        ASSERT_EQ(log.Errors().size(), c.errors.size()) << c.fragment;
        for (std::size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_EQ(log.Errors()[i].rfind(c.errors[i], 0), 0u) << log.Errors()[i];
        EXPECT_EQ(program.Ready(), c.builds);  // a failure is not tried again, nor logged again
        EXPECT_EQ(log.Errors().size(), c.errors.size());
    }
    renderer.Shutdown();
}
