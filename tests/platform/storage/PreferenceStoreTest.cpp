#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Platform::LogCapture;
using Platform::PreferenceStore;
using namespace StorageTest;

// Each test gets a directory of its own, so files and directory ownership do not carry over from
// one test to the next.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = MakeTempDir();
        _file = _dir / PreferenceStore::FILE_NAME;
        _temp = _dir / "prefs.json.tmp";
    }
    void TearDown() override { fs::remove_all(_dir); }

    // Finds the set-aside files by prefix, since the rest of the name varies. Directory iteration
    // has no fixed order, so callers check the count and index the result just when there is a
    // single copy.
    std::vector<fs::path> DamagedCopies() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(_dir))
            if (entry.path().filename().string().starts_with("prefs.json.damaged-"))
                found.push_back(entry.path());
        return found;
    }

    fs::path _dir, _file, _temp;
};

TEST_F(PreferenceStoreTest, SetGetHasDelete) {
    PreferenceStore store(_dir);
    EXPECT_FALSE(store.HasKey("name"));
    EXPECT_EQ(store.GetString("name", "fallback"), "fallback");
    // Without a fallback a missing key reads as an empty string, so HasKey is what tells it from a
    // stored empty value.
    EXPECT_EQ(store.GetString("name"), "");

    store.SetString("name", "first");
    store.SetString("name", "second");
    store.SetString("", "empty key is a key");
    EXPECT_TRUE(store.HasKey("name"));
    EXPECT_EQ(store.GetString("name", "fallback"), "second");
    EXPECT_EQ(store.GetString(""), "empty key is a key");

    store.DeleteKey("name");
    // Deleting an absent key is allowed and leaves the other keys alone.
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("name"));
    EXPECT_TRUE(store.HasKey(""));
}

TEST_F(PreferenceStoreTest, SetWritesNothingUntilSave) {
    PreferenceStore store(_dir);
    store.SetString("k", "v");
    EXPECT_FALSE(fs::exists(_file));
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadText(_file), R"({"k":"v"})");
    // A finished save leaves no temporary file under the plain name.
    EXPECT_FALSE(fs::exists(_temp));
}

TEST_F(PreferenceStoreTest, ReopenReadsBackWhatWasSaved) {
    // Each piece needs care in JSON: quotes, backslashes and a newline must be escaped, \xC3\xA9
    // is a two-byte UTF-8 character, and the braces must stay text and not become an object.
    const std::string awkward = "quote \" slash \\ newline \n unicode \xC3\xA9 {\"nested\":1}";
    {
        // The scope ends this store before the next one opens, so the second has the directory to
        // itself.
        PreferenceStore store(_dir);
        store.SetString("save", R"({"_level":4,"_allLevelsCleared":false})");
        store.SetString("awkward", awkward);
        store.SetString("gone", "x");
        store.DeleteKey("gone");
        ASSERT_TRUE(store.Save());
    }
    LogCapture log;
    PreferenceStore reopened(_dir);
    EXPECT_EQ(reopened.GetString("save"), R"({"_level":4,"_allLevelsCleared":false})");
    EXPECT_EQ(reopened.GetString("awkward"), awkward);
    EXPECT_FALSE(reopened.HasKey("gone"));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PreferenceStoreTest, SaveCreatesAMissingDirectory) {
    // Neither "a" nor "b" exists yet, so Save has to make more than one level.
    const fs::path nested = _dir / "a" / "b";
    PreferenceStore store(nested);
    store.SetString("k", "v");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(nested).GetString("k"), "v");
}

struct DamagedCase {
    const char* Name;
    const char* Text;
};

// Joins the directory fixture with a parameter, so each damaged text gets a fresh directory.
class DamagedFile : public PreferenceStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

// The game must start: one error line, the bad file kept aside for inspection, an empty store that
// saves normally, and no second report on the next start.
TEST_P(DamagedFile, IsReportedOnceKeptAsideAndReplaced) {
    // The file must be in place before the store is built, because the constructor is what reads
    // and reports it.
    WriteText(_file, GetParam().Text);
    {
        LogCapture log;
        PreferenceStore store(_dir);
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_FALSE(store.HasKey("a"));
        const auto copies = DamagedCopies();
        // ASSERT and not EXPECT, since the next line indexes the vector.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadText(copies[0]), GetParam().Text);
        // The damaged file has been moved away under its new name, so the original name is free
        // for the next Save.
        EXPECT_FALSE(fs::exists(_file));

        store.SetString("after", "ok");
        EXPECT_TRUE(store.Save());
    }
    LogCapture log;
    PreferenceStore reopened(_dir);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(reopened.GetString("after"), "ok");
}

// "Truncated" holds a complete member "a" before the cut, and the test expects even that one to be
// absent: a broken file is not read in part. "Array" and "String" are valid JSON but not objects.
// The bytes FF and FE cannot occur in UTF-8. The lambda turns Name into the test's suffix, so
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile,
                         ::testing::Values(DamagedCase{"NotJson", "this is not json"},
                                           DamagedCase{"Truncated", R"({"a":"1","save":"{\"_lev)"},
                                           DamagedCase{"Empty", ""}, DamagedCase{"Array", R"(["a","1"])"},
                                           DamagedCase{"String", R"("a")"},
                                           DamagedCase{"InvalidUtf8", "{\"a\":\"\xFF\xFE\"}"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The two damages follow each other at once, so the names of the copies must differ even within a
// very short time. Otherwise the second would replace the first and the count would be 1.
TEST_F(PreferenceStoreTest, TwoDamagedFilesAreBothKept) {
    LogCapture log;
    WriteText(_file, "first damage");
    { PreferenceStore store(_dir); }
    WriteText(_file, "second damage");
    { PreferenceStore store(_dir); }
    EXPECT_EQ(DamagedCopies().size(), 2u);
    EXPECT_EQ(log.Errors().size(), 2u);
}

// A crash after the temporary file was written but before the rename: the old file is the truth.
TEST_F(PreferenceStoreTest, LeftoverTemporaryFileIsDiscarded) {
    {
        PreferenceStore store(_dir);
        store.SetString("save", "old");
        ASSERT_TRUE(store.Save());
    }
    // The text stops inside a string. The empty error log below shows that a leftover like this is
    // dropped without being treated as a damaged preferences file.
    WriteText(_temp, R"({"save":"new but never committed)");
    LogCapture log;
    PreferenceStore reopened(_dir);
    EXPECT_EQ(reopened.GetString("save"), "old");
    EXPECT_FALSE(fs::exists(_temp));
    EXPECT_TRUE(log.Errors().empty());
}

// With no prefs.json to fall back on, the half-written text must still not be promoted to the real
// file.
TEST_F(PreferenceStoreTest, LeftoverTemporaryFileWithoutARealFileGivesAnEmptyStore) {
    WriteText(_temp, R"({"save":"half)");
    LogCapture log;
    PreferenceStore store(_dir);
    EXPECT_FALSE(store.HasKey("save"));
    EXPECT_FALSE(fs::exists(_temp));
}

// When the write itself fails, the file keeps the last successful contents and the caller is told.
TEST_F(PreferenceStoreTest, FailedWriteKeepsTheLastWrittenValues) {
    PreferenceStore store(_dir);
    store.SetString("save", "earned");
    ASSERT_TRUE(store.Save());

    // Directories in the way of the next temporary files make the write fail even for a privileged
    // user (every write has a name of its own: the process id and a count).
    std::vector<fs::path> blockers;
    // The counts start at 2 because one Save has already been made above. Three names are blocked,
    // which leaves room for more than one attempt.
    for (int n = 2; n <= 4; ++n)
        blockers.push_back(_dir / ("prefs.json.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n)));
    // The inner "blocker" directory keeps each obstacle from being empty, so a plain remove cannot
    // clear it out of the way.
    for (const auto& b : blockers) fs::create_directories(b / "blocker");
    store.SetString("save", "lost");
    store.SetString("other", "x");
    {
        LogCapture log;
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_FALSE(store.Notice().empty()) << "the player hears once that progress was not saved";
    }
    // The new text goes to a temporary file first and replaces prefs.json by a rename, so a
    // failure before the rename leaves the old bytes whole.
    EXPECT_EQ(ReadText(_file), R"({"save":"earned"})");
    EXPECT_EQ(store.GetString("save"), "lost");  // memory still holds the newer value for a later retry

    for (const auto& b : blockers) fs::remove_all(b);
    // No SetString comes before this retry: the values set before the failure are still pending in
    // memory and are written now.
    EXPECT_TRUE(store.Save());
    // The first store is still alive, so this one may not write, but reading is enough here.
    EXPECT_EQ(PreferenceStore(_dir).GetString("save"), "lost");
}

struct PartlyDamagedCase {
    const char* Name;
    const char* Text;
    std::vector<std::string> Absent;  // the damaged keys
    const char* Named;                // what the one error line names
};

class PartlyDamagedFile : public PreferenceStoreTest,
                          public ::testing::WithParamInterface<PartlyDamagedCase> {};

// A damaged key costs that key alone: the others are read, and the file as it was is copied aside
// before anything can overwrite it; said once, and not again once the store was written.
TEST_P(PartlyDamagedFile, CostsTheDamagedKeysAloneAndKeepsACopy) {
    const std::string text = GetParam().Text;
    WriteText(_file, text);
    {
        LogCapture log;
        PreferenceStore store(_dir);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.HasError(GetParam().Named)) << log.Errors()[0];
        EXPECT_EQ(store.GetString("name"), "Ana");
        for (const auto& key : GetParam().Absent) EXPECT_FALSE(store.HasKey(key)) << key;
        const auto copies = DamagedCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadText(copies[0]), text);
        EXPECT_TRUE(store.IsPersistent());
        ASSERT_TRUE(store.Save());
    }
    LogCapture log;
    PreferenceStore reopened(_dir);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(reopened.GetString("name"), "Ana");
    EXPECT_EQ(DamagedCopies().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartlyDamagedFile,
    ::testing::Values(
        PartlyDamagedCase{"WrongTypes",
                          R"({"save":"{\"_level\":4}","volume":5,"skin":{"x":"1"},"name":"Ana"})",
                          {"volume", "skin"},
                          "\"volume\""},
        // Neither of two values can be trusted over the other.
        PartlyDamagedCase{"KeyGivenTwice",
                          R"({"save":"{\"_level\":4}","name":"Ana","save":"{\"_level\":9}"})",
                          {"save"},
                          "\"save\" is given more than once"},
        PartlyDamagedCase{"KeyTwiceOnceAsNumber",
                          R"({"volume":"3","name":"Ana","volume":4})",
                          {"volume"},
                          "\"volume\" is given more than once"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A file far larger than anything the game writes is not read into memory nor rewritten at every save.
TEST_F(PreferenceStoreTest, AnOversizedFileIsRefusedWithOneLineAndKeptAside) {
    // The value alone is MAX_FILE_BYTES long. The 11 characters of key, quotes and braces around
    // it push the file over the limit.
    WriteText(_file, R"({"save":")" + std::string(PreferenceStore::MAX_FILE_BYTES, 'x') + R"("})");
    const auto size = fs::file_size(_file);
    LogCapture log;
    PreferenceStore store(_dir);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(store.HasKey("save"));
    const auto copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    // Comparing sizes shows the copy is complete without loading the large file.
    EXPECT_EQ(fs::file_size(copies[0]), size);
    store.SetString("save", "fresh");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadText(_file), R"({"save":"fresh"})");
}

// At the limit the file is read whole, one key at a time (the time goes with the number of keys:
// bench_storage measures it).
TEST_F(PreferenceStoreTest, AFileAtTheSizeLimitWithManySmallKeysReadsWhole) {
    std::string text = "{";
    int keys = 0;
    for (; text.size() + 32 < PreferenceStore::MAX_FILE_BYTES; ++keys)
        text += (keys ? ",\"" : "\"") + std::to_string(keys) + "\":\"v" + std::to_string(keys) + "\"";
    text += "}";
    ASSERT_LE(text.size(), PreferenceStore::MAX_FILE_BYTES);
    WriteText(_file, text);
    LogCapture log;
    PreferenceStore store(_dir);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(store.Keys().size(), static_cast<std::size_t>(keys));
    EXPECT_EQ(store.GetString(std::to_string(keys - 1)), "v" + std::to_string(keys - 1));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(_dir).Keys().size(), static_cast<std::size_t>(keys));
}

struct UnreadableCase {
    const char* Name;
    // Puts the obstacle in the data folder.
    std::function<void(const fs::path& dir)> Make;
    const char* Named;
};

class UnreadableFile : public PreferenceStoreTest, public ::testing::WithParamInterface<UnreadableCase> {};

// Something there that cannot be read as a file, or a lock that cannot be taken, is not damage: the
// start neither waits nor reads without end, one line says it, nothing is moved or written, and the
// game plays from memory.
TEST_P(UnreadableFile, IsSaidOnceLeftInPlaceAndTheGamePlaysFromMemory) {
    GetParam().Make(_dir);
    const auto before = fs::symlink_status(_file).type();
    LogCapture log;
    PreferenceStore store(_dir);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.HasError(GetParam().Named)) << log.Errors()[0];
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_FALSE(store.Notice().empty());
    EXPECT_TRUE(DamagedCopies().empty());
    store.SetString("save", "played");
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(store.GetString("save"), "played");
    EXPECT_EQ(fs::symlink_status(_file).type(), before);
    EXPECT_EQ(log.Errors().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFile,
    ::testing::Values(
        UnreadableCase{"LinkToDevZero",
                       [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "prefs.json"); },
                       "not a regular file"},
        UnreadableCase{"LinkToDevUrandom",
                       [](const fs::path& d) { fs::create_symlink("/dev/urandom", d / "prefs.json"); },
                       "not a regular file"},
        UnreadableCase{"Fifo",
                       [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "prefs.json").c_str(), 0644), 0); },
                       "not a regular file"},
        UnreadableCase{"Directory", [](const fs::path& d) { fs::create_directories(d / "prefs.json" / "x"); },
                       "not a regular file"},
        UnreadableCase{"LockIsADirectory",
                       [](const fs::path& d) {
                           WriteText(d / "prefs.json", R"({"save":"kept"})");
                           fs::create_directories(d / "prefs.lock");
                       },
                       "prefs.lock"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A file the game may not read is kept where it is, progress and all, for the day it may again.
// Run as another user when the tests run as root (root reads whatever the permissions say).
TEST_F(PreferenceStoreTest, AFileWithoutReadPermissionIsSaidLeftInPlaceAndNotOverwritten) {
    WriteText(_file, R"({"save":"{\"_level\":7}"})");
    fs::permissions(_file, fs::perms::none);
    fs::permissions(_dir, fs::perms::all);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        LogCapture log;
        PreferenceStore store(_dir);
        store.SetString("save", "level 1 again");
        store.Save();
        const bool said = log.Errors().size() == 1 && log.HasError("cannot be read");
        ::_exit(!said ? 11 : store.IsPersistent() ? 12 : store.Notice().empty() ? 13 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user, 11: not said once, 12: writes, 13: no notice";
    fs::permissions(_file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadText(_file), R"({"save":"{\"_level\":7}"})");
    EXPECT_TRUE(DamagedCopies().empty());
}

// Two games on one data directory: the first owns it; the second plays from what is stored, writes
// nothing (not even cleaning up), and says so once. When the first goes, the directory is free again.
TEST_F(PreferenceStoreTest, ASecondStoreOnTheSameDirectoryReadsButNeverWrites) {
    // Held by pointer so that the test can end this store partway through and free the directory.
    auto first = std::make_unique<PreferenceStore>(_dir);
    first->SetString("save", "seven");
    ASSERT_TRUE(first->Save());
    EXPECT_TRUE(first->Notice().empty());
    // The name follows the pattern of process id and count, so it looks like another process's
    // write in progress.
    WriteText(_dir / "prefs.json.tmp-1-1", "a write of the first, under way");
    {
        LogCapture log;
        PreferenceStore second(_dir);
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_FALSE(second.IsPersistent());
        EXPECT_FALSE(second.Notice().empty());
        EXPECT_EQ(second.GetString("save"), "seven");
        EXPECT_TRUE(fs::exists(_dir / "prefs.json.tmp-1-1")) << "the other's write is not touched";
        second.SetString("save", "three");
        // Save reports success although nothing reaches the disk. A caller that needs to know
        // whether values will last has to ask IsPersistent.
        EXPECT_TRUE(second.Save());
        EXPECT_EQ(ReadText(_file), R"({"save":"seven"})");
    }
    first->SetString("save", "eight");
    ASSERT_TRUE(first->Save());
    // Destroying the owner releases the directory; the store built next can then claim it.
    first.reset();
    PreferenceStore next(_dir);
    EXPECT_TRUE(next.IsPersistent());
    EXPECT_TRUE(next.Notice().empty());
    EXPECT_EQ(next.GetString("save"), "eight");
}

TEST_F(PreferenceStoreTest, InvalidUtf8IsRefused) {
    PreferenceStore store(_dir);
    // Created after the store, so the count below covers just the SetString calls.
    LogCapture log;
    // \xC3 opens a two-byte character, but \x28 is not a continuation byte. The other three are an
    // encoded surrogate used as a key, a slash encoded in two bytes instead of one, and a
    // three-byte character missing its last byte. Each refused call logs one line and stores
    // nothing.
    store.SetString("bad", "\xC3\x28");
    store.SetString("\xED\xA0\x80", "surrogate key");
    store.SetString("overlong", "\xC0\xAF");
    store.SetString("cut", "\xE2\x82");
    EXPECT_EQ(log.Errors().size(), 4u);
    EXPECT_FALSE(store.HasKey("bad"));
    EXPECT_FALSE(store.HasKey("overlong"));
    EXPECT_FALSE(store.HasKey("cut"));

    // Valid characters of three and four bytes must pass, so the error count stays at 4.
    store.SetString("good", "\xE2\x82\xAC \xF0\x9F\x8E\xB2");
    EXPECT_EQ(log.Errors().size(), 4u);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(_dir).GetString("good"), "\xE2\x82\xAC \xF0\x9F\x8E\xB2");
}

// Without a directory the store works from memory, and Save succeeds with nothing to do.
TEST_F(PreferenceStoreTest, MemoryOnlyStoreSavesNothing) {
    PreferenceStore store;
    store.SetString("k", "v");
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(store.GetString("k"), "v");
}

TEST_F(PreferenceStoreTest, CurrentIsTheStoreSetByTheApplication) {
    LogCapture log;
    PreferenceStore store(_dir);
    PreferenceStore::SetCurrent(&store);
    EXPECT_EQ(&PreferenceStore::Current(), &store);
    // SetCurrent keeps the address of a local store, so it must be cleared before that store goes
    // out of scope. Afterwards Current still returns a usable store, one that does not persist.
    PreferenceStore::SetCurrent(nullptr);
    EXPECT_NE(&PreferenceStore::Current(), &store);
    EXPECT_FALSE(PreferenceStore::Current().IsPersistent());
}

}  // namespace

namespace {

TEST(PreferenceStoreDirectory, DefaultIsThePerUserDataDirectoryOfTheGame) {
    // The variable is pointed at a temporary root before the call, which keeps the test out of the
    // user's real data directory.
    const auto root = StorageTest::MakeTempDir();
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    const auto dir = Platform::PreferenceStore::DefaultDataDirectory();
    // The final empty element stands for a trailing separator. Path comparison goes element by
    // element, so a result without that separator would not be equal.
    EXPECT_EQ(dir, root / "Pellomar" / "Vantrel" / "");
    // The test made just the root, so the call itself must have created the directories below it.
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    std::filesystem::remove_all(root);
}

}  // namespace
