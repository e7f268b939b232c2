// GLSL ES 3.00 sources of the renderer's passes (lit meshes, shadow depth, sky, scaling, particles, 2D
// layer). Kept to the ES 3.00 feature set so a WebGL 2 context compiles them unchanged.
#pragma once

namespace Platform::Shaders {

extern const char* const LIT_VERTEX;
extern const char* const LIT_FRAGMENT;
extern const char* const SHADOW_VERTEX;
extern const char* const SHADOW_FRAGMENT;
extern const char* const SKY_VERTEX;
extern const char* const SKY_FRAGMENT;
extern const char* const FULL_SCREEN_VERTEX;
extern const char* const UPSCALE_FRAGMENT;
extern const char* const PARTICLE_VERTEX;
extern const char* const PARTICLE_FRAGMENT;
extern const char* const UI_VERTEX;
extern const char* const UI_FRAGMENT;

}  // namespace Platform::Shaders
