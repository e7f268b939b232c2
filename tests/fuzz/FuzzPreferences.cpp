// The preference file on any bytes: never a crash, never a loss. Whatever the store reads it writes
// back and reads again unchanged, and a file it cannot read whole is still there (aside) afterwards.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/storage/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// Set once per process and wiped at the start of every input.
fs::path g_dir;

// Matches by prefix, so a copy set aside under a longer name counts together with the file itself.
std::uintmax_t BytesIn(const fs::path& dir) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(Platform::PreferenceStore::FILE_NAME))
            total += entry.file_size();
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Quiet();
    // On Linux /dev/shm is held in memory, which spares the disk a rewrite for every input.
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    g_dir = base / ("vantrel-fuzz-prefs-" + std::to_string(::getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Copies set aside by an earlier input would otherwise inflate the byte count.
    fs::remove_all(g_dir);
    fs::create_directories(g_dir);
    const fs::path file = g_dir / Platform::PreferenceStore::FILE_NAME;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the store opens the file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::vector<std::pair<std::string, std::string>> read;
    {
        // The scope ends this store before the second one opens, so the values compared below come
        // from the file.
        Platform::PreferenceStore store(g_dir);
        FuzzSupport::Check(BytesIn(g_dir) >= size, "the stored bytes are all still there, in place or aside");
        for (const auto& key : store.Keys()) read.emplace_back(key, store.GetString(key));
        FuzzSupport::Check(store.Save(), "a store that read its file can write it");
    }
    Platform::PreferenceStore reopened(g_dir);
    FuzzSupport::Check(reopened.Keys().size() == read.size(), "every key reads back");
    // The fallback tells a lost key from one stored with an empty value.
    for (const auto& [key, value] : read)
        FuzzSupport::Check(reopened.GetString(key, "\x01missing") == value, "every value reads back");
    return 0;
}
