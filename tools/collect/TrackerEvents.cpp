/*
 * Turns tracker requests into StoredEvents ready for the store, or into refused entries with a
 * reason. ParsePostBody handles a JSON body with many events and ParsePixel a query string with
 * one; both reduce an event to a flat map of string fields. Take passes that map to Validate and
 * files the outcome under Events or Bad, with the payload kept either way. A bad event therefore
 * doesn't stop the others in its body; only a body with the wrong outer shape fails as a whole.
 */
#include "TrackerEvents.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

namespace Collect {

namespace {
using Json = nlohmann::json;

// Both addresses are compared as prefixes that stop before the last version number, so 1-0-0 and
// 1-0-4 match while 1-1-0 does not.
constexpr std::string_view PAYLOAD_DATA = "iglu:com.snowplowanalytics.snowplow/payload_data/jsonschema/1-0-";
constexpr std::string_view UNSTRUCT = "iglu:com.snowplowanalytics.snowplow/unstruct_event/jsonschema/1-0-";
// Only "ue" and "se" carry fields of their own that Validate checks; the other kinds need just the
// common ones.
const std::set<std::string> KINDS = {"ue", "pv", "pp", "se", "tr", "ti"};
const std::set<std::string> PLATFORMS = {"web", "mob", "pc", "srv", "app", "tv", "cnsl", "iot"};
// By default dump throws on invalid UTF-8, which query values may contain; replace writes a
// substitution character instead.
constexpr auto DUMP_ERRORS = Json::error_handler_t::replace;

// Checks only the 8-4-4-4-12 shape, in either letter case, and not the UUID's version bits.
bool IsUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The whole text must be one number that fits 64 bits: "-5" passes, while "", "12x", " 5" and "+5"
// give nullopt.
std::optional<std::int64_t> Integer(const std::string& text) {
    std::int64_t value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Accepts both the URL and the standard alphabet, with or without padding. Each character adds 6
// bits and a byte leaves once 8 are there: "TWE" yields 'M' after 12 bits and 'a' after the next
// 6, and the 2 bits left over are dropped.
std::string Base64UrlDecode(const std::string& in, bool& ok) {
    std::string out;
    int bits = 0, value = 0;
    ok = true;
    for (char c : in) {
        int d;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '-' || c == '+')
            d = 62;
        else if (c == '_' || c == '/')
            d = 63;
        else if (c == '=')
            break;
        else {
            // An empty result alone doesn't signal failure, since empty input decodes to empty
            // text with ok true; callers have to look at ok.
            ok = false;
            return {};
        }
        value = (value << 6) | d;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

// "iglu:vendor/name/jsonschema/1-0-0" -> "name"
std::optional<std::string> SchemaName(const std::string& schema) {
    if (schema.rfind("iglu:", 0) != 0) return std::nullopt;
    const size_t a = schema.find('/');
    // A missing slash is carried along as npos, because searching from npos + 1 would wrap round
    // to the start of the text.
    const size_t b = a == std::string::npos ? a : schema.find('/', a + 1);
    const size_t c = b == std::string::npos ? b : schema.find('/', b + 1);
    // All three slashes and a non-empty name are required; what follows the third slash is not
    // examined.
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos || b == a + 1)
        return std::nullopt;
    return schema.substr(a + 1, b - a - 1);
}

// Checks one event given as string fields; fills `event` or returns the reason.
std::string Validate(const std::map<std::string, std::string>& f, StoredEvent& event) {
    // Returns a pointer so that an absent field can be told from an empty one.
    auto get = [&](const char* key) -> const std::string* {
        auto it = f.find(key);
        return it == f.end() ? nullptr : &it->second;
    };
    const std::string* e = get("e");
    if (!e || !KINDS.count(*e)) return "unknown or missing event kind 'e'";
    const std::string* eid = get("eid");
    if (!eid || !IsUuid(*eid)) return "missing or malformed event id 'eid'";
    const std::string* p = get("p");
    if (!p || !PLATFORMS.count(*p)) return "missing or unknown platform 'p'";
    const std::string* tv = get("tv");
    if (!tv || tv->empty()) return "missing tracker version 'tv'";
    // The required fields have passed by now, but a later check can still refuse the event, so a
    // caller must drop a partly filled event when a reason comes back.
    event.Kind = *e;
    event.EventId = *eid;
    // The store compares ids by exact bytes, so without lower-casing, one id sent in two letter
    // cases would be stored as two events.
    std::transform(event.EventId.begin(), event.EventId.end(), event.EventId.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    event.Platform = *p;
    event.Version = *tv;
    if (const std::string* aid = get("aid")) event.AppId = *aid;
    if (const std::string* duid = get("duid")) event.InstallId = *duid;
    if (const std::string* sid = get("sid")) event.SessionId = *sid;
    if (const std::string* vid = get("vid")) {
        auto n = Integer(*vid);
        if (!n) return "session index 'vid' is not a number";
        event.SessionIndex = *n;
    }
    if (const std::string* dtm = get("dtm")) {
        auto n = Integer(*dtm);
        if (!n) return "device time 'dtm' is not a number";
        event.DeviceTimeMs = *n;
    }
    // Kinds without a branch below keep these values: a page view is named "pv" and has an empty
    // object as data.
    event.Name = *e;
    event.Data = "{}";
    if (*e == "ue") {
        std::string text;
        // The plain JSON field wins when both forms are present.
        if (const std::string* pr = get("ue_pr")) {
            text = *pr;
        } else if (const std::string* px = get("ue_px")) {
            bool ok = false;
            text = Base64UrlDecode(*px, ok);
            if (!ok) return "'ue_px' is not base64";
        } else {
            return "a self-describing event needs 'ue_pr' or 'ue_px'";
        }
        const Json ue = Json::parse(text, nullptr, false);
        if (!ue.is_object() || !ue.contains("schema") || !ue["schema"].is_string() ||
            ue["schema"].get<std::string>().rfind(UNSTRUCT, 0) != 0)
            return "'ue_pr' is not an unstruct_event document";
        if (!ue.contains("data") || !ue["data"].is_object()) return "'ue_pr' has no event";
        // The document is nested: the outer envelope's data holds the actual event, again with a
        // schema and data. An inner schema of "iglu:vendor/level_start/jsonschema/1-0-0" gives the
        // name "level_start", which is what BuildReport asks for.
        const Json& inner = ue["data"];
        if (!inner.contains("schema") || !inner["schema"].is_string()) return "the event has no schema";
        auto name = SchemaName(inner["schema"].get<std::string>());
        if (!name) return "the event's schema is not an iglu address";
        if (!inner.contains("data") || !inner["data"].is_object()) return "the event's data is not an object";
        event.Schema = inner["schema"].get<std::string>();
        event.Name = *name;
        // Only the innermost object is stored, so readers such as BuildReport find level_number at
        // its top level.
        event.Data = inner["data"].dump(-1, ' ', false, DUMP_ERRORS);
        const Json& data = inner["data"];
        // The sequence number is optional: one that is missing or not an integer leaves Seq unset
        // and the event is still accepted.
        if (data.contains("seq") && data["seq"].is_number_integer())
            event.Seq = data["seq"].get<std::int64_t>();
    } else if (*e == "se") {
        // Values stay strings here, even numeric ones, and absent fields are left out of the
        // object.
        Json data = Json::object();
        for (const char* key : {"se_ca", "se_ac", "se_la", "se_pr", "se_va"})
            if (const std::string* v = get(key)) data[key] = *v;
        if (!data.contains("se_ca") || !data.contains("se_ac"))
            return "a structured event needs 'se_ca' and 'se_ac'";
        event.Data = data.dump(-1, ' ', false, DUMP_ERRORS);
    }
    return {};
}

void Take(const std::map<std::string, std::string>& fields, std::string payload, Parsed& out) {
    StoredEvent event;
    const std::string reason = Validate(fields, event);
    if (!reason.empty()) {
        out.Bad.push_back({reason, std::move(payload)});
        return;
    }
    event.Payload = std::move(payload);
    out.Events.push_back(std::move(event));
}

}  // namespace

// Returns false before touching out when the envelope is wrong. True means only that the list was
// walked, and out.Bad may still have grown.
bool ParsePostBody(const std::string& body, Parsed& out, std::string& error) {
    const Json doc = Json::parse(body, nullptr, false);
    if (!doc.is_object()) {
        error = "the body is not a JSON object";
        return false;
    }
    if (!doc.contains("schema") || !doc["schema"].is_string() ||
        doc["schema"].get<std::string>().rfind(PAYLOAD_DATA, 0) != 0) {
        error = "the body is not a payload_data document";
        return false;
    }
    if (!doc.contains("data") || !doc["data"].is_array()) {
        error = "the body has no list of events";
        return false;
    }
    for (const Json& item : doc["data"]) {
        // The payload is written from the parsed value, so spacing and key order may differ from
        // what was sent.
        const std::string payload = item.dump(-1, ' ', false, DUMP_ERRORS);
        if (!item.is_object()) {
            out.Bad.push_back({"an event is not an object", payload});
            continue;
        }
        std::map<std::string, std::string> fields;
        std::string notString;
        for (auto it = item.begin(); it != item.end(); ++it) {
            // Numbers have to arrive as strings: "vid": "3" is accepted, while "vid": 3 gets the
            // event refused with the field's name in the reason.
            if (!it.value().is_string()) {
                notString = it.key();
                break;
            }
            fields[it.key()] = it.value().get<std::string>();
        }
        if (!notString.empty()) {
            out.Bad.push_back({"field '" + notString + "' is not a string", payload});
            continue;
        }
        Take(fields, payload, out);
    }
    return true;
}

// Adds exactly one entry, to Events or to Bad; an empty query lands in Bad for its missing 'e'.
void ParsePixel(const std::multimap<std::string, std::string>& query, Parsed& out) {
    std::map<std::string, std::string> fields;
    Json payload = Json::object();
    for (const auto& [key, value] : query) {
        // A repeated key is visited in insertion order, so its last value wins, in the fields and
        // the payload alike.
        fields[key] = value;
        payload[key] = value;
    }
    Take(fields, payload.dump(-1, ' ', false, DUMP_ERRORS), out);
}

}  // namespace Collect
