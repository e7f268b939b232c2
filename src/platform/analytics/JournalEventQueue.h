// The native durable event queue: an append-only journal file with one record per line, each write
// followed by fdatasync, compacted by writing a new file and renaming it over the old one. Memory
// holds only where each waiting event sits in the file, so a full queue costs a few hundred KB.
// It owns the file; EventQueue.h says what a queue promises.
#pragma once
#include <deque>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/analytics/EventQueue.h"

namespace Platform {

// Records: "E <seq> <text>" an event; "C <seq> <dropped>" every event up to <seq> is gone and
// <dropped> events were dropped by the cap and not yet reported. A compacted file is one C record
// followed by the waiting events. A torn last line (a power cut in the middle of a write) is cut off
// silently. Any other record that cannot be read is damage and is skipped alone, the others kept, with
// one error line for the file (which is then written again without it): an event whose text the
// queue's check refuses, a number past MAX_SEQ or one that does not grow, a line longer than
// MAX_RECORD_BYTES. A file that cannot be opened, or that is no regular file, leaves a memory-only
// queue (one error line). While the disk holds less than FREE_SPACE_FLOOR the queue writes nothing
// and keeps new events in memory (said once), leaving the room to the game's progress save.
// Thread-safe.
class JournalEventQueue final : public EventQueue {
public:
    static constexpr const char* FILE_NAME = "analytics-queue.journal";
    // The largest number a double holds exactly: the collector and the browser read seq as one.
    static constexpr std::uint64_t MAX_SEQ = (std::uint64_t{1} << 53) - 1;
    // Far beyond any event the tracker writes (the sender refuses batches over 64 KB).
    static constexpr std::size_t MAX_RECORD_BYTES = 256 * 1024;

    // `file` empty: memory only. `check` judges the events read back from the file (none: any text).
    explicit JournalEventQueue(std::filesystem::path file, std::size_t capacity = DEFAULT_CAPACITY,
                               EventCheck check = {});
    ~JournalEventQueue() override;
    JournalEventQueue(const JournalEventQueue&) = delete;
    JournalEventQueue& operator=(const JournalEventQueue&) = delete;

    // 0 (the event not queued, one error line) once MAX_SEQ was given: only a damaged file gets there.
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

    struct RecordCounts {
        std::uint64_t Damaged = 0;
    };
    static constexpr std::size_t READ_CHUNK_BYTES = 64 * 1024;

    // Opening, in its steps: the file claimed, its records read, the queue trimmed to its cap.
    void Open();
    bool OpenFile();
    void CloseFile();
    RecordCounts ReadRecords();
    void CutTornEnd(std::uint64_t lastLineEnd, std::uint64_t fileSize);
    // False when the line is damage.
    bool ReadRecord(std::string_view line, std::uint64_t lineStart);
    void AddReadEvent(std::uint64_t seq, std::uint64_t offset, std::size_t length);
    void ApplyReadCut(std::uint64_t seq, std::uint64_t dropped);
    // False, said once until it changes, while the disk is nearly full.
    bool HasRoomToWrite();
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
    EventCheck _check;
    int _fd = -1;
    std::uint64_t _fileBytes = 0;
    std::uint64_t _liveBytes = 0;
    std::deque<Entry> _entries;
    std::uint64_t _nextSeq = 1;
    std::uint64_t _cut = 0;
    std::uint64_t _dropped = 0;
    bool _reportedWriteError = false;
    bool _saidDiskFull = false;
    bool _saidSeqUsedUp = false;
    bool _writeHeldEvents = false;
};

}  // namespace Platform
