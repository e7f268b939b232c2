// How an animation track reaches the value it drives: a named property of a scene object (its local
// position, Euler angles, scale, active flag) or of one of its components, found by the component's
// registered type name and a field it declares in Reflect. Owns no values; a binding reads and writes
// up to four floats of the live property and goes quiet once its target is destroyed.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace Platform {

class SceneObject;
class Component;

class PropertyBinding {
public:
    virtual ~PropertyBinding() = default;
    virtual bool Alive() const = 0;
    virtual glm::vec4 Read() const = 0;
    virtual void Write(const glm::vec4& value) = 0;
};

// A property path split into what it drives: "LocalScale.x" -> group "LocalScale", channel 0;
// "CanvasGroup.Alpha" -> group "CanvasGroup.Alpha", channel 0; "Image.Colour.a" -> channel 3.
struct PropertyPath {
    std::string Group;
    int Channel = 0;
    static PropertyPath Parse(std::string_view property);
};

class AnimatedProperties {
public:
    using Factory = std::function<std::unique_ptr<PropertyBinding>(Component&)>;

    // Binds a property group on target; null with a reason in error when nothing matches.
    static std::unique_ptr<PropertyBinding> Bind(SceneObject& target, const std::string& group,
                                                 std::string& error);
    // Adds a binding that reflection cannot express (a setter with side effects, a material value).
    static void Register(const std::string& typeName, const std::string& property, Factory factory);
    // The same for a field of any component type the factory accepts (it returns null for the others);
    // tried after the bindings of the exact type. Modules above this one (the renderers) add theirs so.
    static void RegisterForField(const std::string& property, Factory factory);
};

}  // namespace Platform
