// A fixed reference scene for the renderer: a 15x15 field of bevelled blocks, a capsule character,
// particles, sky, shadows and a small UI. Shared by the demo program, the rendering test and the frame
// benchmark so all three look at the same picture. Not part of the game.
#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Renderer.h"

namespace Vantrel::Demo {

class ShowcaseScene {
public:
    static constexpr int FIELD_SIZE = 15;
    static constexpr glm::vec3 TEXT_COLOUR{0.24f, 0.26f, 0.38f};

    // Creates meshes, materials and the UI font (looked up in assetsDir or the usual asset places).
    // Without the font the scene still draws, only without text; returns false when GPU objects failed.
    bool Create(Platform::Renderer& renderer, const std::string& assetsDir = {});
    // Submits one frame at `time` seconds and renders it.
    void Render(Platform::Renderer& renderer, glm::ivec2 size, float time, glm::ivec2 windowSize = {0, 0});

    bool HasFont() const { return _font.Loaded(); }
    // Where the "LEVEL 1" panel and the button sit for a frame of this size (x, y, w, h in pixels).
    static glm::vec4 LevelPanelRect(glm::ivec2 size);
    static glm::vec4 ButtonRect(glm::ivec2 size);
    // The colours blocks are tinted with (before lighting).
    static const std::vector<glm::vec3>& BlockColours();

private:
    void DrawUi(Platform::Renderer& renderer, glm::ivec2 size, float time);

    Platform::MeshHandle _block, _capsule, _sphere, _ground;
    Platform::MaterialHandle _blockMaterial, _hardMaterial, _characterMaterial, _eyeMaterial, _groundMaterial,
        _sparkMaterial;
    Platform::Font _font;
};

}  // namespace Vantrel::Demo
