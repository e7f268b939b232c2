/*
 * Turns what trackers send, a POST body with a batch of events or a query string with one, into
 * stored events and rejected ones. Events whose fields are all strings become a map plus a payload
 * text and go to Take, which runs Validate and appends to either Events or Bad of the caller's
 * Parsed. ParsePostBody first tries TrackerBody, a streaming reader, and builds a full document
 * only when that reader's result can't be used. ParsePixel expects pairs already percent-decoded,
 * as ParseQuery returns them. One bad event does not stop the others in its batch.
 */
#include "TrackerEvents.h"

#include "EventSchemas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <set>

namespace Collect {

namespace {
using Json = nlohmann::json;

// These addresses are compared as prefixes, with rfind(prefix, 0) == 0, so the part left off is
// free: payload_data 1-0-4 passes and 1-1-0 does not, while APPLICATION stops after the first
// number and takes 1-2-0 too.
constexpr std::string_view PAYLOAD_DATA = "iglu:com.snowplowanalytics.snowplow/payload_data/jsonschema/1-0-";
constexpr std::string_view UNSTRUCT = "iglu:com.snowplowanalytics.snowplow/unstruct_event/jsonschema/1-0-";
constexpr std::string_view CONTEXTS = "iglu:com.snowplowanalytics.snowplow/contexts/jsonschema/1-0-";
constexpr std::string_view APPLICATION = "iglu:com.snowplowanalytics.snowplow/application/jsonschema/1-";
// Cap in bytes on the excerpt of a refused contexts document or entity that goes into a problem's
// detail.
constexpr size_t MAX_DETAIL = 512;
// Only ue and se get handling of their own in Validate; the other kinds are stored with the kind
// as their name and {} as their data.
const std::set<std::string> KINDS = {"ue", "pv", "pp", "se", "tr", "ti"};
const std::set<std::string> PLATFORMS = {"web", "mob", "pc", "srv", "app", "tv", "cnsl", "iot"};
// Field values can hold bytes that are not valid UTF-8, for instance after percent-decoding a
// query. The default handler makes dump() throw on them; this one writes U+FFFD in their place.
constexpr auto DUMP_ERRORS = Json::error_handler_t::replace;

// Checks the shape only: 36 characters, dashes at the four fixed places and hex digits of either
// case elsewhere. Validate lowercases the id afterwards.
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

// The whole text must be a number that fits 64 bits. from_chars stops at the first character it
// can't use, so the end pointer is compared too: "12" and "-3" pass, while "12x", " 12", "+12" and
// an empty text give nothing.
std::optional<std::int64_t> Integer(const std::string& text) {
    std::int64_t value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Takes both the URL-safe and the standard alphabet, with or without padding: reading ends at the
// first '=', and leftover bits that don't fill a byte are dropped. "e30=" gives the values 30, 55
// and 52, whose 18 bits hold the two bytes "{}". A character outside the alphabets clears ok and
// returns an empty text, so callers must test ok, since an empty input is also a valid result.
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
    // A failed search is passed along as npos instead of being searched from, because npos + 1
    // wraps to 0 and would start again at the front of the text. For
    // "iglu:v/seen/jsonschema/1-0-0", a is 6 and b is 11, so the name is the 4 characters from 7.
    // The third slash must exist, and an empty name is refused.
    const size_t b = a == std::string::npos ? a : schema.find('/', a + 1);
    const size_t c = b == std::string::npos ? b : schema.find('/', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos || b == a + 1)
        return std::nullopt;
    return schema.substr(a + 1, b - a - 1);
}

// Why an event was refused. Take joins it with the event's payload to make an entry in Bad.
struct Problem {
    std::string reason, detail;
};

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A JSON document inside a field: refused when nested too deep before it is parsed.
Json ParseInner(const std::string& text) {
    // Too deep and unparsable look the same to callers: both give a discarded value, for which
    // is_object() is false. Nothing is thrown.
    if (!NestingWithin(text, MAX_JSON_DEPTH)) return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

// The contexts document (co, or cx in base64): each entity the collector has a schema for must
// match it; the application entity names the game's version and build.
std::optional<Problem> TakeContexts(const std::string& text, StoredEvent& event) {
    const Json doc = ParseInner(text);
    // The order of these tests matters: operator[] on a const Json must not be used for a missing
    // key, so each contains() stands before the access it guards. The same holds for the entities
    // below and for the event document in Validate.
    if (!doc.is_object() || !doc.contains("schema") || !doc["schema"].is_string() ||
        doc["schema"].get<std::string>().rfind(CONTEXTS, 0) != 0 || !doc.contains("data") ||
        !doc["data"].is_array())
        return Problem{"the contexts are not a contexts document", text.substr(0, MAX_DETAIL)};
    for (const Json& entity : doc["data"]) {
        if (!entity.is_object() || !entity.contains("schema") || !entity["schema"].is_string() ||
            !entity.contains("data"))
            return Problem{"a context is not a self-describing document",
                           entity.dump(-1, ' ', false, DUMP_ERRORS).substr(0, MAX_DETAIL)};
        const std::string schema = entity["schema"].get<std::string>();
        const SchemaVerdict verdict = CheckAgainstSchema(schema, entity["data"]);
        // Contexts the collector has no schema for travel as they came: a sender may add them
        // before the studio's registry knows them.
        if (!verdict.Known) continue;
        // The first entity that fails its schema refuses the whole event, not just that context.
        if (!verdict.Valid) return Problem{"context " + verdict.Reason, verdict.Detail};
        // Reached only for an entity that is known and valid. If several application entities
        // come, the last one sets both values.
        if (schema.rfind(APPLICATION, 0) == 0) {
            event.AppVersion = entity["data"]["version"].get<std::string>();
            event.AppBuild = entity["data"]["build"].get<std::string>();
        }
    }
    return std::nullopt;
}

// Checks one event given as string fields; fills `event` or says what is wrong.
std::optional<Problem> Validate(const std::map<std::string, std::string>& f, StoredEvent& event,
                                std::int64_t receivedMs) {
    // Wraps a reason and an optional detail so that each check can refuse in one return. The event
    // may be partly filled by then; Take drops it in that case.
    auto fail = [](std::string reason, std::string detail = {}) {
        return std::optional<Problem>(Problem{std::move(reason), std::move(detail)});
    };
    // Returns a pointer into the map, null when the field is absent, so an absent field can be
    // told from an empty one.
    auto get = [&](const char* key) -> const std::string* {
        auto it = f.find(key);
        return it == f.end() ? nullptr : &it->second;
    };
    const std::string* e = get("e");
    if (!e || !KINDS.count(*e)) return fail("unknown or missing event kind 'e'");
    const std::string* eid = get("eid");
    if (!eid || !IsUuid(*eid)) return fail("missing or malformed event id 'eid'");
    const std::string* p = get("p");
    if (!p || !PLATFORMS.count(*p)) return fail("missing or unknown platform 'p'");
    const std::string* tv = get("tv");
    if (!tv || tv->empty()) return fail("missing tracker version 'tv'");
    event.Kind = *e;
    event.EventId = *eid;
    // Lowercased so that the same id sent in another case is stored as the same text. The lambda
    // takes unsigned char because tolower is undefined for negative values.
    std::transform(event.EventId.begin(), event.EventId.end(), event.EventId.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    event.Platform = *p;
    event.Version = *tv;
    if (const std::string* aid = get("aid")) event.AppId = *aid;
    if (const std::string* duid = get("duid")) event.InstallId = *duid;
    if (const std::string* sid = get("sid")) event.SessionId = *sid;
    if (const std::string* vid = get("vid")) {
        auto n = Integer(*vid);
        if (!n) return fail("session index 'vid' is not a number");
        event.SessionIndex = *n;
    }
    if (const std::string* dtm = get("dtm")) {
        auto n = Integer(*dtm);
        if (!n) return fail("device time 'dtm' is not a number");
        event.DeviceTimeMs = *n;
    }
    // Defaults for every kind: ue replaces both below, se replaces only the data.
    event.Name = *e;
    event.Data = "{}";
    if (*e == "ue") {
        std::string text;
        // The plain form wins when both are present, and ue_px is then not even decoded. Messages
        // further down name 'ue_pr' for either form.
        if (const std::string* pr = get("ue_pr")) {
            text = *pr;
        } else if (const std::string* px = get("ue_px")) {
            bool ok = false;
            text = Base64UrlDecode(*px, ok);
            if (!ok) return fail("'ue_px' is not base64");
        } else {
            return fail("a self-describing event needs 'ue_pr' or 'ue_px'");
        }
        const Json ue = ParseInner(text);
        if (!ue.is_object() || !ue.contains("schema") || !ue["schema"].is_string() ||
            ue["schema"].get<std::string>().rfind(UNSTRUCT, 0) != 0)
            return fail("'ue_pr' is not an unstruct_event document");
        if (!ue.contains("data") || !ue["data"].is_object()) return fail("'ue_pr' has no event");
        // The document has two layers: the outer one only says that this is an unstruct_event, and
        // its data is again a schema with data, which is the event proper. This reference points
        // into ue and lives no longer than it does.
        const Json& inner = ue["data"];
        if (!inner.contains("schema") || !inner["schema"].is_string()) return fail("the event has no schema");
        auto name = SchemaName(inner["schema"].get<std::string>());
        if (!name) return fail("the event's schema is not an iglu address");
        if (!inner.contains("data") || !inner["data"].is_object())
            return fail("the event's data is not an object");
        event.Schema = inner["schema"].get<std::string>();
        event.Name = *name;
        // Only Valid is tested here, whereas TakeContexts looks at Known first and lets unknown
        // entities through.
        const SchemaVerdict verdict = CheckAgainstSchema(event.Schema, inner["data"]);
        if (!verdict.Valid)
            return fail(verdict.Reason, verdict.Detail.empty() ? event.Schema : verdict.Detail);
        event.Data = inner["data"].dump(-1, ' ', false, DUMP_ERRORS);
        const Json& data = inner["data"];
        // The sequence number is optional. A value such as "7" or 7.0 is not an integer to the
        // library and leaves event.Seq as it was, without refusing the event.
        if (data.contains("seq") && data["seq"].is_number_integer())
            event.Seq = data["seq"].get<std::int64_t>();
    } else if (*e == "se") {
        // Only the fields that came are copied, and they stay strings, including se_va.
        Json data = Json::object();
        for (const char* key : {"se_ca", "se_ac", "se_la", "se_pr", "se_va"})
            if (const std::string* v = get(key)) data[key] = *v;
        if (!data.contains("se_ca") || !data.contains("se_ac"))
            return fail("a structured event needs 'se_ca' and 'se_ac'");
        event.Data = data.dump(-1, ' ', false, DUMP_ERRORS);
    }
    event.ReceivedMs = receivedMs;
    // The device's own time stands unless a sent time allows the correction below. For example,
    // dtm 1000, stm 4000 and received 10000 give 10000 - 3000 = 7000. A sent time before the
    // device time is ignored.
    event.EventTimeMs = event.DeviceTimeMs;
    if (const std::string* stm = get("stm")) {
        auto n = Integer(*stm);
        if (!n) return fail("sent time 'stm' is not a number");
        // The device's clock may be wrong, but the time between making and sending is its own:
        // the event happened that long before the collector got it.
        if (*n >= event.DeviceTimeMs) event.EventTimeMs = receivedMs - (*n - event.DeviceTimeMs);
    }
    std::string contexts;
    // As with the event itself, the plain field wins over the base64 one. An empty text counts as
    // no contexts and is not parsed.
    if (const std::string* co = get("co")) {
        contexts = *co;
    } else if (const std::string* cx = get("cx")) {
        bool ok = false;
        contexts = Base64UrlDecode(*cx, ok);
        if (!ok) return fail("'cx' is not base64");
    }
    if (!contexts.empty())
        if (auto problem = TakeContexts(contexts, event)) return problem;
    // Must come after TakeContexts, which may have set the version from an application entity;
    // otherwise the tracker version 'tv' stands in.
    if (event.AppVersion.empty()) event.AppVersion = event.Version;
    return std::nullopt;
}

// Each call adds exactly one entry, to Bad or to Events, and moves the payload there. The payload
// is kept as text beside the checked fields and is not checked here.
void Take(const std::map<std::string, std::string>& fields, std::string payload, Parsed& out,
          std::int64_t receivedMs) {
    StoredEvent event;
    if (auto problem = Validate(fields, event, receivedMs)) {
        out.Bad.push_back({std::move(problem->reason), std::move(problem->detail), std::move(payload)});
        return;
    }
    event.Payload = std::move(payload);
    out.Events.push_back(std::move(event));
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Turns '+' into a space and %XX into a byte. A '%' without two hex digits after it is kept as it
// is, so "100%" stays "100%" and "%41" becomes "A".
std::string UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
            out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}
// A JSON text of an object of strings, written as nlohmann::json writes one (keys in the map's order,
// the same escapes): what a stored payload has always looked like.
std::string ObjectText(const std::map<std::string, std::string>& fields) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    size_t size = 2;
    // Six extra characters per field cover four quotes, a colon and a comma, and the starting 2
    // covers the braces. The added eighth leaves room for escapes; it is only a reservation, so
    // more escapes just grow the string.
    for (const auto& [key, value] : fields) size += key.size() + value.size() + 6;
    out.reserve(size + size / 8);
    auto quoted = [&](const std::string& text) {
        out += '"';
        for (const char c : text) {
            // Where char is signed, UTF-8 bytes above 0x7F are negative and would count as control
            // characters without this cast.
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && c != '"' && c != '\\') {
                out += c;
                continue;
            }
            out += '\\';
            switch (c) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '\b':
                    out += 'b';
                    break;
                case '\f':
                    out += 'f';
                    break;
                case '\n':
                    out += 'n';
                    break;
                case '\r':
                    out += 'r';
                    break;
                case '\t':
                    out += 't';
                    break;
                default:
                    out += "u00";
                    out += HEX[u >> 4];
                    out += HEX[u & 15];
            }
        }
        out += '"';
    };
    out += '{';
    for (const auto& [key, value] : fields) {
        // After the opening brace the size is 1, so only the first pair goes without a comma.
        if (out.size() > 1) out += ',';
        quoted(key);
        out += ':';
        quoted(value);
    }
    out += '}';
    return out;
}

// The body as the trackers send it, read without building a document: {"schema": "...", "data":
// [{"key": "text", ...}, ...]} with any other members skipped. Anything else (an event that is not
// an object of strings, a member twice, a document that does not parse) stops it, and the body is
// read again as a document, which says what is wrong.
class TrackerBody final : public nlohmann::json_sax<Json> {
public:
    std::string Schema;
    std::vector<std::map<std::string, std::string>> Events;
    // Set as soon as the key is seen. They catch a second "data" or "schema", and ParsePostBody
    // needs SawData to tell an empty list from a missing one.
    bool SawData = false, SawSchema = false;

    bool null() override { return Other(); }
    bool boolean(bool) override { return Other(); }
    bool number_integer(number_integer_t) override { return Other(); }
    bool number_unsigned(number_unsigned_t) override { return Other(); }
    bool number_float(number_float_t, const string_t&) override { return Other(); }
    bool binary(binary_t&) override { return false; }
    bool string(string_t& value) override {
        // A field repeated inside one event keeps its last value, as it would in a parsed
        // document.
        if (InEvent()) {
            Events.back()[_key] = std::move(value);
            return true;
        }
        if (_depth == 1 && _member == Member::Schema) {
            Schema = std::move(value);
            return true;
        }
        return Other();
    }
    // An object is welcome in three places: as the body itself, as an element of the data array,
    // where it opens a new event, and anywhere in a skipped member. Elsewhere, as inside an event,
    // false stops the parse.
    bool start_object(std::size_t) override {
        if (_depth == 2 && _member == Member::Data)
            Events.emplace_back();
        else if (!Skipping() && _depth != 0)
            return false;
        ++_depth;
        return true;
    }
    bool key(string_t& name) override {
        if (InEvent()) {
            _key = std::move(name);
        } else if (_depth == 1) {
            if (name == "data") {
                if (SawData) return false;
                SawData = true;
                _member = Member::Data;
            } else if (name == "schema") {
                if (SawSchema) return false;
                SawSchema = true;
                _member = Member::Schema;
            } else {
                // Stays set until the next key at the top level, so everything nested in this
                // member is skipped, even keys named "data".
                _member = Member::Other;
            }
        }
        return true;
    }
    bool end_object() override {
        --_depth;
        return true;
    }
    // Only the data array itself and arrays in skipped members pass. A top-level array, or one
    // inside an event, stops the parse.
    bool start_array(std::size_t) override {
        if (_depth == 1 && _member == Member::Data) {
            ++_depth;
            return true;
        }
        if (!Skipping()) return false;
        ++_depth;
        return true;
    }
    bool end_array() override {
        --_depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Member { Other, Schema, Data };
    bool InEvent() const { return _depth == 3 && _member == Member::Data; }
    // Inside a member the body's reading does not look at.
    bool Skipping() const { return _depth >= 1 && _member == Member::Other; }
    // A value that is not a string: fine only where nothing is read.
    bool Other() const { return Skipping(); }

    // Number of open objects and arrays: 1 inside the body's object, 2 inside the data array, 3
    // inside an event. Every accepted start must raise it, also in skipped members, because the
    // end callbacks always lower it.
    int _depth = 0;
    Member _member = Member::Other;
    // The field name last read inside an event; its value arrives in the next callback.
    std::string _key;
};

}  // namespace

std::multimap<std::string, std::string> ParseQuery(std::string_view query) {
    std::multimap<std::string, std::string> out;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        // Splitting comes before decoding, so an escaped %26 or %3D stays part of its key or
        // value. Only the first '=' divides: "a=b=c" gives "a" and "b=c", and "a" alone gets an
        // empty value.
        const std::string pair(query.substr(start, end - start));
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            out.emplace(UrlDecode(pair.substr(0, eq)),
                        eq == std::string::npos ? std::string() : UrlDecode(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return out;
}

// Counts brackets outside strings without checking that they match, which is left to the parser.
// With a limit of 2, "[[" passes and "[[[" fails at the third; brackets in a string don't count,
// and an escaped quote does not end it.
bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Returns false with error set when the body as a whole is refused, and out is then untouched.
// True means only that the list was read: its events may all have landed in Bad. A receivedMs of 0
// means the current time, read once so that the whole batch shares it.
bool ParsePostBody(const std::string& body, Parsed& out, std::string& error, std::int64_t receivedMs) {
    if (!receivedMs) receivedMs = NowMs();
    if (!NestingWithin(body, MAX_JSON_DEPTH)) {
        error = "the body nests deeper than any event does";
        return false;
    }
    {
        TrackerBody read;
        if (Json::sax_parse(body, &read, Json::input_format_t::json, true) && read.SawData &&
            read.Schema.rfind(PAYLOAD_DATA, 0) == 0) {
            // Take runs only after the whole body has been read and its schema matched. Had events
            // been added during the parse, a late refusal would leave them in out and the second
            // reading would add them again.
            for (const auto& fields : read.Events) Take(fields, ObjectText(fields), out, receivedMs);
            return true;
        }
    }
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
        // Written before the item is checked, so that an element which is not an object also
        // reaches Bad with its text.
        const std::string payload = item.dump(-1, ' ', false, DUMP_ERRORS);
        if (!item.is_object()) {
            out.Bad.push_back({"an event is not an object", {}, payload});
            continue;
        }
        std::map<std::string, std::string> fields;
        std::string notString;
        for (auto it = item.begin(); it != item.end(); ++it) {
            if (!it.value().is_string()) {
                notString = it.key();
                break;
            }
            fields[it.key()] = it.value().get<std::string>();
        }
        if (!notString.empty()) {
            out.Bad.push_back({"a field is not a string",
                               "field '" + notString.substr(0, 64) + "' is not a string", payload});
            continue;
        }
        Take(fields, payload, out, receivedMs);
    }
    return true;
}

void ParsePixel(const std::multimap<std::string, std::string>& query, Parsed& out, std::int64_t receivedMs) {
    if (!receivedMs) receivedMs = NowMs();
    std::map<std::string, std::string> fields;
    Json payload = Json::object();
    for (const auto& [key, value] : query) {
        // Equal keys in a multimap come in the order they were inserted, so the last one sent
        // wins, in the fields and in the payload alike.
        fields[key] = value;
        payload[key] = value;
    }
    Take(fields, payload.dump(-1, ' ', false, DUMP_ERRORS), out, receivedMs);
}

}  // namespace Collect
