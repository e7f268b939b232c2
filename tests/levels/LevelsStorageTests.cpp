#include <gtest/gtest.h>

#include <map>
#include <set>

#include "levels/LevelsStorage.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "support/TempAssets.h"

using Vantrel::Levels::Storage::LevelConfig;
using Vantrel::Levels::Storage::LevelsStorage;
using ConfigPtr = std::shared_ptr<LevelConfig>;

namespace {

std::vector<ConfigPtr> MakeConfigs(int n) {
    std::vector<ConfigPtr> list;
    for (int i = 0; i < n; ++i) list.push_back(std::make_shared<LevelConfig>());
    return list;
}

struct Catalogue {
    std::vector<ConfigPtr> ordered, pool;
    LevelsStorage storage;
    Catalogue(int orderedCount, int poolCount)
        : ordered(MakeConfigs(orderedCount)), pool(MakeConfigs(poolCount)) {
        storage.SetLevels(ordered, pool, 0);
        storage.InitLevelsDeck();
    }
};

}  // namespace

TEST(Catalogue, OrderedLevelsByIndexThenPoolPassesWithoutRepeats) {
    Platform::Random::Seed(7);
    Catalogue c(3, 4);
    ConfigPtr previous;
    for (int i = 0; i < 3; ++i) {
        auto level = c.storage.GetLevelConfig(i, previous);
        EXPECT_EQ(level, c.ordered[static_cast<size_t>(i)]);
        EXPECT_FALSE(c.storage.IsRandomLevel(i));
        previous = level;
    }
    EXPECT_TRUE(c.storage.IsFirstLevel(c.ordered[0]));
    EXPECT_FALSE(c.storage.IsFirstLevel(c.pool[0]));

    // Several passes over the pool: each pass deals every pool level once, and no level follows itself.
    for (int pass = 0; pass < 20; ++pass) {
        std::set<ConfigPtr> seen;
        for (int k = 0; k < 4; ++k) {
            const int index = 3 + pass * 4 + k;
            EXPECT_TRUE(c.storage.IsRandomLevel(index));
            auto level = c.storage.GetLevelConfig(index, previous);
            ASSERT_NE(level, nullptr);
            EXPECT_NE(level, previous) << "pass " << pass << " draw " << k;
            EXPECT_TRUE(std::find(c.pool.begin(), c.pool.end(), level) != c.pool.end());
            seen.insert(level);
            previous = level;
        }
        // The first pass follows an ordered level, so nothing is swapped: all four, once each.
        if (pass == 0) {
            EXPECT_EQ(seen.size(), 4u);
        }
    }
}

// A draw equal to the previous level is swapped for the next draw, and the previous level goes back
// into the deck: it still comes once in that pass, so every pass of three deals each level once.
// (Dropped instead of put back, the swapped level would miss its turn and the counts drift apart.)
TEST(Catalogue, ADrawEqualToThePreviousLevelGoesBackIntoTheDeck) {
    // 40 runs of 20 passes: the first draw of a pass equals the previous level about once in three.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Platform::Random::Seed(seed);
        Catalogue c(0, 3);
        ConfigPtr previous;
        std::map<ConfigPtr, int> counts;
        for (int index = 0; index < 60; ++index) {
            auto level = c.storage.GetLevelConfig(index, previous);
            ASSERT_NE(level, previous) << "seed " << seed << " draw " << index;
            ++counts[level];
            previous = level;
            if (index % 3 == 2) {
                for (const auto& each : c.pool)
                    ASSERT_EQ(counts[each], index / 3 + 1) << "seed " << seed << " after draw " << index;
            }
        }
    }
}

TEST(Catalogue, OnePoolLevelEqualToThePreviousComesAgain) {
    Catalogue c(1, 1);
    auto level = c.storage.GetLevelConfig(1, c.pool[0]);
    EXPECT_EQ(level, c.pool[0]);
    EXPECT_EQ(c.storage.GetLevelConfig(2, level), c.pool[0]);
}

TEST(Catalogue, GetItemPicksFromTheRandomStartAndAvoidsPrev) {
    LevelsStorage storage;
    auto items = MakeConfigs(5);
    storage.SetLevels({}, items, 2);
    EXPECT_EQ(storage.GetItem(1, nullptr), items[1]);
    for (int i = 0; i < 50; ++i) {
        auto pick = storage.GetItem(5, items[3]);
        EXPECT_TRUE(pick == items[2] || pick == items[4]);
    }
    LevelsStorage empty;
    Platform::LogCapture log;
    EXPECT_EQ(empty.GetItem(0, nullptr), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Items list of"), std::string::npos);
}
