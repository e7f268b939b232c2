// The browser's durable event queue: one localStorage entry per event ("vantrel.aq.<seq>") and one
// for the counters ("vantrel.aq.meta": next sequence number, last removed, dropped count). Each
// write is finished when the call returns, so a tab closed at any moment keeps what was pushed;
// memory holds only the numbers and sizes of the waiting events. Outside the browser this file is
// empty (the native queue is JournalEventQueue).
#ifdef __EMSCRIPTEN__
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/analytics/EventQueue.h"
#include "platform/log/Log.h"
#include "platform/web/BrowserStorage.h"

namespace Platform {

namespace {

constexpr const char* META_KEY = "vantrel.aq.meta";
std::string EventKey(std::uint64_t seq) { return "vantrel.aq." + std::to_string(seq); }

// Entries stand in rising sequence order with the oldest at the front; RemoveThrough and
// DropOldest rely on this and only ever take from the front.
class BrowserEventQueue final : public EventQueue {
public:
    // A capacity of 0 becomes 1, so a queue that counts as full has at least one entry for
    // DropOldest to take.
    explicit BrowserEventQueue(std::size_t capacity) : _capacity(std::max<std::size_t>(1, capacity)) {
        _durable = Web::BrowserStorage::Available();
        if (!_durable) {
            Log::Error("Analytics: this page has no storage; events are kept in memory only");
            return;
        }
        if (auto meta = Web::BrowserStorage::Read(META_KEY)) {
            const auto j = nlohmann::ordered_json::parse(*meta, nullptr, false);
            if (j.is_object() && j.value("next", 0ull) > 0) {
                _nextSeq = j.value("next", 1ull);
                _cut = j.value("cut", 0ull);
                _dropped = j.value("dropped", 0ull);
            } else {
                Log::Error(
                    "Analytics: the queue's record in the page's storage cannot be read; starting afresh");
            }
        }
        // An event written just before the tab closed may be newer than the counters.
        while (Web::BrowserStorage::Read(EventKey(_nextSeq))) ++_nextSeq;
        // Rebuilds the list from the numbers after the last removed one: with cut 4 and next 8 it
        // looks for 5, 6 and 7, and skips a number with no entry. Only the size is kept; Peek
        // reads the text again.
        for (std::uint64_t seq = _cut + 1; seq < _nextSeq; ++seq)
            if (auto text = Web::BrowserStorage::Read(EventKey(seq)))
                _entries.push_back({seq, text->size(), {}});
        while (_entries.size() > _capacity) DropOldest();
    }

    std::uint64_t Push(const std::function<std::string(std::uint64_t seq)>& build) override {
        if (_entries.size() >= _capacity) DropOldest();
        // The number is taken before the text is built, so the event can carry the number it is
        // stored under.
        const std::uint64_t seq = _nextSeq++;
        std::string text = build(seq);
        Entry entry{seq, text.size(), {}};
        std::string error;
        // A full storage gives up its oldest events first.
        bool stored = _durable && Web::BrowserStorage::Write(EventKey(seq), text, error);
        // Each round gives up one more old event, counted as dropped, and tries the write again;
        // it ends after 8 rounds or when no older event is left.
        for (int tries = 0; !stored && _durable && tries < 8 && !_entries.empty(); ++tries) {
            DropOldest();
            stored = Web::BrowserStorage::Write(EventKey(seq), text, error);
        }
        if (!stored) {
            if (_durable && !_reportedError)
                Log::Error("Analytics: cannot keep an event in the page's storage (" + error +
                           "); keeping it in memory");
            // Stays set while writes keep failing, so a run of failures logs one line; the next
            // stored event clears it.
            _reportedError = _durable;
            entry.Text = std::move(text);
        } else {
            _reportedError = false;
        }
        _entries.push_back(std::move(entry));
        // Written after the event itself. If the page closes in between, the constructor finds the
        // event by probing past the stored next number.
        WriteMeta();
        return seq;
    }

    std::vector<QueuedEvent> Peek(std::size_t maxEvents, std::size_t maxBytes) override {
        std::vector<QueuedEvent> out;
        std::size_t bytes = 0;
        for (const Entry& e : _entries) {
            // The first event is taken even when it alone exceeds maxBytes, so a large one cannot
            // block the queue. With maxBytes 100 and sizes 60, 30 and 20, the first two go out,
            // since 90 + 20 is over.
            if (out.size() >= maxEvents || (!out.empty() && bytes + e.Bytes > maxBytes)) break;
            std::string text = e.Text;
            // An empty text in memory means that the storage holds the event.
            if (text.empty()) text = Web::BrowserStorage::Read(EventKey(e.Seq)).value_or("");
            if (text.empty()) continue;
            bytes += e.Bytes;
            out.push_back({e.Seq, std::move(text)});
        }
        return out;
    }

    void RemoveThrough(std::uint64_t seq) override {
        while (!_entries.empty() && _entries.front().Seq <= seq) {
            Web::BrowserStorage::Remove(EventKey(_entries.front().Seq));
            _entries.pop_front();
        }
        // The cut never moves back and stays below the next number: with next 8, a seq of 20 gives
        // a cut of 7.
        _cut = std::max(_cut, std::min(seq, _nextSeq - 1));
        WriteMeta();
    }

    void Clear() override {
        RemoveThrough(_nextSeq - 1);
        _dropped = 0;
        // RemoveThrough already wrote the counters, but with the old dropped count, so they are
        // written again.
        WriteMeta();
    }

    std::size_t Size() const override { return _entries.size(); }
    std::uint64_t Dropped() const override { return _dropped; }
    std::uint64_t TakeDropped() override {
        const std::uint64_t dropped = _dropped;
        _dropped = 0;
        if (dropped) WriteMeta();
        return dropped;
    }
    bool IsDurable() const override { return _durable; }

private:
    struct Entry {
        std::uint64_t Seq;
        std::size_t Bytes;
        std::string Text;  // only when the storage refused it
    };

    // Needs a non-empty queue. It changes the counters in memory only; Push writes them once at
    // its end.
    void DropOldest() {
        Web::BrowserStorage::Remove(EventKey(_entries.front().Seq));
        _cut = std::max(_cut, _entries.front().Seq);
        _entries.pop_front();
        ++_dropped;
    }

    void WriteMeta() {
        if (!_durable) return;
        const nlohmann::ordered_json meta = {{"next", _nextSeq}, {"cut", _cut}, {"dropped", _dropped}};
        std::string error;
        Web::BrowserStorage::Write(META_KEY, meta.dump(), error);
    }

    std::size_t _capacity;
    bool _durable = false;
    bool _reportedError = false;
    std::deque<Entry> _entries;
    std::uint64_t _nextSeq = 1;
    std::uint64_t _cut = 0;
    std::uint64_t _dropped = 0;
};

}  // namespace

// The path is ignored because the entries are found by their fixed key names.
std::unique_ptr<EventQueue> MakeDurableEventQueue(const std::filesystem::path&, std::size_t capacity) {
    return std::make_unique<BrowserEventQueue>(capacity);
}

}  // namespace Platform
#endif
