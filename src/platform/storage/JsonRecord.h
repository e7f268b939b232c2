// Compact JSON text for plain records (progress saves and other small stored data).
// Owns the field-by-field conversion and its error reporting; it does not store the text anywhere.
//
// A record lists its fields once, in the order they appear in the text:
//     template <class V> void Fields(V& v) { v("_level", _level); v("_allLevelsCleared", _allLevelsCleared);
//     }
// Field types: bool, integers, floating point, std::string and enums (as their number).
#pragma once
#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/log/Log.h"

namespace Platform {

template <class T>
concept JsonRecordField = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::same_as<T, std::string>;

class JsonRecordWriter {
public:
    template <JsonRecordField T>
    void operator()(const char* name, const T& value) {
        if constexpr (std::is_enum_v<T>) {
            _json[name] = static_cast<std::underlying_type_t<T>>(value);
        } else {
            _json[name] = value;
        }
    }

    // No white space anywhere: the stored text is compared and read back as written.
    std::string Text() const {
        return _json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }

private:
    nlohmann::ordered_json _json = nlohmann::ordered_json::object();
};

// Members missing from the text keep their values, members that match no field are ignored, and
// a member of the wrong type is reported and skipped while the others are still read, so one bad
// member does not throw away the rest of a record.
class JsonRecordReader {
public:
    explicit JsonRecordReader(const nlohmann::ordered_json& object) : _object(object) {}

    template <JsonRecordField T>
    void operator()(const char* name, T& field) {
        auto it = _object.find(name);
        if (it == _object.end()) return;
        if (!Read(*it, field)) _badFields.emplace_back(name);
    }

    const std::vector<std::string>& BadFields() const { return _badFields; }

private:
    template <class T>
    static bool Read(const nlohmann::ordered_json& value, T& field) {
        if constexpr (std::same_as<T, bool>) {
            if (!value.is_boolean()) return false;
            field = value.get<bool>();
            return true;
        } else if constexpr (std::same_as<T, std::string>) {
            if (!value.is_string()) return false;
            field = value.get<std::string>();
            return true;
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> number{};
            if (!Read(value, number)) return false;
            field = static_cast<T>(number);
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            return ReadInteger(value, field);
        } else {
            if (!value.is_number()) return false;
            const double number = value.get<double>();
            if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<T>::max()))) return false;
            field = static_cast<T>(number);
            return true;
        }
    }

    // Accepts integers in the field's range, and numbers such as 4.0 that are whole.
    template <class T>
    static bool ReadInteger(const nlohmann::ordered_json& value, T& field) {
        using Limits = std::numeric_limits<T>;
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(Limits::max())) return false;
            field = static_cast<T>(number);
            return true;
        }
        if (value.is_number_integer()) {
            const auto number = value.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (number < 0 ||
                    static_cast<std::uint64_t>(number) > static_cast<std::uint64_t>(Limits::max()))
                    return false;
            } else {
                if (number < static_cast<std::int64_t>(Limits::min()) ||
                    number > static_cast<std::int64_t>(Limits::max()))
                    return false;
            }
            field = static_cast<T>(number);
            return true;
        }
        if (value.is_number_float()) {
            const double number = value.get<double>();
            const double bound = std::ldexp(1.0, Limits::digits);  // exact: one past the largest value
            const double lowest = std::is_signed_v<T> ? -bound : 0.0;
            if (!(number >= lowest && number < bound) || std::trunc(number) != number) return false;
            field = static_cast<T>(number);
            return true;
        }
        return false;
    }

    const nlohmann::ordered_json& _object;
    std::vector<std::string> _badFields;
};

template <class R>
std::string ToJson(const R& record) {
    JsonRecordWriter writer;
    // Fields() is shared with reading and so not const; writing only reads the fields.
    const_cast<R&>(record).Fields(writer);
    return writer.Text();
}

// Parses `text` as one JSON object. False, with the reason in `problem`, when it is not valid JSON or
// not an object. A member name given twice at the top is damage too (neither value can be trusted
// over the other): those names are left out of `object`, listed in `repeated`, and the call is false.
inline bool ParseJsonObject(std::string_view text, nlohmann::ordered_json& object, std::string& problem,
                            std::vector<std::string>* repeated = nullptr) {
    using Json = nlohmann::ordered_json;
    std::set<std::string, std::less<>> seen;
    std::vector<std::string> twice;
    const Json::parser_callback_t noteKeys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1 && parsed.is_string()) {
            const auto& name = parsed.get_ref<const std::string&>();
            if (!seen.insert(name).second && std::find(twice.begin(), twice.end(), name) == twice.end())
                twice.push_back(name);
        }
        return true;
    };
    object = Json::parse(text, noteKeys, false);
    if (object.is_discarded() || !object.is_object()) {
        problem = object.is_discarded() ? "not valid JSON" : "not a JSON object";
        object = Json::object();
        return false;
    }
    if (twice.empty()) return true;
    problem.clear();
    for (const std::string& name : twice) {
        object.erase(name);
        if (!problem.empty()) problem += ", ";
        problem += "\"" + name + "\"";
    }
    problem += twice.size() == 1 ? " is given more than once" : " are given more than once";
    if (repeated) *repeated = std::move(twice);
    return false;
}

// False, with one error line naming `what`, when the text is not a JSON object (the record is then
// untouched) or when some member had the wrong type or was given twice (the other members are still
// read; those keep their values).
template <class R>
bool FromJson(std::string_view text, R& record, std::string_view what = "record") {
    nlohmann::ordered_json json;
    std::string problem;
    std::vector<std::string> repeated;
    if (!ParseJsonObject(text, json, problem, &repeated) && repeated.empty()) {
        Log::Error("Could not read " + std::string(what) + ": " + problem);
        return false;
    }
    JsonRecordReader reader(json);
    record.Fields(reader);
    if (reader.BadFields().empty() && repeated.empty()) return true;
    std::string names;
    for (const std::string& name : reader.BadFields()) {
        if (!names.empty()) names += ", ";
        names += "\"" + name + "\"";
    }
    std::string reasons = names.empty() ? std::string() : "wrong type of " + names;
    if (!repeated.empty()) reasons += (reasons.empty() ? "" : "; ") + problem;
    Log::Error("Could not read " + std::string(what) + ": " + reasons + "; kept their values");
    return false;
}

}  // namespace Platform
