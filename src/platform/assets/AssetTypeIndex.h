// Which JSON file below the assets folder holds which typed asset (its "$type" key). Finding that out
// means reading and parsing every JSON file, so the build does it once and writes the answer next to
// the assets (FILE_NAME); a start reads that file instead, unless it is missing, unreadable or stale
// (a JSON file added, removed or rewritten since), when it scans the folder as the build did.
// It owns the index and its file; loading the assets is the asset database's.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/JsonFwd.h"

namespace Platform {

// A JSON file as seen from its folder, without reading it.
struct AssetFileStamp {
    std::string path;  // relative to the assets folder, '/' separated
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
};

class AssetTypeIndex {
public:
    // Not a .json file, so no scan ever takes it for an asset.
    static constexpr const char* FILE_NAME = "asset-types.index";

    // The JSON files below root (sorted by path) with their sizes and times: a walk of the folder
    // without reading a file.
    static std::vector<AssetFileStamp> StampJsonFiles(const std::filesystem::path& root);
    // Two walks saw the same files.
    static bool SameFiles(const std::vector<AssetFileStamp>& a, const std::vector<AssetFileStamp>& b);

    // Reads and parses every stamped file that names a "$type". `parsed` is handed each parse (typed
    // or not), so a caller can keep it for the loads that follow; files that are not valid JSON are
    // left out silently (their loader reports them).
    using ParsedHandler = std::function<void(const AssetFileStamp&, Json&&)>;
    static AssetTypeIndex Scan(const std::filesystem::path& root, std::vector<AssetFileStamp> files,
                               const ParsedHandler& parsed = {});

    // The index the build wrote for root, when it is there, readable and still current; otherwise
    // nothing, with why in `whyNot`.
    static std::optional<AssetTypeIndex> Read(const std::filesystem::path& root, std::string& whyNot);
    // Writes the index into root (atomically: a reader sees the old file or the new one), with what
    // it needs to tell later whether it is still current.
    bool Write(const std::filesystem::path& root, std::string& error) const;

    // Nothing below root was added, removed or rewritten since this index was made. An index read
    // from its file checks the size and time of every file it lists and the time of every folder
    // (which changes when an entry is added or removed), without walking the folder; one made by a
    // scan walks the folder again. In the browser the files are unpacked from the page's one package
    // at every start (built with its index), so their times are the unpacking's and only sizes count.
    bool StillCurrent(const std::filesystem::path& root) const;

    // Asset paths (sorted) of the files of that type; empty when none.
    const std::vector<std::string>& FilesOfType(std::string_view typeName) const;
    std::size_t FileCount() const { return _files.size() + _written.files.size(); }
    std::size_t TypeCount() const { return _byType.size(); }

private:
    // What the index file records: size and modification time (ns) of each file, the time of each folder.
    struct Entry {
        std::string path;
        std::uint64_t size = 0;
        std::int64_t timeNs = 0;
    };
    struct Written {
        std::vector<Entry> files, folders;
    };

    std::vector<AssetFileStamp> _files;  // of a scan
    Written _written;                    // of an index read from its file
    bool _fromFile = false;
    std::map<std::string, std::vector<std::string>, std::less<>> _byType;
};

}  // namespace Platform
