// The native durable event queue: an append-only journal file with one record per line, each write
// followed by fdatasync, compacted by writing a new file and renaming it over the old one. Memory
// holds only where each waiting event sits in the file, so a full queue costs a few hundred KB.
// It owns the file; EventQueue.h says what a queue promises.
#pragma once
#include <deque>
#include <filesystem>
#include <mutex>

#include "platform/analytics/EventQueue.h"

namespace Platform {

// Records: "E <seq> <text>" an event; "C <seq> <dropped>" every event up to <seq> is gone and
// <dropped> events were dropped by the cap and not yet reported. A compacted file is one C record
// followed by the waiting events. A torn last line (a power cut in the middle of a write) is cut off
// silently; any other line that cannot be read is skipped with one error line for the file. A file
// that cannot be opened leaves a memory-only queue (one error line). Thread-safe.
class JournalEventQueue final : public EventQueue {
public:
    static constexpr const char* FILE_NAME = "analytics-queue.journal";

    // `file` empty: memory only.
    explicit JournalEventQueue(std::filesystem::path file, std::size_t capacity = DEFAULT_CAPACITY);
    ~JournalEventQueue() override;
    JournalEventQueue(const JournalEventQueue&) = delete;
    JournalEventQueue& operator=(const JournalEventQueue&) = delete;

    std::uint64_t Push(const std::function<std::string(std::uint64_t seq)>& build) override;
    std::vector<QueuedEvent> Peek(std::size_t maxEvents, std::size_t maxBytes) override;
    void RemoveThrough(std::uint64_t seq) override;
    void Clear() override;
    std::size_t Size() const override;
    std::uint64_t Dropped() const override;
    std::uint64_t TakeDropped() override;
    bool IsDurable() const override;

    std::uint64_t NextSeq() const;
    // Bytes of the journal on disk (0 when memory only).
    std::uint64_t FileBytes() const;

private:
    struct Entry {
        std::uint64_t Seq = 0;
        std::uint64_t Offset = 0;  // of the text inside the file
        std::uint32_t Length = 0;
        std::string Text;  // only when the event is not in the file (memory only, or a failed write)
    };

    void Open();
    bool Append(const std::string& record);
    void WriteCut();
    void CompactIfWorthIt();
    bool Compact();
    std::string TextOf(const Entry& entry) const;
    void DropOldestLocked();
    void RemoveThroughLocked(std::uint64_t seq);

    mutable std::mutex _mutex;
    std::filesystem::path _file;
    std::size_t _capacity;
    int _fd = -1;
    std::uint64_t _fileBytes = 0;
    std::uint64_t _liveBytes = 0;
    std::deque<Entry> _entries;
    std::uint64_t _nextSeq = 1;
    std::uint64_t _cut = 0;
    std::uint64_t _dropped = 0;
    bool _reportedWriteError = false;
};

}  // namespace Platform
