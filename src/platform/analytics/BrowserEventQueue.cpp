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
// As the native journal: the largest number a double holds exactly.
constexpr std::uint64_t MAX_SEQ = (std::uint64_t{1} << 53) - 1;
std::string EventKey(std::uint64_t seq) { return "vantrel.aq." + std::to_string(seq); }

class BrowserEventQueue final : public EventQueue {
public:
    BrowserEventQueue(std::size_t capacity, EventCheck check)
        : _capacity(std::max<std::size_t>(1, capacity)), _check(std::move(check)) {
        _durable = Web::BrowserStorage::Available();
        if (!_durable) {
            Log::Error("Analytics: this page has no storage; events are kept in memory only");
            return;
        }
        if (auto meta = Web::BrowserStorage::Read(META_KEY)) {
            const auto j = nlohmann::ordered_json::parse(*meta, nullptr, false);
            // Numbers past what a double holds exactly, or a cut past the next number, are damage.
            auto number = [&](const char* name, std::uint64_t& out) {
                const auto it = j.is_object() ? j.find(name) : j.end();
                if (!j.is_object() || it == j.end() || !it->is_number_unsigned()) return false;
                out = it->get<std::uint64_t>();
                return out <= MAX_SEQ + 1;
            };
            std::uint64_t next = 0, cut = 0, dropped = 0;
            if (number("next", next) && number("cut", cut) && number("dropped", dropped) && next > 0 &&
                cut < next) {
                _nextSeq = next;
                _cut = cut;
                _dropped = dropped;
            } else {
                Log::Error(
                    "Analytics: the queue's record in the page's storage cannot be read; starting afresh");
            }
        }
        // An event written just before the tab closed may be newer than the counters.
        while (_nextSeq <= MAX_SEQ && Web::BrowserStorage::Read(EventKey(_nextSeq))) ++_nextSeq;
        // Only the latest numbers can still wait: the cap dropped anything older.
        const std::uint64_t window = 2 * static_cast<std::uint64_t>(_capacity);
        for (std::uint64_t seq = std::max(_cut, _nextSeq > window ? _nextSeq - 1 - window : 0) + 1;
             seq < _nextSeq; ++seq)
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
        for (auto it = _entries.begin(); it != _entries.end();) {
            if (out.size() >= maxEvents || (!out.empty() && bytes + it->Bytes > maxBytes)) break;
            std::string text = it->Text;
            if (text.empty()) text = Web::BrowserStorage::Read(EventKey(it->Seq)).value_or("");
            if (text.empty() || (_check && !_check(text))) {
                // Damaged in the page's storage: it goes alone rather than spoil the batch it went in.
                if (!_reportedDamage)
                    Log::Error(
                        "Analytics: skipped a damaged event in the page's storage; the others are kept");
                _reportedDamage = true;
                Web::BrowserStorage::Remove(EventKey(it->Seq));
                it = _entries.erase(it);
                continue;
            }
            bytes += it->Bytes;
            out.push_back({it->Seq, std::move(text)});
            ++it;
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
    EventCheck _check;
    bool _reportedDamage = false;
    bool _durable = false;
    bool _reportedError = false;
    std::deque<Entry> _entries;
    std::uint64_t _nextSeq = 1;
    std::uint64_t _cut = 0;
    std::uint64_t _dropped = 0;
};

}  // namespace

std::unique_ptr<EventQueue> MakeDurableEventQueue(const std::filesystem::path&, std::size_t capacity,
                                                  EventCheck check) {
    return std::make_unique<BrowserEventQueue>(capacity, std::move(check));
}

}  // namespace Platform
#endif
