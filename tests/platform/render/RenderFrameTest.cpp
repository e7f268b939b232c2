// Renders the reference scene in a hidden GL ES context and checks what the picture must contain.
// All GL work is in one test so parallel test runs never create two contexts in one process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/render_demo/ShowcaseScene.h"
#include "platform/log/Log.h"
#include "platform/render/Gl.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

using namespace Platform;
using Vantrel::Demo::ShowcaseScene;

namespace {

int CountPixels(const Image& img, glm::vec4 rect, const std::function<bool(glm::vec3)>& pred) {
    int n = 0;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.w); ++y)
        for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.z); ++x)
            if (pred(glm::vec3(img.At(x, y)) / 255.0f)) ++n;
    return n;
}

TEST(RenderFrame, ShowcaseSceneHasSkyBlocksTextAndFewDrawCalls) {
    Window window;
    WindowOptions options;
    options.Hidden = true;
    options.HighDpi = false;
    if (!window.Open(options)) GTEST_SKIP() << "no GL ES context: " << window.ErrorMessage();
    Renderer renderer;
    ASSERT_TRUE(renderer.Init());
    ShowcaseScene scene;
    ASSERT_TRUE(scene.Create(renderer));

    const glm::ivec2 size(540, 960);
    scene.Render(renderer, size, 0.0f);
    const Image img = renderer.ReadPixels();
    ASSERT_EQ(img.Width, size.x);
    ASSERT_EQ(img.Height, size.y);
    const RenderStats firstStats = renderer.Stats();

    // Not blank: the picture has both light background and much darker, saturated content.
    const int bright = CountPixels(img, {0, 0, 540, 960}, [](glm::vec3 c) { return c.r + c.g + c.b > 2.4f; });
    const int dark = CountPixels(img, {0, 0, 540, 960}, [](glm::vec3 c) { return c.r + c.g + c.b < 1.2f; });
    EXPECT_GT(bright, 5000);
    EXPECT_GT(dark, 200);

    // The centre shows lit blocks: pixels near one of the block tints (lighting shifts them a little).
    const auto& tints = ShowcaseScene::BlockColours();
    const int blocky = CountPixels(img, {170, 380, 200, 200}, [&](glm::vec3 c) {
        for (const glm::vec3& t : tints)
            if (glm::distance(c, t) < 0.18f) return true;
        return false;
    });
    EXPECT_GT(blocky, 200 * 200 / 2);

    // The sky gradient: the top row is bluer than the horizon band.
    const glm::vec3 top = glm::vec3(img.At(270, 2)) / 255.0f;
    EXPECT_GT(top.b, top.r);

    if (scene.HasFont()) {
        const glm::vec4 panel = ShowcaseScene::LevelPanelRect(size);
        const int textPixels = CountPixels(
            img, panel, [](glm::vec3 c) { return glm::distance(c, ShowcaseScene::TEXT_COLOUR) < 0.12f; });
        EXPECT_GT(textPixels, 400);
        // Outside the text the panel is white.
        EXPECT_GT(
            glm::vec3(img.At(static_cast<int>(panel.x + 20), static_cast<int>(panel.y + panel.w * 0.5f))).g,
            240.0f);
    } else {
        ADD_FAILURE() << "fonts/ui.ttf not found: set VANTREL_ASSETS";
    }
    const glm::vec4 button = ShowcaseScene::ButtonRect(size);
    const glm::vec3 buttonColour =
        glm::vec3(img.At(static_cast<int>(button.x + 30), static_cast<int>(button.y + button.w * 0.75f))) /
        255.0f;
    EXPECT_NEAR(buttonColour.r, 1.0f, 0.05f);
    EXPECT_LT(buttonColour.b, 0.6f);

    // 200-odd blocks in two materials are a handful of instanced draws, not one per block.
    const RenderStats& stats = renderer.Stats();
    EXPECT_GT(stats.Instances, 200);
    EXPECT_LE(stats.DrawCalls, 20);
    EXPECT_GE(stats.ShadowDrawCalls, 1);

    // A second frame at another size follows the new size; the PNG writer reports success.
    scene.Render(renderer, {270, 480}, 1.0f);
    EXPECT_EQ(renderer.ReadPixels().Width, 270);
    const std::string png = (std::filesystem::temp_directory_path() /
                             ("vantrel_render_test-" + std::to_string(::getpid()) + ".png"))
                                .string();
    EXPECT_TRUE(WritePng(png, renderer.ReadPixels()));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    std::remove(png.c_str());

    // At a smaller render scale the world is drawn smaller and scaled up: the picture keeps its size,
    // the blocks stay where they were and the 2D layer is still drawn at full size.
    renderer.SetRenderScale(0.5f);
    scene.Render(renderer, size, 0.0f);
    const Image scaled = renderer.ReadPixels();
    ASSERT_EQ(scaled.Width, size.x);
    ASSERT_EQ(scaled.Height, size.y);
    EXPECT_GT(CountPixels(scaled, {170, 380, 200, 200},
                          [&](glm::vec3 c) {
                              for (const glm::vec3& t : tints)
                                  if (glm::distance(c, t) < 0.18f) return true;
                              return false;
                          }),
              200 * 200 / 2);
    // It is the full-size picture but for the detail lost (one upside down or shifted would not be).
    int unlike = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            if (glm::any(glm::greaterThan(glm::abs(glm::ivec3(img.At(x, y)) - glm::ivec3(scaled.At(x, y))),
                                          glm::ivec3(48))))
                ++unlike;
    EXPECT_LT(unlike, size.x * size.y / 20);
    if (scene.HasFont()) {
        EXPECT_GT(
            CountPixels(scaled, ShowcaseScene::LevelPanelRect(size),
                        [](glm::vec3 c) { return glm::distance(c, ShowcaseScene::TEXT_COLOUR) < 0.12f; }),
            400);
    }
    renderer.SetRenderScale(1.0f);

    // Where nothing reads the picture back, a multisampled frame is resolved straight into the window
    // (in the window's format), and one below full render scale is scaled up straight into it: the
    // window shows what the kept picture shows.
    ASSERT_EQ(window.DrawableSize(), size);
    for (const float renderScale : {1.0f, 0.5f}) {
        SCOPED_TRACE(renderScale);
        renderer.SetRenderScale(renderScale);
        scene.Render(renderer, size, 0.0f, size);
        const Image kept = renderer.ReadPixels();
        renderer.SetKeepPicture(false);
        scene.Render(renderer, size, 0.0f, size);
        EXPECT_TRUE(renderer.ReadPixels().Empty()) << "nothing is kept";
        Image shown(size.x, size.y);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, shown.Pixels.data());
        int differing = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const glm::ivec3 a(kept.At(x, size.y - 1 - y)), b(shown.At(x, y));  // GL rows run bottom up
                if (glm::any(glm::greaterThan(glm::abs(a - b), glm::ivec3(2)))) ++differing;
            }
        EXPECT_EQ(differing, 0);
        renderer.SetKeepPicture(true);
    }
    renderer.SetRenderScale(1.0f);

    // Small meshes of any opaque untextured material are put into the world and drawn as one: the
    // same picture as drawing each mesh and material on its own, in fewer calls.
    {
        Renderer separate;
        ASSERT_TRUE(separate.Init({4, 2048, false}));
        ShowcaseScene same;
        ASSERT_TRUE(same.Create(separate));
        same.Render(separate, size, 0.0f);
        const Image unmerged = separate.ReadPixels();
        EXPECT_LT(firstStats.DrawCalls, separate.Stats().DrawCalls);
        EXPECT_EQ(firstStats.Instances, separate.Stats().Instances);
        EXPECT_EQ(firstStats.Triangles, separate.Stats().Triangles);
        int differing = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                if (glm::any(glm::greaterThan(
                        glm::abs(glm::ivec3(img.At(x, y)) - glm::ivec3(unmerged.At(x, y))), glm::ivec3(2))))
                    ++differing;
        EXPECT_LE(differing, size.x * size.y / 2000) << "pixels that differ by more than rounding";
        separate.Shutdown();
    }

    // Bad resources are refused with an error line, not a crash.
    LogCapture log;
    EXPECT_FALSE(renderer.CreateMesh(MeshData{}));
    EXPECT_FALSE(renderer.CreateTexture(Image{}));
    renderer.SetMaterial(MaterialHandle{9999}, Material{});
    EXPECT_EQ(log.Errors().size(), 3u);
    renderer.Shutdown();
}

}  // namespace
