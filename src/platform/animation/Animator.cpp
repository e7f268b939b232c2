/*
 * Plays the clips of a controller's state machine on an object and its children. Bind resolves the
 * clip tracks once into shared property bindings and remembers each property's value as its
 * default; from then on a frame only evaluates curves and writes through those bindings. An
 * enabled animator is listed in a pass belonging to the current engine, which calls Update each
 * frame: advance the time, sample the pose, report finished clips, then follow at most one
 * transition. Parameter values sit in a float list parallel to the controller's parameters, and
 * _state is -1 until a state is entered.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/ReducedMotion.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace Platform {

PLATFORM_COMPONENT(Animator);

namespace {
// The per-engine list of playing animators, run once per frame after the per-frame hooks. The engine's
// phase handler owns it, so it dies with that engine and a later engine gets its own.
struct AnimatorPass {
    Engine* engine = nullptr;
    std::vector<Ref<Animator>> animators;
    void Run() {
        // Works on a copy, because an update can raise events whose listeners enable or disable
        // animators and so change the list. An animator disabled or destroyed during the loop is
        // caught by the check before its Update.
        auto snapshot = animators;
        for (auto& a : snapshot)
            if (Animator* p = a.Get(); p && p->IsActiveAndEnabled())
                p->Update(p->UseUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
        std::erase_if(animators, [](const Ref<Animator>& r) { return !r; });
    }
};
// Weak pointers, so this list does not keep a pass alive after its engine has let go of the
// handler.
std::vector<std::weak_ptr<AnimatorPass>>& Passes() {
    static std::vector<std::weak_ptr<AnimatorPass>> passes;
    return passes;
}
AnimatorPass* PassFor(Engine* engine) {
    if (!engine) return nullptr;
    auto& passes = Passes();
    // Clearing out dead passes first also means that every lock below succeeds, and that a new
    // engine at an old address is not matched to a dead pass.
    std::erase_if(passes, [](auto& w) { return w.expired(); });
    for (auto& w : passes)
        if (auto p = w.lock(); p->engine == engine) return p.get();
    auto pass = std::make_shared<AnimatorPass>();
    pass->engine = engine;
    // Tweens run just before the after-frame hooks, so cameras and UI follow-ups see this frame's pose.
    engine->AddPhaseHandler(FramePhase::Tweens, [pass] { pass->Run(); });
    // The lambda given to the engine holds the owning pointer; only a weak one is kept here.
    passes.push_back(pass);
    return pass.get();
}
// Searches all the passes rather than just the current engine's, since the animator may have been
// enabled under another one. Dead entries are swept out along the way.
void Unregister(Animator* a) {
    for (auto& w : Passes())
        if (auto p = w.lock())
            std::erase_if(p->animators, [a](const Ref<Animator>& r) { return !r || r.Get() == a; });
}
}  // namespace

// The order matters. Defaults are written while the old bindings still exist, and the links are
// dropped before the controller is replaced, because they point at curves inside its clips. With
// _state at -1, the next Update binds again and enters the default state.
void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    if (_bound) WriteDefaultValues();
    Unbind();
    _controller = std::move(controller);
    ResetParameters();
    _state = -1;
    _stateTime = 0.0f;
}

// --- parameters ---

const std::vector<AnimatorParameter>& Animator::GetParameters() const {
    static const std::vector<AnimatorParameter> none;
    return _controller ? _controller->Parameters : none;
}

bool Animator::HasParameter(const std::string& name) const {
    return _controller && _controller->ParameterIndex(name) >= 0;
}

void Animator::ResetParameters() {
    // Every type is stored as a float at the same index as its parameter. A trigger starts unset
    // whatever its Default says.
    _values.clear();
    for (const auto& p : GetParameters())
        _values.push_back(p.Type == AnimatorParameterType::Trigger ? 0.0f : p.Default);
}

// The shared check behind all setters and getters: it returns the index into _values, or -1 after
// logging why the name or type does not fit. Callers then skip the write or return a zero value.
int Animator::Param(const std::string& name, AnimatorParameterType type, const char* op) const {
    const std::string owner = ObjectPtr() ? GetObject().Name() : std::string("?");
    if (!_controller) {
        Log::Error("animator on '" + owner + "': " + op + "('" + name + "') without a controller");
        return -1;
    }
    const int i = _controller->ParameterIndex(name);
    if (i < 0) {
        Log::Error("animator on '" + owner + "': parameter '" + name + "' does not exist");
        return -1;
    }
    if (_controller->Parameters[i].Type != type) {
        Log::Error("animator on '" + owner + "': parameter '" + name + "' is not of the type " + op +
                   " needs");
        return -1;
    }
    // The value list can lag behind the controller, for instance when Reflect has set the pointer
    // without SetController. It is rebuilt here, also for const getters, so the returned index is
    // valid.
    if (_values.size() != _controller->Parameters.size()) const_cast<Animator*>(this)->ResetParameters();
    return i;
}

void Animator::SetTrigger(const std::string& name) {
    if (int i = Param(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) _values[i] = 1.0f;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = Param(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) _values[i] = 0.0f;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (int i = Param(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) _values[i] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(const std::string& name) const {
    int i = Param(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && _values[i] != 0.0f;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (int i = Param(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) _values[i] = value;
}
float Animator::GetFloat(const std::string& name) const {
    int i = Param(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? _values[i] : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (int i = Param(name, AnimatorParameterType::Int, "SetInteger"); i >= 0)
        _values[i] = static_cast<float>(value);
}
int Animator::GetInteger(const std::string& name) const {
    int i = Param(name, AnimatorParameterType::Int, "GetInteger");
    // Rounds because the value is held as a float.
    return i >= 0 ? static_cast<int>(std::lround(_values[i])) : 0;
}

// --- binding ---

void Animator::Bind() {
    Unbind();
    // Set before the early return, so Update does not try again every frame. Broken tracks are
    // likewise logged once per Bind and not once per frame.
    _bound = true;
    if (!_controller || !ObjectPtr()) return;
    const std::string owner = GetObject().Name();
    _clipLinks.resize(_controller->Clips.size());
    for (size_t ci = 0; ci < _controller->Clips.size(); ++ci) {
        const AnimationClip& clip = _controller->Clips[ci];
        for (const auto& track : clip.Tracks) {
            const PropertyPath pp = PropertyPath::Parse(track.Property);
            // Tracks on the same object and group share one binding, across clips as well:
            // LocalPosition.x and LocalPosition.y differ only in the channel of their link.
            // EnterState relies on this when it compares binding indices.
            const std::string key = track.Path + "|" + pp.Group;
            int index = -1;
            for (size_t b = 0; b < _bindings.size(); ++b)
                if (_bindings[b].key == key) index = static_cast<int>(b);
            if (index < 0) {
                Transform* t = track.Path.empty() ? &GetTransform() : GetTransform().Find(track.Path);
                if (!t) {
                    Log::Error("animator on '" + owner + "', clip '" + clip.Name + "': no object at path '" +
                               track.Path + "'");
                    // A track that cannot be resolved is left out, and the others still play.
                    continue;
                }
                std::string error;
                auto property = AnimatedProperties::Bind(t->GetObject(), pp.Group, error);
                if (!property) {
                    Log::Error("animator on '" + owner + "', clip '" + clip.Name + "', track '" +
                               track.Property + "': " + error);
                    continue;
                }
                Binding b{key, std::move(property), glm::vec4(0.0f)};
                // The value found now is what the property later returns to, so binding must
                // happen before the animator has changed it.
                b.defaults = b.property->Read();
                // Marks what counts as movement for the reduced motion setting; colours, fades and
                // flags do not.
                b.motion =
                    pp.Group == "LocalPosition" || pp.Group == "LocalEulerAngles" || pp.Group == "LocalScale";
                _bindings.push_back(std::move(b));
                index = static_cast<int>(_bindings.size()) - 1;
            }
            // Keeps a pointer to the curve inside the controller, so its clips and tracks must
            // stay in place until Unbind.
            _clipLinks[ci].push_back(TrackLink{index, pp.Channel, &track.Curve});
        }
    }
}

void Animator::Unbind() {
    _bindings.clear();
    _clipLinks.clear();
    _bound = false;
}

void Animator::WriteDefaultValues() {
    for (auto& b : _bindings)
        if (b.property->Alive()) b.property->Write(b.defaults);
}

// Starts over from the rest pose. Defaults are written back before Bind reads them again;
// otherwise a half-played pose would become the new default.
void Animator::Rebind() {
    WriteDefaultValues();
    Unbind();
    ResetParameters();
    Bind();
    _state = -1;
    _stateTime = 0.0f;
    // With _state at -1 there is no old clip, so EnterState has nothing to restore.
    if (_controller) EnterState(_controller->DefaultStateIndex());
}

// --- playback ---

int Animator::ClipOf(int state) const {
    if (!_controller || state < 0 || state >= static_cast<int>(_controller->States.size())) return -1;
    return _controller->ClipIndex(_controller->States[state].Clip);
}

std::string Animator::CurrentStateName() const {
    if (!_controller || _state < 0 || _state >= static_cast<int>(_controller->States.size())) return "";
    return _controller->States[_state].Name;
}

float Animator::NormalizedTime() const {
    const int clip = ClipOf(_state);
    if (clip < 0) return 0.0f;
    const float len = _controller->Clips[clip].Duration();
    // Not wrapped for looping clips: 5 seconds into a 2 second clip gives 2.5. An exit time that
    // has passed therefore stays passed in later cycles.
    return len > 0.0f ? _stateTime / len : 0.0f;
}

void Animator::EnterState(int state) {
    const int oldClip = ClipOf(_state), newClip = ClipOf(state);
    // Properties the new state does not drive return to their defaults instead of freezing mid-way.
    if (oldClip >= 0 && oldClip != newClip && oldClip < static_cast<int>(_clipLinks.size())) {
        for (const auto& link : _clipLinks[oldClip]) {
            bool stillDriven = false;
            // Indices can be compared directly because both clips draw on the same list of
            // bindings.
            if (newClip >= 0 && newClip < static_cast<int>(_clipLinks.size()))
                for (const auto& l : _clipLinks[newClip]) stillDriven |= l.binding == link.binding;
            auto& b = _bindings[link.binding];
            if (!stillDriven && b.property->Alive()) b.property->Write(b.defaults);
        }
    }
    _state = state;
    _stateTime = 0.0f;
}

// Writes the pose for the current time without advancing it. Update, Play and a followed
// transition all use it.
void Animator::Sample() {
    const int clip = ClipOf(_state);
    if (clip < 0 || clip >= static_cast<int>(_clipLinks.size())) return;
    const AnimationClip& c = _controller->Clips[clip];
    const float len = c.Duration();
    float t = _stateTime;
    // With a length of 2 and a time of 5, a looping clip samples at 1 and any other holds its end
    // at 2. Negative times sample the start in both cases.
    if (len > 0.0f) t = c.Loop ? std::fmod(std::max(0.0f, t), len) : std::clamp(t, 0.0f, len);
    // Gather every channel of a property first so each property is written once.
    std::vector<std::pair<int, glm::vec4>> pending;
    const bool still = CalmUnderReducedMotion && ReducedMotion::On();
    for (const auto& link : _clipLinks[clip]) {
        auto& b = _bindings[link.binding];
        if (!b.property->Alive()) continue;
        // Only the movement is left out. Other properties still animate, and the state's time,
        // events and transitions run on as usual.
        if (still && b.motion) continue;
        auto it =
            std::find_if(pending.begin(), pending.end(), [&](auto& p) { return p.first == link.binding; });
        if (it == pending.end()) {
            // Starts from the live value, so channels without a track keep what they have: a clip
            // that drives only LocalPosition.y leaves x and z alone.
            pending.emplace_back(link.binding, b.property->Read());
            it = pending.end() - 1;
        }
        it->second[link.channel] = link.curve->Evaluate(t);
    }
    for (auto& [index, value] : pending) _bindings[index].property->Write(value);
}

bool Animator::ConditionHolds(const TransitionCondition& c) const {
    const int i = _controller->ParameterIndex(c.Parameter);
    // An unknown parameter fails its condition in every mode, IfNot and NotEquals included.
    if (i < 0 || i >= static_cast<int>(_values.size())) return false;
    const float v = _values[i];
    switch (c.Mode) {
        case ConditionMode::If:
            return v != 0.0f;
        case ConditionMode::IfNot:
            return v == 0.0f;
        case ConditionMode::Greater:
            return v > c.Threshold;
        case ConditionMode::Less:
            return v < c.Threshold;
        case ConditionMode::Equals:
            return v == c.Threshold;
        case ConditionMode::NotEquals:
            return v != c.Threshold;
    }
    return false;
}

// Returns the index of the first transition that may be taken now, or -1. Within each of the two
// passes the order in the controller decides, so earlier entries have priority.
int Animator::FindTransition() const {
    const std::string current = CurrentStateName();
    // Transitions from any state win over those of the current state, as they usually interrupt it.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < _controller->Transitions.size(); ++i) {
            const auto& t = _controller->Transitions[i];
            // Pass 0 takes only transitions from "Any", pass 1 only the rest.
            if ((pass == 0) != (t.From == "Any")) continue;
            if (pass == 1 && t.From != current) continue;
            const bool hasConditions = !t.Trigger.empty() || !t.Conditions.empty();
            // A transition with nothing to wait for leaves when the clip ends.
            const float exitTime = (!hasConditions && t.ExitTime < 0.0f) ? 1.0f : t.ExitTime;
            // An exit time of 0.75 on a 2 second clip opens at 1.5 seconds. A negative one sets no
            // limit when there is a trigger or condition, and a state without a clip has no end to
            // wait for.
            if (exitTime >= 0.0f && NormalizedTime() < exitTime && ClipOf(_state) >= 0) continue;
            // A trigger is tested like any other condition and left set; Update clears it once the
            // transition is really taken.
            if (!t.Trigger.empty() && !ConditionHolds({t.Trigger, ConditionMode::If, 0.0f})) continue;
            bool ok = true;
            for (const auto& c : t.Conditions) ok = ok && ConditionHolds(c);
            if (ok) return static_cast<int>(i);
        }
    }
    return -1;
}

void Animator::Update(float dt) {
    if (!_controller || _controller->States.empty()) return;
    // These three steps catch up on whatever has not been done yet, for example after
    // SetController, which leaves the animator unbound and without a state.
    if (_values.size() != _controller->Parameters.size()) ResetParameters();
    if (!_bound) Bind();
    if (_state < 0) EnterState(_controller->DefaultStateIndex());

    const int clip = ClipOf(_state);
    const float len = clip >= 0 ? _controller->Clips[clip].Duration() : 0.0f;
    const float speed = Speed * _controller->States[_state].Speed;
    const float before = _stateTime;
    _stateTime += dt * speed;
    // Sampled before StateFinished is raised, so listeners already find this frame's pose in
    // place.
    Sample();
    if (len > 0.0f && speed > 0.0f) {
        // Copied, since a listener may change the state or controller while the event is being
        // raised.
        const std::string name = CurrentStateName();
        if (_controller->Clips[clip].Loop) {
            // A long frame can pass the end several times, and each pass is reported: with a
            // length of 1, going from 0.8 to 3.1 gives 3 - 0 = 3 events.
            const int cycles =
                static_cast<int>(std::floor(_stateTime / len)) - static_cast<int>(std::floor(before / len));
            for (int i = 0; i < cycles; ++i) StateFinished.Raise(name);
        } else if (before < len && _stateTime >= len) {
            // Raised only in the frame that crosses the end; afterwards before is already at or
            // past len.
            StateFinished.Raise(name);
        }
    }
    // A StateFinished listener may have taken the controller away.
    if (!_controller) return;

    // Each update follows at most one transition, so a chain of triggers plays frame by frame.
    const int t = FindTransition();
    if (t < 0) return;
    const auto& tr = _controller->Transitions[t];
    // Only the triggers this transition used are cleared; others stay set for a later frame. The
    // index is valid, because ConditionHolds refuses a name that does not exist.
    if (!tr.Trigger.empty()) _values[_controller->ParameterIndex(tr.Trigger)] = 0.0f;
    for (const auto& c : tr.Conditions) {
        const int i = _controller->ParameterIndex(c.Parameter);
        if (_controller->Parameters[i].Type == AnimatorParameterType::Trigger) _values[i] = 0.0f;
    }
    EnterState(_controller->StateIndex(tr.To));
    // Shows the new state's first pose in this same frame, so the old one does not linger until
    // the next.
    Sample();
}

// Jumps to a state without asking any transition. An unknown name is logged and the current state
// plays on.
void Animator::Play(const std::string& state, float normalizedTime) {
    if (!_controller) return;
    const int s = _controller->StateIndex(state);
    if (s < 0) {
        Log::Error("animator on '" + (ObjectPtr() ? GetObject().Name() : std::string("?")) + "': no state '" +
                   state + "'");
        return;
    }
    if (!_bound) Bind();
    EnterState(s);
    const int clip = ClipOf(s);
    // Overrides the zero set by EnterState: 0.5 on a 2 second clip starts at 1 second. The pose is
    // written at once, without waiting for the next frame.
    _stateTime = clip >= 0 ? normalizedTime * _controller->Clips[clip].Duration() : 0.0f;
    Sample();
}

void Animator::Reflect(Reflector& r) {
    // Hands over the pointer itself and so bypasses SetController, which is why Param and Update
    // check the size of the value list.
    r.Asset("Controller", _controller);
    r.Field("Speed", Speed);
    r.Field("UseUnscaledTime", UseUnscaledTime);
    r.Field("CalmUnderReducedMotion", CalmUnderReducedMotion);
}

void Animator::OnEnable() {
    // An activated animator starts from its default state with fresh parameters, like a reload.
    ResetParameters();
    // Bindings survive being disabled, so after the first time the defaults stay those read at the
    // first Bind, not the pose left when the animator was switched off.
    if (!_bound) Bind();
    _state = -1;
    _stateTime = 0.0f;
    if (_controller && !_controller->States.empty()) EnterState(_controller->DefaultStateIndex());
    // Without a current engine the animator is not listed, and no pass updates it.
    if (AnimatorPass* pass = PassFor(Engine::Current())) pass->animators.push_back(Ref<Animator>(this));
}

// Leaving the pass here keeps a later OnEnable from listing the animator twice. The pose stays as
// it is.
void Animator::OnDisable() { Unregister(this); }

void Animator::OnDestroy() { Unregister(this); }

}  // namespace Platform
