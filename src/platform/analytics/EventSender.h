// The part of the analytics client that takes batches from the queue to a collector and removes them
// once acknowledged: natively libcurl on a worker thread of its own, in the browser fetch (and a
// beacon when the page hides). It owns the timing (every 10 s while events wait, backoff after a
// failure) and the network; the queue and the protocol are the caller's.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

class EventQueue;

struct SenderStats {
    std::uint64_t Requests = 0;
    std::uint64_t Sent = 0;     // events acknowledged
    std::uint64_t Refused = 0;  // answers that asked for a retry, network errors included
    std::uint64_t Dropped = 0;  // events of batches the collector rejected for good
};

class EventSender {
public:
    static constexpr std::chrono::seconds PERIOD{10};
    static constexpr std::chrono::seconds EXIT_WAIT{3};

    virtual ~EventSender() = default;
    // Something entered the queue: it goes out within PERIOD.
    virtual void Notify() = 0;
    // Send now (unless the collector asked to wait).
    virtual void SendNow() = 0;
    // Send what can go and wait for it at most `wait`; the sender stays usable.
    virtual void Flush(std::chrono::milliseconds wait) = 0;
    // The application is going away or hiding: the browser hands the queue to a beacon.
    virtual void OnHide() { SendNow(); }
    // True once a batch has been acknowledged since the last call.
    virtual bool TakeDelivered() = 0;
    virtual SenderStats Stats() const = 0;
};

// The platform's sender posting to `url` (the full tp2 address).
std::unique_ptr<EventSender> MakeEventSender(EventQueue& queue, std::string url);

}  // namespace Platform
