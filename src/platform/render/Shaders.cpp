/*
 * Supplies the GLSL text of the render passes as constants that are compiled at run time. Each
 * vertex stage feeds a fragment stage through outputs and inputs of the same name and type, so a
 * change to one side needs the same change on the other. The shadow pass fills the depth map that
 * the lit fragment stage compares against, and both project with a uniform called uLightViewProj.
 * Attribute locations and uniform names are a contract with the code that binds them. The sky,
 * full-screen, particle and UI stages work out their corners from gl_VertexID and need no vertex
 * positions.
 */
#include "platform/render/Shaders.h"

namespace Platform::Shaders {

// Instance attributes: model matrix in locations 3..6, tint in 7; the vertex colour is in 8.
const char* const LIT_VERTEX = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 8) in vec4 aColour;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColour;
// The material's emission and rim strength, and whether it is unlit: an item's material, or each
// vertex's own in the frame's merge of small meshes.
layout(location = 9) in vec4 aMaterial;
layout(location = 10) in float aUnlit;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
flat out vec4 vMaterial;
flat out float vUnlit;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    // The cofactor matrix is the inverse transpose up to a scale, at the cost of three cross products;
    // the sign of the determinant keeps normals outward on mirrored instances.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vNormal = cofactor * aNormal * sign(dot(m[0], cofactor[0]));
    vUv = aUv * uUvTransform.zw + uUvTransform.xy;
    vColour = iColour * aColour;
    vMaterial = aMaterial;
    vUnlit = aUnlit;
    gl_Position = uViewProj * world;
}
)";

// Faces turned from the light skip the shadow lookup and count as shadowed, even with uShadows
// off. Wrapping lets diffuse light reach a little past the edge: facing 0 gives 0.25 / 1.25 = 0.2,
// and it ends at facing -0.25. With a shadow strength of 0.6 that 0.2 becomes 0.08. Points outside
// the shadow map count as lit. uLightDir points away from the light and is not normalised here, so
// it must arrive at unit length. Fog also covers unlit surfaces, leaves alpha alone, and needs its
// start below its end.
const char* const LIT_FRAGMENT = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
flat in vec4 vMaterial;  // emission, rim strength
flat in float vUnlit;
uniform vec4 uBaseColour;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform bool uShadows;
uniform mat4 uLightViewProj;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uNormalOffset;
uniform vec3 uLightDir;
uniform vec3 uLightColour;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uRim;
uniform vec3 uCameraPos;
uniform vec3 uFogColour;
uniform vec3 uFog; // start, end, max amount (max 0 = off)
out vec4 fragColour;

float Lightness(vec3 n) {
    if (!uShadows) return 1.0;
    vec4 p = uLightViewProj * vec4(vWorldPos + n * uNormalOffset, 1.0);
    vec3 s = p.xyz / p.w * 0.5 + 0.5;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float sum = 0.0;
    // 3x3 taps of the hardware 2x2 comparison, spread a little, give a soft and stable edge.
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            vec2 o = vec2(float(x), float(y)) * uShadowTexel * 1.5;
            sum += texture(uShadowMap, vec3(s.xy + o, s.z - 0.0015));
        }
    return sum / 9.0;
}

void main() {
    vec4 base = uBaseColour * vColour * texture(uTexture, vUv);
    vec3 colour;
    if (vUnlit > 0.5) {
        colour = base.rgb + vMaterial.rgb;
    } else {
        vec3 n = normalize(vNormal);
        vec3 v = normalize(uCameraPos - vWorldPos);
        vec3 l = -uLightDir;
        float facing = dot(n, l);
        // Wrapped diffuse keeps the dark side from going flat, which suits the soft look.
        float diffuse = clamp((facing + 0.25) / 1.25, 0.0, 1.0);
        float lit = facing > 0.0 ? Lightness(n) : 0.0;
        float direct = diffuse * mix(1.0 - uShadowStrength, 1.0, lit);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * uRim * vMaterial.a;
        float highlight = pow(max(dot(n, normalize(l + v)), 0.0), 48.0) * 0.18 * lit;
        colour = base.rgb * (ambient + uLightColour * direct) + (rim + highlight) * uLightColour + vMaterial.rgb;
    }
    if (uFog.z > 0.0) {
        float f = smoothstep(uFog.x, uFog.y, distance(uCameraPos, vWorldPos)) * uFog.z;
        colour = mix(colour, uFogColour, f);
    }
    fragColour = vec4(colour, base.a);
}
)";

// Reads the position and model matrix from the same locations as LIT_VERTEX, so one vertex layout
// can serve both passes. The matrix in uLightViewProj has to be the one the lit pass uses for its
// lookup, or shadows shift away from the objects that cast them.
const char* const SHADOW_VERTEX = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
}
)";

// Depth is written without any help from the shader, so main stays empty; OpenGL ES still needs a
// fragment stage to link the program. Nothing is discarded here, so a mesh with a partly
// transparent texture casts the shadow of its full geometry.
const char* const SHADOW_FRAGMENT = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Draw three vertices with no attributes: IDs 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), one
// triangle that covers the screen without a diagonal seam. vHeight is 0, 0 and 2 at those corners,
// which interpolates to 0 at the bottom edge of the screen and 1 at the top. The clip depth of 0
// is not the far plane, so the sky stays behind the scene through draw order and depth state, not
// through its own depth.
const char* const SKY_VERTEX = R"(#version 300 es
out float vHeight;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// With uHorizonHeight at 0.4, a height of 0.2 is halfway from bottom to horizon and 0.7 is halfway
// from horizon to top. At a horizon height of 0 the middle branch is never taken, so nothing
// divides by zero. The dither moves a channel by at most half an 8-bit step.
const char* const SKY_FRAGMENT = R"(#version 300 es
precision highp float;
in float vHeight;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uHorizon;
uniform float uHorizonHeight; // negative: no horizon colour
out vec4 fragColour;
void main() {
    float t = clamp(vHeight, 0.0, 1.0);
    vec3 c;
    if (uHorizonHeight < 0.0) c = mix(uBottom, uTop, t);
    else if (t < uHorizonHeight) c = mix(uBottom, uHorizon, t / uHorizonHeight);
    else c = mix(uHorizon, uTop, (t - uHorizonHeight) / (1.0 - uHorizonHeight));
    // A little dither hides 8-bit banding in wide soft gradients.
    float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    fragColour = vec4(c + noise / 255.0, 1.0);
}
)";

// One triangle over the whole target.
const char* const FULL_SCREEN_VERTEX = R"(#version 300 es
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The world drawn below full size, scaled up into the frame with bilinear filtering as a linear blit
// would. A pass of our own rather than a blit: a software driver builds a blit's routines anew at
// every start, where its disk cache keeps ours.
const char* const UPSCALE_FRAGMENT = R"(#version 300 es
precision highp float;
uniform sampler2D uScene;
uniform vec2 uInvFrameSize;
out vec4 fragColour;
void main() {
    fragColour = texture(uScene, gl_FragCoord.xy * uInvFrameSize);
}
)";

// Both attributes must advance per instance, because the corner comes from gl_VertexID: IDs 0 to 3
// give (0,0), (1,0), (0,1) and (1,1), the order of a triangle strip. The w component is the full
// side length, so a size of 2 reaches 1 unit either side of the centre. The camera axes are used
// as given and must have unit length, or particles change size.
const char* const PARTICLE_VERTEX = R"(#version 300 es
layout(location = 0) in vec4 iPositionSize;
layout(location = 1) in vec4 iColour;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColour;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vUv = corner;
    vColour = iColour;
    vec2 offset = (corner - 0.5) * iPositionSize.w;
    vec3 world = iPositionSize.xyz + uCameraRight * offset.x + uCameraUp * offset.y;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// A texture multiplies colour and alpha alike. Fragments with an alpha of 0.002 or less, about
// half an 8-bit step, are discarded whatever the blend mode.
const char* const PARTICLE_FRAGMENT = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColour;
uniform vec4 uBaseColour;
uniform bool uHasTexture;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
    vec4 c = uBaseColour * vColour;
    if (uHasTexture) c *= texture(uTexture, vUv);
    else c.a *= smoothstep(1.0, 0.55, length(vUv * 2.0 - 1.0));
    if (c.a <= 0.002) discard;
    fragColour = c;
}
)";

// Padding grows only the quad: a rectangle 100 wide at x = 10 with softness 8 is drawn from 2 to
// 118, while vHalf and vLocal still describe the original rectangle, so the fragment stage
// measures true distances. Shape numbers follow UiShape. Shape and slot arrive as floats, hence
// the rounding by 0.5. The lower bound on the size keeps an empty rectangle from dividing by zero,
// and y is flipped because pixels count downwards.
const char* const UI_VERTEX = R"(#version 300 es
layout(location = 0) in vec4 iRect;
layout(location = 1) in vec4 iUv;
layout(location = 2) in vec4 iColour;
layout(location = 3) in vec4 iParams;
layout(location = 4) in vec2 iShapeSlot;  // shape, texture slot
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vHalf;
out vec2 vUv;
out vec4 vColour;
out vec4 vParams;
flat out int vShape;
flat out int vSlot;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    int shape = int(iShapeSlot.x + 0.5);
    // Shapes with soft edges spill past their rectangle; grow the quad so the falloff is not cut.
    float pad = shape == 0 ? iParams.y : (shape == 1 ? 1.0 : 0.0);
    vec2 pos = iRect.xy - pad + corner * (iRect.zw + 2.0 * pad);
    vHalf = iRect.zw * 0.5;
    vLocal = pos - (iRect.xy + vHalf);
    vUv = mix(iUv.xy, iUv.zw, (pos - iRect.xy) / max(iRect.zw, vec2(1e-5)));
    vColour = iColour;
    vParams = iParams;
    vShape = shape;
    vSlot = int(iShapeSlot.y + 0.5);
    gl_Position = vec4(pos.x / uScreen.x * 2.0 - 1.0, 1.0 - pos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// For rounded rectangles d is the signed distance to the edge: with softness 8, alpha is full 4
// pixels inside, half on the edge and zero 4 pixels outside, so softness must be above zero. Ring
// angles start at the top and run clockwise, a point to the right being 0.25 of a turn; fract lets
// the start be negative. The angular gap is multiplied by the radius to fade over about a pixel. A
// fill of 1 skips that cut, so a full ring has no seam. Glyphs use only the red channel, as
// coverage.
const char* const UI_FRAGMENT = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in vec2 vHalf;
in vec2 vUv;
in vec4 vColour;
in vec4 vParams;
flat in int vShape;
flat in int vSlot;
// One draw takes items of up to four textures (the font's sizes, images); GLSL ES 3.00 indexes
// sampler arrays only by constants, hence one sampler each.
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform sampler2D uTexture2;
uniform sampler2D uTexture3;
out vec4 fragColour;
const float TAU = 6.28318530718;
vec4 Sample(vec2 uv) {
    if (vSlot == 0) return texture(uTexture0, uv);
    if (vSlot == 1) return texture(uTexture1, uv);
    if (vSlot == 2) return texture(uTexture2, uv);
    return texture(uTexture3, uv);
}
void main() {
    vec4 c = vColour;
    if (vShape == 0) {
        float r = vParams.x;
        vec2 q = abs(vLocal) - (vHalf - r);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - d / vParams.y, 0.0, 1.0);
    } else if (vShape == 1) {
        float r = length(vLocal);
        float d = max(r - vHalf.x, vParams.x - r);
        float a = clamp(0.5 - d, 0.0, 1.0);
        if (vParams.y < 1.0) {
            float turn = fract(atan(vLocal.x, -vLocal.y) / TAU - vParams.z);
            a *= clamp((vParams.y - turn) * TAU * max(r, 1.0) + 0.5, 0.0, 1.0);
        }
        c.a *= a;
    } else if (vShape == 2) {
        c *= Sample(vUv);
    } else {
        c.a *= Sample(vUv).r;
    }
    if (c.a <= 0.002) discard;
    fragColour = c;
}
)";

}  // namespace Platform::Shaders
