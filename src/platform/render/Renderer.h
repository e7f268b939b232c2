// The GPU side of drawing: owns meshes, textures, materials, the frame's draw list and its passes
// (shadow map, sky, lit instanced meshes, particles, 2D layer) into an own multisampled target, leaving
// out what a pass cannot see.
// It needs a current GL ES 3.0 context and knows nothing about windows or scene objects.
#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <span>

#include "platform/image/Image.h"
#include "platform/render/DrawItem.h"
#include "platform/render/Font.h"
#include "platform/render/FrameSettings.h"
#include "platform/render/Handles.h"
#include "platform/render/Material.h"
#include "platform/render/MeshData.h"
#include "platform/render/UiBatch.h"

namespace Platform {

struct RendererOptions {
    int Samples = 4;  // clamped to what the context offers; 1 turns multisampling off
    int ShadowMapSize = 2048;
    // Opaque untextured instances of small meshes are put into the world on the processor and drawn
    // as one, whatever their materials; off, each mesh and material is a draw of its own.
    bool MergeSmallMeshes = true;
};

struct TextureOptions {
    bool Linear = true;
    bool Repeat = true;
    bool Mipmaps = true;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles shaders and creates the fixed GPU objects; logs one error line and returns false on failure.
    bool Init(const RendererOptions& options = {});
    void Shutdown();
    bool Ready() const;
    // Whether the context draws on the processor (Mesa's llvmpipe or softpipe, SwiftShader), as on a
    // machine with no GPU or a blocked driver.
    bool Software() const;
    int Samples() const;
    // Quality that may change while running (the quality governor's): multisampling from the next frame
    // on (1 turns it off; clamped to the context's), and whether the shadow pass runs at all.
    void SetSamples(int samples);
    void SetShadowsAllowed(bool allowed);
    // The 3D passes draw at this fraction of the frame's size (0.25..1) and are scaled up into it;
    // the 2D layer always draws at full size.
    void SetRenderScale(float scale);
    float RenderScale() const;
    // Whether ReadPixels must find the finished frame (the default). Off, a frame drawn below full
    // render scale goes straight to the window, one full-screen copy less, and cannot be read back.
    void SetKeepPicture(bool keep);

    MeshHandle CreateMesh(const MeshData& mesh);
    void DestroyMesh(MeshHandle mesh);
    Bounds MeshBounds(MeshHandle mesh) const;
    TextureHandle CreateTexture(const Image& image, const TextureOptions& options = {});
    void DestroyTexture(TextureHandle texture);
    MaterialHandle CreateMaterial(const Material& material);
    // Changing a material changes every item drawn with it from the next frame on.
    void SetMaterial(MaterialHandle handle, const Material& material);
    const Material* GetMaterial(MaterialHandle handle) const;
    void DestroyMaterial(MaterialHandle handle);
    // Uploads the font's glyph atlas and stores the texture in font.Atlas.
    bool UploadFont(Font& font);

    // Starts a frame of `size` pixels (the render target follows it).
    void BeginFrame(glm::ivec2 size, const FrameSettings& settings);
    void Submit(const DrawItem& item);
    void SubmitParticles(MaterialHandle material, std::span<const Particle> particles);
    UiBatch& Ui();
    // Draws everything submitted, resolves the multisampled target and, when windowSize is not zero,
    // copies the picture to the default framebuffer scaled to windowSize.
    void EndFrame(glm::ivec2 windowSize = {0, 0});

    // The last finished frame, rows top to bottom, alpha forced opaque.
    Image ReadPixels() const;
    const RenderStats& Stats() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace Platform
