/*
 * Plays tweens from a pool of records that handles name by manager id, slot and generation.
 * Factories fill a record and queue it in _running; on each Advance, Step turns elapsed time into
 * a loop and a pass time, GotoLoop captures the start value on first use and writes the eased one,
 * and Finish runs the completions. A sequence is a record whose children leave the top-level walk
 * and are positioned by its play head instead. User callbacks can start, kill or complete tweens
 * during a step, so ended records are only marked, and Compact releases them when the outermost
 * Advance is done.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace Platform {
namespace {
constexpr std::uint32_t NO_SLOT = 0xFFFFFFFFu;
constexpr std::uint32_t CHUNK_BITS = 10;
constexpr std::uint32_t CHUNK_SIZE = 1u << CHUNK_BITS;
// Frame deltas summed in float land a hair short of a round duration; this much counts as arrived.
constexpr float TIME_EPSILON = 1e-5f;

Ease g_defaultEase = Ease::OutQuad;

// The first TweenManager constructor builds this static before the manager itself is complete. It
// is therefore destroyed after a static manager such as the standalone one, whose destructor still
// needs it.
std::vector<TweenManager*>& Registry() {
    static std::vector<TweenManager*> managers;
    return managers;
}
std::uint32_t& NextManagerId() {
    static std::uint32_t id = 0;
    return id;
}

// The glm::quat constructor takes w first while the vec4 keeps it last, so these two helpers must
// change together.
glm::quat ToQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec4 FromQuat(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
}  // namespace

// Killed means ended but still holding its slot: handles resolve to it and its last position can
// be read until the slot is freed.
enum class RecordState : std::uint8_t { Free, Alive, Killed };

// A frame reads the first two cache lines of a record only: scalars, target and link in the first,
// values and setter in the second; everything else sits behind them.
struct alignas(64) TweenManager::Record {
    RecordState state = RecordState::Free;
    Kind kind = Kind::Call;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool paused = false;
    bool started = false;
    // Tells a tween without a link from one whose target is gone, since an empty weak_ptr also
    // reads as expired.
    bool linked = false;
    bool clamp01 = false;
    bool hasUpdate = false;
    // Either -1 for endless or at least 1; SetLoops keeps it so and Span relies on it.
    std::int32_t loops = 1;
    std::int32_t loopIndex = 0;
    // Slot of the owning sequence. Top-level walks skip a record that has one.
    std::uint32_t parent = NO_SLOT;
    float delay = 0.0f;
    float delayElapsed = 0.0f;
    float duration = 0.0f;
    // Counts up from 0 to duration on every pass, also on the way back of a yoyo; ApplyValue or
    // SequenceGoto does the mirroring.
    float passTime = 0.0f;
    Transform* transform = nullptr;
    std::weak_ptr<Object> link;
    // Filled by Capture when the tween first plays, except for a value tween without a getter.
    // Single floats use x only.
    glm::vec4 from{0.0f};
    glm::vec4 to{0.0f};
    Tween::Setter setter;
    // Colder: handles, set-up, callbacks and sequences.
    std::uint32_t generation = 1;
    // Sequences: the play head within the current pass (-1 = before the start).
    float seqPos = -1.0f;
    float lastInsert = 0.0f;
    const void* target = nullptr;
    Tween::Getter getter;
    Tween::Callback call;
    Tween::Callback onComplete;
    Tween::Callback onUpdate;
    std::vector<Child> children;
};

// --- registry and engine attachment ---------------------------------------------------------------

TweenManager::TweenManager() : _id(++NextManagerId()) { Registry().push_back(this); }

// Once unregistered, FromId returns null for this id, so handles left over from this manager
// resolve to nothing.
TweenManager::~TweenManager() { std::erase(Registry(), this); }

TweenManager* TweenManager::FromId(std::uint32_t id) {
    // Ids start at 1, which leaves 0 for a default-constructed handle.
    if (id == 0) return nullptr;
    for (auto* m : Registry())
        if (m->_id == id) return m;
    return nullptr;
}

TweenManager& TweenManager::For(Engine& engine) {
    // The phase handler owns the manager, so the manager goes when the engine drops its handlers; the
    // weak entry then reads as expired even if a new engine is later built at the same address.
    static std::vector<std::pair<Engine*, std::weak_ptr<TweenManager>>> perEngine;
    // Purging first also means that lock() below cannot return null.
    std::erase_if(perEngine, [](const auto& e) { return e.second.expired(); });
    for (auto& [e, weak] : perEngine)
        if (e == &engine) return *weak.lock();
    auto manager = std::make_shared<TweenManager>();
    engine.AddPhaseHandler(FramePhase::Tweens,
                           [manager] { manager->Advance(Time::DeltaTime(), Time::UnscaledDeltaTime()); });
    perEngine.emplace_back(&engine, manager);
    return *manager;
}

TweenManager& TweenManager::Current() {
    if (Engine* engine = Engine::Current()) return For(*engine);
    // Handles made here carry this manager's id and keep reaching it, but once an engine is
    // current the static calls such as KillTweensOf search the engine's manager instead.
    static TweenManager standalone;
    static bool warned = false;
    if (!warned) {
        warned = true;
        Log::Error("Tween: no running engine; tweens are kept but nothing advances them");
    }
    return standalone;
}

// --- pool ------------------------------------------------------------------------------------------

TweenManager::Record& TweenManager::At(std::uint32_t slot) const {
    // Slot 2500 is chunk 2, entry 452. Growing the pool adds a chunk and moves no record, so a
    // Record& stays valid while a callback allocates more tweens; a plain vector of records would
    // break that.
    return _chunks[slot >> CHUNK_BITS][slot & (CHUNK_SIZE - 1)];
}

std::uint32_t TweenManager::Allocate() {
    std::uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        if (_capacity % CHUNK_SIZE == 0) _chunks.push_back(std::make_unique<Record[]>(CHUNK_SIZE));
        slot = _capacity++;
    }
    Record& r = At(slot);
    // The generation outlives the reset; starting again from 1 would let an old handle match the
    // new tween.
    std::uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.state = RecordState::Alive;
    r.ease = g_defaultEase;
    _running.push_back(slot);
    return slot;
}

void TweenManager::Free(std::uint32_t slot) {
    Record& r = At(slot);
    // Children go first, because resetting r below destroys the list being walked.
    for (const Child& c : r.children) Free(c.slot);
    std::uint32_t generation = r.generation + 1;
    if (generation == 0) generation = 1;  // 0 never matches a live record
    r = Record{};                         // drops the callbacks and whatever they captured
    r.generation = generation;
    _free.push_back(slot);
}

TweenManager::Record* TweenManager::Resolve(const Tween& handle) {
    TweenManager* m = FromId(handle._manager);
    if (!m || handle._slot >= m->_capacity) return nullptr;
    Record& r = m->At(handle._slot);
    // A Killed record still resolves, so Elapsed and CompletedLoops work inside a completion
    // callback; callers that need a live tween test the state themselves.
    if (r.generation != handle._generation || r.state == RecordState::Free) return nullptr;
    return &r;
}

void TweenManager::MarkEnded(Record& r) {
    // The record is not freed here because callers up the stack, such as Step or SequenceMove, may
    // still hold references to it.
    r.state = RecordState::Killed;
    _needsCompact = true;
}

void TweenManager::Compact() {
    _needsCompact = false;
    // Survivors slide down in place, which keeps the update order: 5, 7, 9 with 7 killed becomes
    // 5, 9.
    std::size_t w = 0;
    for (std::uint32_t slot : _running) {
        Record& r = At(slot);
        if (r.parent != NO_SLOT) continue;  // now owned by its sequence
        if (r.state == RecordState::Killed) {
            Free(slot);
            continue;
        }
        _running[w++] = slot;
    }
    _running.resize(w);
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t n = 0;
    for (std::uint32_t slot : _running) {
        const Record& r = At(slot);
        if (r.state == RecordState::Alive && r.parent == NO_SLOT) ++n;
    }
    return n;
}

// --- factories -------------------------------------------------------------------------------------

Tween TweenManager::TransformTween(Transform& target, Kind kind, const glm::vec4& to, float duration) {
    std::uint32_t slot = Allocate();
    Record& r = At(slot);
    r.kind = kind;
    r.transform = &target;
    r.target = &target;
    r.link = target.weak_from_this();
    r.linked = true;
    r.to = to;
    r.duration = std::max(duration, 0.0f);
    return Tween(_id, slot, r.generation);
}

Tween TweenManager::FloatTween(Object* owner, const void* target, Tween::Getter get, Tween::Setter set,
                               float from, float to, float duration, bool clamp01) {
    std::uint32_t slot = Allocate();
    Record& r = At(slot);
    r.kind = Kind::Value;
    r.target = owner ? static_cast<const void*>(owner) : target;
    if (owner) {
        r.link = owner->weak_from_this();
        r.linked = true;
    }
    r.getter = std::move(get);
    r.setter = std::move(set);
    // Lasts only for a tween with no getter; otherwise Capture overwrites it.
    r.from.x = from;
    r.to.x = to;
    r.clamp01 = clamp01;
    r.duration = std::max(duration, 0.0f);
    return Tween(_id, slot, r.generation);
}

Tween TweenManager::CallTween(float seconds, Tween::Callback fn, bool unscaled) {
    std::uint32_t slot = Allocate();
    Record& r = At(slot);
    r.kind = Kind::Call;
    r.call = std::move(fn);
    r.unscaled = unscaled;
    // The wait is the tween's duration, so the callback runs when the tween finishes; 0 seconds
    // means the next Advance.
    r.duration = std::max(seconds, 0.0f);
    return Tween(_id, slot, r.generation);
}

Sequence TweenManager::NewSequence() {
    std::uint32_t slot = Allocate();
    Record& r = At(slot);
    r.kind = Kind::Sequence;
    return Sequence(_id, slot, r.generation);
}

// --- playback --------------------------------------------------------------------------------------

float TweenManager::Span(const Record& r) const {
    // With delay 0.5, duration 2 and 3 loops this is 6.5.
    return r.delay + r.duration * static_cast<float>(r.loops < 0 ? 1 : r.loops);
}

bool TweenManager::LinkDead(const Record& r) const {
    if (r.linked && r.link.expired()) return true;
    if (r.kind == Kind::Sequence)
        for (const Child& c : r.children) {
            // One destroyed target makes the whole sequence dead, at any nesting depth, unless
            // that item was already killed.
            const Record& child = At(c.slot);
            if (child.state == RecordState::Alive && LinkDead(child)) return true;
        }
    return false;
}

bool TweenManager::Capture(Record& r) {
    // A false result passes up to Advance or KillRecord, which ends the tween without running its
    // completions.
    if (r.linked && r.link.expired()) return false;
    // Because the read waits for first play, a move that follows another in a sequence starts
    // where the first one left the target.
    switch (r.kind) {
        case Kind::Position:
            r.from = glm::vec4(r.transform->Position(), 0.0f);
            break;
        case Kind::LocalPosition:
            r.from = glm::vec4(r.transform->LocalPosition(), 0.0f);
            break;
        case Kind::LocalY:
            r.from.x = r.transform->LocalPosition().y;
            break;
        case Kind::Scale:
            r.from = glm::vec4(r.transform->LocalScale(), 0.0f);
            break;
        case Kind::Rotation:
            r.from = FromQuat(r.transform->Rotation());
            break;
        case Kind::LocalRotation:
            r.from = FromQuat(r.transform->LocalRotation());
            break;
        case Kind::Value:
            if (r.getter) r.from.x = r.getter();
            break;
        case Kind::Call:
        case Kind::Sequence:
            break;
    }
    r.started = true;
    return true;
}

bool TweenManager::ApplyValue(Record& r) {
    // Checked again although Advance has looked already: a getter or an earlier item's callback
    // may have destroyed the target since.
    if (r.linked && r.link.expired()) return false;
    // A zero-length tween lands on its end value.
    float t = r.duration > 0.0f ? r.passTime / r.duration : 1.0f;
    // The flip comes before easing, so the way back retraces the same curve: 0.25 into an odd pass
    // eases 0.75.
    if (r.loopType == LoopType::Yoyo && (r.loopIndex & 1)) t = 1.0f - t;
    float e = EaseValue(r.ease, t);
    switch (r.kind) {
        case Kind::Position:
            r.transform->SetPosition(glm::mix(glm::vec3(r.from), glm::vec3(r.to), e));
            break;
        case Kind::LocalPosition:
            r.transform->SetLocalPosition(glm::mix(glm::vec3(r.from), glm::vec3(r.to), e));
            break;
        case Kind::LocalY: {
            glm::vec3 p = r.transform->LocalPosition();
            p.y = r.from.x + (r.to.x - r.from.x) * e;
            r.transform->SetLocalPosition(p);
            break;
        }
        case Kind::Scale:
            r.transform->SetLocalScale(glm::mix(glm::vec3(r.from), glm::vec3(r.to), e));
            break;
        case Kind::Rotation:
            // glm::slerp takes the shorter arc, so one tween cannot turn by more than 180 degrees.
            r.transform->SetRotation(glm::slerp(ToQuat(r.from), ToQuat(r.to), e));
            break;
        case Kind::LocalRotation:
            r.transform->SetLocalRotation(glm::slerp(ToQuat(r.from), ToQuat(r.to), e));
            break;
        case Kind::Value: {
            float v = r.from.x + (r.to.x - r.from.x) * e;
            // Back and Elastic overshoot, so clamping the end value alone would not keep the
            // result in range.
            if (r.clamp01) v = std::clamp(v, 0.0f, 1.0f);
            if (r.setter) r.setter(v);
            break;
        }
        case Kind::Call:
        case Kind::Sequence:
            break;
    }
    return true;
}

bool TweenManager::GotoLoop(Record& r, int loop, float passTime, bool fire) {
    // A sequence skips ApplyValue, so its own ease has no effect on the play head.
    if (r.kind == Kind::Sequence) return SequenceGoto(r, loop, passTime, fire);
    if (!r.started && !Capture(r)) return false;
    r.loopIndex = loop;
    r.passTime = passTime;
    return ApplyValue(r);
}

bool TweenManager::SequenceGoto(Record& s, int loop, float passTime, bool fire) {
    // Set before the items run, so AddToSequence refuses changes to the list from their callbacks.
    s.started = true;
    const bool yoyo = s.loopType == LoopType::Yoyo;
    // Passes are played one by one so that a long frame does not skip callbacks. With duration 2,
    // going from pass 0 to 0.5 into pass 1 moves the head to 2, then to 1.5 for yoyo, or silently
    // to -1 and on to 0.5 for restart.
    while (s.loopIndex < loop) {
        // Finish the current pass, then turn around (yoyo) or rewind to the start (restart).
        float end = (yoyo && (s.loopIndex & 1)) ? 0.0f : s.duration;
        if (!SequenceMove(s, end, fire)) return false;
        // A callback ended the top-level tween. Returning true leaves its state as it is; false is
        // kept for a lost target.
        if (_currentRoot && _currentRoot->state != RecordState::Alive) return true;
        ++s.loopIndex;
        // The rewind goes to -1, not 0, because a callback at time 0 fires only when the head
        // comes from below it.
        if (!yoyo && !SequenceMove(s, -1.0f, false)) return false;
    }
    s.loopIndex = loop;
    s.passTime = passTime;
    float head = (yoyo && (loop & 1)) ? s.duration - passTime : passTime;
    return SequenceMove(s, head, fire);
}

bool TweenManager::SequenceMove(Record& s, float to, bool fire) {
    const float from = s.seqPos;
    s.seqPos = to;
    if (from == to) return true;
    const bool forward = to > from;
    const float lo = std::min(from, to);
    const float hi = std::max(from, to);
    const std::size_t n = s.children.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Backwards, earlier items are visited last so their start values win on shared properties.
        const Child c = s.children[forward ? i : n - 1 - i];
        Record& child = At(c.slot);
        if (child.state != RecordState::Alive) continue;
        const float start = c.start;
        const float end = start + Span(child);
        // Items that only touch the stretch are kept, so one the head jumps past still gets its
        // end value: an item ending at 3 is visited on a move from 2.9 to 3.2.
        if (hi < start || lo > end) continue;
        if (!forward && !child.started) continue;
        if (!ChildGoto(child, to - start, fire && forward)) return false;
        // Fires once per forward crossing: for an end at 2, moving 1.9 to 2 fires and 2 to 2.1
        // does not. The last item needs no tolerance, since AddToSequence computes the sequence's
        // duration with the same sum as end and Step snaps to it, as long as the item's settings
        // have not changed since.
        if (fire && forward && from < end && to >= end) {
            FireChildComplete(child);
            if (_currentRoot && _currentRoot->state != RecordState::Alive) return true;
        }
    }
    return true;
}

bool TweenManager::ChildGoto(Record& r, float local, bool fire) {
    float t = local - r.delay;
    if (r.kind == Kind::Sequence && local < 0.0f) {
        // Rewound to before this nested sequence: rewind its own content too.
        if (!r.started) return true;
        r.loopIndex = 0;
        r.passTime = 0.0f;
        return SequenceMove(r, -1.0f, false);
    }
    if (t < 0.0f) {
        // Before the end of its delay, an item that has not played stays untouched, while one that
        // has goes back to its start value.
        if (!r.started) return true;
        t = 0.0f;
    }
    const int passes = r.loops < 0 ? 1 : std::max(r.loops, 1);
    int loop = 0;
    float pass = 0.0f;
    if (r.duration > 0.0f) {
        // With duration 2 and 3 passes, t = 5 gives pass 2 at 1. At t = 6 the division gives 3,
        // and the cap turns that into the end of pass 2.
        loop = std::min(static_cast<int>(t / r.duration), passes - 1);
        pass = std::clamp(t - static_cast<float>(loop) * r.duration, 0.0f, r.duration);
    } else {
        loop = passes - 1;
    }
    return GotoLoop(r, loop, pass, fire);
}

void TweenManager::FireChildComplete(Record& r) {
    // Copies, so a callback that re-sets its own tween's callbacks stays well-defined.
    if (r.call) {
        // It is not moved out either, as a looping sequence runs it again on its next pass.
        auto fn = r.call;
        fn();
    }
    if (r.onComplete) {
        auto fn = r.onComplete;
        fn();
    }
}

void TweenManager::Finish(Record& r) {
    // Ended first, so the callbacks see IsActive() as false and a Kill from inside them does
    // nothing. Moving them out of the record makes them run once.
    MarkEnded(r);
    auto call = std::move(r.call);
    auto done = std::move(r.onComplete);
    r.call = nullptr;
    r.onComplete = nullptr;
    if (call) call();
    if (done) done();
}

bool TweenManager::Step(Record& r, float dt) {
    if (r.delayElapsed < r.delay) {
        // Time left over from the delay goes into the tween: delay 0.5, waited 0.4 and dt 0.3 play
        // 0.2. The max() covers arriving up to TIME_EPSILON early.
        r.delayElapsed += dt;
        if (r.delayElapsed < r.delay - TIME_EPSILON) return true;
        dt = std::max(r.delayElapsed - r.delay, 0.0f);
        r.delayElapsed = r.delay;
    }
    int loop = r.loopIndex;
    float pass = r.passTime + dt;
    bool finished = false;
    // Finishes on its first step, endless or not, because subtracting a zero duration in the loop
    // below would never end.
    if (r.duration <= TIME_EPSILON) {
        loop = r.loops < 0 ? r.loopIndex : std::max(r.loops, 1) - 1;
        pass = r.duration;
        finished = true;
    } else {
        // A long frame can cover several passes: with duration 1, a pass time of 2.3 becomes 0.3
        // two passes later. A plain tween jumps straight there, while a sequence plays through
        // each pass in SequenceGoto.
        while (pass >= r.duration - TIME_EPSILON) {
            if (r.loops >= 0 && loop >= r.loops - 1) {
                pass = r.duration;
                finished = true;
                break;
            }
            pass = std::max(pass - r.duration, 0.0f);
            ++loop;
        }
    }
    if (!GotoLoop(r, loop, pass, true)) return false;
    // A setter or a sequence item's callback may have killed the tween; going on would run its
    // update and completion callbacks after that.
    if (r.state != RecordState::Alive) return true;
    if (r.hasUpdate) {
        auto fn = r.onUpdate;
        fn();
        if (r.state != RecordState::Alive) return true;
    }
    if (finished) Finish(r);
    return true;
}

void TweenManager::Advance(float scaledDelta, float unscaledDelta) {
    // A callback may call Advance again. Only the outermost call compacts, because an inner one
    // would shift _running under the outer loop.
    const bool outer = !_updating;
    _updating = true;
    // Tweens created by callbacks during this update start on the next one.
    const std::size_t n = _running.size();
    constexpr std::size_t AHEAD = 8;
    // Walks by index, since a callback that starts a tween can make _running reallocate.
    for (std::size_t i = 0; i < n; ++i) {
        if (i + AHEAD < n) {
            // The walk is bound by memory, not arithmetic: ask for both hot lines of a later record early.
            const char* next = reinterpret_cast<const char*>(&At(_running[i + AHEAD]));
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
        }
        Record& r = At(_running[i]);
        if (r.state != RecordState::Alive || r.parent != NO_SLOT || r.paused) continue;
        // Comes before Step so that a tween still waiting out its delay also ends when its target
        // is gone.
        if (LinkDead(r)) {
            MarkEnded(r);
            continue;
        }
        // Saved because a callback can complete another tween or nest an Advance, and each of
        // those sets its own root.
        Record* previousRoot = _currentRoot;
        _currentRoot = &r;
        if (!Step(r, r.unscaled ? unscaledDelta : scaledDelta)) MarkEnded(r);
        _currentRoot = previousRoot;
    }
    if (outer) {
        _updating = false;
        if (_needsCompact) Compact();
    }
}

// --- kill ------------------------------------------------------------------------------------------

void TweenManager::KillRecord(Record& r, bool complete) {
    if (r.state != RecordState::Alive) return;
    // An item of a sequence is only marked: its sequence skips it from then on and does not run
    // its completion.
    if (!complete || r.parent != NO_SLOT) {
        MarkEnded(r);
        return;
    }
    if (LinkDead(r)) {
        MarkEnded(r);
        return;
    }
    Record* previousRoot = _currentRoot;
    _currentRoot = &r;
    // Skips what is left of the delay; GotoLoop still captures the start value if the tween has
    // not played yet.
    r.delayElapsed = r.delay;
    // An endless tween ends with its current pass. A finite one goes to the end of its last pass,
    // so a yoyo of 2 lands on its start value.
    const int loop = r.loops < 0 ? r.loopIndex : std::max(r.loops, 1) - 1;
    bool ok = GotoLoop(r, loop, r.duration, true);
    _currentRoot = previousRoot;
    if (!ok) {
        MarkEnded(r);
        return;
    }
    // False when a callback fired by the jump has already ended the tween, which keeps its
    // completions from running twice.
    if (r.state == RecordState::Alive) Finish(r);
}

int TweenManager::KillTweensOf(const void* target, bool complete) {
    // Delayed calls, sequences and from-to values have no target by default, so a null here would
    // match all of those.
    if (!target) return 0;
    int killed = 0;
    // Fixed before the loop, so tweens started by completion callbacks survive this call.
    const std::size_t n = _running.size();
    for (std::size_t i = 0; i < n; ++i) {
        Record& r = At(_running[i]);
        if (r.state != RecordState::Alive || r.parent != NO_SLOT || r.target != target) continue;
        KillRecord(r, complete);
        ++killed;
    }
    return killed;
}

int TweenManager::KillAll(bool complete) {
    int killed = 0;
    const std::size_t n = _running.size();
    for (std::size_t i = 0; i < n; ++i) {
        Record& r = At(_running[i]);
        if (r.state != RecordState::Alive || r.parent != NO_SLOT) continue;
        KillRecord(r, complete);
        ++killed;
    }
    return killed;
}

bool TweenManager::IsTweening(const void* target) const {
    if (!target) return false;
    for (std::uint32_t slot : _running) {
        const Record& r = At(slot);
        // The link test makes a tween of a destroyed target read as gone at once, before the next
        // Advance marks it.
        if (r.state == RecordState::Alive && r.parent == NO_SLOT && r.target == target && !LinkDead(r))
            return true;
    }
    return false;
}

// --- sequences -------------------------------------------------------------------------------------

void TweenManager::AddToSequence(std::uint32_t seqSlot, float time, const Tween& handle, bool asJoin) {
    Record& seq = At(seqSlot);
    if (seq.state != RecordState::Alive || seq.started) {
        Log::Error("Sequence: cannot add to a sequence that has started or ended");
        return;
    }
    Record* child = Resolve(handle);
    // The manager must match, because a child is stored as a bare slot number that means nothing
    // in another pool.
    if (!child || child->state != RecordState::Alive || handle._manager != _id) {
        Log::Error("Sequence: cannot add a tween that has ended");
        return;
    }
    if (child == &seq || child->parent != NO_SLOT || child->started || child->delayElapsed > 0.0f) {
        Log::Error("Sequence: a tween can join one sequence only, before it has started");
        return;
    }
    float start = asJoin ? seq.lastInsert : std::max(time, 0.0f);
    // From here on the top-level walks skip the tween; the flag makes the next Advance drop it
    // from _running.
    child->parent = seqSlot;
    _needsCompact = true;
    seq.children.push_back({start, handle._slot});
    seq.lastInsert = start;
    // The max() keeps a shorter joined item from cutting the timeline: a 3 second item joined by
    // one of 1 second leaves it at 3. The span is read once, so delay and loops must be set before
    // the tween is added.
    seq.duration = std::max(seq.duration, start + Span(*child));
}

// --- Tween handle ----------------------------------------------------------------------------------

Tween Tween::Move(Transform& target, const glm::vec3& worldPosition, float duration) {
    return TweenManager::Current().TransformTween(target, TweenManager::Kind::Position,
                                                  glm::vec4(worldPosition, 0.0f), duration);
}
Tween Tween::LocalMove(Transform& target, const glm::vec3& localPosition, float duration) {
    return TweenManager::Current().TransformTween(target, TweenManager::Kind::LocalPosition,
                                                  glm::vec4(localPosition, 0.0f), duration);
}
Tween Tween::LocalMoveY(Transform& target, float localY, float duration) {
    return TweenManager::Current().TransformTween(target, TweenManager::Kind::LocalY,
                                                  glm::vec4(localY, 0, 0, 0), duration);
}
Tween Tween::Scale(Transform& target, const glm::vec3& localScale, float duration) {
    return TweenManager::Current().TransformTween(target, TweenManager::Kind::Scale,
                                                  glm::vec4(localScale, 0.0f), duration);
}
Tween Tween::Rotate(Transform& target, const glm::quat& worldRotation, float duration) {
    return TweenManager::Current().TransformTween(target, TweenManager::Kind::Rotation,
                                                  FromQuat(worldRotation), duration);
}
Tween Tween::LocalRotate(Transform& target, const glm::quat& localRotation, float duration) {
    return TweenManager::Current().TransformTween(target, TweenManager::Kind::LocalRotation,
                                                  FromQuat(localRotation), duration);
}
Tween Tween::Fade(Object& owner, Getter get, Setter set, float to, float duration) {
    return TweenManager::Current().FloatTween(&owner, nullptr, std::move(get), std::move(set), 0.0f,
                                              std::clamp(to, 0.0f, 1.0f), duration, true);
}
Tween Tween::Fade(const void* target, Getter get, Setter set, float to, float duration) {
    return TweenManager::Current().FloatTween(nullptr, target, std::move(get), std::move(set), 0.0f,
                                              std::clamp(to, 0.0f, 1.0f), duration, true);
}
Tween Tween::Float(Object& owner, Getter get, Setter set, float to, float duration) {
    return TweenManager::Current().FloatTween(&owner, nullptr, std::move(get), std::move(set), 0.0f, to,
                                              duration, false);
}
Tween Tween::Float(const void* target, Getter get, Setter set, float to, float duration) {
    return TweenManager::Current().FloatTween(nullptr, target, std::move(get), std::move(set), 0.0f, to,
                                              duration, false);
}
Tween Tween::Float(float from, float to, float duration, Setter onValue) {
    // Without a target, only its handle or KillAll can end it early, unless SetTarget gives it
    // one.
    return TweenManager::Current().FloatTween(nullptr, nullptr, {}, std::move(onValue), from, to, duration,
                                              false);
}
Tween Tween::DelayedCall(float seconds, Callback fn, bool unscaled) {
    return TweenManager::Current().CallTween(seconds, std::move(fn), unscaled);
}
int Tween::KillTweensOf(const void* target, bool complete) {
    return TweenManager::Current().KillTweensOf(target, complete);
}
int Tween::KillAll(bool complete) { return TweenManager::Current().KillAll(complete); }
bool Tween::IsTweening(const void* target) { return TweenManager::Current().IsTweening(target); }

void Tween::Init() {
    TweenManager::Current();
    g_defaultEase = Ease::OutQuad;
}
Ease Tween::DefaultEase() { return g_defaultEase; }
// Read by Allocate, so tweens that already exist keep their ease.
void Tween::SetDefaultEase(Ease ease) { g_defaultEase = ease; }

Tween Tween::SetEase(Ease ease) const {
    if (auto* r = TweenManager::Resolve(*this)) r->ease = ease;
    return *this;
}
Tween Tween::SetDelay(float seconds) const {
    auto* r = TweenManager::Resolve(*this);
    if (r && !r->started && r->delayElapsed == 0.0f) r->delay = std::max(seconds, 0.0f);
    return *this;
}
Tween Tween::SetLoops(int loops, LoopType type) const {
    if (auto* r = TweenManager::Resolve(*this)) {
        // 0 becomes 1 and any negative number becomes -1.
        r->loops = loops < 0 ? -1 : std::max(loops, 1);
        r->loopType = type;
    }
    return *this;
}
Tween Tween::SetUpdateUnscaled(bool unscaled) const {
    if (auto* r = TweenManager::Resolve(*this)) r->unscaled = unscaled;
    return *this;
}
Tween Tween::SetTarget(const void* target) const {
    if (auto* r = TweenManager::Resolve(*this)) r->target = target;
    return *this;
}
Tween Tween::SetLink(Object& object) const {
    if (auto* r = TweenManager::Resolve(*this)) {
        r->link = object.weak_from_this();
        r->linked = true;
    }
    return *this;
}
Tween Tween::OnComplete(Callback fn) const {
    if (auto* r = TweenManager::Resolve(*this)) r->onComplete = std::move(fn);
    return *this;
}
Tween Tween::OnUpdate(Callback fn) const {
    if (auto* r = TweenManager::Resolve(*this)) {
        // Step tests only this flag and then calls onUpdate unchecked, so both must be set
        // together.
        r->hasUpdate = static_cast<bool>(fn);
        r->onUpdate = std::move(fn);
    }
    return *this;
}

void Tween::Kill(bool complete) const {
    auto* r = TweenManager::Resolve(*this);
    if (!r) return;
    TweenManager::FromId(_manager)->KillRecord(*r, complete);
}
void Tween::Pause() const {
    if (auto* r = TweenManager::Resolve(*this)) r->paused = true;
}
void Tween::Play() const {
    if (auto* r = TweenManager::Resolve(*this)) r->paused = false;
}

bool Tween::IsActive() const {
    auto* r = TweenManager::Resolve(*this);
    return r && r->state == RecordState::Alive && !TweenManager::FromId(_manager)->LinkDead(*r);
}
bool Tween::IsPlaying() const {
    auto* r = TweenManager::Resolve(*this);
    return IsActive() && !r->paused;
}
float Tween::Duration(bool includeLoops) const {
    auto* r = TweenManager::Resolve(*this);
    if (!r) return 0.0f;
    return includeLoops && r->loops > 1 ? r->duration * static_cast<float>(r->loops) : r->duration;
}
float Tween::Elapsed() const {
    auto* r = TweenManager::Resolve(*this);
    if (!r) return 0.0f;
    // loopIndex full passes lie behind the current one: with duration 2, pass 1 at 0.5 gives 2.5.
    return r->duration * static_cast<float>(r->loopIndex) + r->passTime;
}
int Tween::CompletedLoops() const {
    auto* r = TweenManager::Resolve(*this);
    if (!r) return 0;
    // loopIndex stays on the last pass when a tween finishes, so 3 loops end at 2 and need the
    // extra one. A tween killed halfway through a pass does not get it.
    bool atEnd = r->state == RecordState::Killed && r->passTime >= r->duration;
    return r->loopIndex + (atEnd ? 1 : 0);
}

// --- Sequence handle -------------------------------------------------------------------------------

Sequence Sequence::Create() { return TweenManager::Current().NewSequence(); }

Sequence& Sequence::Append(const Tween& tween) {
    // The current duration is the end of the timeline, intervals included.
    if (auto* s = TweenManager::Resolve(*this))
        TweenManager::FromId(_manager)->AddToSequence(_slot, s->duration, tween, false);
    return *this;
}
Sequence& Sequence::Join(const Tween& tween) {
    // The 0 is ignored; asJoin makes AddToSequence use lastInsert.
    if (TweenManager::Resolve(*this)) TweenManager::FromId(_manager)->AddToSequence(_slot, 0.0f, tween, true);
    return *this;
}
Sequence& Sequence::Insert(float time, const Tween& tween) {
    if (TweenManager::Resolve(*this))
        TweenManager::FromId(_manager)->AddToSequence(_slot, time, tween, false);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    auto* s = TweenManager::Resolve(*this);
    // lastInsert is not moved, so a Join after an interval still lines up with the last item.
    if (s && s->state == RecordState::Alive && !s->started) s->duration += std::max(seconds, 0.0f);
    return *this;
}
Sequence& Sequence::AppendCallback(Callback fn) {
    auto* s = TweenManager::Resolve(*this);
    if (!s) return *this;
    return InsertCallback(s->duration, std::move(fn));
}
Sequence& Sequence::InsertCallback(float time, Callback fn) {
    auto* s = TweenManager::Resolve(*this);
    if (!s) return *this;
    TweenManager* m = TweenManager::FromId(_manager);
    // A callback is an item of zero length. Its unscaled flag does not matter, as it plays on the
    // sequence's clock.
    Tween call = m->CallTween(0.0f, std::move(fn), false);
    m->AddToSequence(_slot, time, call, false);
    return *this;
}

}  // namespace Platform
