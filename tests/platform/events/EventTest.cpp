/*
 * Pins down how an event keeps and calls its subscribers: in order of subscription, with
 * duplicates allowed and removal taking the last match. Short scripts of adds and removes cover
 * the list rules, and a long run compares them with a plain string as the model. Further tests
 * change the list or raise again from inside a handler. The last group subscribes member
 * functions, whose identity is the target together with the function, and uses events with static
 * lifetime.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events/Event.h"

namespace {

using Platform::Event;
using Platform::EventKey;

// Keyed callbacks named by one letter each; a script like "+a +b -a" is applied in order and every
// raise appends the letters of the callbacks it ran.
class Script {
public:
    void Apply(const std::string& op) {
        const char name = op[1];
        // Built from this object and the letter's code, so "+a" and a later "-a" give equal keys
        // and different letters give different ones.
        const EventKey key(this, static_cast<std::uintptr_t>(name));
        // The letter is captured by value because the callback outlives this call.
        if (op[0] == '+') _event.Subscribe(key, [this, name] { _calls += name; });
        if (op[0] == '-') _event.Unsubscribe(key);
    }
    std::string RaiseOnce() {
        // Cleared first, so the result holds the calls of this raise alone.
        _calls.clear();
        _event.Raise();
        return _calls;
    }
    std::size_t Count() const { return _event.Count(); }

private:
    Event<> _event;
    std::string _calls;
};

struct ListCase {
    const char* Name;
    std::vector<std::string> Ops;
    std::string Expected;
};

class EventListRules : public ::testing::TestWithParam<ListCase> {};

TEST_P(EventListRules, RaiseCallsTheListInOrder) {
    Script script;
    for (const std::string& op : GetParam().Ops) script.Apply(op);
    EXPECT_EQ(script.RaiseOnce(), GetParam().Expected);
    // Each callback adds exactly one letter, so the length of the expected text is also the
    // expected count: "ab" means 2.
    EXPECT_EQ(script.Count(), GetParam().Expected.size());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores. In UnsubscribeRemovesLastMatch the list a, b, a loses its last a and gives "ab";
// removing the first one would give "ba".
INSTANTIATE_TEST_SUITE_P(
    Cases, EventListRules,
    ::testing::Values(ListCase{"Empty", {}, ""}, ListCase{"SubscriptionOrder", {"+a", "+b", "+c"}, "abc"},
                      ListCase{"DuplicateRunsTwice", {"+a", "+a"}, "aa"},
                      ListCase{"UnsubscribeRemovesLastMatch", {"+a", "+b", "+a", "-a"}, "ab"},
                      ListCase{"UnsubscribeMissingChangesNothing", {"+a", "+b", "-c"}, "ab"},
                      ListCase{"UnsubscribeFromEmpty", {"-a"}, ""},
                      ListCase{"ResubscribeGoesToTheEnd", {"+a", "+b", "-a", "+a"}, "ba"},
                      ListCase{"RemoveAll", {"+a", "+a", "-a", "-a", "-a"}, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// Long lists with duplicates and many removals (enough to compact the list several times) keep the same
// order and remove-last-match rule as a plain list that is scanned from its end.
TEST(Event, LongListsKeepTheRulesThroughCompaction) {
    Script script;
    std::string model;
    const std::string names = "abcdefghijklmnopqrstuvwxyz";
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 60; ++i) {
            // Steps of 7 share no factor with 26, so 60 adds visit each letter two or three times.
            const char name = names[static_cast<std::size_t>((i * 7 + round) % 26)];
            script.Apply(std::string("+") + name);
            model += name;
        }
        for (int i = 0; i < 45; ++i) {
            // The 45 removals take each letter once or twice, never more than this round added.
            // Every removal therefore finds a match, and the list grows by 15 a round, to 90 after
            // the sixth.
            const char name = names[static_cast<std::size_t>((i * 11 + round * 3) % 26)];
            script.Apply(std::string("-") + name);
            // Searching from the end mirrors the rule that the last match is the one removed.
            if (const auto at = model.rfind(name); at != std::string::npos) model.erase(at, 1);
        }
        ASSERT_EQ(script.RaiseOnce(), model) << "round " << round;
        ASSERT_EQ(script.Count(), model.size());
    }
}

TEST(Event, KeysWithSameOwnerButOtherIdAreDistinct) {
    Event<> event;
    std::string calls;
    int owner = 0;
    event.Subscribe(EventKey(&owner, 1), [&] { calls += '1'; });
    event.Subscribe(EventKey(&owner, 2), [&] { calls += '2'; });
    event.Unsubscribe(EventKey(&owner, 1));
    event.Raise();
    EXPECT_EQ(calls, "2");
}

TEST(Event, EmptyHandlerIsNotSubscribed) {
    Event<> event;
    event.Subscribe(EventKey(&event), std::function<void()>());
    EXPECT_EQ(event.Count(), 0u);
    // Calling an empty std::function throws, so this raise would fail the test if the handler had
    // been kept.
    event.Raise();
}

TEST(Event, ArgumentsReachEveryHandler) {
    Event<int, const std::string&> event;
    std::vector<std::string> seen;
    // The two handlers join the arguments in opposite orders, so the result shows both what each
    // received and which ran first.
    event.Subscribe(EventKey(&seen, 1),
                    [&](int n, const std::string& s) { seen.push_back(s + std::to_string(n)); });
    event.Subscribe(EventKey(&seen, 2),
                    [&](int n, const std::string& s) { seen.push_back(std::to_string(n) + s); });
    event.Raise(7, "x");
    EXPECT_EQ(seen, (std::vector<std::string>{"x7", "7x"}));
}

// Changes made by handlers during a raise apply from the next raise, not to the running one.
TEST(Event, HandlersChangingTheListAffectOnlyTheNextRaise) {
    Event<> event;
    std::string calls;
    const EventKey a(&calls, 'a'), b(&calls, 'b'), c(&calls, 'c');
    event.Subscribe(a, [&] {
        calls += 'a';
        event.Unsubscribe(b);
        event.Subscribe(c, [&] { calls += 'c'; });
    });
    event.Subscribe(b, [&] { calls += 'b'; });

    // The first handler removes b and adds c during this raise, yet b still runs and c does not.
    // The list left for the next raise is a, c.
    event.Raise();
    EXPECT_EQ(calls, "ab");
    calls.clear();
    event.Raise();  // a runs again and adds a second c, which waits for the raise after
    EXPECT_EQ(calls, "ac");
}

TEST(Event, ClearDuringRaiseFinishesTheRaise) {
    Event<> event;
    std::string calls;
    event.Subscribe(EventKey(&calls, 1), [&] {
        calls += '1';
        // Removes the handler that is running as well as the one still waiting, and the raise must
        // survive both.
        event.Clear();
    });
    event.Subscribe(EventKey(&calls, 2), [&] { calls += '2'; });
    event.Raise();
    EXPECT_EQ(calls, "12");
    EXPECT_EQ(event.Count(), 0u);
    event.Raise();
    EXPECT_EQ(calls, "12");
}

TEST(Event, NestedRaiseUsesTheCurrentList) {
    Event<int> event;
    std::vector<int> seen;
    event.Subscribe(EventKey(&seen), [&](int depth) {
        seen.push_back(depth);
        // Only depth 0 raises again, so the nesting ends after one level.
        if (depth == 0) event.Raise(1);
    });
    event.Raise(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

// --- member handlers ---

struct Listener {
    virtual ~Listener() = default;
    virtual void OnLevelLoaded() { Calls += "base;"; }
    void OnOther() { Calls += "other;"; }
    std::string Calls;
};

struct Derived : Listener {
    void OnLevelLoaded() override { Calls += "derived;"; }
};

struct Holder {
    static inline Event<> LevelLoaded;
};
// Static events must not depend on the order of dynamic initialisation.
constinit Event<int> STATIC_EVENT;

TEST(EventMembers, VirtualHandlerRunsMostDerivedOverride) {
    Derived d;
    Event<> event;
    // Both the pointer and the handler are given through the base class, so only virtual dispatch
    // can reach the override.
    event.Subscribe(static_cast<Listener*>(&d), &Listener::OnLevelLoaded);
    event.Raise();
    EXPECT_EQ(d.Calls, "derived;");
}

TEST(EventMembers, IdentityIsTargetAndHandler) {
    Listener first, second;
    Event<> event;
    event.Subscribe(&first, &Listener::OnLevelLoaded);
    event.Subscribe(&first, &Listener::OnOther);
    event.Subscribe(&second, &Listener::OnLevelLoaded);

    // This target and this handler are each in the list, but not together, so nothing may be
    // removed.
    event.Unsubscribe(&second, &Listener::OnOther);  // neither pair matches
    EXPECT_EQ(event.Count(), 3u);
    event.Unsubscribe(&first, &Listener::OnLevelLoaded);
    event.Raise();
    EXPECT_EQ(first.Calls, "other;");
    EXPECT_EQ(second.Calls, "base;");
}

TEST(EventMembers, DerivedPointerAndBasePointerNameTheSameCallback) {
    Derived d;
    Event<> event;
    event.Subscribe(&d, &Listener::OnLevelLoaded);
    event.Unsubscribe(static_cast<Listener*>(&d), &Listener::OnLevelLoaded);
    EXPECT_EQ(event.Count(), 0u);
}

TEST(EventMembers, MemberAndKeyedCallbacksDoNotMatchEachOther) {
    Listener l;
    Event<> event;
    event.Subscribe(&l, &Listener::OnOther);
    // The key names the same address as the member subscription and must still not match it.
    event.Unsubscribe(EventKey(&l));
    EXPECT_EQ(event.Count(), 1u);
}

TEST(EventMembers, StaticEventsWorkAndReset) {
    Listener l;
    Holder::LevelLoaded.Subscribe(&l, &Listener::OnOther);
    Holder::LevelLoaded.Raise();
    // Static events outlive the test. Clearing them before the listener goes out of scope keeps a
    // dead pointer out of the list.
    Holder::LevelLoaded.Clear();
    Holder::LevelLoaded.Raise();
    EXPECT_EQ(l.Calls, "other;");

    int sum = 0;
    STATIC_EVENT.Subscribe(EventKey(&sum), [&](int n) { sum += n; });
    STATIC_EVENT.Raise(5);
    STATIC_EVENT.Clear();
    EXPECT_EQ(sum, 5);
}

}  // namespace
