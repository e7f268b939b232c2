/*
 * Hands the base class's fields to the reflector first, then adds the size factor for particles.
 */
#include "platform/render/scene/ParticleSystemRenderer.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Platform {

PLATFORM_COMPONENT(ParticleSystemRenderer);

void ParticleSystemRenderer::Reflect(Reflector& r) {
    SurfaceRenderer::Reflect(r);
    r.Field("SizeScale", SizeScale);
}

}  // namespace Platform
