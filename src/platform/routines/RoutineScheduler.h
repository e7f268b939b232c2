// Runs timed routines on components and resumes them once per frame in the engine's Routines phase. It
// attaches itself lazily to Engine::Current() on first use (or through For(engine)) and dies with it.
// A routine lives only while its component is active and enabled: when the component or its object is
// destroyed, deactivated or disabled, the routine is stopped for good (not paused), checked each frame.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/routines/Routine.h"

namespace Platform {

class Component;
class Engine;
class Object;

// Names one started routine; a plain value that stays safe to keep and to stop after the routine ended.
struct RoutineHandle {
    std::uint32_t scheduler = 0;
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // The scheduler of the running engine, created and hooked into its Routines phase on first use.
    static RoutineScheduler& Current();
    static RoutineScheduler& For(Engine& engine);

    // Runs the routine's first step at once and returns its handle. A component that is not active and
    // enabled cannot run routines: one error line, the routine is dropped, the handle is empty.
    RoutineHandle Start(Component& owner, Routine routine);
    // Stops a routine (nothing if it has ended); a routine that stops itself ends at its next wait.
    void Stop(RoutineHandle handle);
    void StopAll(const Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t RunningCount() const;

    // The frame's pass: drops routines whose component is gone or idle, resumes those whose wait is over.
    void Resume();

    // One started routine (internal; public so the awaiters can reach the one being resumed).
    struct Entry;

private:
    Entry* Find(std::uint64_t id) const;
    void Run(Entry& e);
    void Drop(Entry& e);
    void Compact();

    std::uint32_t _id;
    std::uint64_t _nextRoutine = 0;
    std::vector<std::unique_ptr<Entry>> _entries;
    int _inPass = 0;
};

// Shortcuts on the running engine's scheduler.
RoutineHandle StartRoutine(Component& owner, Routine routine);
void StopRoutine(RoutineHandle handle);
void StopAllRoutines(const Component& owner);
bool IsRoutineRunning(RoutineHandle handle);

}  // namespace Platform
