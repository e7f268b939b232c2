// Multicast callback lists for game-wide notifications (level loaded, swipe, block contact...).
// Owns subscription order, duplicate and removal rules and the per-raise snapshot; it knows nothing
// about components or their lifetimes: a subscriber must unsubscribe before it dies.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Platform {

// Identity of a callback that is not a member function: an owner (usually the subscriber's `this`)
// and a number that tells apart several callbacks of one owner.
struct EventKey {
    const void* Owner = nullptr;
    std::uintptr_t Id = 0;

    constexpr EventKey() = default;
    constexpr EventKey(const void* owner, std::uintptr_t id = 0) : Owner(owner), Id(id) {}
};

namespace detail {

// One address per type: member-function identities of unrelated classes never compare equal,
// even when their objects share an address (a base subobject at offset 0).
template <class T>
inline constexpr char EVENT_TYPE_TAG = 0;

struct CallbackIdentity {
    static constexpr std::size_t METHOD_BYTES = 2 * sizeof(void*);

    const void* Target = nullptr;
    const void* Kind = nullptr;  // type tag for member handlers, null for keyed callbacks
    std::array<unsigned char, METHOD_BYTES> Method{};

    friend bool operator==(const CallbackIdentity&, const CallbackIdentity&) = default;
};

}  // namespace detail

// A raise walks the list that was current when it began (a change during a raise swaps in a copy): handlers
// may subscribe, unsubscribe or clear freely while it runs, and their changes take effect from the next
// raise. Constant-initialised, so it is safe as a static member of any class whatever the order of static
// construction. Main thread only.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    constexpr Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // The call goes through the member pointer, so a virtual handler runs the most-derived override.
    template <class T, class U>
    requires std::is_base_of_v<U, T>
    void Subscribe(T* target, void (U::*method)(Args...)) {
        U* self = target;
        if (!self || !method) return;
        Add(Entry{MemberIdentity(self, method), &InvokeMember<U, decltype(method)>, nullptr});
    }

    template <class T, class U>
    requires std::is_base_of_v<U, T>
    void Unsubscribe(T* target, void (U::*method)(Args...)) {
        U* self = target;
        Remove(MemberIdentity(self, method));
    }

    void Subscribe(EventKey key, Handler handler) {
        if (!handler) return;
        Add(Entry{KeyIdentity(key), &InvokeFunction, std::make_shared<const Handler>(std::move(handler))});
    }

    void Unsubscribe(EventKey key) { Remove(KeyIdentity(key)); }

    void Raise(Args... args) const {
        const std::shared_ptr<const List> snapshot = _entries;  // keeps this raise's list alive
        if (!snapshot) return;
        for (const Entry& entry : snapshot->Entries)
            if (entry.Invoke) entry.Invoke(entry, args...);
    }

    std::size_t Count() const { return _entries ? _entries->Entries.size() - _entries->Removed : 0; }
    // Who is subscribed, in call order: the handler's object (its subobject of the class that
    // declares the handler), or the owner of a keyed callback. For tests and debugging.
    std::vector<const void*> Targets() const {
        std::vector<const void*> targets;
        if (_entries)
            for (const Entry& entry : _entries->Entries)
                if (entry.Invoke) targets.push_back(entry.Identity.Target);
        return targets;
    }
    bool IsEmpty() const { return Count() == 0; }
    void Clear() { _entries.reset(); }

private:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    // Cheap to copy (a change during a raise copies the list): member handlers live in the identity itself
    // and only keyed functions are held, shared, on the heap. A removed entry keeps its place with no
    // Invoke until the list is compacted.
    struct Entry {
        detail::CallbackIdentity Identity;
        void (*Invoke)(const Entry&, Args...);
        std::shared_ptr<const Handler> Function;
        std::uint32_t Previous = NONE;  // the earlier live entry with the same identity
    };
    struct IdentityHash {
        std::size_t operator()(const detail::CallbackIdentity& id) const {
            std::size_t h = std::hash<const void*>{}(id.Target) ^ (std::hash<const void*>{}(id.Kind) << 1);
            for (std::size_t i = 0; i < id.Method.size(); i += sizeof(std::size_t)) {
                std::size_t word = 0;
                std::memcpy(&word, id.Method.data() + i, sizeof(word));
                h = static_cast<std::size_t>((h ^ word) * 0x100000001b3ull);
            }
            return h;
        }
    };
    // Entries in subscription order, and for each identity the position of its last live entry: an
    // unsubscribe finds the entry to remove without scanning, whatever the list's length.
    struct List {
        std::vector<Entry> Entries;
        std::unordered_map<detail::CallbackIdentity, std::uint32_t, IdentityHash> Last;
        std::size_t Removed = 0;
    };
    static_assert(detail::CallbackIdentity::METHOD_BYTES % sizeof(std::size_t) == 0);

    template <class U, class M>
    static void InvokeMember(const Entry& entry, Args... args) {
        U* self = static_cast<U*>(const_cast<void*>(entry.Identity.Target));
        M method;
        std::memcpy(&method, entry.Identity.Method.data(), sizeof(M));
        (self->*method)(args...);
    }

    static void InvokeFunction(const Entry& entry, Args... args) { (*entry.Function)(args...); }

    template <class U, class M>
    static detail::CallbackIdentity MemberIdentity(U* target, M method) {
        static_assert(sizeof(M) <= detail::CallbackIdentity::METHOD_BYTES,
                      "member function pointer larger than the identity buffer");
        detail::CallbackIdentity id;
        id.Target = static_cast<const void*>(target);
        id.Kind = &detail::EVENT_TYPE_TAG<U>;
        std::memcpy(id.Method.data(), &method, sizeof(M));
        return id;
    }

    static detail::CallbackIdentity KeyIdentity(EventKey key) {
        detail::CallbackIdentity id;
        id.Target = key.Owner;
        std::memcpy(id.Method.data(), &key.Id, sizeof(key.Id));
        return id;
    }

    // A list that no raise holds is changed in place; only a raise in progress (which shares the list)
    // makes a change copy it, so subscribing and unsubscribing thousands of objects at a level load and a
    // tear-down costs constant time each.
    List& Writable() {
        if (!_entries) {
            _entries = std::make_shared<List>();
        } else if (_entries.use_count() > 1) {
            _entries = std::make_shared<List>(*_entries);
        }
        return *_entries;
    }

    void Add(Entry entry) {
        List& list = Writable();
        const auto position = static_cast<std::uint32_t>(list.Entries.size());
        auto [it, added] = list.Last.try_emplace(entry.Identity, position);
        if (!added) {
            entry.Previous = it->second;
            it->second = position;
        }
        list.Entries.push_back(std::move(entry));
    }

    void Remove(const detail::CallbackIdentity& identity) {
        if (!_entries || !_entries->Last.contains(identity)) return;
        List& list = Writable();
        auto it = list.Last.find(identity);
        Entry& entry = list.Entries[it->second];
        if (entry.Previous == NONE) {
            list.Last.erase(it);
        } else {
            it->second = entry.Previous;
        }
        entry.Invoke = nullptr;
        entry.Function.reset();
        ++list.Removed;
        if (list.Removed == list.Entries.size()) {
            _entries.reset();
        } else if (list.Removed > 16 && list.Removed * 2 > list.Entries.size()) {
            Compact(list);
        }
    }

    // Drops removed entries once they are the majority, so a raise never walks mostly holes; each entry is
    // moved at most once per removal that came before, which keeps removal constant time on average.
    static void Compact(List& list) {
        std::vector<Entry> live;
        live.reserve(list.Entries.size() - list.Removed);
        list.Last.clear();
        for (Entry& entry : list.Entries) {
            if (!entry.Invoke) continue;
            const auto position = static_cast<std::uint32_t>(live.size());
            auto [it, added] = list.Last.try_emplace(entry.Identity, position);
            entry.Previous = added ? NONE : it->second;
            if (!added) it->second = position;
            live.push_back(std::move(entry));
        }
        list.Entries = std::move(live);
        list.Removed = 0;
    }

    std::shared_ptr<List> _entries;
};

}  // namespace Platform
