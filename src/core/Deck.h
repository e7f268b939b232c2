// A shuffled deck: deals the items of a fixed set in random order without repetition and starts a
// new pass with the whole set once every card has been dealt. Owns only its two lists; the items
// themselves (assets, indices) belong to the caller.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/random/Random.h"

namespace Pellomar::Scripts::Tools {

// Duplicates are separate cards. The refill is lazy: an emptied deck refills at the next draw, so
// AddToDeck right after the last draw still joins the pass that is ending. Items are compared by ==.
template <class T>
class Deck {
public:
    std::string DeckName;

    static std::vector<std::int32_t> CreateIntegerList(std::int32_t length) {
        std::vector<std::int32_t> list;
        list.reserve(static_cast<std::size_t>(std::max(length, 0)));
        for (std::int32_t i = 0; i < length; ++i) list.push_back(i);
        return list;
    }

    Deck& Init(const std::vector<T>& deckObjects) {
        _defaultObjects = deckObjects;
        RebuildDeck();
        return *this;
    }

    // Drawing from a deck whose set is empty logs one error line and returns a default item.
    T GetRandom() {
        if (!PrepareDraw()) return T{};
        const int position = Platform::Random::Range(0, static_cast<int>(_deck.size()));
        T item = _deck[static_cast<std::size_t>(position)];
        RemoveFirst(item);
        return item;
    }

    T GetByDefaultOrder() {
        if (!PrepareDraw()) return T{};
        T item = _deck.front();
        RemoveFirst(item);
        return item;
    }

    // Out-of-range positions (negative or past the remaining cards) are ignored.
    void RemoveFromDeck(std::int32_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= _deck.size()) return;
        const T item = _deck[static_cast<std::size_t>(index)];
        RemoveFirst(item);
    }

    // One more card for the current pass only; the set itself is unchanged.
    void AddToDeck(const T& item) { _deck.push_back(item); }

private:
    void RebuildDeck() { _deck = _defaultObjects; }

    bool PrepareDraw() {
        if (_deck.empty()) RebuildDeck();
        if (_deck.empty()) {
            Platform::Log::Error("Deck " + (DeckName.empty() ? std::string("(unnamed)") : DeckName) +
                                 " has no items to draw");
            return false;
        }
        return true;
    }

    // With duplicates this may take an earlier copy than the one picked; the cards left are the same.
    void RemoveFirst(const T& item) {
        auto it = std::find(_deck.begin(), _deck.end(), item);
        if (it != _deck.end()) _deck.erase(it);
    }

    std::vector<T> _deck;
    std::vector<T> _defaultObjects;
};

}  // namespace Pellomar::Scripts::Tools
