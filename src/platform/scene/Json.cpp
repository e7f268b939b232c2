/*
 * Converts field values to and from JSON, steered at run time by a ValueType rather than by a
 * template per field type. ReadValue and WriteValue switch on the kind; scalars and vectors are
 * handled on the spot, while lists and records call back into the same two functions for their
 * items and fields, so nesting needs no extra code. A failed read returns false up through those
 * calls, and each level puts its place in front of the message, as in "field 'points': item 2:
 * expected a number".
 */
#include "platform/scene/Json.h"

#include <cctype>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

namespace Platform {
namespace {

// Parses "#RRGGBB" or "#RRGGBBAA" into components from 0 to 1. Every failure returns before out is
// assigned, so a bad string leaves it unchanged.
bool ReadColorHex(std::string_view text, glm::vec4& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // Alpha starts at 1 and is overwritten only when a fourth pair of digits is present.
    float v[4] = {0, 0, 0, 1};
    // i steps over digit pairs, whose characters sit at i + 1 and i + 2 because of the '#'. For
    // "#FF8000", i = 2 reads "80", which is 8 * 16 + 0 = 128, and stores 128 / 255, about 0.5, in
    // v[1].
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hex(text[i + 1]), lo = i + 2 < text.size() ? hex(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Writes N consecutive floats from out, so callers pass the address of a glm vector's x. Elements
// are stored as they are checked: a bad one at index 2 leaves the first two already written.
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

// Fills a record from a JSON object, one Field call per declared field. After the first failure
// the remaining calls do nothing, which keeps that first error message.
class RecordReader final : public RecordVisitor {
public:
    RecordReader(const Json& j, std::string& error) : _j(j), _error(error) {}
    bool Ok() const { return _ok; }
    bool Reads() const override { return true; }
    void Field(const char* name, void* field, const ValueType& type) override {
        if (!_ok) return;
        auto it = _j.find(name);
        // An absent key is not an error: the field keeps the value it had, so defaults survive.
        // Keys that match no declared field are never looked at.
        if (it == _j.end()) return;
        std::string inner;
        if (!ReadValue(*it, field, type, inner)) {
            _ok = false;
            _error = std::string("field '") + name + "': " + inner;
        }
    }

private:
    const Json& _j;
    std::string& _error;
    bool _ok = true;
};

// The counterpart of RecordReader: adds one key per visited field to the object it was given.
class RecordWriter final : public RecordVisitor {
public:
    explicit RecordWriter(Json& j) : _j(j) {}
    void Field(const char* name, void* field, const ValueType& type) override {
        _j[name] = WriteValue(field, type);
    }

private:
    Json& _j;
};

}  // namespace

namespace {

// One reader per kind of value: each stores what it read, or sets `error` and returns false.

bool ReadBool(const Json& j, bool& out, std::string& error) {
    if (!j.is_boolean()) return error = "expected true or false", false;
    out = j.get<bool>();
    return true;
}

// An enumeration is written as its number or its name.
bool ReadEnum(const Json& j, void* field, const ValueType& type, std::string& error) {
    // A number is passed on without checking it against the names, so enums that list no names can
    // still be read this way.
    if (j.is_number_integer()) return type.setInteger(field, j.get<long long>()), true;
    if (!j.is_string()) return error = "expected a number or a name", false;
    const auto names = type.enumNames();
    const auto& s = j.get_ref<const std::string&>();
    // The position in the list is the value: with the names "Easy" and "Hard", "Hard" stores 1.
    // The comparison is case-sensitive.
    for (size_t i = 0; i < names.size(); ++i)
        if (s == names[i]) return type.setInteger(field, static_cast<long long>(i)), true;
    return error = "unknown value '" + s + "'", false;
}

bool ReadInteger(const Json& j, void* field, const ValueType& type, std::string& error) {
    // A number written with a fraction, even 3.0, is parsed as floating and refused here;
    // ReadFloating takes both forms.
    if (!j.is_number_integer()) return error = "expected an integer", false;
    type.setInteger(field, j.get<long long>());
    return true;
}

bool ReadFloating(const Json& j, void* field, const ValueType& type, std::string& error) {
    if (!j.is_number()) return error = "expected a number", false;
    type.setFloating(field, j.get<double>());
    return true;
}

bool ReadString(const Json& j, std::string& out, std::string& error) {
    if (!j.is_string()) return error = "expected a string", false;
    out = j.get<std::string>();
    return true;
}

// A colour without alpha may be written as "#RRGGBB" too.
bool ReadVec3(const Json& j, glm::vec3& out, std::string& error) {
    if (!j.is_string()) return ReadFloats<3>(j, &out.x, error);
    glm::vec4 c;
    // The eight-digit form passes as well; its alpha is dropped in the conversion to vec3.
    if (!ReadColorHex(j.get_ref<const std::string&>(), c))
        return error = "expected 3 numbers or a colour like \"#RRGGBB\"", false;
    out = glm::vec3(c);
    return true;
}

// Four numbers, three (opaque), or a colour with or without alpha.
bool ReadVec4(const Json& j, glm::vec4& out, std::string& error) {
    if (j.is_string()) {
        if (!ReadColorHex(j.get_ref<const std::string&>(), out))
            return error = "expected a colour like \"#RRGGBB\" or \"#RRGGBBAA\"", false;
        return true;
    }
    // Only a length of exactly three takes this path; any other wrong length falls through to the
    // four-number read and its message.
    if (j.is_array() && j.size() == 3) {
        out.a = 1.0f;
        return ReadFloats<3>(j, &out.x, error);
    }
    return ReadFloats<4>(j, &out.x, error);
}

// Authored as Euler angles in degrees.
bool ReadQuat(const Json& j, glm::quat& out, std::string& error) {
    glm::vec3 e;
    if (!ReadFloats<3>(j, &e.x, error)) return false;
    // glm builds the quaternion from radians, in x, y, z order: [0, 90, 0] becomes a quarter turn
    // about y, with w and y both about 0.707.
    out = glm::quat(glm::radians(e));
    return true;
}

// Read into a list of its own first, so a bad item leaves the field as it was.
bool ReadList(const Json& j, void* field, const ValueType& type, std::string& error) {
    if (!j.is_array()) return error = "expected a list", false;
    const ValueType& item = type.item();
    // The temporary list belongs to this function, so both the error path and the normal end must
    // destroy it.
    void* list = type.create();
    // Sized once before the loop, so the addresses from at() refer to existing items. A record
    // item with missing keys keeps what resize gave it, not values from the old list.
    type.resize(list, j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        std::string inner;
        if (!ReadValue(j[i], type.at(list, i), item, inner)) {
            type.destroy(list);
            return error = "item " + std::to_string(i) + ": " + inner, false;
        }
    }
    type.copy(field, list);
    type.destroy(list);
    return true;
}

bool ReadRecord(const Json& j, void* field, const ValueType& type, std::string& error) {
    // Without this check, a value that is not an object would look like a record with every key
    // absent and be accepted.
    if (!j.is_object()) return error = "expected an object", false;
    RecordReader reader(j, error);
    type.visit(field, reader);
    return reader.Ok();
}

}  // namespace

// The casts trust type: field must point to an object of exactly the type it describes.
bool ReadValue(const Json& j, void* field, const ValueType& type, std::string& error) {
    switch (type.kind) {
        case ValueKind::Bool:
            return ReadBool(j, *static_cast<bool*>(field), error);
        case ValueKind::Enum:
            return ReadEnum(j, field, type, error);
        case ValueKind::Integer:
            return ReadInteger(j, field, type, error);
        case ValueKind::Floating:
            return ReadFloating(j, field, type, error);
        case ValueKind::String:
            return ReadString(j, *static_cast<std::string*>(field), error);
        case ValueKind::Vec2:
            return ReadFloats<2>(j, &static_cast<glm::vec2*>(field)->x, error);
        case ValueKind::Vec3:
            return ReadVec3(j, *static_cast<glm::vec3*>(field), error);
        case ValueKind::Vec4:
            return ReadVec4(j, *static_cast<glm::vec4*>(field), error);
        case ValueKind::Quat:
            return ReadQuat(j, *static_cast<glm::quat*>(field), error);
        case ValueKind::List:
            return ReadList(j, field, type, error);
        case ValueKind::Record:
            return ReadRecord(j, field, type, error);
    }
    // Reached only by a kind that has no case above.
    return error = "no JSON conversion for this field type", false;
}

Json WriteValue(const void* field, const ValueType& type) {
    switch (type.kind) {
        case ValueKind::Bool:
            return *static_cast<const bool*>(field);
        case ValueKind::Enum:
        case ValueKind::Integer:
            // Enums are written as numbers, never names; ReadEnum accepts either.
            return type.getInteger(field);
        case ValueKind::Floating:
            return type.getFloating(field);
        case ValueKind::String:
            return *static_cast<const std::string*>(field);
        case ValueKind::Vec2: {
            const auto& v = *static_cast<const glm::vec2*>(field);
            return Json::array({v.x, v.y});
        }
        case ValueKind::Vec3: {
            const auto& v = *static_cast<const glm::vec3*>(field);
            return Json::array({v.x, v.y, v.z});
        }
        case ValueKind::Vec4: {
            const auto& v = *static_cast<const glm::vec4*>(field);
            return Json::array({v.x, v.y, v.z, v.w});
        }
        case ValueKind::Quat: {
            // The angles describe the same rotation but may differ from those authored, since glm
            // keeps the middle one within 90 degrees of zero: [0, 120, 0] comes back as roughly
            // 180, 60, 180, up to sign.
            glm::vec3 e = glm::degrees(glm::eulerAngles(*static_cast<const glm::quat*>(field)));
            return Json::array({e.x, e.y, e.z});
        }
        case ValueKind::List: {
            // Made an array up front so that an empty list is written as [] and not null, which
            // ReadList would refuse.
            Json a = Json::array();
            const ValueType& item = type.item();
            // Visiting needs a mutable pointer; writing only reads through it.
            void* list = const_cast<void*>(field);
            for (size_t i = 0, n = type.size(list); i < n; ++i)
                a.push_back(WriteValue(type.at(list, i), item));
            return a;
        }
        case ValueKind::Record: {
            // Likewise, a record without fields becomes {}, which ReadRecord accepts.
            Json j = Json::object();
            RecordWriter writer(j);
            type.visit(const_cast<void*>(field), writer);
            return j;
        }
    }
    // A kind without a case is written as null; no error is reported.
    return Json();
}

}  // namespace Platform
