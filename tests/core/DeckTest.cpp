/*
 * Pins down how a deck deals cards: each card of the set comes once per pass, at random or in the
 * order given, and the set is dealt again when a pass runs out. Init sets the full set, while
 * AddToDeck and RemoveFromDeck change just the cards left in the current pass. The refill waits
 * until a draw finds the deck empty. The seeded tests compare sorted results, so they hold
 * whatever order a seed gives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/Deck.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"

namespace {

using Pellomar::Scripts::Tools::Deck;

std::vector<std::string> Sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

template <class T>
std::vector<T> DrawRandom(Deck<T>& deck, int count) {
    std::vector<T> drawn;
    for (int i = 0; i < count; ++i) drawn.push_back(deck.GetRandom());
    return drawn;
}

const std::vector<std::string> ABC{"A", "B", "C"};

class DeckTest : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override { Platform::Random::Seed(GetParam()); }
};

TEST_P(DeckTest, RandomDrawsDealEachCardOncePerPass) {
    Deck<std::string> deck;
    deck.Init(ABC);
    for (int pass = 0; pass < 4; ++pass) EXPECT_EQ(Sorted(DrawRandom(deck, 3)), ABC) << "pass " << pass;
}

TEST_P(DeckTest, AddedCardJoinsOnlyTheCurrentPass) {
    Deck<std::string> deck;
    deck.Init(ABC);
    // Two of three cards are gone, so one is left; adding a drawn one makes two. With A and B
    // drawn, the rest is C and A, and the next pass is back to three.
    const auto first = DrawRandom(deck, 2);
    const std::string added = first[0];
    deck.AddToDeck(added);

    std::vector<std::string> rest = DrawRandom(deck, 2);
    std::vector<std::string> expected{added};
    for (const std::string& item : ABC)
        if (std::find(first.begin(), first.end(), item) == first.end()) expected.push_back(item);
    EXPECT_EQ(Sorted(rest), Sorted(expected));
    EXPECT_EQ(Sorted(DrawRandom(deck, 3)), ABC);
}

TEST_P(DeckTest, DuplicatesAreSeparateCards) {
    Deck<int> deck;
    deck.Init({2, 2, 5});
    for (int pass = 0; pass < 3; ++pass) {
        auto drawn = DrawRandom(deck, 3);
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, (std::vector<int>{2, 2, 5}));
    }
}

TEST_P(DeckTest, MixedDrawsShareTheRemainingCards) {
    Deck<std::string> deck;
    deck.Init(ABC);
    // A braced list is evaluated left to right, so the draws happen in the order written.
    std::vector<std::string> drawn{deck.GetRandom(), deck.GetByDefaultOrder(), deck.GetRandom()};
    EXPECT_EQ(Sorted(drawn), ABC);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DeckTest, ::testing::Values(1u, 2u, 3u, 42u, 1234u));

TEST(Deck, DefaultOrderDealsTheSetPassAfterPass) {
    Deck<std::string> deck;
    std::string dealt = deck.Init(ABC).GetByDefaultOrder();
    for (int i = 0; i < 6; ++i) dealt += deck.GetByDefaultOrder();
    // One draw from the chained call and six in the loop make seven: two full passes and an A.
    EXPECT_EQ(dealt, "ABCABCA");
}

TEST(Deck, RandomDrawsEveryPositionOverManyPasses) {
    Platform::Random::Seed(7);
    Deck<std::string> deck;
    deck.Init(ABC);
    std::map<std::string, int> firstOfPass;
    for (int pass = 0; pass < 300; ++pass) {
        // Counts the first card of the pass; the two draws below use up the rest, so each round
        // starts a fresh pass.
        firstOfPass[deck.GetRandom()]++;
        deck.GetRandom();
        deck.GetRandom();
    }
    // An even spread is about 100 of 300 for each card; 60 leaves room for chance.
    for (const std::string& item : ABC) EXPECT_GT(firstOfPass[item], 60) << item;
}

TEST(Deck, InitCopiesTheCallersList) {
    std::vector<std::string> items = ABC;
    Deck<std::string> deck;
    deck.Init(items);
    items.assign({"X", "Y", "Z"});
    std::string dealt;
    for (int i = 0; i < 6; ++i) dealt += deck.GetByDefaultOrder();
    EXPECT_EQ(dealt, "ABCABC");
}

TEST(Deck, RemoveFromDeckByPosition) {
    Deck<std::string> deck;
    deck.Init(ABC);
    // Positions 5, 3 and -1 lie outside a deck of three and change nothing; position 1 takes B.
    deck.RemoveFromDeck(5);
    deck.RemoveFromDeck(3);
    deck.RemoveFromDeck(-1);
    deck.RemoveFromDeck(1);
    EXPECT_EQ(deck.GetByDefaultOrder(), "A");
    EXPECT_EQ(deck.GetByDefaultOrder(), "C");
    EXPECT_EQ(deck.GetByDefaultOrder(), "A");  // refilled with the full set
}

TEST(Deck, RemoveTakesTheFirstEqualCard) {
    Deck<int> deck;
    deck.Init({1, 2, 1, 3});
    deck.RemoveFromDeck(2);  // the second 1: the first one goes, the order left is 2, 1, 3
    EXPECT_EQ(deck.GetByDefaultOrder(), 2);
    EXPECT_EQ(deck.GetByDefaultOrder(), 1);
    EXPECT_EQ(deck.GetByDefaultOrder(), 3);
}

TEST(Deck, RefillIsLazySoAnAddAfterTheLastDrawStaysInThatPass) {
    Deck<std::string> deck;
    deck.Init({"A"});
    EXPECT_EQ(deck.GetByDefaultOrder(), "A");
    // The deck is empty but not yet refilled, so B is the sole card; an earlier refill would have
    // dealt A next.
    deck.AddToDeck("B");
    EXPECT_EQ(deck.GetByDefaultOrder(), "B");
    EXPECT_EQ(deck.GetByDefaultOrder(), "A");
}

TEST(Deck, CreateIntegerList) {
    using IntDeck = Deck<int>;
    EXPECT_EQ(IntDeck::CreateIntegerList(4), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(IntDeck::CreateIntegerList(0).empty());
    EXPECT_TRUE(IntDeck::CreateIntegerList(-3).empty());
}

TEST(Deck, EmptySetDrawsReportAndReturnDefault) {
    Platform::LogCapture log;
    Deck<int> deck;
    deck.DeckName = "texts";
    EXPECT_EQ(deck.GetRandom(), 0);
    EXPECT_EQ(deck.Init({}).GetByDefaultOrder(), 0);
    // One error for each of the two draws from an empty set.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(log.HasError("texts"));
}

}  // namespace
