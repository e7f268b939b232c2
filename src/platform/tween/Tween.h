// A tween handle: the fluent way to start and steer one tween (move, scale, rotate, fade, value, delayed
// call). Handles are small values that stay safe after the tween has ended; the manager owns the tween.
#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/tween/Ease.h"

namespace Platform {

class Object;
class Transform;
class TweenManager;

// How a tween with several loops starts each new loop: from the beginning, or back the other way.
enum class LoopType : std::uint8_t { Restart, Yoyo };

class Tween {
public:
    using Getter = std::function<float()>;
    using Setter = std::function<void(float)>;
    using Callback = std::function<void()>;

    // An empty handle: every operation on it does nothing and every query reads "not active".
    Tween() = default;

    // Tweens of a transform. Each ends silently (no completion) when the transform's object is destroyed,
    // and is found by KillTweensOf(&transform). Start values are read when the tween first plays.
    static Tween Move(Transform& target, const glm::vec3& worldPosition, float duration);
    static Tween LocalMove(Transform& target, const glm::vec3& localPosition, float duration);
    static Tween LocalMoveY(Transform& target, float localY, float duration);
    static Tween Scale(Transform& target, const glm::vec3& localScale, float duration);
    static Tween Rotate(Transform& target, const glm::quat& worldRotation, float duration);
    static Tween LocalRotate(Transform& target, const glm::quat& localRotation, float duration);

    // Tweens of a float read and written through a getter/setter pair; the start value is read when the
    // tween first plays. With an owner object the tween ends silently once the owner is destroyed and is
    // found by KillTweensOf(&owner); with a plain id it is found by KillTweensOf(id) and the caller keeps
    // the setter's target alive. Fade clamps what it writes to [0, 1].
    static Tween Fade(Object& owner, Getter get, Setter set, float to, float duration);
    static Tween Fade(const void* target, Getter get, Setter set, float to, float duration);
    static Tween Float(Object& owner, Getter get, Setter set, float to, float duration);
    static Tween Float(const void* target, Getter get, Setter set, float to, float duration);
    // A value running from `from` to `to`, handed to onValue every frame.
    static Tween Float(float from, float to, float duration, Setter onValue);

    // Runs fn once after `seconds` of scaled time (real time when unscaled); never inside this call.
    static Tween DelayedCall(float seconds, Callback fn, bool unscaled = false);

    // Kills the top-level tweens whose target is `target` (a Transform*, an owner object or an id).
    // With complete, each jumps to its end and runs its completion first. Returns how many were killed.
    static int KillTweensOf(const void* target, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const void* target);

    // Attaches the tween manager to the running engine (if not yet) and restores the default settings.
    static void Init();
    // The ease of a tween that is given none (OutQuad unless changed).
    static Ease DefaultEase();
    static void SetDefaultEase(Ease ease);

    // --- settings (chainable; they do nothing on a dead tween) ---
    Tween SetEase(Ease ease) const;
    // Waits this long before the tween starts; only before it has started.
    Tween SetDelay(float seconds) const;
    // loops: the number of passes (1 = once, -1 = endless).
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // Advance on real time, unaffected by the time scale.
    Tween SetUpdateUnscaled(bool unscaled = true) const;
    Tween SetTarget(const void* target) const;
    // Ties the tween's life to an object: once it is destroyed the tween ends silently.
    Tween SetLink(Object& object) const;
    Tween OnComplete(Callback fn) const;
    Tween OnUpdate(Callback fn) const;

    // --- control ---
    // Ends the tween. With complete it first jumps to its end and runs its completion callbacks.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }
    void Pause() const;
    void Play() const;

    // --- queries ---
    bool IsActive() const;   // not yet finished, killed or ended with its target
    bool IsPlaying() const;  // active and not paused
    // One pass, or all passes with includeLoops (an endless tween reports one pass).
    float Duration(bool includeLoops = true) const;
    // Time played since the start, delay excluded, loops included.
    float Elapsed() const;
    int CompletedLoops() const;

    friend bool operator==(const Tween& a, const Tween& b) {
        return a._manager == b._manager && a._slot == b._slot && a._generation == b._generation;
    }

protected:
    friend class TweenManager;
    Tween(std::uint32_t manager, std::uint32_t slot, std::uint32_t generation)
        : _manager(manager), _slot(slot), _generation(generation) {}

    std::uint32_t _manager = 0;
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

}  // namespace Platform
