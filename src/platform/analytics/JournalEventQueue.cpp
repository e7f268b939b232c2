/*
 * Keeps numbered events in order and mirrors each change as a line added to a journal file. Push
 * writes an event and remembers its offset and length; Peek reads the texts back through TextOf;
 * removals only move the cut, a sequence number up to which everything is gone, and note it in a C
 * record. Opening replays the lines to rebuild that state, and Compact rewrites the file once dead
 * records dominate. Public methods take the one mutex and the private helpers rely on it being
 * held, except during construction. Without an open file the same code runs on texts held in
 * memory.
 */
#include "platform/analytics/JournalEventQueue.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/log/Log.h"

namespace Platform {

namespace {
// A compaction pays off once the dead records outweigh the waiting ones by this much.
constexpr std::uint64_t COMPACT_SLACK = 256 * 1024;

// write may take only part of the data or be interrupted by a signal, so this loops until
// everything is handed over.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Uses pread, which leaves the file position alone. That matters after a compaction, when the
// descriptor has no O_APPEND and writes go to the current position.
bool ReadAt(int fd, std::uint64_t offset, std::size_t length, std::string& out) {
    out.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before `length` bytes were read, which counts as a failure
        // just like an error.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SyncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Takes the digits off the front of `text` and leaves the rest: "7 abc" gives 7 and " abc". A
// sign, a missing digit or a number beyond 64 bits fails.
bool ParseNumber(std::string_view& text, std::uint64_t& value) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(r.ptr - text.data()));
    return true;
}

std::string CutRecord(std::uint64_t seq, std::uint64_t dropped) {
    return "C " + std::to_string(seq) + " " + std::to_string(dropped) + "\n";
}
}  // namespace

// The capacity is at least 1, so a full queue has a front entry for Push to drop.
JournalEventQueue::JournalEventQueue(std::filesystem::path file, std::size_t capacity)
    : _file(std::move(file)), _capacity(std::max<std::size_t>(1, capacity)) {
    if (!_file.empty()) Open();
}

JournalEventQueue::~JournalEventQueue() {
    if (_fd >= 0) ::close(_fd);
}

void JournalEventQueue::Open() {
    std::error_code ec;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    _fd = ::open(_file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (_fd < 0) {
        Log::Error("Analytics: cannot open the queue file '" + _file.string() + "' (" + std::strerror(errno) +
                   "); events are kept in memory only");
        return;
    }
    // The lock is taken before the file is read or cut, since two writers would spoil each other's
    // offsets and sequence numbers. LOCK_NB makes a second copy fail at once instead of waiting.
    if (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
        Log::Error("Analytics: the queue file '" + _file.string() +
                   "' is in use by another copy of the game; events are kept in memory only");
        ::close(_fd);
        _fd = -1;
        return;
    }
    struct stat st {};
    if (::fstat(_fd, &st) != 0) st.st_size = 0;
    std::string text;
    if (st.st_size > 0 && !ReadAt(_fd, 0, static_cast<std::size_t>(st.st_size), text)) text.clear();

    // A last line without its newline never finished: cut it off so the next record starts clean.
    std::size_t end = text.rfind('\n');
    end = end == std::string::npos ? 0 : end + 1;
    if (end < text.size()) {
        if (::ftruncate(_fd, static_cast<off_t>(end)) != 0)
            Log::Error("Analytics: cannot cut the torn end of the queue file '" + _file.string() + "'");
        text.resize(end);
    }
    _fileBytes = end;

    int unreadable = 0;
    std::size_t pos = 0;
    // Replays the records in file order. The cut above left the text ending in a newline or empty,
    // so the search for '\n' finds one each time.
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        std::string_view line(text.data() + pos, nl - pos);
        const std::uint64_t lineStart = pos;
        pos = nl + 1;
        if (line.size() < 3 || line[1] != ' ') {
            ++unreadable;
            continue;
        }
        const char kind = line[0];
        std::string_view rest = line.substr(2);
        std::uint64_t seq = 0;
        if (!ParseNumber(rest, seq) || rest.empty() || rest[0] != ' ') {
            ++unreadable;
            continue;
        }
        rest.remove_prefix(1);
        if (kind == 'E' && seq > 0) {
            // Raised even for an event that is skipped below, so its number is not given out
            // again.
            _nextSeq = std::max(_nextSeq, seq + 1);
            // Already removed, or not newer than the last entry kept. Skipping it keeps _entries
            // in strictly rising order, which the removals from the front depend on.
            if (seq <= _cut || (!_entries.empty() && seq <= _entries.back().Seq)) continue;
            Entry e;
            e.Seq = seq;
            // For "E 7 abc" starting at byte 6, the text starts 4 bytes into the line, so Offset
            // is 10 and Length 3.
            e.Offset = lineStart + static_cast<std::uint64_t>(rest.data() - line.data());
            e.Length = static_cast<std::uint32_t>(rest.size());
            _liveBytes += e.Length;
            _entries.push_back(std::move(e));
        } else if (kind == 'C') {
            std::uint64_t dropped = 0;
            if (!ParseNumber(rest, dropped) || !rest.empty()) {
                ++unreadable;
                continue;
            }
            _cut = std::max(_cut, seq);
            // Each C record carries the whole unreported count, so the latest one replaces the
            // value instead of adding to it.
            _dropped = dropped;
            // A compacted file may hold no events at all; "C 42 0" alone still makes the next
            // number 43.
            _nextSeq = std::max(_nextSeq, seq + 1);
            while (!_entries.empty() && _entries.front().Seq <= _cut) {
                _liveBytes -= _entries.front().Length;
                _entries.pop_front();
            }
        } else {
            ++unreadable;
        }
    }
    if (unreadable > 0)
        Log::Error("Analytics: skipped " + std::to_string(unreadable) +
                   " unreadable line(s) of the queue file '" + _file.string() + "'");
    while (_entries.size() > _capacity) DropOldestLocked();
    // The replay may have found mostly dead records, so the file can shrink right at the start.
    CompactIfWorthIt();
}

// Returns true only once the record is written and synced. On false the caller must keep the text
// itself; a memory-only queue gets false at once, with no error line.
bool JournalEventQueue::Append(const std::string& record) {
    if (_fd < 0) return false;
    const bool ok = WriteAll(_fd, record.data(), record.size()) && ::fdatasync(_fd) == 0;
    if (!ok) {
        // Saved first, because the truncation below may overwrite errno before the message uses
        // it.
        const int error = errno;
        // Whatever part of the record reached the file is cut off again.
        if (::ftruncate(_fd, static_cast<off_t>(_fileBytes)) != 0) {
        }
        if (!_reportedWriteError)
            Log::Error("Analytics: cannot write the queue file '" + _file.string() + "' (" +
                       std::strerror(error) + "); keeping events in memory until it works again");
        _reportedWriteError = true;
        return false;
    }
    // A success arms the error line again, so each run of failures is logged once.
    _reportedWriteError = false;
    _fileBytes += record.size();
    return true;
}

void JournalEventQueue::WriteCut() { Append(CutRecord(_cut, _dropped)); }

// `build` runs with the mutex held, so it must not call back into this queue.
std::uint64_t JournalEventQueue::Push(const std::function<std::string(std::uint64_t seq)>& build) {
    std::lock_guard lock(_mutex);
    std::string prefix;
    if (_entries.size() >= _capacity) {
        const std::uint64_t oldest = _entries.front().Seq;
        _liveBytes -= _entries.front().Length;
        _entries.pop_front();
        _cut = std::max(_cut, oldest);
        ++_dropped;
        // The cut goes out in the same write as the new event, so dropping the oldest costs no
        // extra sync.
        prefix = CutRecord(_cut, _dropped);
    }
    // The number is taken before the text is built, because the text may contain it. It stays used
    // even if the write fails.
    const std::uint64_t seq = _nextSeq++;
    std::string text = build(seq);
    // A newline inside the text would end the record early when the file is replayed.
    std::replace(text.begin(), text.end(), '\n', ' ');
    const std::string head = "E " + std::to_string(seq) + " ";
    Entry e;
    e.Seq = seq;
    e.Length = static_cast<std::uint32_t>(text.size());
    // With _fileBytes at 100, the prefix "C 5 1\n" (6 bytes) and the head "E 15 " (5 bytes), the
    // text starts at 111.
    e.Offset = _fileBytes + prefix.size() + head.size();
    if (!Append(prefix + head + text + "\n")) e.Text = std::move(text);
    _liveBytes += e.Length;
    _entries.push_back(std::move(e));
    return seq;
}

// Text held in memory wins; an empty Text with an open file means the event has to be read from
// its offset.
std::string JournalEventQueue::TextOf(const Entry& entry) const {
    if (!entry.Text.empty() || _fd < 0) return entry.Text;
    std::string text;
    if (!ReadAt(_fd, entry.Offset, entry.Length, text)) {
        Log::Error("Analytics: cannot read event " + std::to_string(entry.Seq) + " back from '" +
                   _file.string() + "'");
        return {};
    }
    return text;
}

std::vector<QueuedEvent> JournalEventQueue::Peek(std::size_t maxEvents, std::size_t maxBytes) {
    std::lock_guard lock(_mutex);
    std::vector<QueuedEvent> out;
    std::size_t bytes = 0;
    for (const Entry& e : _entries) {
        if (out.size() >= maxEvents) break;
        // With lengths 400, 500 and 300 and a limit of 1000, the first two go out (900) and the
        // third would make 1200. The test on `out` lets a first event of any size through.
        if (!out.empty() && bytes + e.Length > maxBytes) break;
        bytes += e.Length;
        out.push_back({e.Seq, TextOf(e)});
    }
    return out;
}

// Used while opening a journal that holds more events than the capacity; the constructor is still
// running, so no lock is needed. Push does its own dropping to join the two records.
void JournalEventQueue::DropOldestLocked() {
    _cut = std::max(_cut, _entries.front().Seq);
    _liveBytes -= _entries.front().Length;
    _entries.pop_front();
    ++_dropped;
    WriteCut();
}

void JournalEventQueue::RemoveThroughLocked(std::uint64_t seq) {
    // Already covered by an earlier cut, so a repeated acknowledgement writes nothing.
    if (seq <= _cut) return;
    // Limited to numbers already given out: with _nextSeq at 8, a `seq` of 50 cuts at 7. A higher
    // cut would make the replay discard events pushed later.
    _cut = std::min(seq, _nextSeq - 1);
    while (!_entries.empty() && _entries.front().Seq <= _cut) {
        _liveBytes -= _entries.front().Length;
        _entries.pop_front();
    }
    WriteCut();
    CompactIfWorthIt();
}

void JournalEventQueue::RemoveThrough(std::uint64_t seq) {
    std::lock_guard lock(_mutex);
    RemoveThroughLocked(seq);
}

void JournalEventQueue::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
    _liveBytes = 0;
    _dropped = 0;
    // Everything given out so far is gone, while _nextSeq stays as it is.
    _cut = _nextSeq - 1;
    // Compacting an empty queue leaves one C record and so shrinks the file at once; if that
    // fails, a cut added to the old file still marks its events as gone.
    if (_fd >= 0 && !Compact()) WriteCut();
}

std::size_t JournalEventQueue::Size() const {
    std::lock_guard lock(_mutex);
    return _entries.size();
}

std::uint64_t JournalEventQueue::Dropped() const {
    std::lock_guard lock(_mutex);
    return _dropped;
}

std::uint64_t JournalEventQueue::TakeDropped() {
    std::lock_guard lock(_mutex);
    const std::uint64_t dropped = _dropped;
    if (dropped == 0) return 0;
    _dropped = 0;
    // Written down so that a restart does not bring the reported count back.
    WriteCut();
    return dropped;
}

bool JournalEventQueue::IsDurable() const {
    std::lock_guard lock(_mutex);
    return _fd >= 0;
}

std::uint64_t JournalEventQueue::NextSeq() const {
    std::lock_guard lock(_mutex);
    return _nextSeq;
}

std::uint64_t JournalEventQueue::FileBytes() const {
    std::lock_guard lock(_mutex);
    return _fileBytes;
}

void JournalEventQueue::CompactIfWorthIt() {
    if (_fd < 0) return;
    // Estimates the compacted size: the texts, 24 bytes per event for head and newline, and 64 for
    // the C record. With 100 events of 30000 bytes in total that is 32464, so compaction starts
    // above 2 * 32464 + 262144 = 327072 bytes.
    const std::uint64_t needed = _liveBytes + _entries.size() * 24 + 64;
    if (_fileBytes > 2 * needed + COMPACT_SLACK) Compact();
}

bool JournalEventQueue::Compact() {
    std::filesystem::path temp = _file;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string out = CutRecord(_cut, _dropped);
    // Kept apart until the rename has succeeded; after a failure the entries must still point into
    // the old file.
    std::vector<std::uint64_t> offsets;
    offsets.reserve(_entries.size());
    bool ok = true;
    for (const Entry& e : _entries) {
        const std::string text = TextOf(e);
        const std::string head = "E " + std::to_string(e.Seq) + " ";
        offsets.push_back(out.size() + head.size());
        out += head;
        out += text;
        out += '\n';
    }
    // Synced before the rename, so the final name never points to a file whose contents have not
    // reached the disk.
    ok = WriteAll(fd, out.data(), out.size()) && ::fsync(fd) == 0;
    // The lock belongs to the opened file, not to its path, so the new file needs its own before
    // it takes over the name.
    if (ok) ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (ok) ok = ::rename(temp.c_str(), _file.c_str()) == 0;
    if (!ok) {
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        Log::Error("Analytics: cannot compact the queue file '" + _file.string() + "'");
        return false;
    }
    // The rename is a change to the directory, which needs its own sync to last through a power
    // cut.
    if (_file.has_parent_path()) SyncDirectory(_file.parent_path());
    ::close(_fd);
    // The new file was opened without O_APPEND; every later write goes to its end all the same.
    ::lseek(fd, 0, SEEK_END);
    _fd = fd;
    _fileBytes = out.size();
    // Every event is in the new file now, including those a failed write had left in memory, so
    // their texts can be released and TextOf reads them from the file.
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        _entries[i].Offset = offsets[i];
        _entries[i].Text.clear();
        _entries[i].Text.shrink_to_fit();
    }
    return true;
}

// An empty path keeps the constructor from opening anything: _fd stays -1, Append refuses each
// record and Push keeps the text in the entry.
std::unique_ptr<EventQueue> MakeMemoryEventQueue(std::size_t capacity) {
    return std::make_unique<JournalEventQueue>(std::filesystem::path(), capacity);
}

#ifndef __EMSCRIPTEN__
std::unique_ptr<EventQueue> MakeDurableEventQueue(const std::filesystem::path& directory,
                                                  std::size_t capacity) {
    if (directory.empty()) return MakeMemoryEventQueue(capacity);
    return std::make_unique<JournalEventQueue>(directory / JournalEventQueue::FILE_NAME, capacity);
}
#endif

}  // namespace Platform
