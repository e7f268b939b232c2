// The queue of analytics events waiting for a collector's acknowledgement: first in, first out,
// durable where the platform allows, capped, and safe to use from the sending thread and the main
// thread at once. It owns the stored events and their sequence numbers; it does not know the
// protocol or the network.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct QueuedEvent {
    std::uint64_t Seq = 0;
    std::string Text;
};

class EventQueue {
public:
    static constexpr std::size_t DEFAULT_CAPACITY = 10000;
    // Below this much free room on its disk analytics writes nothing (the queue keeps new events in
    // memory): the rest is the progress save's. Room for a few whole rewrites of the largest
    // preference file the store accepts.
    static constexpr std::uint64_t FREE_SPACE_FLOOR = 4 * 1024 * 1024;

    virtual ~EventQueue() = default;

    // Gives the next sequence number (one more than the last ever given, from 1, kept across runs) to
    // `build`, stores the text it returns and returns the number. Once Push returns, the event
    // survives a crash or a kill. A full queue first drops its oldest event and counts it.
    virtual std::uint64_t Push(const std::function<std::string(std::uint64_t seq)>& build) = 0;
    // The oldest events, at most `maxEvents`, while their texts add up to at most `maxBytes`; the
    // first event is returned even when it alone is larger.
    virtual std::vector<QueuedEvent> Peek(std::size_t maxEvents, std::size_t maxBytes) = 0;
    // Removes every event up to and including `seq` (acknowledged or given up).
    virtual void RemoveThrough(std::uint64_t seq) = 0;
    // Removes everything; the sequence keeps counting.
    virtual void Clear() = 0;
    virtual std::size_t Size() const = 0;
    // Events the cap dropped and nobody reported yet; TakeDropped returns the count and sets it to 0.
    virtual std::uint64_t Dropped() const = 0;
    virtual std::uint64_t TakeDropped() = 0;
    // Whether Push really reaches lasting storage (false: memory only, after one error line).
    virtual bool IsDurable() const = 0;
};

// Tells an event text that can travel from damage; a durable queue skips stored events it refuses.
using EventCheck = std::function<bool(std::string_view text)>;

// A queue that lives in memory only.
std::unique_ptr<EventQueue> MakeMemoryEventQueue(std::size_t capacity = EventQueue::DEFAULT_CAPACITY);
// The platform's durable queue: a journal file in `directory` natively, the page's storage in the
// browser; memory only when `directory` is empty.
std::unique_ptr<EventQueue> MakeDurableEventQueue(const std::filesystem::path& directory,
                                                  std::size_t capacity = EventQueue::DEFAULT_CAPACITY,
                                                  EventCheck check = {});

}  // namespace Platform
