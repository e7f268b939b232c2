// Cost of a game-wide notification: one raise reaching many subscribed components.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/events/Event.h"

namespace {

// Measures raising an event to many subscribers, to none, and the cost of subscribing and
// unsubscribing. Listeners only add to a counter, so the time is mostly the event's own dispatch.
// Each benchmark creates its listeners before the event, so the event is destroyed first and the
// subscribed pointers outlast it.
struct Listener {
    virtual ~Listener() = default;
    virtual void OnLevelLoaded() { ++Calls; }
    void OnSwipe(int direction) { Calls += direction; }
    long Calls = 0;
};

struct Override : Listener {
    void OnLevelLoaded() override { Calls += 2; }
};

std::vector<std::unique_ptr<Listener>> MakeListeners(int count) {
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < count; ++i) {
        // Odd positions get the overriding type, so neighbouring subscribers run different code.
        // The first listener is a plain one.
        if (i % 2) {
            listeners.push_back(std::make_unique<Override>());
        } else {
            listeners.push_back(std::make_unique<Listener>());
        }
    }
    return listeners;
}

void BM_RaiseVirtualMembers(benchmark::State& state) {
    auto listeners = MakeListeners(static_cast<int>(state.range(0)));
    Platform::Event<> event;
    // A pointer to a virtual member still dispatches on the object's real type: with 100 listeners
    // one raise adds 50 × 1 + 50 × 2 = 150 across the counters.
    for (auto& l : listeners) event.Subscribe(l.get(), &Listener::OnLevelLoaded);
    for (auto _ : state) event.Raise();
    benchmark::DoNotOptimize(listeners.front()->Calls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaiseVirtualMembers)->Arg(100);

void BM_RaiseWithArgument(benchmark::State& state) {
    auto listeners = MakeListeners(static_cast<int>(state.range(0)));
    Platform::Event<int> event;
    for (auto& l : listeners) event.Subscribe(l.get(), &Listener::OnSwipe);
    for (auto _ : state) event.Raise(1);
    benchmark::DoNotOptimize(listeners.front()->Calls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaiseWithArgument)->Arg(100);

void BM_RaiseEmpty(benchmark::State& state) {
    Platform::Event<> event;
    // With no subscribers, this is the floor cost of a raise.
    for (auto _ : state) event.Raise();
}
BENCHMARK(BM_RaiseEmpty);

// What a level load pays: every component subscribing, then tearing down.
void BM_SubscribeThenUnsubscribeAll(benchmark::State& state) {
    auto listeners = MakeListeners(static_cast<int>(state.range(0)));
    Platform::Event<> event;
    for (auto _ : state) {
        for (auto& l : listeners) event.Subscribe(l.get(), &Listener::OnLevelLoaded);
        // Removing every subscription returns the event to empty, so iterations do not pile up
        // subscribers.
        for (auto& l : listeners) event.Unsubscribe(l.get(), &Listener::OnLevelLoaded);
    }
    // An item here is one listener's subscribe and unsubscribe together: 100 listeners make 200
    // calls but count as 100.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SubscribeThenUnsubscribeAll)->Arg(100)->Arg(4000);

}  // namespace
