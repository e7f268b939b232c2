/*
 * Keeps the waiting events in an append-only text file, with an index of them in memory. An "E seq
 * text" line adds an event; a "C seq dropped" line removes everything up to seq and records the
 * unreported drops. At start the lines are replayed in order to rebuild the index; later, removals
 * only append a C line, until Compact rewrites the file without its dead records. An index entry
 * holds its text only while the file does not. The EventQueue methods take _mutex, and helpers
 * such as Append, TextOf and Compact rely on their caller holding it. Without a file the same code
 * is a memory-only queue.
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
#include <utility>

#include "platform/log/Log.h"
#include "platform/storage/DiskSpace.h"

namespace Platform {

namespace {
// A compaction pays off once the dead records outweigh the waiting ones by this much.
constexpr std::uint64_t COMPACT_SLACK = 256 * 1024;

// write may take fewer bytes than asked, so this goes on with the rest. After a false return part
// of the data may be in the file, and the caller has to undo that.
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

// False also when the file ends before `length` bytes; `out` is then not usable.
bool ReadAt(int fd, std::uint64_t offset, std::size_t length, std::string& out) {
    out.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A rename is sure to survive a power cut only once the directory holding the name is synced too.
bool SyncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Takes a number off the front of `text`: "12 abc" gives 12 and leaves " abc". No digit, a sign,
// or a number too large for 64 bits gives false and leaves `text` as it was.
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

// The capacity is at least 1, because a full queue drops its front entry in Push, and with 0 there
// would be none to drop. An empty path skips Open, which leaves the queue in memory.
JournalEventQueue::JournalEventQueue(std::filesystem::path file, std::size_t capacity, EventCheck check)
    : _file(std::move(file)), _capacity(std::max<std::size_t>(1, capacity)), _check(std::move(check)) {
    if (!_file.empty()) Open();
}

JournalEventQueue::~JournalEventQueue() {
    if (_fd >= 0) ::close(_fd);
}

void JournalEventQueue::Open() {
    if (!OpenFile()) return;
    // The capacity is applied only after the whole file is replayed, since a late C line may
    // remove many of the events read before it.
    const RecordCounts counts = ReadRecords();
    while (_entries.size() > _capacity) DropOldestLocked();
    if (counts.Damaged > 0) {
        Log::Error("Analytics: skipped " + std::to_string(counts.Damaged) +
                   " damaged record(s) of the queue file '" + _file.string() + "'; the " +
                   std::to_string(_entries.size()) + " event(s) around them are kept");
        // Written again without them, so the next start does not find and report them again.
        Compact();
    } else {
        CompactIfWorthIt();
    }
}

// True only with a regular file open and locked. A failure leaves _fd at -1, which the other
// methods read as memory only. An error from create_directories is not reported here, as the open
// after it then fails and is.
bool JournalEventQueue::OpenFile() {
    std::error_code ec;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    // Never waits on the name: a FIFO there would otherwise hold the start until someone wrote to it.
    _fd = ::open(_file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    std::string problem;
    struct stat st {};
    if (_fd < 0)
        problem = std::strerror(errno);
    else if (::fstat(_fd, &st) != 0 || !S_ISREG(st.st_mode))
        problem = "it is not a regular file";
    if (!problem.empty()) {
        Log::Error("Analytics: cannot open the queue file '" + _file.string() + "' (" + problem +
                   "); events are kept in memory only");
        CloseFile();
        return false;
    }
    // Two processes on one file would give out the same numbers and spoil each other's offsets.
    // The lock lasts as long as the descriptor stays open.
    if (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
        Log::Error("Analytics: the queue file '" + _file.string() +
                   "' is in use by another copy of the game; events are kept in memory only");
        CloseFile();
        return false;
    }
    return true;
}

void JournalEventQueue::CloseFile() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

// The file is read a piece at a time, so neither a huge file nor one endless line is ever held whole:
// a line longer than any event the game writes is damage, and its bytes are passed over.
JournalEventQueue::RecordCounts JournalEventQueue::ReadRecords() {
    RecordCounts counts;
    std::string line;
    std::uint64_t lineStart = 0, offset = 0;
    bool overlong = false;
    std::string chunk(READ_CHUNK_BYTES, '\0');
    for (;;) {
        const ssize_t n = ::pread(_fd, chunk.data(), chunk.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::string_view piece(chunk.data(), static_cast<std::size_t>(n));
        while (!piece.empty()) {
            const std::size_t nl = piece.find('\n');
            const std::string_view part = piece.substr(0, nl);
            if (!overlong && line.size() + part.size() <= MAX_RECORD_BYTES)
                line.append(part);
            else
                overlong = true;
            // The unfinished line stays in `line` and is continued by the next chunk.
            if (nl == std::string_view::npos) break;
            if (overlong || !ReadRecord(line, lineStart)) ++counts.Damaged;
            // Only the piece that ended the line is measured, so this also holds for a line spread
            // over chunks. With a chunk read at 1000 and a piece of 30 bytes at position 20 in it,
            // the next line starts at 1051.
            lineStart = offset + static_cast<std::uint64_t>(part.data() - chunk.data()) + part.size() + 1;
            line.clear();
            overlong = false;
            piece.remove_prefix(nl + 1);
        }
        offset += static_cast<std::uint64_t>(n);
    }
    CutTornEnd(lineStart, offset);
    return counts;
}

// A last line without its newline never finished (a power cut in the middle of a write): it is cut
// off so the next record starts clean.
void JournalEventQueue::CutTornEnd(std::uint64_t lastLineEnd, std::uint64_t fileSize) {
    // Counts whole records only. Push works out new offsets from it, and Append cuts a failed
    // write back to it.
    _fileBytes = lastLineEnd;
    if (lastLineEnd < fileSize && ::ftruncate(_fd, static_cast<off_t>(lastLineEnd)) != 0)
        Log::Error("Analytics: cannot cut the torn end of the queue file '" + _file.string() + "'");
}

// Returns false for a damaged line. "E 12 abc" is split into the kind E, the number 12 and the
// text "abc"; "C 12 3" into the cut 12 and the drop count 3. Numbers past MAX_SEQ are refused, as
// Push never gives one.
bool JournalEventQueue::ReadRecord(std::string_view line, std::uint64_t lineStart) {
    if (line.size() < 3 || line[1] != ' ') return false;
    const char kind = line[0];
    std::string_view rest = line.substr(2);
    std::uint64_t seq = 0;
    if (!ParseNumber(rest, seq) || rest.empty() || rest[0] != ' ' || seq > MAX_SEQ) return false;
    rest.remove_prefix(1);
    if (kind == 'E') {
        // An empty text is refused because TextOf uses the empty string to report a failed read.
        // Number 0 is refused only for events: "C 0 0" is what a queue that never gave a number
        // writes.
        if (seq == 0 || rest.empty() || (_check && !_check(rest))) return false;
        // Numbers only grow: one that does not is no record this queue wrote.
        if (seq <= _cut || (!_entries.empty() && seq <= _entries.back().Seq)) return false;
        // The position in the line is also the position in the file after lineStart: for "E 12
        // abc" at 200 the text is at 205, 3 bytes long.
        AddReadEvent(seq, lineStart + static_cast<std::uint64_t>(rest.data() - line.data()), rest.size());
        return true;
    }
    if (kind == 'C') {
        std::uint64_t dropped = 0;
        if (!ParseNumber(rest, dropped) || !rest.empty() || dropped > MAX_SEQ) return false;
        ApplyReadCut(seq, dropped);
        return true;
    }
    return false;
}

void JournalEventQueue::AddReadEvent(std::uint64_t seq, std::uint64_t offset, std::size_t length) {
    _nextSeq = std::max(_nextSeq, seq + 1);
    Entry e;
    e.Seq = seq;
    e.Offset = offset;
    e.Length = static_cast<std::uint32_t>(length);
    _liveBytes += e.Length;
    _entries.push_back(std::move(e));
}

void JournalEventQueue::ApplyReadCut(std::uint64_t seq, std::uint64_t dropped) {
    _cut = std::max(_cut, seq);
    // Replaced, not added: each C line carries the whole unreported count, so "C 4 2" followed by
    // "C 4 0" means the two drops have been reported.
    _dropped = dropped;
    // A compacted empty queue may hold nothing but "C 9 0"; the next event must still get 10.
    _nextSeq = std::max(_nextSeq, seq + 1);
    while (!_entries.empty() && _entries.front().Seq <= _cut) {
        _liveBytes -= _entries.front().Length;
        _entries.pop_front();
    }
}

bool JournalEventQueue::HasRoomToWrite() {
    const auto free = DiskSpace::Available(_file);
    // When the free space is unknown the queue writes anyway.
    const bool room = !free || *free >= FREE_SPACE_FLOOR;
    if (!room && !_saidDiskFull)
        Log::Error("Analytics: less than " + std::to_string(FREE_SPACE_FLOOR / (1024 * 1024)) +
                   " MB free on the disk of '" + _file.string() +
                   "'; the queue stops writing there (events wait in memory) so the game's progress can "
                   "still be saved");
    if (room && _saidDiskFull) {
        Log::Info("Analytics: the disk has room again; the queue writes to its file again");
        _writeHeldEvents = true;
    }
    _saidDiskFull = !room;
    return room;
}

// The sync comes before the return, which is what lets Push promise that an event survives a
// crash. On false nothing counts as written, and Push keeps the text in memory.
bool JournalEventQueue::Append(const std::string& record) {
    if (_fd < 0 || !HasRoomToWrite()) return false;
    const bool ok = WriteAll(_fd, record.data(), record.size()) && ::fdatasync(_fd) == 0;
    if (!ok) {
        // Saved first, as ftruncate may overwrite errno.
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
    _reportedWriteError = false;
    _fileBytes += record.size();
    return true;
}

// A failed write is let go, since the next C line carries this cut or a later one. A restart
// before that brings the removed events back.
void JournalEventQueue::WriteCut() { Append(CutRecord(_cut, _dropped)); }

// `build` runs with _mutex held, so it must not call the queue, and a slow one holds up the
// sending thread. A return of 0 means nothing was queued; real numbers start at 1.
std::uint64_t JournalEventQueue::Push(const std::function<std::string(std::uint64_t seq)>& build) {
    std::lock_guard lock(_mutex);
    if (_nextSeq > MAX_SEQ) {
        // Only a file that held the very last number gets here: a number past it would be damage.
        if (!_saidSeqUsedUp)
            Log::Error("Analytics: the queue file '" + _file.string() +
                       "' has used up its event numbers; events are not queued");
        _saidSeqUsedUp = true;
        return 0;
    }
    std::string prefix;
    if (_entries.size() >= _capacity) {
        const std::uint64_t oldest = _entries.front().Seq;
        _liveBytes -= _entries.front().Length;
        _entries.pop_front();
        _cut = std::max(_cut, oldest);
        ++_dropped;
        // Goes out in the same write as the new event, so one sync covers both. At capacity 3 with
        // 4, 5 and 6 waiting and no earlier drops, this writes "C 4 1" and then event 7.
        prefix = CutRecord(_cut, _dropped);
    }
    const std::uint64_t seq = _nextSeq++;
    std::string text = build(seq);
    // A newline inside the text would end the record early.
    std::replace(text.begin(), text.end(), '\n', ' ');
    const std::string head = "E " + std::to_string(seq) + " ";
    Entry e;
    e.Seq = seq;
    e.Length = static_cast<std::uint32_t>(text.size());
    // Taken before Append moves _fileBytes on. With 500 bytes in the file, a 6-byte "C 4 1" line
    // and the 4-byte "E 7 ", the text starts at 510.
    e.Offset = _fileBytes + prefix.size() + head.size();
    const bool written = Append(prefix + head + text + "\n");
    if (!written) e.Text = std::move(text);
    _liveBytes += e.Length;
    _entries.push_back(std::move(e));
    // What waited in memory while the disk was full reaches the file with the rest.
    if (written && std::exchange(_writeHeldEvents, false)) Compact();
    return seq;
}

std::string JournalEventQueue::TextOf(const Entry& entry) const {
    // A text held in memory comes first: its write failed, so its Offset points at nothing of its
    // own.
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
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (out.size() >= maxEvents) break;
        // Stops at the first event that does not fit instead of looking for a smaller one, so
        // RemoveThrough with the last number returned covers no event that was held back. With a
        // limit of 100, lengths 60, 30 and 20 give the first two.
        if (!out.empty() && bytes + it->Length > maxBytes) break;
        std::string text = TextOf(*it);
        if (text.empty()) {
            // Gone from the disk under the queue: it could only spoil the batch it went in.
            _liveBytes -= it->Length;
            it = _entries.erase(it);
            continue;
        }
        bytes += it->Length;
        out.push_back({it->Seq, std::move(text)});
        ++it;
    }
    return out;
}

void JournalEventQueue::DropOldestLocked() {
    _cut = std::max(_cut, _entries.front().Seq);
    _liveBytes -= _entries.front().Length;
    _entries.pop_front();
    ++_dropped;
    WriteCut();
}

void JournalEventQueue::RemoveThroughLocked(std::uint64_t seq) {
    // An acknowledgement that comes in after Clear ends here, as Clear has already moved _cut past
    // it.
    if (seq <= _cut) return;
    // Held to the last number given. With 9 the last, RemoveThrough(50) cuts at 9; a cut at 50
    // would make the next start refuse event 10 as damage.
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
    _cut = _nextSeq - 1;
    if (_fd >= 0 && !Compact()) {
        // On a full disk the events still leave the file: cutting it to nothing needs no room.
        if (!_saidDiskFull || ::ftruncate(_fd, 0) != 0) {
            // The old records remain in the file, but this cut removes them again when it is next
            // read.
            WriteCut();
        } else {
            _fileBytes = 0;
        }
    }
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
    // Stores the count as 0, so a restart does not report the same drops twice.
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
    // Estimates the size after a rewrite: 24 bytes per event cover "E ", up to 20 digits, a space
    // and the newline, and 64 cover the C line. Ten events with 2000 bytes of text need 2304, so
    // the file is rewritten above 266752 bytes. The fixed slack spares a small queue a rewrite at
    // each acknowledgement.
    const std::uint64_t needed = _liveBytes + _entries.size() * 24 + 64;
    if (_fileBytes > 2 * needed + COMPACT_SLACK) Compact();
}

// Writes a full copy beside the file, syncs it and renames it over the old one, so a crash leaves
// one or the other complete. On failure the old file, the offsets and the held texts stay in use.
bool JournalEventQueue::Compact() {
    if (!HasRoomToWrite()) return false;
    std::filesystem::path temp = _file;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string out = CutRecord(_cut, _dropped);
    // Kept apart from the entries, because TextOf still reads through the old offsets and
    // descriptor until the rename has worked.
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
    ok = WriteAll(fd, out.data(), out.size()) && ::fsync(fd) == 0;
    // Locked before the rename, so the file name never points to an unlocked file.
    if (ok) ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (ok) ok = ::rename(temp.c_str(), _file.c_str()) == 0;
    if (!ok) {
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        Log::Error("Analytics: cannot compact the queue file '" + _file.string() + "'");
        return false;
    }
    if (_file.has_parent_path()) SyncDirectory(_file.parent_path());
    ::close(_fd);
    // The new file was opened without O_APPEND; every later write goes to its end all the same.
    ::lseek(fd, 0, SEEK_END);
    _fd = fd;
    _fileBytes = out.size();
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        _entries[i].Offset = offsets[i];
        // The file now holds the text, including any that had waited in memory.
        _entries[i].Text.clear();
        _entries[i].Text.shrink_to_fit();
    }
    return true;
}

std::unique_ptr<EventQueue> MakeMemoryEventQueue(std::size_t capacity) {
    return std::make_unique<JournalEventQueue>(std::filesystem::path(), capacity);
}

#ifndef __EMSCRIPTEN__
std::unique_ptr<EventQueue> MakeDurableEventQueue(const std::filesystem::path& directory,
                                                  std::size_t capacity, EventCheck check) {
    if (directory.empty()) return MakeMemoryEventQueue(capacity);
    return std::make_unique<JournalEventQueue>(directory / JournalEventQueue::FILE_NAME, capacity,
                                               std::move(check));
}
#endif

}  // namespace Platform
