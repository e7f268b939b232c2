// Typed ids of GPU resources owned by the renderer. Zero means "none"; handles are plain values and
// stay valid until the resource is destroyed through the renderer that made them.
#pragma once
#include <cstdint>

namespace Platform {

struct MeshHandle {
    std::uint32_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    friend bool operator==(MeshHandle, MeshHandle) = default;
};
struct TextureHandle {
    std::uint32_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    friend bool operator==(TextureHandle, TextureHandle) = default;
};
struct MaterialHandle {
    std::uint32_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    friend bool operator==(MaterialHandle, MaterialHandle) = default;
};

}  // namespace Platform
