/*
 * Maps each "$type" to the JSON files that name it, either by parsing the files (Scan) or by
 * loading an index written earlier (Read). Write records the size and time of the listed files and
 * the time of the folders, and Read accepts an index only after StillCurrent has compared those
 * records with the disk. A scanned index keeps its files in _files and a loaded one in _written,
 * and _fromFile tells StillCurrent which check applies. FilesOfType answers from _byType in both
 * cases.
 */
#include "platform/assets/AssetTypeIndex.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/files/WholeFile.h"

namespace Platform {
namespace fs = std::filesystem;

namespace {

// Raised whenever what the file holds changes meaning; an index of another format is not used.
constexpr int FORMAT = 1;
// FilesOfType returns a reference, so an unknown type needs an empty list that outlives the call.
const std::vector<std::string> NONE;

// Size and modification time of a path in one system call (std::filesystem takes one per question).
bool Stat(const std::string& path, std::uint64_t& size, std::int64_t& timeNs) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds become one integer, which JSON stores exactly: 2 s and 5 ns give
    // 2000000005.
    timeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// An empty path stands for the root itself; joining it would only add a trailing separator.
std::string Under(const fs::path& root, const std::string& relative) {
    return relative.empty() ? root.string() : (root / relative).string();
}

}  // namespace

std::vector<AssetFileStamp> AssetTypeIndex::StampJsonFiles(const fs::path& root) {
    std::vector<AssetFileStamp> stamps;
    std::error_code ec;
    // A missing root gives an empty list, the same answer as a folder without JSON files.
    if (!fs::is_directory(root, ec)) return stamps;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // The extension must match exactly: "a.b.json" is taken, "a.JSON" is not.
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        AssetFileStamp stamp;
        stamp.path = it->path().lexically_relative(root).generic_string();
        stamp.size = it->file_size(ec);
        stamp.time = it->last_write_time(ec);
        if (!stamp.path.empty()) stamps.push_back(std::move(stamp));
    }
    // A directory walk has no fixed order. SameFiles compares position by position, and Scan's
    // lists per type take their order from here.
    std::sort(stamps.begin(), stamps.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return stamps;
}

// Lists of different length are unequal too, since both ends are given. Both lists must be in the
// same order.
bool AssetTypeIndex::SameFiles(const std::vector<AssetFileStamp>& a, const std::vector<AssetFileStamp>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.path == y.path && x.size == y.size && x.time == y.time;
    });
}

AssetTypeIndex AssetTypeIndex::Scan(const fs::path& root, std::vector<AssetFileStamp> files,
                                    const ParsedHandler& parsed) {
    AssetTypeIndex index;
    const std::string marker = "\"$type\"";
    for (const AssetFileStamp& file : files) {
        const auto text = ReadWholeFile(root / file.path);
        // Files that name no type are none of the index's business, and are parsed when loaded.
        if (!text || text->find(marker) == std::string::npos) continue;
        // The text search above spares most of the work for untyped files, but it also matches a
        // "$type" deeper in the file or inside a string.
        Json j = Json::parse(*text, nullptr, false);
        if (j.is_discarded()) continue;
        // Only a string "$type" at the top level puts the file in the index; any other match adds
        // nothing.
        if (j.is_object() && j.contains("$type") && j["$type"].is_string())
            index._byType[j["$type"].get<std::string>()].push_back(file.path);
        // Comes last, because the parse is moved away to the handler.
        if (parsed) parsed(file, std::move(j));
    }
    // Files without a type are kept as well, since StillCurrent compares this list with a complete
    // new walk.
    index._files = std::move(files);
    return index;
}

std::optional<AssetTypeIndex> AssetTypeIndex::Read(const fs::path& root, std::string& whyNot) {
    const fs::path file = root / FILE_NAME;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        whyNot = "there is none";
        return std::nullopt;
    }
    const auto text = ReadWholeFile(file);
    const Json j = text ? Json::parse(*text, nullptr, false) : Json();
    // The key is tested first because [] on a const object requires that the key exists.
    const auto isArray = [&j](const char* key) { return j.contains(key) && j[key].is_array(); };
    if (!text || !j.is_object() || !j.contains("format") || !isArray("files") || !isArray("folders")) {
        whyNot = "it cannot be read";
        return std::nullopt;
    }
    // Checked before any entry is read, so entries of another format are never interpreted by this
    // layout.
    if (j["format"] != FORMAT) {
        whyNot = "it is of another format";
        return std::nullopt;
    }
    AssetTypeIndex index;
    index._fromFile = true;
    // files: [path, size, time, type or null]; folders: [path, time]
    for (const Json& e : j["files"]) {
        // A size must be unsigned, but a time may be negative, as it is for a file dated before
        // 1970.
        if (!e.is_array() || e.size() != 4 || !e[0].is_string() || !e[1].is_number_unsigned() ||
            !e[2].is_number_integer() || !(e[3].is_string() || e[3].is_null())) {
            whyNot = "it cannot be read";
            return std::nullopt;
        }
        Entry entry{e[0].get<std::string>(), e[1].get<std::uint64_t>(), e[2].get<std::int64_t>()};
        if (e[3].is_string()) index._byType[e[3].get<std::string>()].push_back(entry.path);
        index._written.files.push_back(std::move(entry));
    }
    for (const Json& e : j["folders"]) {
        if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !e[1].is_number_integer()) {
            whyNot = "it cannot be read";
            return std::nullopt;
        }
        // Folders have no recorded size; StillCurrent compares only their times, so the 0 is never
        // looked at.
        index._written.folders.push_back(Entry{e[0].get<std::string>(), 0, e[1].get<std::int64_t>()});
    }
    // Must follow both loops, as it checks the entries they filled in.
    if (!index.StillCurrent(root)) {
        whyNot = "the asset files changed since it was written";
        return std::nullopt;
    }
    // The file's own order is not relied on; FilesOfType promises sorted paths.
    for (auto& [type, paths] : index._byType) std::sort(paths.begin(), paths.end());
    return index;
}

bool AssetTypeIndex::StillCurrent(const fs::path& root) const {
    if (!_fromFile) return SameFiles(_files, StampJsonFiles(root));
    std::uint64_t size = 0;
    std::int64_t timeNs = 0;
    for (const Entry& file : _written.files) {
        // A listed file that is gone fails Stat and so makes the index stale.
        if (!Stat(Under(root, file.path), size, timeNs) || size != file.size) return false;
#ifndef __EMSCRIPTEN__
        if (timeNs != file.timeNs) return false;
#endif
    }
#ifndef __EMSCRIPTEN__
    // A folder's time tells of entries added or removed but not of a file rewritten in place,
    // which is why the files are checked one by one above.
    for (const Entry& folder : _written.folders)
        if (!Stat(Under(root, folder.path), size, timeNs) || timeNs != folder.timeNs) return false;
#endif
    return true;
}

bool AssetTypeIndex::Write(const fs::path& root, std::string& error) const {
    // _byType turned round, to look up the type by path.
    std::map<std::string, std::string, std::less<>> typeOf;
    for (const auto& [type, paths] : _byType)
        for (const std::string& path : paths) typeOf[path] = type;
    std::vector<std::string> paths;
    // One of the two lists is empty, depending on whether the index was scanned or loaded, so
    // together they give its files once.
    for (const AssetFileStamp& stamp : _files) paths.push_back(stamp.path);
    for (const Entry& entry : _written.files) paths.push_back(entry.path);
    std::uint64_t size = 0;
    std::int64_t timeNs = 0;
    Json files = Json::array();
    for (const std::string& path : paths) {
        // Measured with the same Stat that StillCurrent uses, so the recorded numbers can be
        // compared exactly.
        if (!Stat(Under(root, path), size, timeNs)) {
            error = "cannot read " + Under(root, path);
            return false;
        }
        // An untyped file is written with null as its type, so that rewriting it, perhaps to give
        // it a type, also makes the index stale.
        const auto type = typeOf.find(path);
        files.push_back(
            Json::array({path, size, timeNs, type == typeOf.end() ? Json() : Json(type->second)}));
    }
    // Every folder, so that a file added anywhere (even where no JSON file is yet) is noticed.
    std::vector<std::string> folderPaths{""};
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->is_directory(ec)) folderPaths.push_back(it->path().lexically_relative(root).generic_string());
    }
    // A folder left out of the list could gain files unnoticed, so an incomplete walk writes no
    // index.
    if (ec) {
        error = "cannot walk " + root.string() + ": " + ec.message();
        return false;
    }
    std::sort(folderPaths.begin(), folderPaths.end());
    Json folders = Json::array();
    timespec rootTime{};
    for (const std::string& folder : folderPaths) {
        struct stat st {};
        if (::stat(Under(root, folder).c_str(), &st) != 0) {
            error = "cannot read " + Under(root, folder);
            return false;
        }
        // The root's time has to be taken before the temporary file is created, since that already
        // changes it.
        if (folder.empty()) rootTime = st.st_mtim;
        folders.push_back(Json::array(
            {folder, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec}));
    }
    const Json body = {{"format", FORMAT}, {"files", std::move(files)}, {"folders", std::move(folders)}};
    const fs::path target = root / FILE_NAME;
    // In the same folder as the target, so the rename stays within one file system and replaces
    // the old index in one step.
    const fs::path temporary = root / (std::string(FILE_NAME) + ".tmp");
    {
        if (!WriteWholeFile(temporary, body.dump() + "\n")) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        error = "cannot replace " + target.string() + ": " + ec.message();
        return false;
    }
    // Putting the index in the folder changed the folder's time; it gets back the time recorded, so
    // that only a change made after this one tells the index is out of date.
    const timespec times[2] = {{0, UTIME_OMIT}, rootTime};
    // UTIME_OMIT leaves the access time alone, and only the modification time is put back. With
    // flags 0 a root that is a symbolic link is followed, as ::stat did above.
    if (::utimensat(AT_FDCWD, root.c_str(), times, 0) != 0) {
        error = "cannot set the time of " + root.string();
        return false;
    }
    return true;
}

const std::vector<std::string>& AssetTypeIndex::FilesOfType(std::string_view typeName) const {
    // The map's std::less<> lets a string_view be looked up without building a string.
    const auto it = _byType.find(typeName);
    return it == _byType.end() ? NONE : it->second;
}

}  // namespace Platform
