/*
 * Turns each frame's input state into recycled Finger records and raises the gesture events from
 * them. Update first marks what changed, then raises down, update, swipe and up, and retires
 * lifted records last. Each Engine has its own tracker, found through a list of weak entries and
 * kept alive by the phase handler that runs it. The events, reference density, swipe threshold and
 * GUI hook are static, so all Engines share them.
 */
#include "platform/gestures/Gestures.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/time/Time.h"

namespace Platform {

namespace {

// The fingers of one Engine. Records are recycled, so following fingers allocates nothing once warm.
class FingerTracker {
public:
    // The input must already be owned by a shared_ptr, as InputSystem::For arranges. Otherwise the
    // weak pointer is empty and Update returns at once.
    explicit FingerTracker(InputSystem& input) : _input(input.weak_from_this()) {}

    void Update() {
        auto input = _input.lock();
        if (!input) return;
        const InputState& state = input->State();
        // This runs before any Add, so a finger added below keeps Down for its first frame, and
        // the last position is saved before the new one overwrites it.
        for (Finger* f : _fingers) {
            f->Down = false;
            f->LastScreenPosition = f->ScreenPosition;
        }
        auto touches = state.Touches();
        if (!touches.empty()) {
            for (Finger* f : _fingers) _seen[f] = false;
            for (const Touch& t : touches) {
                bool ending = t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled;
                Finger* f = Find(t.FingerId);
                if (!f) {
                    // A touch first met when it is already ending gets no record and so raises no
                    // events.
                    if (ending) continue;
                    f = Add(t.FingerId, t.Position);
                }
                _seen[f] = true;
                f->ScreenPosition = t.Position;
                if (ending) f->Up = true;
            }
            // A finger the input no longer lists (the mouse finger among them) has lifted.
            for (Finger* f : _fingers)
                if (!_seen[f]) f->Up = true;
        } else {
            // A finger for the mouse exists only while the left button is held, and it still takes
            // the release position before it is marked Up.
            Finger* mouse = Find(Finger::MOUSE_INDEX);
            bool held = state.MouseButton(0);
            if (held && !mouse) mouse = Add(Finger::MOUSE_INDEX, state.MousePosition());
            if (mouse) mouse->ScreenPosition = state.MousePosition();
            if (!held && mouse) mouse->Up = true;
            for (Finger* f : _fingers)
                if (!f->IsMouse()) f->Up = true;
        }
        float dt = Time::UnscaledDeltaTime();
        for (Finger* f : _fingers) {
            if (!f->Down) f->Age += dt;
            f->IsOverGui = Gestures::IsPointOverGui(f->ScreenPosition);
        }

        // Snapshots: handlers run while the list is walked.
        _raise.assign(_fingers.begin(), _fingers.end());
        // Down and Up never share a frame: Add runs only for a touch that is not ending or a
        // button that is held.
        for (Finger* f : _raise)
            if (f->Down) Gestures::OnFingerDown.Raise(*f);
        for (Finger* f : _raise)
            if (!f->Up) Gestures::OnFingerUpdate.Raise(*f);
        // Read once, so a handler that changes the settings affects the next frame. At 400 dpi
        // with reference 200 the scale is 0.5: a delta of 120 pixels counts as 60 and passes a
        // threshold of 50, while 100 pixels gives exactly 50 and does not.
        float threshold = Gestures::SwipeThreshold(), scale = Gestures::ScalingFactor();
        for (Finger* f : _raise) {
            if (!f->Up) continue;
            if (glm::length(f->SwipeScreenDelta()) * scale > threshold) Gestures::OnFingerSwipe.Raise(*f);
            Gestures::OnFingerUp.Raise(*f);
        }
        // Walks the snapshot because erasing from _fingers would break a loop over it. Pooled
        // records are reused, so a handler must not keep a Finger reference after its up event.
        for (Finger* f : _raise)
            if (f->Up) {
                std::erase(_fingers, f);
                _seen.erase(f);
                _pool.push_back(f);
            }
    }

    std::span<Finger* const> Fingers() const { return _fingers; }

private:
    Finger* Find(int index) const {
        for (Finger* f : _fingers)
            if (f->Index == index) return f;
        return nullptr;
    }

    // Takes a pooled record before allocating. _storage owns the records through unique_ptr, so
    // the raw pointers stay valid when the vector grows.
    Finger* Add(int index, glm::vec2 position) {
        Finger* f;
        if (_pool.empty()) {
            _storage.push_back(std::make_unique<Finger>());
            f = _storage.back().get();
        } else {
            f = _pool.back();
            _pool.pop_back();
        }
        *f = Finger{};
        f->Index = index;
        f->StartScreenPosition = f->LastScreenPosition = f->ScreenPosition = position;
        f->Down = true;
        f->StartedOverGui = f->IsOverGui = Gestures::IsPointOverGui(position);
        _fingers.push_back(f);
        return f;
    }

    std::weak_ptr<InputSystem> _input;
    std::vector<std::unique_ptr<Finger>> _storage;
    std::vector<Finger*> _fingers, _pool, _raise;
    std::unordered_map<Finger*, bool> _seen;
};

struct Entry {
    Engine* engine;
    // Expires together with the handler that holds the only lasting strong reference.
    std::weak_ptr<FingerTracker> tracker;
};
std::vector<Entry>& Trackers() {
    static std::vector<Entry> trackers;
    return trackers;
}

// An address match with an expired tracker does not count, since a new Engine can occupy the
// address of a destroyed one.
FingerTracker* TrackerFor(Engine& engine) {
    auto& trackers = Trackers();
    for (auto& e : trackers)
        if (e.engine == &engine)
            if (auto t = e.tracker.lock()) return t.get();
    std::erase_if(trackers, [](const Entry& e) { return e.tracker.expired(); });
    // The input system's handler is registered first, so fingers always see this frame's input.
    InputSystem& input = InputSystem::For(engine);
    auto tracker = std::make_shared<FingerTracker>(input);
    engine.AddPhaseHandler(FramePhase::Input, [tracker] { tracker->Update(); });
    trackers.push_back({&engine, tracker});
    return tracker.get();
}

}  // namespace

void Gestures::Install(Engine& engine) { TrackerFor(engine); }

// The span views the tracker's own vector, so use it at once and do not keep it across an Update.
std::span<Finger* const> Gestures::Fingers() {
    Engine* engine = Engine::Current();
    if (!engine) return {};
    return TrackerFor(*engine)->Fingers();
}

// With the default density of 160 the factor is 200 / 160 = 1.25.
float Gestures::ScalingFactor() {
    float dpi = InputSystem::Current() ? InputSystem::Current()->State().ScreenDpi() : 0.0f;
    return dpi > 0.0f ? _referenceDpi / dpi : 1.0f;
}

Gestures::OverGuiTest& Gestures::OverGui() {
    static OverGuiTest test;
    return test;
}

bool Gestures::IsPointOverGui(glm::vec2 screenPoint) { return OverGui() && OverGui()(screenPoint); }

// Trackers and the fingers they follow are left as they are; only the shared settings, hook and
// subscribers go.
void Gestures::Reset() {
    _referenceDpi = DEFAULT_REFERENCE_DPI;
    _swipeThreshold = DEFAULT_SWIPE_THRESHOLD;
    OverGui() = nullptr;
    OnFingerDown.Clear();
    OnFingerUpdate.Clear();
    OnFingerUp.Clear();
    OnFingerSwipe.Clear();
}

}  // namespace Platform
