#include "platform/render/Renderer.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/log/Log.h"
#include "platform/render/Frustum.h"
#include "platform/render/Gl.h"
#include "platform/render/GlProgram.h"
#include "platform/render/Shaders.h"

namespace Platform {
namespace {

struct GpuMesh {
    GLuint Vao = 0, Vbo = 0, Ibo = 0;
    GLsizei IndexCount = 0;
    Bounds Box;
    // Kept for a small mesh: its opaque untextured instances are merged into one draw with the frame's
    // other small ones.
    std::vector<Vertex> Vertices;
    std::vector<std::uint32_t> Indices;
};

// A mesh this small (or a batch of it this small in all) costs more as a draw call of its own than
// as vertices put into the world on the processor.
constexpr std::size_t MERGE_MAX_MESH_VERTICES = 1024;
constexpr std::size_t MERGE_MAX_BATCH_VERTICES = 4096;

// A vertex of the frame's merge: in the world, its colour and material already applied.
struct MergedVertex {
    glm::vec3 Position;
    glm::vec3 Normal;
    glm::vec2 Uv;
    glm::vec4 Colour;
    glm::vec4 Material;  // emission, rim strength
    float Unlit;
};

// ColourIsTexture must match how Colour was made, since textures and renderbuffers have separate
// name spaces and separate delete calls.
struct RenderTarget {
    GLuint Fbo = 0, Colour = 0, Depth = 0;  // Colour: renderbuffer (multisampled) or texture (resolved)
    bool ColourIsTexture = false;
};

constexpr int LIT_INSTANCE_FLOATS = 20;  // mat4 + vec4
constexpr GLuint MATERIAL_ATTRIB = 9, UNLIT_ATTRIB = 10;
constexpr int PARTICLE_FLOATS = 8;
constexpr int UI_FLOATS = 18;
// Textures one 2D draw samples at once (units 0..3; the UI shader has a sampler for each).
constexpr std::size_t UI_TEXTURE_SLOTS = 4;

// The targets are made of formats every ES 3.0 and WebGL 2 context renders to (RGBA8, DEPTH_COMPONENT24,
// samples up to GL_MAX_SAMPLES), so they are complete by the standard. A browser answers the check
// only after the GPU process has caught up with every call before it, a wait of its own at start, so
// there it is left out; elsewhere it is cheap and guards against a driver that disagrees.
bool FramebufferComplete() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
#endif
}

void DestroyTarget(RenderTarget& t) {
    if (t.Fbo) glDeleteFramebuffers(1, &t.Fbo);
    if (t.ColourIsTexture && t.Colour) glDeleteTextures(1, &t.Colour);
    if (!t.ColourIsTexture && t.Colour) glDeleteRenderbuffers(1, &t.Colour);
    if (t.Depth) glDeleteRenderbuffers(1, &t.Depth);
    // Clearing the names makes a second call harmless and lets MakeTarget start from an empty
    // target.
    t = {};
}

bool MakeTarget(RenderTarget& t, glm::ivec2 size, int samples, bool colourTexture, GLenum colourFormat,
                bool depth = true) {
    DestroyTarget(t);
    glGenFramebuffers(1, &t.Fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.Fbo);
    t.ColourIsTexture = colourTexture;
    if (colourTexture) {
        glGenTextures(1, &t.Colour);
        glBindTexture(GL_TEXTURE_2D, t.Colour);
        glTexStorage2D(GL_TEXTURE_2D, 1, colourFormat, size.x, size.y);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.Colour, 0);
    } else {
        glGenRenderbuffers(1, &t.Colour);
        glBindRenderbuffer(GL_RENDERBUFFER, t.Colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colourFormat, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.Colour);
    }
    if (depth) {
        glGenRenderbuffers(1, &t.Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.Depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, colourTexture ? 0 : samples, GL_DEPTH_COMPONENT24,
                                         size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.Depth);
    }
    const bool ok = FramebufferComplete();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

// Records the attribute in the bound vertex array, together with whichever buffer is bound to
// GL_ARRAY_BUFFER at that moment; both must be bound first. The divisor of 1 advances the
// attribute once per instance instead of once per vertex.
void InstanceAttrib(GLuint location, GLint components, GLsizei stride, std::size_t offsetBytes) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetBytes));
    glVertexAttribDivisor(location, 1);
}

void SetVec3(GLint loc, glm::vec3 v) { glUniform3fv(loc, 1, glm::value_ptr(v)); }
void SetVec4(GLint loc, glm::vec4 v) { glUniform4fv(loc, 1, glm::value_ptr(v)); }
void SetMat4(GLint loc, const glm::mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m)); }

// What one frame draws and where: worked out first, then drawn pass by pass.
struct FramePlan {
    glm::ivec2 SceneSize{0};  // the 3D passes' size (below the frame's at a render scale under 1)
    bool Scaled = false;
    bool Direct = false;  // the scaled-up world goes straight into the window
    // A full-size multisampled frame nobody reads back is resolved straight into the window.
    bool ResolveToWindow = false;
    GLuint FrameFbo = 0;  // where the finished frame is put together
    glm::mat4 ViewProj{1.0f}, LightViewProj{1.0f};
    bool Shadows = false;
    // Indices of the items, in batching order: those the camera sees, those that cast into the map.
    std::vector<std::size_t> Visible, Casters;
};

}  // namespace

struct Renderer::State {
    RendererOptions Options;
    bool Ready = false;
    bool Software = false;
    int Samples = 1;
    int MaxSamples = 1;
    bool ShadowsAllowed = true;
    float RenderScale = 1.0f;
    bool KeepPicture = true;
    std::uint32_t NextId = 1;
    std::unordered_map<std::uint32_t, GpuMesh> Meshes;
    std::unordered_map<std::uint32_t, GLuint> Textures;
    std::unordered_map<std::uint32_t, Material> Materials;
    GlProgram Lit, Shadow, SkyPass, Upscale, Particles, Ui2D;
    GLuint WhiteTexture = 0;
    GLuint InstanceBuffer = 0, ParticleBuffer = 0, UiBuffer = 0;
    GLuint EmptyVao = 0, ParticleVao = 0, UiVao = 0;
    GLuint MergedVao = 0, MergedVbo = 0, MergedIbo = 0;
    GLuint ShadowFbo = 0, ShadowDepth = 0;
    int ShadowMapMade = 0;  // texels a side
    bool ShadowMapFailed = false;
    // Resolved holds the finished frame at its full size. Below full render scale the 3D passes draw
    // at SceneSize (into Multisampled, then Scaled, or into Scaled alone) and are scaled up into it.
    RenderTarget Multisampled, Resolved, Scaled;
    glm::ivec2 TargetSize{0}, SceneSize{0};
    // Whether the window takes the multisampled frame in one blit: unknown until tried (a resolve
    // needs the window's format to be the target's, which only the driver can say).
    enum class WindowResolve { Untried, Works, Refused } ResolveIntoWindow = WindowResolve::Untried;

    // The frame being built.
    glm::ivec2 FrameSize{0};
    FrameSettings Settings;
    std::vector<DrawItem> Items;
    std::map<std::uint32_t, std::vector<Particle>> ParticleLists;  // by material id, stable draw order
    UiBatch Ui;
    std::size_t IdentityInstance = 0;
    std::vector<MergedVertex> MergedVertices;  // kept between frames for their room
    std::vector<std::uint32_t> MergedIndices;
    // Stats is counted up while a frame is drawn; LastStats is the finished copy that callers see.
    RenderStats Stats, LastStats;
    bool HasFrame = false;

    GLuint TextureId(TextureHandle h) const {
        auto it = Textures.find(h.Id);
        return it == Textures.end() ? WhiteTexture : it->second;
    }
    // The targets of a frame of `size` whose world is drawn at `sceneSize`; the full-size one only
    // when `withResolved` (a frame drawn straight into the window has no use for it).
    bool EnsureTargets(glm::ivec2 size, glm::ivec2 sceneSize, bool withResolved);
    // The shadow map at `size` texels a side, attached to its framebuffer; whether that is complete.
    bool MakeShadowMap(int size);
    // The full-size map made the first time a frame draws shadows; false (said once) when it fails.
    bool EnsureShadowMap();
    GLenum TargetFormat() const;
    // The steps of a frame, in the order EndFrame takes them.
    glm::ivec2 SceneSizeFor(glm::ivec2 frameSize) const;
    static glm::mat4 LightViewProjection(const DirectionalLight& light);
    void PlanDraws(FramePlan& plan) const;
    void UploadInstances(const FramePlan& plan);
    void DrawShadowPass(const std::vector<std::size_t>& order, std::size_t base,
                        const glm::mat4& lightViewProj);
    void DrawMeshes(const std::vector<std::size_t>& order, std::size_t base, bool transparent,
                    const glm::mat4& viewProj, const glm::mat4& lightViewProj, bool shadows);
    void DrawSky();
    void DrawWorld(const FramePlan& plan);
    void DrawParticles(const glm::mat4& viewProj);
    void DrawUi();
    // The world's smaller target scaled up into the bound framebuffer, which is the frame's size.
    void DrawUpscaled(const RenderTarget& scene);
    // True when the picture is already in the window.
    bool FinishPicture(const FramePlan& plan);
    void CopyToWindow(glm::ivec2 windowSize);
    void BindInstances(std::size_t firstInstance);
    void AppendMerged(const DrawItem& item, const GpuMesh& mesh, const Material& material);
    void DrawMerged();
};

Renderer::Renderer() : _state(std::make_unique<State>()) {}
Renderer::~Renderer() { Shutdown(); }
bool Renderer::Ready() const { return _state->Ready; }
bool Renderer::Software() const { return _state->Software; }
int Renderer::Samples() const { return _state->Samples; }

// Clamps to what the driver supports and does nothing when the count stays the same, so it can be
// called repeatedly without rebuilding targets.
void Renderer::SetSamples(int samples) {
    State& s = *_state;
    samples = std::clamp(samples, 1, s.MaxSamples);
    if (samples == s.Samples) return;
    s.Samples = samples;
    if (samples == 1) DestroyTarget(s.Multisampled);
    // EnsureTargets compares sizes but not sample counts, so a changed count has to be signalled
    // this way. BeginFrame keeps frames at least 1 by 1, so {0, 0} cannot match a real one.
    s.TargetSize = {0, 0};  // the next frame makes its targets anew
}

void Renderer::SetShadowsAllowed(bool allowed) { _state->ShadowsAllowed = allowed; }

// The scale is held between a quarter and full size. At full size the intermediate target is
// freed, as EndFrame then draws the world at the frame's own size.
void Renderer::SetRenderScale(float scale) {
    State& s = *_state;
    scale = std::clamp(scale, 0.25f, 1.0f);
    if (scale == s.RenderScale) return;
    s.RenderScale = scale;
    if (scale == 1.0f) DestroyTarget(s.Scaled);
    s.TargetSize = {0, 0};
}

float Renderer::RenderScale() const { return _state->RenderScale; }

void Renderer::SetKeepPicture(bool keep) {
    if (keep == _state->KeepPicture) return;
    _state->KeepPicture = keep;
    _state->TargetSize = {0, 0};  // the targets' format may follow the window's now
}
UiBatch& Renderer::Ui() { return _state->Ui; }
const RenderStats& Renderer::Stats() const { return _state->LastStats; }

bool Renderer::Init(const RendererOptions& options) {
    Shutdown();
    State& s = *_state;
    s.Options = options;
    s.Lit.Define("lit", Shaders::LIT_VERTEX, Shaders::LIT_FRAGMENT);
    s.Shadow.Define("shadow", Shaders::SHADOW_VERTEX, Shaders::SHADOW_FRAGMENT);
    s.SkyPass.Define("sky", Shaders::SKY_VERTEX, Shaders::SKY_FRAGMENT);
    s.Upscale.Define("upscale", Shaders::FULL_SCREEN_VERTEX, Shaders::UPSCALE_FRAGMENT);
    s.Particles.Define("particles", Shaders::PARTICLE_VERTEX, Shaders::PARTICLE_FRAGMENT);
    s.Ui2D.Define("ui", Shaders::UI_VERTEX, Shaders::UI_FRAGMENT);
    // Every frame draws with these; the shadow, scaling and particle programs are built by the first
    // frame that draws shadows, below full size or particles, so a start (or a device on low quality) does
    // not compile what it does not draw. A program that fails then logs its line and its pass is left out.
    if (!s.Lit.Ready() || !s.SkyPass.Ready() || !s.Ui2D.Ready()) {
        Log::Error("renderer: shaders failed to build");
        return false;
    }
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = rendererName ? rendererName : "";
    s.Software = false;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (name.find(software) != std::string::npos) s.Software = true;
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    s.MaxSamples = std::max(1, maxSamples);
    s.Samples = std::clamp(options.Samples, 1, s.MaxSamples);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &s.WhiteTexture);
    glBindTexture(GL_TEXTURE_2D, s.WhiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenBuffers(1, &s.InstanceBuffer);
    glGenBuffers(1, &s.ParticleBuffer);
    glGenBuffers(1, &s.UiBuffer);
    glGenVertexArrays(1, &s.EmptyVao);

    glGenVertexArrays(1, &s.ParticleVao);
    glBindVertexArray(s.ParticleVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.ParticleBuffer);
    InstanceAttrib(0, 4, PARTICLE_FLOATS * sizeof(float), 0);
    InstanceAttrib(1, 4, PARTICLE_FLOATS * sizeof(float), 4 * sizeof(float));

    glGenVertexArrays(1, &s.UiVao);
    glBindVertexArray(s.UiVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.UiBuffer);
    for (GLuint i = 0; i < 4; ++i) InstanceAttrib(i, 4, UI_FLOATS * sizeof(float), i * 4 * sizeof(float));
    InstanceAttrib(4, 2, UI_FLOATS * sizeof(float), 16 * sizeof(float));

    glGenVertexArrays(1, &s.MergedVao);
    glGenBuffers(1, &s.MergedVbo);
    glGenBuffers(1, &s.MergedIbo);
    glBindVertexArray(s.MergedVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.MergedVbo);
    auto vertexAttrib = [](GLuint location, GLint components, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, sizeof(MergedVertex),
                              reinterpret_cast<const void*>(offset));
    };
    vertexAttrib(0, 3, offsetof(MergedVertex, Position));
    vertexAttrib(1, 3, offsetof(MergedVertex, Normal));
    vertexAttrib(2, 2, offsetof(MergedVertex, Uv));
    vertexAttrib(8, 4, offsetof(MergedVertex, Colour));
    vertexAttrib(MATERIAL_ATTRIB, 4, offsetof(MergedVertex, Material));
    vertexAttrib(UNLIT_ATTRIB, 1, offsetof(MergedVertex, Unlit));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.MergedIbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.InstanceBuffer);
    for (GLuint i = 0; i < 5; ++i)
        InstanceAttrib(3 + i, 4, LIT_INSTANCE_FLOATS * sizeof(float), i * 4 * sizeof(float));
    glBindVertexArray(0);

    s.Options.ShadowMapSize = std::clamp(options.ShadowMapSize, 256, 4096);
    // A stand-in of one texel until a frame draws shadows, so a start (or a device on low quality)
    // does not allocate and clear the full map it does not draw.
    if (!s.MakeShadowMap(1)) {
        Log::Error("renderer: shadow map framebuffer is incomplete");
        return false;
    }
    s.Ready = true;
    return true;
}

void Renderer::Shutdown() {
    State& s = *_state;
    if (!s.Ready) return;
    for (auto& [id, m] : s.Meshes) {
        glDeleteVertexArrays(1, &m.Vao);
        glDeleteBuffers(1, &m.Vbo);
        glDeleteBuffers(1, &m.Ibo);
    }
    for (auto& [id, t] : s.Textures) glDeleteTextures(1, &t);
    s.Meshes.clear();
    s.Textures.clear();
    s.Materials.clear();
    const GLuint buffers[] = {s.InstanceBuffer, s.ParticleBuffer, s.UiBuffer};
    glDeleteBuffers(3, buffers);
    const GLuint vaos[] = {s.EmptyVao, s.ParticleVao, s.UiVao, s.MergedVao};
    glDeleteVertexArrays(4, vaos);
    const GLuint merged[] = {s.MergedVbo, s.MergedIbo};
    glDeleteBuffers(2, merged);
    glDeleteTextures(1, &s.WhiteTexture);
    glDeleteTextures(1, &s.ShadowDepth);
    glDeleteFramebuffers(1, &s.ShadowFbo);
    DestroyTarget(s.Multisampled);
    DestroyTarget(s.Resolved);
    DestroyTarget(s.Scaled);
    s.Lit.Destroy();
    s.Shadow.Destroy();
    s.SkyPass.Destroy();
    s.Upscale.Destroy();
    s.Particles.Destroy();
    s.Ui2D.Destroy();
    _state = std::make_unique<State>();
}

MeshHandle Renderer::CreateMesh(const MeshData& mesh) {
    State& s = *_state;
    if (!s.Ready || mesh.Vertices.empty() || mesh.Indices.empty()) {
        Log::Error("renderer: cannot create an empty mesh");
        return {};
    }
    GpuMesh g;
    g.IndexCount = static_cast<GLsizei>(mesh.Indices.size());
    g.Box = mesh.ComputeBounds();
    if (mesh.Vertices.size() <= MERGE_MAX_MESH_VERTICES) {
        g.Vertices = mesh.Vertices;
        g.Indices = mesh.Indices;
    }
    glGenVertexArrays(1, &g.Vao);
    glBindVertexArray(g.Vao);
    glGenBuffers(1, &g.Vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.Vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices.size() * sizeof(Vertex)),
                 mesh.Vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, Normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, Uv)));
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, Colour)));
    glGenBuffers(1, &g.Ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.Indices.size() * sizeof(std::uint32_t)), mesh.Indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, s.InstanceBuffer);
    for (GLuint i = 0; i < 5; ++i)
        InstanceAttrib(3 + i, 4, LIT_INSTANCE_FLOATS * sizeof(float), i * 4 * sizeof(float));
    glBindVertexArray(0);
    const std::uint32_t id = s.NextId++;
    s.Meshes.emplace(id, g);
    return {id};
}

// Items already submitted with this mesh are skipped when drawn, since the passes look the id up
// again. An unknown handle is ignored.
void Renderer::DestroyMesh(MeshHandle mesh) {
    auto it = _state->Meshes.find(mesh.Id);
    if (it == _state->Meshes.end()) return;
    glDeleteVertexArrays(1, &it->second.Vao);
    glDeleteBuffers(1, &it->second.Vbo);
    glDeleteBuffers(1, &it->second.Ibo);
    _state->Meshes.erase(it);
}

// An unknown mesh gives a zero-sized box at the origin, which looks the same as the box of a
// single point there.
Bounds Renderer::MeshBounds(MeshHandle mesh) const {
    auto it = _state->Meshes.find(mesh.Id);
    return it == _state->Meshes.end() ? Bounds{} : it->second.Box;
}

// Expects four bytes per pixel and checks the buffer's length first, because glTexImage2D would
// otherwise read past its end. A 64 by 32 image needs 8192 bytes.
TextureHandle Renderer::CreateTexture(const Image& image, const TextureOptions& options) {
    State& s = *_state;
    if (!s.Ready || image.Empty() ||
        image.Pixels.size() < static_cast<std::size_t>(image.Width) * image.Height * 4) {
        Log::Error("renderer: cannot create a texture from an empty image");
        return {};
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.Width, image.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.Pixels.data());
    const GLint wrap = options.Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (options.Mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    // Mipmap filtering is chosen only if the levels were generated above; asking for it without
    // them would leave the texture incomplete. Without Linear, just the base level is sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    options.Linear ? (options.Mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, options.Linear ? GL_LINEAR : GL_NEAREST);
    const std::uint32_t id = s.NextId++;
    s.Textures.emplace(id, tex);
    return {id};
}

void Renderer::DestroyTexture(TextureHandle texture) {
    auto it = _state->Textures.find(texture.Id);
    if (it == _state->Textures.end()) return;
    glDeleteTextures(1, &it->second);
    _state->Textures.erase(it);
}

bool Renderer::UploadFont(Font& font) {
    State& s = *_state;
    if (!s.Ready || !font.Loaded()) {
        Log::Error("renderer: cannot upload a font that is not loaded");
        return false;
    }
    // Uploading a font again replaces its atlas; on the first upload the handle finds nothing and
    // this does nothing.
    DestroyTexture(font.Atlas);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Rows of one-byte pixels can have a length that is not a multiple of 4. With an alignment of
    // 4, a row 5 bytes wide would be read as 8 and the glyphs would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.AtlasWidth(), font.AtlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.AtlasPixels().data());
    // Alignment is global GL state, so it goes back to 4 for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const std::uint32_t id = s.NextId++;
    s.Textures.emplace(id, tex);
    font.Atlas = {id};
    return true;
}

// Touches no GL state, so unlike meshes and textures it does not need a ready renderer. Init on a
// ready renderer discards materials made before it.
MaterialHandle Renderer::CreateMaterial(const Material& material) {
    const std::uint32_t id = _state->NextId++;
    _state->Materials.emplace(id, material);
    return {id};
}

// Replaces the value in place, so the handle and pointers from GetMaterial stay valid. Draw items
// hold only the handle, so a change made before EndFrame also affects items submitted earlier in
// the same frame.
void Renderer::SetMaterial(MaterialHandle handle, const Material& material) {
    auto it = _state->Materials.find(handle.Id);
    if (it == _state->Materials.end()) {
        Log::Error("renderer: SetMaterial on an unknown material");
        return;
    }
    it->second = material;
}

// The pointer stays good while other materials are added, because the map does not move its
// elements, but not after this material is destroyed or Shutdown replaces the state.
const Material* Renderer::GetMaterial(MaterialHandle handle) const {
    auto it = _state->Materials.find(handle.Id);
    return it == _state->Materials.end() ? nullptr : &it->second;
}

void Renderer::DestroyMaterial(MaterialHandle handle) { _state->Materials.erase(handle.Id); }

// Has to come before the frame's submissions, as it empties the lists they fill, including the 2D
// batch behind Ui. LastStats is left alone, so Stats still reports the previous frame.
void Renderer::BeginFrame(glm::ivec2 size, const FrameSettings& settings) {
    State& s = *_state;
    // A minimised window may report a zero size; at least one pixel keeps the targets and the
    // projection valid.
    s.FrameSize = glm::max(size, glm::ivec2(1));
    s.Settings = settings;
    s.Items.clear();
    s.ParticleLists.clear();
    s.Ui.Clear();
    s.Stats = {};
}

void Renderer::Submit(const DrawItem& item) { _state->Items.push_back(item); }

// Copies the particles, so the caller's span need not outlive the call. Several calls with one
// material join into a single list and later a single draw.
void Renderer::SubmitParticles(MaterialHandle material, std::span<const Particle> particles) {
    auto& list = _state->ParticleLists[material.Id];
    list.insert(list.end(), particles.begin(), particles.end());
}

// The targets' colour format: RGBA8, or the window's own where the multisampled frame is resolved
// straight into the window, which the standard allows only between equal formats. (Nothing reads the
// alpha of a frame: pictures are read back opaque.)
GLenum Renderer::State::TargetFormat() const {
#ifndef __EMSCRIPTEN__
    if (!KeepPicture && Samples > 1 && ResolveIntoWindow != WindowResolve::Refused) {
        GLint alphaBits = 8;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                              &alphaBits);
        if (alphaBits == 0) return GL_RGB8;
    }
#endif
    return GL_RGBA8;
}

bool Renderer::State::MakeShadowMap(int size) {
    if (ShadowDepth) glDeleteTextures(1, &ShadowDepth);
    glGenTextures(1, &ShadowDepth);
    glBindTexture(GL_TEXTURE_2D, ShadowDepth);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, size, size);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!ShadowFbo) glGenFramebuffers(1, &ShadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, ShadowDepth, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool ok = FramebufferComplete();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ShadowMapMade = size;
    return ok;
}

bool Renderer::State::EnsureShadowMap() {
    if (ShadowMapMade == Options.ShadowMapSize) return true;
    if (ShadowMapFailed) return false;
    if (MakeShadowMap(Options.ShadowMapSize)) return true;
    Log::Error("renderer: shadow map framebuffer is incomplete; shadows are off");
    ShadowMapFailed = true;
    return false;
}

bool Renderer::State::EnsureTargets(glm::ivec2 size, glm::ivec2 sceneSize, bool withResolved) {
    if (size == TargetSize && sceneSize == SceneSize && (Resolved.Fbo || !withResolved)) return true;
    TargetSize = size;
    SceneSize = sceneSize;
    const bool scaledScene = sceneSize != size;
    // Only a target the world is drawn into needs depth; one that receives a resolve or a blit does not.
    const GLenum format = TargetFormat();
    bool ok = true;
    if (withResolved)
        ok = MakeTarget(Resolved, size, 0, true, format, Samples <= 1 && !scaledScene);
    else
        DestroyTarget(Resolved);
    if (ok && scaledScene) ok = MakeTarget(Scaled, sceneSize, 0, true, format, Samples <= 1);
    if (ok && Samples > 1) ok = MakeTarget(Multisampled, sceneSize, Samples, false, format);
    if (!ok) {
        Log::Error("renderer: cannot create the frame targets");
        TargetSize = {0, 0};
    }
    return ok;
}

// glDrawElementsInstanced takes no starting instance, so the attribute pointers are moved instead.
// At 80 bytes each, instance 5 starts at byte 400. The mesh's vertex array must be bound first,
// since the pointers are stored in it.
void Renderer::State::BindInstances(std::size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, InstanceBuffer);
    const std::size_t base = firstInstance * LIT_INSTANCE_FLOATS * sizeof(float);
    for (GLuint i = 0; i < 5; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, LIT_INSTANCE_FLOATS * sizeof(float),
                              reinterpret_cast<const void*>(base + i * 4 * sizeof(float)));
}

// Runs of equal (mesh, material) in the sorted order become one instanced draw (of equal meshes alone
// when the material does not matter, as in the shadow map); the order's instances start at `base` in
// the instance buffer.
template <typename Fn>
void ForEachBatch(const std::vector<DrawItem>& items, const std::vector<std::size_t>& order, std::size_t base,
                  Fn&& fn, bool byMeshAlone = false) {
    std::size_t i = 0;
    while (i < order.size()) {
        std::size_t j = i + 1;
        const DrawItem& first = items[order[i]];
        while (j < order.size() && items[order[j]].Mesh == first.Mesh &&
               (byMeshAlone || items[order[j]].Material == first.Material))
            ++j;
        fn(first, base + i, j - i);
        i = j;
    }
}

void Renderer::State::DrawShadowPass(const std::vector<std::size_t>& order, std::size_t base,
                                     const glm::mat4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
    glViewport(0, 0, Options.ShadowMapSize, Options.ShadowMapSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(Shadow.Id());
    SetMat4(Shadow.Uniform("uLightViewProj"), lightViewProj);
    ForEachBatch(
        Items, order, base,
        [&](const DrawItem& item, std::size_t first, std::size_t count) {
            auto mesh = Meshes.find(item.Mesh.Id);
            if (mesh == Meshes.end()) return;
            glBindVertexArray(mesh->second.Vao);
            BindInstances(first);
            glDrawElementsInstanced(GL_TRIANGLES, mesh->second.IndexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(count));
            ++Stats.DrawCalls;
            ++Stats.ShadowDrawCalls;
        },
        true);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::State::DrawMeshes(const std::vector<std::size_t>& order, std::size_t base, bool transparent,
                                 const glm::mat4& viewProj, const glm::mat4& lightViewProj, bool shadows) {
    const FrameSettings& f = Settings;
    glUseProgram(Lit.Id());
    SetMat4(Lit.Uniform("uViewProj"), viewProj);
    SetMat4(Lit.Uniform("uLightViewProj"), lightViewProj);
    glUniform1i(Lit.Uniform("uShadows"), shadows ? 1 : 0);
    glUniform1f(Lit.Uniform("uShadowStrength"), glm::clamp(f.Light.ShadowStrength, 0.0f, 1.0f));
    glUniform1f(Lit.Uniform("uShadowTexel"), 1.0f / static_cast<float>(Options.ShadowMapSize));
    glUniform1f(Lit.Uniform("uNormalOffset"), 2.0f * f.Light.ShadowRadius / Options.ShadowMapSize * 1.5f);
    SetVec3(Lit.Uniform("uLightDir"), glm::normalize(f.Light.Direction));
    SetVec3(Lit.Uniform("uLightColour"), f.Light.Colour * f.Light.Intensity);
    SetVec3(Lit.Uniform("uAmbientSky"), f.AmbientLight.Sky);
    SetVec3(Lit.Uniform("uAmbientGround"), f.AmbientLight.Ground);
    glUniform1f(Lit.Uniform("uRim"), f.Light.RimStrength);
    SetVec3(Lit.Uniform("uCameraPos"), f.View.Position);
    SetVec3(Lit.Uniform("uFogColour"), f.Background.HorizonColour());
    SetVec3(Lit.Uniform("uFog"), {f.Distance.Start, std::max(f.Distance.End, f.Distance.Start + 0.001f),
                                  f.Distance.Enabled ? f.Distance.MaxAmount : 0.0f});
    glUniform1i(Lit.Uniform("uTexture"), 0);
    glUniform1i(Lit.Uniform("uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, ShadowDepth);
    glActiveTexture(GL_TEXTURE0);
    MergedVertices.clear();
    MergedIndices.clear();
    ForEachBatch(Items, order, base, [&](const DrawItem& item, std::size_t first, std::size_t count) {
        auto mesh = Meshes.find(item.Mesh.Id);
        auto matIt = Materials.find(item.Material.Id);
        if (mesh == Meshes.end() || matIt == Materials.end() || matIt->second.Transparent != transparent)
            return;
        const Material& m = matIt->second;
        const GpuMesh& g = mesh->second;
        // Opaque small meshes join one draw whatever their material (blending would need their order).
        if (Options.MergeSmallMeshes && !transparent && !m.Texture && !g.Vertices.empty() &&
            count * g.Vertices.size() <= MERGE_MAX_BATCH_VERTICES) {
            for (std::size_t k = 0; k < count; ++k) AppendMerged(Items[order[first - base + k]], g, m);
            Stats.Instances += static_cast<int>(count);
            Stats.Triangles += static_cast<int>(count) * g.IndexCount / 3;
            return;
        }
        SetVec4(Lit.Uniform("uBaseColour"), m.BaseColour);
        glVertexAttrib4f(MATERIAL_ATTRIB, m.Emission.r, m.Emission.g, m.Emission.b, m.RimStrength);
        glVertexAttrib1f(UNLIT_ATTRIB, m.Unlit ? 1.0f : 0.0f);
        SetVec4(Lit.Uniform("uUvTransform"), {m.UvOffset, m.UvScale});
        glBindTexture(GL_TEXTURE_2D, TextureId(m.Texture));
        glBindVertexArray(mesh->second.Vao);
        BindInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->second.IndexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
        ++Stats.DrawCalls;
        Stats.Instances += static_cast<int>(count);
        Stats.Triangles += static_cast<int>(count) * mesh->second.IndexCount / 3;
    });
    DrawMerged();
}

void Renderer::State::AppendMerged(const DrawItem& item, const GpuMesh& mesh, const Material& material) {
    // The vertex shader's own sums: the model matrix, its cofactor for normals (with the sign that
    // keeps a mirrored one outward), the instance's tint times the material's colour.
    const glm::mat4& model = item.Model;
    const glm::mat3 m(model);
    const glm::mat3 cofactor(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
    const float d = glm::dot(m[0], cofactor[0]);
    const float sign = d > 0.0f ? 1.0f : d < 0.0f ? -1.0f : 0.0f;
    const glm::vec4 tint = item.Colour * material.BaseColour;
    const glm::vec4 params(material.Emission, material.RimStrength);
    const float unlit = material.Unlit ? 1.0f : 0.0f;
    const auto offset = static_cast<std::uint32_t>(MergedVertices.size());
    for (const Vertex& v : mesh.Vertices)
        MergedVertices.push_back({glm::vec3(model * glm::vec4(v.Position, 1.0f)), cofactor * v.Normal * sign,
                                  v.Uv, tint * v.Colour, params, unlit});
    for (std::uint32_t index : mesh.Indices) MergedIndices.push_back(offset + index);
}

void Renderer::State::DrawMerged() {
    if (MergedIndices.empty()) return;
    glBindVertexArray(MergedVao);
    glBindBuffer(GL_ARRAY_BUFFER, MergedVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(MergedVertices.size() * sizeof(MergedVertex)),
                 MergedVertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(MergedIndices.size() * sizeof(std::uint32_t)), MergedIndices.data(),
                 GL_STREAM_DRAW);
    SetVec4(Lit.Uniform("uBaseColour"), glm::vec4(1.0f));
    SetVec4(Lit.Uniform("uUvTransform"), {0.0f, 0.0f, 1.0f, 1.0f});
    glBindTexture(GL_TEXTURE_2D, WhiteTexture);
    BindInstances(IdentityInstance);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(MergedIndices.size()), GL_UNSIGNED_INT,
                            nullptr, 1);
    ++Stats.DrawCalls;
}

void Renderer::State::DrawParticles(const glm::mat4& viewProj) {
    if (ParticleLists.empty()) return;
    std::vector<float> data;
    std::vector<std::pair<std::uint32_t, std::size_t>> runs;  // material, count
    for (const auto& [material, list] : ParticleLists) {
        if (list.empty()) continue;
        for (const Particle& p : list)
            data.insert(data.end(), {p.Position.x, p.Position.y, p.Position.z, p.Size, p.Colour.r, p.Colour.g,
                                     p.Colour.b, p.Colour.a});
        runs.emplace_back(material, list.size());
    }
    if (runs.empty() || !Particles.Ready()) return;
    glBindBuffer(GL_ARRAY_BUFFER, ParticleBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
    glUseProgram(Particles.Id());
    SetMat4(Particles.Uniform("uViewProj"), viewProj);
    SetVec3(Particles.Uniform("uCameraRight"), Settings.View.Right());
    SetVec3(Particles.Uniform("uCameraUp"), Settings.View.Up());
    glUniform1i(Particles.Uniform("uTexture"), 0);
    glBindVertexArray(ParticleVao);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    std::size_t first = 0;
    for (const auto& [materialId, count] : runs) {
        const auto it = Materials.find(materialId);
        const Material m = it == Materials.end() ? Material{} : it->second;
        SetVec4(Particles.Uniform("uBaseColour"), m.BaseColour);
        glUniform1i(Particles.Uniform("uHasTexture"), m.Texture ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureId(m.Texture));
        const std::size_t base = first * PARTICLE_FLOATS * sizeof(float);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, PARTICLE_FLOATS * sizeof(float),
                              reinterpret_cast<const void*>(base));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, PARTICLE_FLOATS * sizeof(float),
                              reinterpret_cast<const void*>(base + 4 * sizeof(float)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
        ++Stats.DrawCalls;
        ++Stats.ParticleDrawCalls;
        Stats.Particles += static_cast<int>(count);
        first += count;
    }
    glDepthMask(GL_TRUE);
}

void Renderer::State::DrawUi() {
    const std::vector<UiItem>& items = Ui.Items();
    if (items.empty()) return;
    // Runs of items that need at most UI_TEXTURE_SLOTS textures between them, each one draw call.
    // Shapes drawn purely from their distance field need none and join whatever run they are in, so
    // the HUD's pills, buttons, icons and the text of every size over them draw together.
    struct Run {
        std::size_t End = 0;
        std::vector<TextureHandle> Textures;
    };
    std::vector<Run> runs(1);
    std::vector<float> slots(items.size(), 0.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const UiItem& u = items[i];
        if (u.Shape == UiShape::Image || u.Shape == UiShape::Glyph) {
            auto* textures = &runs.back().Textures;
            auto at = std::find(textures->begin(), textures->end(), u.Texture);
            if (at == textures->end()) {
                if (textures->size() == UI_TEXTURE_SLOTS) {
                    runs.back().End = i;
                    runs.emplace_back();
                    textures = &runs.back().Textures;
                }
                textures->push_back(u.Texture);
                at = textures->end() - 1;
            }
            slots[i] = static_cast<float>(at - textures->begin());
        }
    }
    runs.back().End = items.size();

    std::vector<float> data;
    data.reserve(items.size() * UI_FLOATS);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const UiItem& u = items[i];
        const float* parts[] = {glm::value_ptr(u.Rect), glm::value_ptr(u.Uv), glm::value_ptr(u.Colour),
                                glm::value_ptr(u.Params)};
        for (const float* p : parts) data.insert(data.end(), p, p + 4);
        data.insert(data.end(), {static_cast<float>(u.Shape), slots[i]});
    }
    glBindBuffer(GL_ARRAY_BUFFER, UiBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
    glUseProgram(Ui2D.Id());
    glUniform2f(Ui2D.Uniform("uScreen"), static_cast<float>(FrameSize.x), static_cast<float>(FrameSize.y));
    static constexpr const char* SAMPLERS[UI_TEXTURE_SLOTS] = {"uTexture0", "uTexture1", "uTexture2",
                                                               "uTexture3"};
    for (std::size_t slot = 0; slot < UI_TEXTURE_SLOTS; ++slot)
        glUniform1i(Ui2D.Uniform(SAMPLERS[slot]), static_cast<GLint>(slot));
    glBindVertexArray(UiVao);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    std::size_t first = 0;
    for (const Run& run : runs) {
        for (std::size_t slot = 0; slot < UI_TEXTURE_SLOTS; ++slot) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + slot));
            glBindTexture(GL_TEXTURE_2D,
                          slot < run.Textures.size() ? TextureId(run.Textures[slot]) : WhiteTexture);
        }
        const std::size_t base = first * UI_FLOATS * sizeof(float);
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, UI_FLOATS * sizeof(float),
                                  reinterpret_cast<const void*>(base + a * 4 * sizeof(float)));
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, UI_FLOATS * sizeof(float),
                              reinterpret_cast<const void*>(base + 16 * sizeof(float)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(run.End - first));
        ++Stats.DrawCalls;
        ++Stats.UiDrawCalls;
        first = run.End;
    }
    glActiveTexture(GL_TEXTURE0);
    Stats.UiItems = static_cast<int>(items.size());
    glDisable(GL_BLEND);
}

glm::ivec2 Renderer::State::SceneSizeFor(glm::ivec2 frameSize) const {
    if (RenderScale >= 1.0f) return frameSize;
    return glm::max(glm::ivec2(glm::round(glm::vec2(frameSize) * RenderScale)), glm::ivec2(1));
}

glm::mat4 Renderer::State::LightViewProjection(const DirectionalLight& light) {
    const glm::vec3 lightDir =
        glm::length(light.Direction) > 1e-6f ? glm::normalize(light.Direction) : glm::vec3(0, -1, 0);
    const float radius = std::max(light.ShadowRadius, 0.01f);
    const glm::vec3 up = std::abs(lightDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 lightView =
        glm::lookAtLH(light.ShadowCentre - lightDir * radius * 2.0f, light.ShadowCentre, up);
    return glm::orthoLH_NO(-radius, radius, -radius, radius, 0.01f, radius * 4.0f) * lightView;
}

void Renderer::State::PlanDraws(FramePlan& plan) const {
    // Sort by (transparent, mesh, material) so equal pairs are adjacent; transparent runs go last.
    std::vector<std::size_t> order(Items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<const Material*> materials(Items.size());
    std::vector<Bounds> bounds(Items.size());
    for (std::size_t i = 0; i < Items.size(); ++i) {
        auto it = Materials.find(Items[i].Material.Id);
        materials[i] = it == Materials.end() ? nullptr : &it->second;
        auto mesh = Meshes.find(Items[i].Mesh.Id);
        bounds[i] = mesh == Meshes.end() ? Bounds{} : mesh->second.Box;
    }
    auto transparent = [&](std::size_t i) { return materials[i] && materials[i]->Transparent; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const DrawItem &x = Items[a], &y = Items[b];
        if (transparent(a) != transparent(b)) return transparent(a) < transparent(b);
        if (x.Mesh.Id != y.Mesh.Id) return x.Mesh.Id < y.Mesh.Id;
        return x.Material.Id < y.Material.Id;
    });
    // Each pass draws only what it can see: the camera's view for the picture, the shadow map's volume
    // for the casters (which may stand outside the picture and still throw a shadow into it).
    const Frustum view(plan.ViewProj), shadowVolume(plan.LightViewProj);
    plan.Visible.reserve(order.size());
    for (std::size_t idx : order) {
        const DrawItem& d = Items[idx];
        if (!materials[idx]) continue;
        if (view.Intersects(bounds[idx], d.Model)) plan.Visible.push_back(idx);
        if (plan.Shadows && materials[idx]->CastsShadow && !materials[idx]->Transparent &&
            shadowVolume.Intersects(bounds[idx], d.Model))
            plan.Casters.push_back(idx);
    }
}

void Renderer::State::UploadInstances(const FramePlan& plan) {
    std::vector<float> instances;
    instances.reserve((plan.Visible.size() + plan.Casters.size()) * LIT_INSTANCE_FLOATS);
    for (const auto* list : {&plan.Visible, &plan.Casters})
        for (std::size_t idx : *list) {
            const DrawItem& d = Items[idx];
            const float* m = glm::value_ptr(d.Model);
            instances.insert(instances.end(), m, m + 16);
            instances.insert(instances.end(), {d.Colour.r, d.Colour.g, d.Colour.b, d.Colour.a});
        }
    // Last, the one instance the frame's merge of small meshes is drawn with: they are in the world
    // already.
    IdentityInstance = instances.size() / LIT_INSTANCE_FLOATS;
    const glm::mat4 identity(1.0f);
    instances.insert(instances.end(), glm::value_ptr(identity), glm::value_ptr(identity) + 16);
    instances.insert(instances.end(), {1.0f, 1.0f, 1.0f, 1.0f});
    glBindBuffer(GL_ARRAY_BUFFER, InstanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(),
                 GL_STREAM_DRAW);
}

void Renderer::State::DrawSky() {
    const Sky& b = Settings.Background;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(SkyPass.Id());
    SetVec3(SkyPass.Uniform("uTop"), b.Top);
    SetVec3(SkyPass.Uniform("uBottom"), b.Bottom);
    SetVec3(SkyPass.Uniform("uHorizon"), b.Horizon);
    glUniform1f(SkyPass.Uniform("uHorizonHeight"),
                b.UseHorizon ? glm::clamp(b.HorizonHeight, 0.001f, 0.999f) : -1.0f);
    glBindVertexArray(EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++Stats.DrawCalls;
}

void Renderer::State::DrawUpscaled(const RenderTarget& scene) {
    if (!Upscale.Ready()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(Upscale.Id());
    glUniform1i(Upscale.Uniform("uScene"), 0);
    glUniform2f(Upscale.Uniform("uInvFrameSize"), 1.0f / static_cast<float>(FrameSize.x),
                1.0f / static_cast<float>(FrameSize.y));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene.Colour);
    glBindVertexArray(EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++Stats.DrawCalls;
}

void Renderer::State::DrawWorld(const FramePlan& plan) {
    const GLuint sceneFbo = Samples > 1 ? Multisampled.Fbo : plan.Scaled ? Scaled.Fbo : Resolved.Fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, plan.SceneSize.x, plan.SceneSize.y);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSky();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The view is left-handed (camera looks along +Z), which mirrors counter-clockwise outward faces.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    DrawMeshes(plan.Visible, 0, false, plan.ViewProj, plan.LightViewProj, plan.Shadows);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawMeshes(plan.Visible, 0, true, plan.ViewProj, plan.LightViewProj, plan.Shadows);
    glDepthMask(GL_TRUE);
    DrawParticles(plan.ViewProj);
}

bool Renderer::State::FinishPicture(const FramePlan& plan) {
    const glm::ivec2 scene = plan.SceneSize;
    if (plan.Scaled) {
        // The smaller picture of the world is resolved, scaled up into the frame, and the 2D layer
        // is drawn over it at full size so text stays sharp.
        if (Samples > 1) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, Multisampled.Fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Scaled.Fbo);
            glBlitFramebuffer(0, 0, scene.x, scene.y, 0, 0, scene.x, scene.y, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, plan.FrameFbo);
        glViewport(0, 0, FrameSize.x, FrameSize.y);
        DrawUpscaled(Scaled);
        DrawUi();
    } else {
        DrawUi();
        if (Samples > 1) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, Multisampled.Fbo);
            // One blit instead of a resolve and a copy: a whole frame's copy less, and on a software
            // driver one blit program less to build for the first frame.
            if (plan.ResolveToWindow) {
                const bool check = ResolveIntoWindow == WindowResolve::Untried;
                if (check)
                    while (glGetError() != GL_NO_ERROR) {
                    }
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                glBlitFramebuffer(0, 0, FrameSize.x, FrameSize.y, 0, 0, FrameSize.x, FrameSize.y,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
                if (check)
                    ResolveIntoWindow =
                        glGetError() == GL_NO_ERROR ? WindowResolve::Works : WindowResolve::Refused;
                // The targets share one format, so this frame still resolves and copies as before;
                // the next one is made in the usual format.
                if (ResolveIntoWindow == WindowResolve::Refused) TargetSize = {0, 0};
                if (ResolveIntoWindow == WindowResolve::Works) {
                    glBindVertexArray(0);
                    return true;
                }
            }
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Resolved.Fbo);
            glBlitFramebuffer(0, 0, FrameSize.x, FrameSize.y, 0, 0, FrameSize.x, FrameSize.y,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    glBindVertexArray(0);
    return false;
}

void Renderer::State::CopyToWindow(glm::ivec2 windowSize) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Resolved.Fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, FrameSize.x, FrameSize.y, 0, 0, windowSize.x, windowSize.y, GL_COLOR_BUFFER_BIT,
                      windowSize == FrameSize ? GL_NEAREST : GL_LINEAR);
}

void Renderer::EndFrame(glm::ivec2 windowSize) {
    State& s = *_state;
    FramePlan plan;
    plan.SceneSize = s.SceneSizeFor(s.FrameSize);
    plan.Scaled = plan.SceneSize != s.FrameSize;
    // A scaled-up world goes straight to the window when nobody reads the picture back: one
    // full-screen copy less. (The window has no depth buffer, so a full-size world keeps its target.)
    plan.Direct = plan.Scaled && !s.KeepPicture && windowSize == s.FrameSize;
#ifndef __EMSCRIPTEN__
    // (A browser answers glGetError only after its GPU process has caught up, so it keeps two blits.)
    plan.ResolveToWindow = !plan.Scaled && s.Samples > 1 && !s.KeepPicture && windowSize == s.FrameSize &&
                           s.ResolveIntoWindow != State::WindowResolve::Refused;
#endif
    // A frame that goes straight into the window needs no full-size target of its own: not making one
    // spares its memory, which a software driver clears page by page.
    const bool resolvedUnused =
        plan.Direct || (plan.ResolveToWindow && s.ResolveIntoWindow == State::WindowResolve::Works);
    if (!s.Ready || !s.EnsureTargets(s.FrameSize, plan.SceneSize, !resolvedUnused)) return;
    plan.FrameFbo = plan.Direct ? 0 : s.Resolved.Fbo;
    plan.ViewProj = ViewProjection(s.Settings.View, glm::vec2(s.FrameSize));
    plan.LightViewProj = State::LightViewProjection(s.Settings.Light);
    plan.Shadows = s.Settings.Light.Shadows && s.ShadowsAllowed && !s.Items.empty() && s.Shadow.Ready() &&
                   s.EnsureShadowMap();

    s.PlanDraws(plan);
    s.UploadInstances(plan);
    if (plan.Shadows) s.DrawShadowPass(plan.Casters, plan.Visible.size(), plan.LightViewProj);
    s.DrawWorld(plan);
    const bool inWindow = s.FinishPicture(plan);
    if (windowSize.x > 0 && windowSize.y > 0 && !plan.Direct && !inWindow) s.CopyToWindow(windowSize);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.LastStats = s.Stats;
    s.HasFrame = !plan.Direct && !inWindow;
}

// Returns the last finished frame with the top row first, or an empty image if there is none, as
// after a frame drawn directly to the window.
Image Renderer::ReadPixels() const {
    const State& s = *_state;
    if (!s.Ready || !s.HasFrame || !s.Resolved.Fbo) return {};
    Image img(s.TargetSize.x, s.TargetSize.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.Resolved.Fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, img.Width, img.Height, GL_RGBA, GL_UNSIGNED_BYTE, img.Pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top.
    const std::size_t row = static_cast<std::size_t>(img.Width) * 4;
    std::vector<std::uint8_t> line(row);
    // Swaps rows from both ends towards the middle. With 5 rows, 0 and 4 then 1 and 3 change
    // places, and row 2 stays where it is.
    for (int y = 0; y < img.Height / 2; ++y) {
        std::uint8_t* a = img.Pixels.data() + y * row;
        std::uint8_t* b = img.Pixels.data() + (img.Height - 1 - y) * row;
        std::copy(a, a + row, line.data());
        std::copy(b, b + row, a);
        std::copy(line.data(), line.data() + row, b);
    }
    // Whatever alpha blending left in the target is overwritten, so the image is fully opaque.
    for (std::size_t i = 3; i < img.Pixels.size(); i += 4) img.Pixels[i] = 255;
    return img;
}

}  // namespace Platform
