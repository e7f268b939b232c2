/*
 * Drives coroutines through a list of entries, each holding a root frame, the frame to resume next
 * and the wait it is in. Start runs the first step at once; Resume, called in the engine's
 * Routines phase, tests each wait and calls Run when it is over. During a step g_running points at
 * the entry, which is how an awaited wait type reaches the right one through
 * SuspendRunningRoutine. Ended entries leave the list only outside a pass, because Resume walks it
 * by index.
 */
#include "platform/routines/RoutineScheduler.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace Platform {
namespace {
// Frame deltas summed in float land a hair short of a round wait; this much counts as arrived.
constexpr float TIME_EPSILON = 1e-5f;

std::vector<RoutineScheduler*>& Registry() {
    static std::vector<RoutineScheduler*> schedulers;
    return schedulers;
}
// Ids are incremented before use and so start at 1; the 0 in a default RoutineHandle matches no
// scheduler.
std::uint32_t& NextSchedulerId() {
    static std::uint32_t id = 0;
    return id;
}
}  // namespace

struct RoutineScheduler::Entry {
    std::uint64_t id = 0;
    std::weak_ptr<Object> owner;
    // May be dereferenced only while owner has not expired; the address alone does not prove the
    // component still exists.
    const Component* component = nullptr;
    Routine::Handle root;
    // The innermost waiting frame: the root at first, or a child routine while the root awaits it.
    std::coroutine_handle<> leaf;
    detail::RoutineWait wait = detail::RoutineWait::Frame;
    float remaining = 0.0f;
    std::uint64_t suspendedFrame = 0;
    std::function<bool()> predicate;
    bool running = false;
    bool ended = false;
};

namespace {
RoutineScheduler::Entry* g_running = nullptr;
}

namespace detail {
void SuspendRunningRoutine(std::coroutine_handle<> leaf, RoutineWait wait, float seconds,
                           std::function<bool()> predicate) {
    auto* e = g_running;
    if (!e) {
        Log::Error("Routine: waited outside a running routine; it will never resume");
        return;
    }
    e->leaf = leaf;
    e->wait = wait;
    e->remaining = seconds;
    e->predicate = std::move(predicate);
    // The stamp keeps Resume from counting the current frame: a wait begun in frame 7 is first
    // examined in frame 8.
    e->suspendedFrame = Time::FrameCount();
}

void SetRunningLeaf(std::coroutine_handle<> leaf) {
    if (g_running) g_running->leaf = leaf;
}

// The throwing coroutine then reaches its final suspension as in a normal end, so a routine
// awaiting it carries on.
void ReportRoutineException() { Log::Error("Routine: a step threw an exception; the routine ends"); }
}  // namespace detail

RoutineScheduler::RoutineScheduler() : _id(++NextSchedulerId()) { Registry().push_back(this); }

RoutineScheduler::~RoutineScheduler() {
    std::erase(Registry(), this);
    for (auto& e : _entries)
        if (e->root) e->root.destroy();
}

RoutineScheduler& RoutineScheduler::For(Engine& engine) {
    // The phase handler owns the scheduler, so it goes with the engine; see the tween manager for why.
    static std::vector<std::pair<Engine*, std::weak_ptr<RoutineScheduler>>> perEngine;
    // Purging first guarantees that lock() below yields a scheduler, and that a new engine at a
    // dead one's address does not match the old record.
    std::erase_if(perEngine, [](const auto& e) { return e.second.expired(); });
    for (auto& [e, weak] : perEngine)
        if (e == &engine) return *weak.lock();
    auto scheduler = std::make_shared<RoutineScheduler>();
    engine.AddPhaseHandler(FramePhase::Routines, [scheduler] { scheduler->Resume(); });
    perEngine.emplace_back(&engine, scheduler);
    return *scheduler;
}

RoutineScheduler& RoutineScheduler::Current() {
    if (Engine* engine = Engine::Current()) return For(*engine);
    static RoutineScheduler standalone;
    static bool warned = false;
    if (!warned) {
        warned = true;
        Log::Error("Routine: no running engine; routines run their first step and then wait forever");
    }
    return standalone;
}

RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) const {
    if (id == 0) return nullptr;
    // Ended entries are skipped, so a stopped routine counts as not running even before Compact
    // removes it.
    for (auto& e : _entries)
        if (e->id == id && !e->ended) return e.get();
    return nullptr;
}

void RoutineScheduler::Drop(Entry& e) {
    if (e.ended) return;
    e.ended = true;
    // Frees whatever the predicate captured right away, even when the frame itself must wait.
    e.predicate = nullptr;
    if (e.running) return;  // its frame is on the stack; Run destroys it once the step returns
    if (e.root) e.root.destroy();
    e.root = {};
    e.leaf = {};
}

void RoutineScheduler::Run(Entry& e) {
    // A step may start another routine, which nests a Run; restoring the previous entry makes the
    // outer routine's later waits land on its own entry.
    Entry* previous = g_running;
    g_running = &e;
    e.running = true;
    e.leaf.resume();
    e.running = false;
    g_running = previous;
    if (e.root.done()) e.ended = true;
    // Covers both a routine that reached its end and one that was stopped during its own step.
    if (e.ended) {
        e.predicate = nullptr;
        e.root.destroy();
        e.root = {};
        e.leaf = {};
    }
}

void RoutineScheduler::Compact() {
    // A running entry must stay, as Run still uses it after the step returns.
    std::erase_if(_entries, [](const std::unique_ptr<Entry>& e) { return e->ended && !e->running; });
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.IsValid()) {
        Log::Error("Routine: StartRoutine was given no routine");
        return {};
    }
    if (!owner.IsActiveAndEnabled()) {
        std::string name = owner.ObjectPtr() ? owner.GetObject().Name() : owner.Name();
        Log::Error("Routine: cannot start a routine on '" + name +
                   "': its component is not active and enabled");
        return {};
    }
    auto entry = std::make_unique<Entry>();
    entry->id = ++_nextRoutine;
    entry->owner = owner.weak_from_this();
    entry->component = &owner;
    entry->root = routine.Release();
    entry->leaf = entry->root;
    // The entry is heap-allocated, so this reference survives the list growing when the first step
    // starts more routines.
    Entry& e = *entry;
    _entries.push_back(std::move(entry));
    // Copied out before the run, because Compact may delete the entry if the first step was also
    // the last.
    RoutineHandle handle{_id, e.id};
    Run(e);
    if (_inPass == 0) Compact();
    return handle;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (handle.scheduler != _id) return;
    if (Entry* e = Find(handle.id)) {
        Drop(*e);
        if (_inPass == 0) Compact();
    }
}

void RoutineScheduler::StopAll(const Component& owner) {
    // The expiry test keeps a new component from being matched with entries of a dead one that had
    // the same address.
    for (auto& e : _entries)
        if (e->component == &owner && !e->ended && !e->owner.expired()) Drop(*e);
    if (_inPass == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return handle.scheduler == _id && Find(handle.id) != nullptr;
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const auto& e) { return !e->ended; }));
}

void RoutineScheduler::Resume() {
    ++_inPass;
    const std::uint64_t frame = Time::FrameCount();
    // Routines started during this pass have run their first step already; they wait for the next frame.
    const std::size_t n = _entries.size();
    // Indexing rather than iterating is needed because a step may append entries and reallocate
    // the list; the raised _inPass keeps existing positions fixed.
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = *_entries[i];
        if (e.ended || e.running) continue;
        // Expiry is tested first so that a destroyed component is never dereferenced.
        if (e.owner.expired() || !e.component->IsActiveAndEnabled()) {
            Drop(e);
            continue;
        }
        if (e.suspendedFrame >= frame) continue;
        bool ready = false;
        switch (e.wait) {
            case detail::RoutineWait::Frame:
                ready = true;
                break;
            case detail::RoutineWait::Scaled:
                // With a wait of 0.05 and frames of 0.02, remaining goes 0.03, 0.01, -0.01 and the
                // routine resumes on the third frame; the overshoot is not carried into the next
                // wait.
                e.remaining -= Time::DeltaTime();
                ready = e.remaining <= TIME_EPSILON;
                break;
            case detail::RoutineWait::Realtime:
                e.remaining -= Time::UnscaledDeltaTime();
                ready = e.remaining <= TIME_EPSILON;
                break;
            case detail::RoutineWait::Until: {
                auto predicate = e.predicate;  // the predicate may stop this very routine
                ready = !predicate || predicate();
                break;
            }
        }
        // The second look at ended matters: a predicate that stopped its own routine has already
        // had the frame destroyed.
        if (ready && !e.ended) Run(e);
    }
    --_inPass;
    if (_inPass == 0) Compact();
}

namespace {
// Asks each live scheduler, so a handle works whichever engine is current; an ended routine's
// handle finds none.
RoutineScheduler* SchedulerOf(RoutineHandle handle) {
    for (auto* s : Registry())
        if (s->IsRunning(handle)) return s;
    return nullptr;
}
}  // namespace

RoutineHandle StartRoutine(Component& owner, Routine routine) {
    return RoutineScheduler::Current().Start(owner, std::move(routine));
}

void StopRoutine(RoutineHandle handle) {
    if (auto* s = SchedulerOf(handle)) s->Stop(handle);
}

void StopAllRoutines(const Component& owner) {
    // Without an engine this does nothing, rather than have Current() create the standalone
    // scheduler and log its error.
    if (Engine::Current()) RoutineScheduler::Current().StopAll(owner);
}

bool IsRoutineRunning(RoutineHandle handle) { return SchedulerOf(handle) != nullptr; }

}  // namespace Platform
