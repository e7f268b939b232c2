/*
 * Finds the live value behind a property name and wraps it in a binding that reads and writes it
 * as four floats. PropertyPath::Parse first splits off the channel, then AnimatedProperties::Bind
 * resolves the remaining group: transform properties and the active flag first, then registered
 * factories, then the fields a component declares in Reflect. The bindings made here hold a Ref to
 * their target and look it up on each access, so once it is destroyed they read zeros and ignore
 * writes. Registrations live in two process-wide tables and must be made before the Bind that
 * needs them.
 */
#include "platform/animation/AnimatedProperty.h"

#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "platform/scene/Json.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Platform {
namespace {

// Position and colour letters share the same four slots. The -1 tells Parse that the last part of
// the name belongs to the field and is no channel.
int ChannelOf(std::string_view s) {
    if (s == "x" || s == "r") return 0;
    if (s == "y" || s == "g") return 1;
    if (s == "z" || s == "b") return 2;
    if (s == "w" || s == "a") return 3;
    return -1;
}

// Drives a transform value or the active flag. Three-part values leave the fourth float at 0 when
// read and ignore it when written.
class TransformBinding final : public PropertyBinding {
public:
    enum class Kind { Position, Euler, Scale, Active };
    TransformBinding(SceneObject& o, Kind kind) : _object(&o), _kind(kind) {}
    bool Alive() const override { return static_cast<bool>(_object); }
    glm::vec4 Read() const override {
        SceneObject* o = _object.Get();
        if (!o) return glm::vec4(0.0f);
        Transform& t = o->GetTransform();
        switch (_kind) {
            case Kind::Position:
                return glm::vec4(t.LocalPosition(), 0.0f);
            case Kind::Scale:
                return glm::vec4(t.LocalScale(), 0.0f);
            case Kind::Active:
                return glm::vec4(o->ActiveSelf() ? 1.0f : 0.0f);
            case Kind::Euler: {
                // Euler angles are ambiguous: hand back the triple last written while the rotation is ours,
                // so animating one axis does not flip the others into an equivalent triple.
                const glm::quat q = t.LocalRotation();
                // The absolute value is needed because q and -q are the same rotation. If other
                // code has turned the object since the last write, the dot product falls below the
                // limit and the transform's own angles are used.
                if (_hasLast && std::abs(glm::dot(q, _lastRotation)) > 0.999999f)
                    return glm::vec4(_lastEuler, 0.0f);
                return glm::vec4(t.LocalEulerAngles(), 0.0f);
            }
        }
        return glm::vec4(0.0f);
    }
    void Write(const glm::vec4& v) override {
        SceneObject* o = _object.Get();
        if (!o) return;
        Transform& t = o->GetTransform();
        switch (_kind) {
            case Kind::Position:
                t.SetLocalPosition(glm::vec3(v));
                break;
            case Kind::Scale:
                t.SetLocalScale(glm::vec3(v));
                break;
            case Kind::Active:
                // Anything above 0.5 counts as on. SetActive is called only on a change, since a
                // track writes its value every frame.
                if ((v.x > 0.5f) != o->ActiveSelf()) o->SetActive(v.x > 0.5f);
                break;
            case Kind::Euler:
                t.SetLocalEulerAngles(glm::vec3(v));
                _lastEuler = glm::vec3(v);
                // Reads back the rotation as the transform holds it, so that Read compares against
                // exactly that quaternion.
                _lastRotation = t.LocalRotation();
                _hasLast = true;
                break;
        }
    }

private:
    Ref<SceneObject> _object;
    Kind _kind;
    glm::vec3 _lastEuler{0.0f};
    glm::quat _lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool _hasLast = false;
};

// Finds one declared value field by name.
class FieldFinder final : public Reflector {
public:
    explicit FieldFinder(std::string_view name) : _name(name) {}
    std::optional<ValueSlot> Slot;

protected:
    void Value(const char* name, const ValueSlot& slot) override {
        // The first field declared under the name wins; later ones with the same name are passed
        // over.
        if (!Slot && _name == name) Slot = slot;
    }

private:
    std::string_view _name;
};

// Goes through the component's Reflect on every access, so it never keeps a pointer into a component.
class ReflectedBinding final : public PropertyBinding {
public:
    ReflectedBinding(Component& c, std::string field) : _component(&c), _field(std::move(field)) {}
    // Decides whether a field can be animated by writing its current value to JSON and looking at
    // the kind: a number, a flag, or an array of one to four entries starting with a number.
    // Strings, objects and longer arrays are refused, so Bind reports them as errors.
    static bool Has(Component& c, const std::string& field) {
        FieldFinder f(field);
        c.Reflect(f);
        if (!f.Slot) return false;
        const Json j = WriteValue(f.Slot->field, *f.Slot->type);
        return j.is_number() || j.is_boolean() ||
               (j.is_array() && j.size() <= 4 && !j.empty() && j[0].is_number());
    }
    bool Alive() const override { return static_cast<bool>(_component); }
    glm::vec4 Read() const override {
        glm::vec4 out(0.0f);
        Component* c = _component.Get();
        if (!c) return out;
        FieldFinder f(_field);
        c->Reflect(f);
        if (!f.Slot) return out;
        const Json j = WriteValue(f.Slot->field, *f.Slot->type);
        // A flag fills all four channels with 0 or 1, while a plain number uses only the first;
        // Write takes both back from x.
        if (j.is_boolean()) return glm::vec4(j.get<bool>() ? 1.0f : 0.0f);
        if (j.is_number()) return glm::vec4(j.get<float>(), 0.0f, 0.0f, 0.0f);
        if (j.is_array())
            for (size_t i = 0; i < j.size() && i < 4; ++i)
                if (j[i].is_number()) out[static_cast<int>(i)] = j[i].get<float>();
        return out;
    }
    void Write(const glm::vec4& v) override {
        Component* c = _component.Get();
        if (!c) return;
        FieldFinder f(_field);
        c->Reflect(f);
        if (!f.Slot) return;
        // The current value is fetched to learn its JSON kind, and the new one is stored in the
        // same kind. A flag switches at 0.5, an integer is rounded (2.6 becomes 3), and an array
        // keeps its length, so a three-part field never receives a fourth entry.
        Json j = WriteValue(f.Slot->field, *f.Slot->type);
        if (j.is_boolean())
            j = v.x > 0.5f;
        else if (j.is_number_integer())
            j = static_cast<long long>(std::lround(v.x));
        else if (j.is_number())
            j = v.x;
        else if (j.is_array())
            for (size_t i = 0; i < j.size() && i < 4; ++i) j[i] = v[static_cast<int>(i)];
        std::string error;
        // ReadValue puts the JSON back into the live field. The error text is not passed on,
        // because Write has no way to report it.
        ReadValue(j, f.Slot->field, *f.Slot->type, error);
    }

private:
    Ref<Component> _component;
    std::string _field;
};

// Built on first call, so a registration made while other source files are still initialising
// their globals finds the table ready.
std::map<std::pair<std::string, std::string>, AnimatedProperties::Factory>& Factories() {
    static std::map<std::pair<std::string, std::string>, AnimatedProperties::Factory> f;
    return f;
}

std::map<std::string, std::vector<AnimatedProperties::Factory>>& FieldFactories() {
    static std::map<std::string, std::vector<AnimatedProperties::Factory>> f;
    return f;
}

}  // namespace

PropertyPath PropertyPath::Parse(std::string_view property) {
    PropertyPath p;
    const size_t dot = property.rfind('.');
    // Only the part after the last dot is tested as a channel. In "Image.Colour.a" the "a"
    // matches; in "LocalScale" there is no dot, so the whole name is the group and the channel
    // stays 0.
    if (dot != std::string_view::npos) {
        const int ch = ChannelOf(property.substr(dot + 1));
        if (ch >= 0) {
            p.Group = std::string(property.substr(0, dot));
            p.Channel = ch;
            return p;
        }
    }
    p.Group = std::string(property);
    return p;
}

void AnimatedProperties::Register(const std::string& typeName, const std::string& property, Factory factory) {
    // Registering the same type and property again replaces the earlier factory.
    Factories()[{typeName, property}] = std::move(factory);
}

void AnimatedProperties::RegisterForField(const std::string& property, Factory factory) {
    // Factories for a field name add up, and Bind tries them in the order they were registered.
    FieldFactories()[property].push_back(std::move(factory));
}

// Looks the group up from the most specific source to the most general: built-in names, a factory
// for the exact type, field factories, and plain reflection last. A special setter therefore wins
// over writing the field directly.
std::unique_ptr<PropertyBinding> AnimatedProperties::Bind(SceneObject& target, const std::string& group,
                                                          std::string& error) {
    using K = TransformBinding::Kind;
    if (group == "LocalPosition") return std::make_unique<TransformBinding>(target, K::Position);
    if (group == "LocalEulerAngles") return std::make_unique<TransformBinding>(target, K::Euler);
    if (group == "LocalScale") return std::make_unique<TransformBinding>(target, K::Scale);
    if (group == "Active") return std::make_unique<TransformBinding>(target, K::Active);

    const size_t dot = group.find('.');
    if (dot == std::string::npos) {
        error = "unknown property '" + group + "'";
        return nullptr;
    }
    // Cuts at the first dot, so a field name may contain further dots.
    const std::string type = group.substr(0, dot), field = group.substr(dot + 1);
    for (auto& c : target.Components()) {
        // The first component of the type decides: if it lacks the field, Bind fails without
        // trying a second component of the same type.
        if (c->TypeName() != type) continue;
        if (auto it = Factories().find({type, field}); it != Factories().end()) return it->second(*c);
        if (auto it = FieldFactories().find(field); it != FieldFactories().end())
            for (auto& factory : it->second)
                if (auto binding = factory(*c)) return binding;
        if (ReflectedBinding::Has(*c, field)) return std::make_unique<ReflectedBinding>(*c, field);
        error = "component " + type + " has no animatable field '" + field + "'";
        return nullptr;
    }
    error = "no component " + type + " on '" + target.Name() + "'";
    return nullptr;
}

}  // namespace Platform
