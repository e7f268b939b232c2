// A timed routine: a C++20 coroutine that runs on a component and waits for frames, time or conditions
// between its steps. This header owns the coroutine type and what it can wait on; running, resuming and
// stopping belong to RoutineScheduler.
#pragma once
#include <coroutine>
#include <functional>
#include <utility>

namespace Platform {

namespace detail {
enum class RoutineWait : unsigned char { Frame, Scaled, Realtime, Until };
// Records what the routine being resumed now waits for, and which coroutine frame to resume.
void SuspendRunningRoutine(std::coroutine_handle<> leaf, RoutineWait wait, float seconds,
                           std::function<bool()> predicate);
void SetRunningLeaf(std::coroutine_handle<> leaf);
void ReportRoutineException();
#ifdef __EMSCRIPTEN__
// Out of line on purpose: the optimiser turns a resume right before a suspension into a tail call,
// which WebAssembly without its tail-call feature cannot make.
[[gnu::noinline]] inline void ResumeAwaiting(std::coroutine_handle<> h) { h.resume(); }
#endif
}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        // The routine that awaits this one, resumed when this one ends.
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        // A routine does nothing until it is started; its first step then runs at once.
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
#ifdef __EMSCRIPTEN__
            // WebAssembly without tail calls cannot hand over symmetrically: resume the awaiting
            // routine from here instead (it is suspended, so it may even destroy this frame).
            void await_suspend(Handle h) noexcept {
                if (auto next = h.promise().continuation) {
                    detail::SetRunningLeaf(next);
                    detail::ResumeAwaiting(next);
                }
            }
#else
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                if (auto next = h.promise().continuation) {
                    detail::SetRunningLeaf(next);
                    return next;
                }
                return std::noop_coroutine();
            }
#endif
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { detail::ReportRoutineException(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    bool IsValid() const { return static_cast<bool>(_handle); }
    // Hands the coroutine frame over (to the scheduler).
    Handle Release() { return std::exchange(_handle, {}); }

    // `co_await OtherRoutine()` runs the other routine to its end, then goes on.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
#ifdef __EMSCRIPTEN__
        void await_suspend(std::coroutine_handle<> parent) noexcept {
            child.promise().continuation = parent;
            detail::SetRunningLeaf(child);
            detail::ResumeAwaiting(child);
        }
#else
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
            child.promise().continuation = parent;
            detail::SetRunningLeaf(child);
            return child;
        }
#endif
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{_handle}; }
    Awaiter operator co_await() const&& noexcept { return Awaiter{_handle}; }

private:
    Handle _handle;
};

// Resumes on the next frame (never in the frame in which it was awaited).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendRunningRoutine(h, detail::RoutineWait::Frame, 0.0f, {});
    }
    void await_resume() const noexcept {}
};

// Resumes once this much scaled game time has passed (never while the time scale is 0).
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendRunningRoutine(h, detail::RoutineWait::Scaled, seconds, {});
    }
    void await_resume() const noexcept {}
};

// Resumes once this much real time has passed, whatever the time scale.
struct WaitSecondsRealtime {
    explicit WaitSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendRunningRoutine(h, detail::RoutineWait::Realtime, seconds, {});
    }
    void await_resume() const noexcept {}
};

// Resumes on the first later frame on which the predicate holds (checked once per frame).
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendRunningRoutine(h, detail::RoutineWait::Until, 0.0f, predicate);
    }
    void await_resume() const noexcept {}
};

}  // namespace Platform
