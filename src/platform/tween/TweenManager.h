// The tween manager of one engine: owns every tween in a flat pool and advances them once per frame in
// the engine's Tweens phase. It attaches itself lazily to Engine::Current() on first use (or through
// For(engine)) and dies with that engine. Tween and Sequence handles are its public face.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace Platform {

class Engine;

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager of the running engine, created and hooked into its Tweens phase on first use. With no
    // engine at all, a stand-alone manager that nothing advances (one error line says so).
    static TweenManager& Current();
    // The manager of a given engine (created and hooked in on first use).
    static TweenManager& For(Engine& engine);

    // One update: scaled tweens move by scaledDelta, unscaled ones by unscaledDelta. The engine calls it;
    // tests and benchmarks may drive a stand-alone manager with it directly.
    void Advance(float scaledDelta, float unscaledDelta);

    // Tweens not yet ended (sequence members are counted with their sequence).
    std::size_t ActiveCount() const;
    int KillTweensOf(const void* target, bool complete);
    int KillAll(bool complete);
    bool IsTweening(const void* target) const;

    // What a tween drives.
    enum class Kind : std::uint8_t {
        Position,
        LocalPosition,
        LocalY,
        Scale,
        Rotation,
        LocalRotation,
        Value,
        Call,
        Sequence
    };

    // Factories used by the Tween and Sequence statics; they start playing on the next Advance.
    // For the rotations `to` holds a quaternion as (x, y, z, w).
    Tween TransformTween(Transform& target, Kind kind, const glm::vec4& to, float duration);
    Tween FloatTween(Object* owner, const void* target, Tween::Getter get, Tween::Setter set, float from,
                     float to, float duration, bool clamp01);
    Tween CallTween(float seconds, Tween::Callback fn, bool unscaled);
    Sequence NewSequence();

private:
    friend class Tween;
    friend class Sequence;
    struct Record;
    struct Child {
        float start;
        std::uint32_t slot;
    };

    static TweenManager* FromId(std::uint32_t id);
    static Record* Resolve(const Tween& handle);

    std::uint32_t Allocate();
    Record& At(std::uint32_t slot) const;
    void Free(std::uint32_t slot);
    void Compact();
    void MarkEnded(Record& r);

    // Playback. Each returns false when a linked target died (the root tween then ends silently).
    bool Step(Record& r, float dt);
    bool GotoLoop(Record& r, int loop, float passTime, bool fire);
    bool ApplyValue(Record& r);
    bool Capture(Record& r);
    bool SequenceGoto(Record& s, int loop, float passTime, bool fire);
    bool SequenceMove(Record& s, float to, bool fire);
    bool ChildGoto(Record& r, float local, bool fire);
    void FireChildComplete(Record& r);
    bool LinkDead(const Record& r) const;
    void Finish(Record& r);
    void KillRecord(Record& r, bool complete);
    float Span(const Record& r) const;

    void AddToSequence(std::uint32_t seqSlot, float time, const Tween& child, bool asJoin);

    std::uint32_t _id;
    std::vector<std::unique_ptr<Record[]>> _chunks;
    std::uint32_t _capacity = 0;
    std::vector<std::uint32_t> _free;
    // Top-level tweens in creation order; ended ones are dropped at the end of each update.
    std::vector<std::uint32_t> _running;
    bool _updating = false;
    bool _needsCompact = false;
    // The root tween being stepped, so callbacks that kill it stop its sequence walk.
    Record* _currentRoot = nullptr;
};

}  // namespace Platform
