/*
 * Simulates particles on the CPU in steps: live particles are moved, aged and removed first, then
 * the emitter's clock advances and bursts, timed emission and distance emission add new ones. All
 * emission ends in one method that applies the shared density, the particle cap and the random
 * start values. The play flags decide only whether the step adds particles, so live ones go on
 * ageing after a stop. Positions are kept in the simulation space and turned into world space when
 * collected.
 */
#include "platform/render/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/random/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace Platform {

PLATFORM_COMPONENT(ParticleSystem);

namespace {
glm::vec3& GravityStorage() {
    static glm::vec3 g{0.0f, -9.81f, 0.0f};
    return g;
}
}  // namespace

// --- emission handle ---

ParticleEmission::ParticleEmission(ParticleSystem* system) : _system(system) {}
float ParticleEmission::RateOverTimeMultiplier() const {
    auto* s = _system.Get();
    return s ? s->RateOverTimeMultiplier() : 0.0f;
}
// Const because the system changes and not the handle, so a const handle can still write.
void ParticleEmission::SetRateOverTimeMultiplier(float v) const {
    if (auto* s = _system.Get()) s->SetRateOverTimeMultiplier(v);
}
float ParticleEmission::RateOverDistanceMultiplier() const {
    auto* s = _system.Get();
    return s ? s->RateOverDistanceMultiplier() : 0.0f;
}
void ParticleEmission::SetRateOverDistanceMultiplier(float v) const {
    if (auto* s = _system.Get()) s->SetRateOverDistanceMultiplier(v);
}
bool ParticleEmission::Enabled() const {
    auto* s = _system.Get();
    return s && s->EmissionEnabled;
}
void ParticleEmission::SetEnabled(bool v) const {
    if (auto* s = _system.Get()) s->EmissionEnabled = v;
}

// --- system ---

float& DensityStorage() {
    static float density = 1.0f;
    return density;
}

glm::vec3 ParticleSystem::Gravity() { return GravityStorage(); }
float ParticleSystem::Density() { return DensityStorage(); }
void ParticleSystem::SetDensity(float density) { DensityStorage() = std::clamp(density, 0.0f, 1.0f); }
void ParticleSystem::SetGravity(const glm::vec3& g) { GravityStorage() = g; }

void ParticleSystem::Play() {
    if (IsEmitting()) return;
    _playing = true;
    _finished = false;
    _time = 0.0f;
    _timeAccumulator = 0.0f;
    _distanceAccumulator = 0.0f;
    // Forgets where the emitter was, so the way it moved before this start does not count as
    // distance travelled.
    _hasLastPosition = false;
}

void ParticleSystem::Stop(bool clear) {
    _playing = false;
    _finished = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { _particles.clear(); }

void ParticleSystem::Restart() {
    Clear();
    // Play returns early while emitting, so the flag must drop first.
    _playing = false;
    Play();
}

void ParticleSystem::Emit(int count) {
    if (!ObjectPtr()) return;
    EmitAt(count, GetTransform().Position(), 0.0f);
}

void ParticleSystem::EmitAt(int count, const glm::vec3& emitterWorld, float ageAdvance) {
    if (const float density = Density(); density < 1.0f && count > 0) {
        // Fewer particles, evenly: the fractions carry over, so a stream of single particles thins
        // out as much as one burst does, and no random draw is spent on it.
        _densityCarry += static_cast<float>(count) * density;
        // From an empty carry at density 0.25, four single calls bring it to 0.25, 0.5, 0.75 and
        // 1, so only the fourth emits.
        count = static_cast<int>(_densityCarry);
        _densityCarry -= static_cast<float>(count);
    }
    // What the cap cuts is lost, not queued: with 1000 allowed and 990 alive, 30 requested become
    // 10. The inner max covers a cap lowered below the live count.
    count = std::min(count, std::max(0, MaxParticles - static_cast<int>(_particles.size())));
    if (count <= 0 || !ObjectPtr()) return;
    const Transform& t = GetTransform();
    const glm::quat rotation = t.Rotation();
    for (int i = 0; i < count; ++i) {
        ParticleState p;
        // The floor keeps the later division of age by lifetime valid. The order of the draws
        // matters too: another order would give other particles from the same random sequence.
        p.Lifetime = std::max(1e-4f, Random::Range(StartLifetime.x, StartLifetime.y));
        const float speed = Random::Range(StartSpeed.x, StartSpeed.y);
        p.StartSize = Random::Range(StartSize.x, StartSize.y);
        p.StartColour = StartColour;
        glm::vec3 offset(0.0f), dir(0.0f, 0.0f, 1.0f);
        switch (Shape) {
            case ParticleShape::Point: {
                glm::vec3 r = Random::InsideUnitSphere();
                // A draw of almost zero length cannot be normalised, so it keeps the forward
                // direction.
                if (glm::dot(r, r) > 1e-8f) dir = glm::normalize(r);
                break;
            }
            case ParticleShape::Sphere: {
                glm::vec3 r = Random::InsideUnitSphere();
                offset = r * ShapeRadius;
                if (glm::dot(r, r) > 1e-8f) dir = glm::normalize(r);
                break;
            }
            case ParticleShape::Cone: {
                // The square root spreads uniform draws evenly over the disc's area; without it
                // they would crowd the centre.
                const float radial = std::sqrt(Random::Value());
                const float phi = glm::radians(Random::Range(0.0f, 360.0f));
                const glm::vec2 disc(std::cos(phi), std::sin(phi));
                offset = glm::vec3(disc * (radial * ShapeRadius), 0.0f);
                // Particles leave the rim at the full angle and the centre straight ahead.
                const float tilt = glm::radians(glm::clamp(ShapeAngle, 0.0f, 89.0f)) * radial;
                dir = glm::vec3(disc * std::sin(tilt), std::cos(tilt));
                break;
            }
        }
        if (SimulationSpace == ParticleSpace::World) {
            p.Position = emitterWorld + rotation * offset;
            p.Velocity = rotation * dir * speed;
        } else {
            // Only the emitter point is converted, as the offset is already in local axes; the
            // object's transform is applied when the particles are collected.
            p.Position = t.InverseTransformPoint(emitterWorld) + offset;
            p.Velocity = dir * speed;
        }
        p.Age = ageAdvance;
        _particles.push_back(p);
    }
}

void ParticleSystem::FireBursts(float from, float to) {
    for (const auto& b : Bursts) {
        for (int k = 0; k < std::max(1, b.Cycles); ++k) {
            const float at = b.Time + static_cast<float>(k) * b.Interval;
            if (at >= Duration && Duration > 0.0f) break;
            // The range includes its start but not its end, so a burst on the border of two steps
            // fires once. Time 1, three cycles and interval 0.5 give 1, 1.5 and 2.
            if (at >= from && at < to) EmitAt(b.Count, GetTransform().Position(), 0.0f);
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    if (!ObjectPtr() || dt < 0.0f) return;
    const Transform& t = GetTransform();

    glm::vec3 g = Gravity() * GravityModifier;
    // Local particles turn with the emitter, so world gravity is brought into its axes to keep
    // pulling the same way in the world.
    if (SimulationSpace == ParticleSpace::Local) g = glm::inverse(t.Rotation()) * g;
    for (auto& p : _particles) {
        // Velocity comes first, so the move already uses the new speed: in 0.1 s a gravity of
        // -9.81 gives a resting particle -0.981 and a drop of 0.0981.
        p.Velocity += g * dt;
        p.Position += p.Velocity * dt;
        p.Age += dt;
    }
    std::erase_if(_particles, [](const ParticleState& p) { return p.Age >= p.Lifetime; });

    const glm::vec3 position = t.Position();
    if (!IsEmitting()) {
        _lastPosition = position;
        _hasLastPosition = true;
        return;
    }

    const float from = _time;
    float to = _time + dt;
    float emitTime = dt;
    if (Duration <= 0.0f) {
        if (!Looping) _finished = true;
    } else if (to >= Duration) {
        // With a duration of 5, a step of 0.3 from 4.9 fires the bursts from 4.9 to 5, then a
        // looping system wraps to 0.2 and fires those from 0 to 0.2.
        FireBursts(from, Duration);
        if (Looping) {
            // Whole extra cycles are skipped: a frame longer than the duration fires each burst once.
            to = std::fmod(to - Duration, Duration);
            FireBursts(0.0f, to);
        } else {
            // Only the part before the end still emits: from 4.9 of 5 that is 0.1 s, however long
            // the step.
            emitTime = Duration - from;
            to = Duration;
            _finished = true;
        }
    } else {
        FireBursts(from, to);
    }
    _time = to;

    if (EmissionEnabled) {
        // The fraction carries over: 10 per second at 0.016 s adds 0.16 a step, so the seventh
        // step reaches 1.12, emits one and keeps 0.12.
        _timeAccumulator += std::max(0.0f, RateOverTime * _rateOverTimeMultiplier) * emitTime;
        const int byTime = static_cast<int>(std::floor(_timeAccumulator));
        _timeAccumulator -= static_cast<float>(byTime);
        EmitAt(byTime, position, 0.0f);

        if (_hasLastPosition) {
            const glm::vec3 moved = position - _lastPosition;
            _distanceAccumulator +=
                std::max(0.0f, RateOverDistance * _rateOverDistanceMultiplier) * glm::length(moved);
            const int byDistance = static_cast<int>(std::floor(_distanceAccumulator));
            _distanceAccumulator -= static_cast<float>(byDistance);
            // Spread along the path travelled this frame so a fast emitter leaves an even trail.
            for (int i = 0; i < byDistance; ++i)
                EmitAt(1,
                       _lastPosition + moved * (static_cast<float>(i + 1) / static_cast<float>(byDistance)),
                       0.0f);
        }
    }
    // Kept up to date even with emission disabled, so switching it on again does not emit for the
    // way moved meanwhile.
    _lastPosition = position;
    _hasLastPosition = true;
}

void ParticleSystem::CollectParticles(std::vector<Particle>& out) const {
    if (!ObjectPtr()) return;
    const Transform& t = GetTransform();
    out.reserve(out.size() + _particles.size());
    for (const auto& p : _particles) {
        const float life = glm::clamp(p.Age / p.Lifetime, 0.0f, 1.0f);
        Particle q;
        q.Position = SimulationSpace == ParticleSpace::World ? p.Position : t.TransformPoint(p.Position);
        q.Size = p.StartSize * (SizeOverLife.Empty() ? 1.0f : SizeOverLife.Evaluate(life));
        // With an end alpha of 0, a particle at half its life has half its start alpha.
        q.Colour =
            p.StartColour * (ColourOverLife ? glm::mix(glm::vec4(1.0f), EndColour, life) : glm::vec4(1.0f));
        out.push_back(q);
    }
}

void ParticleSystem::OnEnable() {
    if (PlayOnAwake) Restart();
}

void ParticleSystem::OnFrame() { Simulate(UseUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()); }

void ParticleSystem::Reflect(Reflector& r) {
    r.Field("Duration", Duration);
    r.Field("Looping", Looping);
    r.Field("PlayOnAwake", PlayOnAwake);
    r.Field("StartLifetime", StartLifetime);
    r.Field("StartSpeed", StartSpeed);
    r.Field("StartSize", StartSize);
    r.Field("StartColour", StartColour);
    r.Field("GravityModifier", GravityModifier);
    r.Field("SimulationSpace", SimulationSpace);
    r.Field("MaxParticles", MaxParticles);
    r.Field("UseUnscaledTime", UseUnscaledTime);
    r.Field("EmissionEnabled", EmissionEnabled);
    r.Field("RateOverTime", RateOverTime);
    r.Field("RateOverTimeMultiplier", _rateOverTimeMultiplier);
    r.Field("RateOverDistance", RateOverDistance);
    r.Field("RateOverDistanceMultiplier", _rateOverDistanceMultiplier);
    r.Field("Bursts", Bursts);
    r.Field("Shape", Shape);
    r.Field("ShapeRadius", ShapeRadius);
    r.Field("ShapeAngle", ShapeAngle);
    r.Field("ColourOverLife", ColourOverLife);
    r.Field("EndColour", EndColour);
    r.Field("SizeOverLife", SizeOverLife);
}

}  // namespace Platform
