// Checked conversion of field values to and from JSON, without exceptions: scalars, strings, enums
// (by number or by registered name), glm vectors, colours, lists, and records that declare Fields().
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Platform {

using Json = nlohmann::ordered_json;

// Specialise to give an enum readable names in data files ("Hard" instead of 1).
template <class E>
struct EnumNames {
    static std::span<const char* const> Get() { return {}; }
};

template <class T>
bool ReadJson(const Json& j, T& out, std::string& error);
template <class T>
Json WriteJson(const T& value);

namespace detail {
template <class T>
concept HasFields = requires(T& t, int& visitor) {
    t.Fields(visitor);
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

struct FieldReader {
    const Json& j;
    std::string& error;
    bool ok = true;
    template <class V>
    void operator()(const char* name, V& v) {
        if (!ok || !j.contains(name)) return;
        std::string inner;
        if (!ReadJson(j[name], v, inner)) {
            ok = false;
            error = std::string("field '") + name + "': " + inner;
        }
    }
};
struct FieldWriter {
    Json& j;
    template <class V>
    void operator()(const char* name, const V& v) {
        j[name] = WriteJson(v);
    }
};
template <int N>
bool ReadFloats(const Json& j, float* out, std::string& error) {
    if (!j.is_array() || j.size() != N) {
        error = "expected an array of " + std::to_string(N) + " numbers";
        return false;
    }
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) {
            error = "expected a number at index " + std::to_string(i);
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}
bool ReadColorHex(std::string_view text, glm::vec4& out);
}  // namespace detail

template <class T>
bool ReadJson(const Json& j, T& out, std::string& error) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return error = "expected true or false", false;
        out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (j.is_number_integer()) {
            out = static_cast<T>(j.get<long long>());
        } else if (j.is_string()) {
            auto names = EnumNames<T>::Get();
            const auto& s = j.get_ref<const std::string&>();
            for (size_t i = 0; i < names.size(); ++i)
                if (s == names[i]) return out = static_cast<T>(i), true;
            return error = "unknown value '" + s + "'", false;
        } else {
            return error = "expected a number or a name", false;
        }
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) return error = "expected an integer", false;
        out = static_cast<T>(j.get<long long>());
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return error = "expected a number", false;
        out = static_cast<T>(j.get<double>());
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return error = "expected a string", false;
        out = j.get<std::string>();
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        return detail::ReadFloats<2>(j, &out.x, error);
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        // A colour without alpha may be written as "#RRGGBB" too.
        if (j.is_string()) {
            glm::vec4 c;
            if (!detail::ReadColorHex(j.get_ref<const std::string&>(), c))
                return error = "expected 3 numbers or a colour like \"#RRGGBB\"", false;
            out = glm::vec3(c);
            return true;
        }
        return detail::ReadFloats<3>(j, &out.x, error);
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        if (j.is_string()) {
            if (!detail::ReadColorHex(j.get_ref<const std::string&>(), out))
                return error = "expected a colour like \"#RRGGBB\" or \"#RRGGBBAA\"", false;
            return true;
        }
        if (j.is_array() && j.size() == 3) {
            out.a = 1.0f;
            return detail::ReadFloats<3>(j, &out.x, error);
        }
        return detail::ReadFloats<4>(j, &out.x, error);
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        // Authored as Euler angles in degrees.
        glm::vec3 e;
        if (!detail::ReadFloats<3>(j, &e.x, error)) return false;
        out = glm::quat(glm::radians(e));
    } else if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array()) return error = "expected a list", false;
        T list;
        list.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            std::string inner;
            if (!ReadJson(j[i], list[i], inner))
                return error = "item " + std::to_string(i) + ": " + inner, false;
        }
        out = std::move(list);
    } else if constexpr (detail::HasFields<T>) {
        if (!j.is_object()) return error = "expected an object", false;
        detail::FieldReader reader{j, error};
        out.Fields(reader);
        return reader.ok;
    } else {
        static_assert(sizeof(T) == 0, "no JSON conversion for this field type");
    }
    return true;
}

template <class T>
Json WriteJson(const T& value) {
    if constexpr (std::is_enum_v<T>) {
        return static_cast<long long>(value);
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> ||
                         std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        return Json::array({value.x, value.y});
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return Json::array({value.x, value.y, value.z});
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        return Json::array({value.x, value.y, value.z, value.w});
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        glm::vec3 e = glm::degrees(glm::eulerAngles(value));
        return Json::array({e.x, e.y, e.z});
    } else if constexpr (detail::IsVector<T>::value) {
        Json a = Json::array();
        for (const auto& v : value) a.push_back(WriteJson(v));
        return a;
    } else if constexpr (detail::HasFields<T>) {
        Json j = Json::object();
        detail::FieldWriter writer{j};
        const_cast<T&>(value).Fields(writer);
        return j;
    } else {
        static_assert(sizeof(T) == 0, "no JSON conversion for this field type");
    }
}

}  // namespace Platform
