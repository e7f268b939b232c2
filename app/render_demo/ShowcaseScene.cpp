/*
 * Builds and draws one fixed picture from constants, a character map of the field and simple
 * formulas of the time. Create fills the mesh and material handles and loads the font, and Render
 * needs them, so Create must come first on an initialised renderer. Render then opens a frame,
 * submits blocks, ground, character and sparks, lets DrawUi fill the UI batch and closes the
 * frame. Nothing is carried from one frame to the next, so the same size and time submit the same
 * content.
 */
#include "app/render_demo/ShowcaseScene.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/log/Log.h"
#include "platform/render/AssetPath.h"
#include "platform/render/MeshBuilder.h"

namespace Vantrel::Demo {

using namespace Platform;
namespace {
constexpr float SPACING = 1.06f;

// Which cell holds what: '.' empty, 'h' hard block, digits pick a colour.
const char* const FIELD[ShowcaseScene::FIELD_SIZE] = {
    "..00011122200..", ".0001112220001.", "000111h22200011", "00011122h200011", "3330001112223..",
    "3330001112223..", "333h00111222333", "33300011122233.", "..3000hh1222333", "333000111222333",
    "333000111222h33", ".3300011122233.", "3330001112223..", ".330h011122233.", "..30001112223..",
};

// Cell (7, 7) lands on x = 0, z = 0, and column 0 on x = -7 * 1.06 = -7.42. Rows run against z, so
// row 0 is at z = 7.42, farthest from the camera, which stands on the negative z side.
glm::vec3 CellCentre(int col, int row) {
    const float half = (ShowcaseScene::FIELD_SIZE - 1) * 0.5f;
    return {(col - half) * SPACING, -0.5f, (half - row) * SPACING};
}
}  // namespace

// Built once on the first call, so the returned reference stays valid. The order matters: field
// digits and spark numbers are used as indices into it.
const std::vector<glm::vec3>& ShowcaseScene::BlockColours() {
    static const std::vector<glm::vec3> colours = {
        {0.49f, 0.86f, 0.80f},  // mint
        {1.00f, 0.66f, 0.72f},  // pink
        {0.66f, 0.63f, 0.98f},  // lavender
        {1.00f, 0.84f, 0.47f},  // butter
    };
    return colours;
}

// Everything scales with the width alone, 540 pixels being scale 1. A 540-wide frame gives x 140,
// y 56, 260 by 76; a 1080-wide one doubles all four.
glm::vec4 ShowcaseScene::LevelPanelRect(glm::ivec2 size) {
    const float u = static_cast<float>(size.x) / 540.0f;
    return {size.x * 0.5f - 130.0f * u, 56.0f * u, 260.0f * u, 76.0f * u};
}

// Scaled like the level panel but hung from the bottom edge: 540x960 gives x 120, y 810, 300 by
// 88, which leaves 62 pixels below the button.
glm::vec4 ShowcaseScene::ButtonRect(glm::ivec2 size) {
    const float u = static_cast<float>(size.x) / 540.0f;
    return {size.x * 0.5f - 150.0f * u, size.y - 150.0f * u, 300.0f * u, 88.0f * u};
}

bool ShowcaseScene::Create(Renderer& r, const std::string& assetsDir) {
    _block = r.CreateMesh(MeshBuilder::BevelledCube(glm::vec3(1.0f), 0.14f, 3));
    _capsule = r.CreateMesh(MeshBuilder::Capsule(0.4f, 1.4f, 24, 8));
    _sphere = r.CreateMesh(MeshBuilder::Sphere(0.5f, 16, 10));
    _ground = r.CreateMesh(MeshBuilder::Plane(glm::vec2(140.0f), 1));
    Material block;
    // One material serves every coloured block, because Render puts the tint in each draw item
    // instead.
    _blockMaterial = r.CreateMaterial(block);
    Material hard;
    // Hard blocks carry their colour in the material, as Render sets no tint for them.
    hard.BaseColour = {0.33f, 0.35f, 0.46f, 1.0f};
    hard.RimStrength = 0.6f;
    _hardMaterial = r.CreateMaterial(hard);
    Material character;
    character.BaseColour = {1.0f, 0.52f, 0.42f, 1.0f};
    character.Emission = {0.06f, 0.03f, 0.02f};
    _characterMaterial = r.CreateMaterial(character);
    Material eye;
    eye.BaseColour = {0.15f, 0.15f, 0.22f, 1.0f};
    eye.RimStrength = 0.0f;
    _eyeMaterial = r.CreateMaterial(eye);
    Material ground;
    ground.BaseColour = {0.86f, 0.84f, 0.97f, 1.0f};
    ground.Texture = r.CreateTexture(MakeNoiseImage(128, 7, {255, 255, 255, 255}, 10, 16));
    ground.UvScale = glm::vec2(10.0f);
    ground.RimStrength = 0.0f;
    _groundMaterial = r.CreateMaterial(ground);
    Material spark;
    // Render fades each spark through the alpha of its colour, which needs a transparent material.
    spark.Transparent = true;
    spark.Unlit = true;
    _sparkMaterial = r.CreateMaterial(spark);

    const std::string fontPath = ResolveAssetPath("fonts/ui.ttf", assetsDir);
    if (fontPath.empty())
        Log::Error("showcase: fonts/ui.ttf not found in the assets folder; drawing without text");
    else if (_font.LoadFile(fontPath, 64.0f))
        r.UploadFont(_font);
    // Only the meshes decide the result. A missing font has been logged by now and just leaves the
    // labels out.
    return _block && _capsule && _sphere && _ground;
}

void ShowcaseScene::Render(Renderer& r, glm::ivec2 size, float time, glm::ivec2 windowSize) {
    FrameSettings f;
    // The eye is about 45 units from its target (36.5 down, 26.4 forward), well within the near
    // and far limits of 1 and 200.
    f.View = Camera::LookingAt({0.0f, 36.0f, -27.0f}, {0.0f, -0.5f, -0.6f}, 36.0f);
    f.View.Near = 1.0f;
    f.View.Far = 200.0f;
    f.Light.Direction = glm::normalize(glm::vec3(0.75f, -1.0f, 0.35f));
    f.Light.Colour = {1.0f, 0.96f, 0.90f};
    f.Light.Intensity = 0.62f;
    f.Light.ShadowStrength = 0.55f;
    // Corner cells are centred about 10.5 units from the middle of the field (7.42 each way), so
    // 13 leaves room for their outer edges.
    f.Light.ShadowRadius = 13.0f;
    f.Light.ShadowCentre = {0.0f, -1.5f, 0.0f};
    f.Light.RimStrength = 0.22f;
    f.AmbientLight.Sky = {0.60f, 0.62f, 0.72f};
    f.AmbientLight.Ground = {0.50f, 0.44f, 0.50f};
    f.Background.Top = {0.62f, 0.80f, 1.0f};
    f.Background.Horizon = {0.99f, 0.90f, 0.93f};
    f.Background.Bottom = {0.86f, 0.82f, 0.98f};
    f.Background.UseHorizon = true;
    f.Background.HorizonHeight = 0.72f;
    f.Distance.Start = 45.0f;
    f.Distance.End = 95.0f;
    r.BeginFrame(size, f);

    const std::vector<glm::vec3>& colours = BlockColours();
    for (int row = 0; row < FIELD_SIZE; ++row)
        for (int col = 0; col < FIELD_SIZE; ++col) {
            const char c = FIELD[row][col];
            if (c == '.') continue;
            DrawItem item;
            item.Mesh = _block;
            item.Model = glm::translate(glm::mat4(1.0f), CellCentre(col, row));
            if (c == 'h') {
                item.Material = _hardMaterial;
            } else {
                item.Material = _blockMaterial;
                // Digits 0 to 3 pick the four tints directly. The remainder keeps a higher digit
                // in range: '5' would give index 1, pink.
                item.Colour = glm::vec4(colours[static_cast<std::size_t>(c - '0') % colours.size()], 1.0f);
            }
            r.Submit(item);
        }
    // The ground lies at -4 while block centres are at -0.5, so empty cells show it as a drop.
    r.Submit(
        {_ground, _groundMaterial, glm::translate(glm::mat4(1.0f), {0.0f, -4.0f, 0.0f}), glm::vec4(1.0f)});

    // The character bobs a little so a running demo shows motion.
    const glm::vec3 feet = CellCentre(7, 9) + glm::vec3(0.0f, 0.5f + 0.06f * std::sin(time * 3.0f), 0.0f);
    // 0.7 is half the 1.4 the capsule was built with, which lifts its centre so that it stands on
    // the feet point.
    const glm::mat4 body = glm::translate(glm::mat4(1.0f), feet + glm::vec3(0.0f, 0.7f, 0.0f));
    r.Submit({_capsule, _characterMaterial, body, glm::vec4(1.0f)});
    for (float side : {-1.0f, 1.0f}) {
        // The offset is applied before the scale, so it stays in world units and is not shrunk to
        // 0.13 of itself. Starting from the body matrix makes the eyes bob along, and the negative
        // z puts them on the side facing the camera.
        const glm::mat4 eye =
            glm::scale(glm::translate(body, {0.15f * side, 0.28f, -0.35f}), glm::vec3(0.13f));
        r.Submit({_sphere, _eyeMaterial, eye, glm::vec4(1.0f)});
    }

    std::vector<Particle> sparks;
    for (int i = 0; i < 48; ++i) {
        // Successive sparks are about 137.5 degrees apart, so they spread around the centre
        // instead of lining up; time turns them all together.
        const float a = i * 2.39996f + time * 0.4f;
        // The fraction spreads the radius from 1 up to 7.5: spark 3 has 1.11, remainder 0.11,
        // radius about 1.72.
        const float rad = 1.0f + std::fmod(i * 0.37f, 1.0f) * 6.5f;
        // Height climbs by 0.5 a second and wraps at 3, so each spark repeats every six seconds.
        const float rise = std::fmod(i * 0.53f + time * 0.5f, 3.0f);
        Particle p;
        p.Position = {std::cos(a) * rad, 0.4f + rise, std::sin(a) * rad * 0.9f};
        p.Size = 0.25f + 0.2f * std::fmod(i * 0.71f, 1.0f);
        const glm::vec3 c =
            glm::mix(colours[static_cast<std::size_t>(i) % colours.size()], glm::vec3(1.0f), 0.45f);
        // Alpha falls from 0.85 to 0 as the rise nears 3, which hides the jump back to the bottom.
        p.Colour = glm::vec4(c, 0.85f * (1.0f - rise / 3.0f));
        sparks.push_back(p);
    }
    r.SubmitParticles(_sparkMaterial, sparks);

    DrawUi(r, size, time);
    r.EndFrame(windowSize);
}

// Shapes are added from back to front, so each shadow must precede its panel. In these rectangles
// z is the width and w the height, which is why half of w rounds the ends fully.
void ShowcaseScene::DrawUi(Renderer& r, glm::ivec2 size, float time) {
    UiBatch& ui = r.Ui();
    const float u = static_cast<float>(size.x) / 540.0f;
    const glm::vec4 panel = LevelPanelRect(size);
    const glm::vec4 shadowTint(0.30f, 0.25f, 0.45f, 0.22f);
    ui.RoundedRect(panel + glm::vec4(0, 6 * u, 0, 0), panel.w * 0.5f, shadowTint, 14.0f * u);
    ui.RoundedRect(panel, panel.w * 0.5f, {1.0f, 1.0f, 1.0f, 0.94f});
    if (_font.Loaded())
        ui.Text(_font, "LEVEL 1", {panel.x + panel.z * 0.5f, panel.y + panel.w * 0.5f},
                glm::vec4(TEXT_COLOUR, 1.0f), {TextAlignH::Centre, TextAlignV::Middle}, 0.62f * u);

    // Energy ring at the top left: a faint track and the filled part.
    const glm::vec2 ringCentre(62.0f * u, panel.y + panel.w * 0.5f);
    ui.Circle(ringCentre, 34.0f * u, {1.0f, 1.0f, 1.0f, 0.9f});
    ui.Ring(ringCentre, 28.0f * u, 20.0f * u, 1.0f, {0.80f, 0.80f, 0.90f, 1.0f});
    // The filled part swings between 0.60 and 0.70 of the circle, over the full track drawn just
    // before it.
    ui.Ring(ringCentre, 28.0f * u, 20.0f * u, 0.65f + 0.05f * std::sin(time), {1.0f, 0.52f, 0.42f, 1.0f});

    const glm::vec4 button = ButtonRect(size);
    ui.RoundedRect(button + glm::vec4(0, 8 * u, 0, 0), button.w * 0.5f, shadowTint, 16.0f * u);
    ui.RoundedRect(button, button.w * 0.5f, {1.0f, 0.55f, 0.45f, 1.0f});
    // A faint highlight, inset 6 units on either side (hence 12 off the width) and covering the
    // upper 45 percent of the height.
    ui.RoundedRect({button.x + 6 * u, button.y + 5 * u, button.z - 12 * u, button.w * 0.45f}, button.w * 0.3f,
                   {1.0f, 1.0f, 1.0f, 0.16f});
    if (_font.Loaded())
        ui.Text(_font, "PLAY", {button.x + button.z * 0.5f, button.y + button.w * 0.5f},
                {1.0f, 1.0f, 1.0f, 1.0f}, {TextAlignH::Centre, TextAlignV::Middle}, 0.7f * u);
}

}  // namespace Vantrel::Demo
