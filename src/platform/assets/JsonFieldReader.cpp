/*
 * Reads reflected fields from a JSON object, writes asset fields back to JSON and reports keys
 * that match no declared field. A type's Reflect calls one method per field; each looks the name
 * up and leaves the field alone when the key is absent. Errors go through Fail, which logs them
 * and marks the reader as failed but does not stop it, so one pass can report several wrong
 * fields.
 */
#include "platform/assets/JsonFieldReader.h"

#include <algorithm>
#include <cctype>

#include "platform/log/Log.h"

namespace Platform {

JsonFieldReader::JsonFieldReader(const Json& object, std::string where, Resolver resolver)
    : _json(object), _where(std::move(where)), _resolver(std::move(resolver)) {}

void JsonFieldReader::Fail(const char* field, const std::string& message) {
    _ok = false;
    Log::Error(_where + ", field '" + field + "': " + message);
}

void JsonFieldReader::Value(const char* name, const ValueSlot& slot) {
    auto it = _json.find(name);
    if (it == _json.end()) return;
    std::string error;
    if (!ReadValue(*it, slot.field, *slot.type, error)) Fail(name, error);
}

// A JSON null gives a null result without an error; the other null results have already been
// reported through Fail. Callers therefore skip a null target and log nothing more.
Object* JsonFieldReader::Resolve(const char* field, const Json& value) {
    if (value.is_null()) return nullptr;
    if (!value.is_string()) {
        Fail(field, "expected a path to an object");
        return nullptr;
    }
    if (!_resolver) {
        Fail(field, "references cannot be resolved here");
        return nullptr;
    }
    Object* target = _resolver(value.get<std::string>());
    if (!target) Fail(field, "no object at path '" + value.get<std::string>() + "'");
    return target;
}

void JsonFieldReader::Reference(const char* name, const RefSlot& slot) {
    auto it = _json.find(name);
    if (it == _json.end()) return;
    Object* target = Resolve(name, *it);
    // With a null target the setter is not called, so the field keeps the value it had.
    if (target && !slot.set(slot.field, target))
        Fail(name, "the object at '" + it->get<std::string>() + "' has no component of the field's type");
}

void JsonFieldReader::ReferenceList(const char* name, const RefListSlot& slot) {
    auto it = _json.find(name);
    if (it == _json.end()) return;
    if (!it->is_array()) return Fail(name, "expected a list of paths");
    // Sized first so that each target lands at its own index: ["a", null, "b"] sets items 0 and 2,
    // and item 1 stays as the resize left it.
    slot.resize(slot.field, it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        Object* target = Resolve(name, (*it)[i]);
        if (target && !slot.set(slot.field, i, target))
            Fail(name, "item " + std::to_string(i) + " has no component of the field's type");
    }
}

void JsonFieldReader::AssetField(const char* name, const AssetSlot& slot) {
    auto it = _json.find(name);
    if (it == _json.end()) return;
    if (slot.isList) {
        if (!it->is_array()) return Fail(name, "expected a list of asset paths");
        // Emptied first because load appends. Bad items are reported and skipped, so later ones
        // move up: three paths of which the second fails give two assets. A value that is not a
        // list returned above, with the old contents intact.
        slot.clear(slot.field);
        for (auto& item : *it) {
            if (!item.is_string()) {
                Fail(name, "expected an asset path");
                continue;
            }
            if (!slot.load(slot.field, item.get<std::string>()))
                Fail(name, "cannot load asset '" + item.get<std::string>() + "'");
        }
        return;
    }
    // An explicit null empties the field, whereas an absent key leaves it as it is.
    if (it->is_null()) return slot.clear(slot.field);
    if (!it->is_string()) return Fail(name, "expected an asset path");
    if (!slot.load(slot.field, it->get<std::string>()))
        Fail(name, "cannot load asset '" + it->get<std::string>() + "'");
}

namespace {
// Drops a leading "m_", all underscores and the case, so "m_MaxSpeed", "max_speed" and "maxSpeed"
// all become "maxspeed". The cast is needed because std::tolower is undefined for negative char
// values.
std::string Folded(std::string_view name) {
    std::string out;
    if (name.starts_with("m_")) name.remove_prefix(2);
    for (char c : name)
        if (c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

void ReportUnknownField(const std::string& where, const std::string& key,
                        const std::set<std::string>& declared) {
    std::string message = where + ": unknown field '" + key + "'";
    const std::string folded = Folded(key);
    // The set is ordered, so when several fields fold alike the first by name is suggested.
    auto near = std::find_if(declared.begin(), declared.end(),
                             [&](const std::string& d) { return Folded(d) == folded; });
    if (near != declared.end()) message += " (the field is written '" + *near + "')";
    Log::Error(message);
}

void JsonFieldWriter::AssetField(const char* name, const AssetSlot& slot) {
    auto paths = slot.paths(slot.field);
    if (slot.isList) {
        Result[name] = paths;
    } else {
        // A single field without an asset is written as null, which AssetField of the reader turns
        // back into an empty field; an empty list is written as an empty array.
        Result[name] = paths.empty() ? Json() : Json(paths.front());
    }
}

}  // namespace Platform
