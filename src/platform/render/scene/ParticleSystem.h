// A CPU particle emitter: emission over time and over travelled distance (each with a multiplier),
// bursts, start values, colour and size over life, gravity, local or world simulation. Deterministic
// through the shared random generator; it simulates in its per-frame hook and draws nothing itself
// (ParticleSystemRenderer carries the material, the render world collects the particles).
#pragma once
#include <span>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/render/DrawItem.h"
#include "platform/scene/Component.h"
#include "platform/scene/EnumNames.h"

namespace Platform {

enum class ParticleSpace { Local, World };
enum class ParticleShape { Point, Sphere, Cone };

template <>
struct EnumNames<ParticleSpace> {
    static std::span<const char* const> Get() {
        static const char* const names[] = {"Local", "World"};
        return names;
    }
};
template <>
struct EnumNames<ParticleShape> {
    static std::span<const char* const> Get() {
        static const char* const names[] = {"Point", "Sphere", "Cone"};
        return names;
    }
};

struct ParticleBurst {
    float Time = 0.0f;  // seconds into each cycle of the system
    int Count = 10;
    int Cycles = 1;  // how many times it repeats within a cycle of the system
    float Interval = 0.01f;

    template <class V>
    void Fields(V& v) {
        v("Time", Time);
        v("Count", Count);
        v("Cycles", Cycles);
        v("Interval", Interval);
    }
};

// One live particle. Position and velocity are in the simulation space.
struct ParticleState {
    glm::vec3 Position{0.0f};
    glm::vec3 Velocity{0.0f};
    float Age = 0.0f;
    float Lifetime = 1.0f;
    float StartSize = 0.1f;
    glm::vec4 StartColour{1.0f};
};

class ParticleSystem;

// A handle on a system's emission settings that stays safe when the system is destroyed (reads give
// 0, writes do nothing), so it can be kept in a field.
class ParticleEmission {
public:
    ParticleEmission() = default;
    explicit ParticleEmission(ParticleSystem* system);
    bool Valid() const { return static_cast<bool>(_system); }
    float RateOverTimeMultiplier() const;
    void SetRateOverTimeMultiplier(float v) const;
    float RateOverDistanceMultiplier() const;
    void SetRateOverDistanceMultiplier(float v) const;
    bool Enabled() const;
    void SetEnabled(bool v) const;

private:
    Ref<ParticleSystem> _system;
};

class ParticleSystem : public Component {
public:
    // --- authored settings (ranges are [min, max], drawn per particle) ---
    float Duration = 5.0f;
    bool Looping = true;
    bool PlayOnAwake = true;  // also restarts whenever the object is activated again
    glm::vec2 StartLifetime{5.0f, 5.0f};
    glm::vec2 StartSpeed{5.0f, 5.0f};
    glm::vec2 StartSize{1.0f, 1.0f};
    glm::vec4 StartColour{1.0f};
    float GravityModifier = 0.0f;
    ParticleSpace SimulationSpace = ParticleSpace::Local;
    int MaxParticles = 1000;
    bool UseUnscaledTime = false;

    bool EmissionEnabled = true;
    float RateOverTime = 10.0f;     // particles per second, times its multiplier
    float RateOverDistance = 0.0f;  // particles per world unit travelled, times its multiplier
    std::vector<ParticleBurst> Bursts;

    ParticleShape Shape = ParticleShape::Cone;
    float ShapeRadius = 1.0f;
    float ShapeAngle = 25.0f;  // cone half-angle, degrees, around the emitter's +Z

    bool ColourOverLife = false;
    glm::vec4 EndColour{1.0f};    // multiplier reached at the end of a particle's life (from white)
    AnimationCurve SizeOverLife;  // size multiplier over normalised age; empty = 1

    // --- emission multipliers ---
    float RateOverTimeMultiplier() const { return _rateOverTimeMultiplier; }
    void SetRateOverTimeMultiplier(float v) { _rateOverTimeMultiplier = v; }
    float RateOverDistanceMultiplier() const { return _rateOverDistanceMultiplier; }
    void SetRateOverDistanceMultiplier(float v) { _rateOverDistanceMultiplier = v; }
    ParticleEmission Emission() { return ParticleEmission(this); }

    // --- playback ---
    void Play();
    // Stops emitting; with clear, the live particles vanish too (otherwise they live out their lives).
    void Stop(bool clear = false);
    void Clear();
    // Emits count particles at once (outside the cap's reach only by MaxParticles).
    void Emit(int count);
    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const { return _playing && !_finished; }
    bool IsAlive() const { return IsEmitting() || !_particles.empty(); }
    float SystemTime() const { return _time; }
    // Advances the simulation; the per-frame hook calls it with the frame's delta.
    void Simulate(float dt);

    // --- output ---
    const std::vector<ParticleState>& Particles() const { return _particles; }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    // The live particles in world space with their current size and colour, appended to out.
    void CollectParticles(std::vector<Particle>& out) const;

    static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& g);
    // The share of the particles every system emits (0..1; 1, the default, is all the authored ones):
    // the drawing quality lowers it on slow devices.
    static float Density();
    static void SetDensity(float density);

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnFrame() override;

private:
    void Restart();
    void EmitAt(int count, const glm::vec3& worldEmitterPos, float ageAdvance);
    void FireBursts(float from, float to);

    float _rateOverTimeMultiplier = 1.0f;
    float _rateOverDistanceMultiplier = 1.0f;
    std::vector<ParticleState> _particles;
    bool _playing = false;
    bool _finished = false;
    float _time = 0.0f;
    float _timeAccumulator = 0.0f;
    float _distanceAccumulator = 0.0f;
    float _densityCarry = 0.0f;
    glm::vec3 _lastPosition{0.0f};
    bool _hasLastPosition = false;
};

}  // namespace Platform
