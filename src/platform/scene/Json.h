// Checked conversion of field values to and from JSON, without exceptions: scalars, strings, enums
// (by number or by registered name), glm vectors, colours, lists, and records that declare Fields().
// The conversion runs out of line on a field's ValueType; only code that works with documents
// includes this header (headers that just name the document type include JsonFwd.h).
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "platform/scene/EnumNames.h"
#include "platform/scene/JsonFwd.h"
#include "platform/scene/ValueType.h"

namespace Platform {

// Reads j into the field; false, with the reason in error, when j does not fit the type. A list is
// replaced only when every item reads; a record keeps the fields read before a bad one.
bool ReadValue(const Json& j, void* field, const ValueType& type, std::string& error);
Json WriteValue(const void* field, const ValueType& type);

template <class T>
bool ReadJson(const Json& j, T& out, std::string& error) {
    return ReadValue(j, &out, TypeOf<T>(), error);
}
template <class T>
Json WriteJson(const T& value) {
    return WriteValue(&value, TypeOf<T>());
}

}  // namespace Platform
