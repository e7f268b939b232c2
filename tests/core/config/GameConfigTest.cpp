/*
 * Checks how game settings get their values: defaults from construction, then fields read from
 * JSON assets, and a single stored instance found by its type. The tests write small asset files
 * to a temporary root, or use the shipped ones, and then read both the values and the captured
 * log. The instance and the asset cache are shared state, so a test that changes files or the root
 * has to clear the right one before it reads again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/config/GameConfig.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/AssetTypeIndex.h"
#include "platform/log/Log.h"
#include "support/TempAssetRoot.h"

using namespace Vantrel::Configs;
using Platform::AssetDatabase;
using Platform::Ease;

namespace {
// The stored instance outlives a test, so it is dropped on both sides: no test starts with
// another's configuration or leaves its own behind.
class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override { GameConfig::ForgetInstance(); }
    void TearDown() override { GameConfig::ForgetInstance(); }
};
}  // namespace

TEST_F(GameConfigTest, NewAssetsStartWithTheirConstructionDefaults) {
    GameConfig game;
    EXPECT_FALSE(game.IsTesting);
    EXPECT_FALSE(game.IsSavesDisabled);
    EXPECT_FALSE(game.IsStartFromLevel);
    EXPECT_TRUE(game.IsFingerHoldControlScheme);
    EXPECT_EQ(game.StartFromLevelNum, 0);
    EXPECT_EQ(game.ShowLevelWinDelay, 0.0f);
    EXPECT_EQ(game.CharacterDeathType, Vantrel::Characters::CharacterDeathType::Explosion);
    // One check for all five asset references: a single one that is set makes the whole expression
    // true.
    EXPECT_FALSE(game.TestLevel || game.CharacterFieldMovementConfig || game.ComboConfig ||
                 game.CharacterDownMovementDeathConfig || game.CharacterExplosionDeathConfig);

    ::Configs::CharacterFieldMovementConfig move;
    EXPECT_FLOAT_EQ(move.Speed, 16.8f);
    EXPECT_EQ(move.MovementEase, Ease::Linear);
    EXPECT_FLOAT_EQ(move.ForwardSideLift, -10.31f);
    ::Configs::ComboConfig combo;
    EXPECT_EQ(combo.TotalLevels, 5);
    EXPECT_FLOAT_EQ(combo.InputTimeThreshold, 0.5f);
    EXPECT_FLOAT_EQ(combo.CharacterSpeedMultiplierAddition, 0.1f);
    ::Configs::CharacterDownMovementDeathConfig down;
    EXPECT_EQ(down.SideMoveEase, Ease::OutSine);
    EXPECT_FLOAT_EQ(down.SideMoveDuration, 0.2f);
    EXPECT_EQ(down.DownMoveEase, Ease::InOutSine);
    EXPECT_FLOAT_EQ(down.DownMoveDuration, 0.5f);
    EXPECT_EQ(down.DownPositionDelta, glm::vec3(0, -20, 0));
    ::Configs::CharacterExplosionDeathConfig explosion;
    EXPECT_EQ(explosion.SideMoveEase, Ease::OutSine);
    EXPECT_FLOAT_EQ(explosion.SideMoveDuration, 0.2f);
    EXPECT_FLOAT_EQ(explosion.PlayerInflateDuration, 0.15f);
}

TEST_F(GameConfigTest, MissingFieldsKeepDefaultsAndBadOnesAreReported) {
    AssetsTest::TempAssetRoot root;
    // The second key differs from the field's name in its first letter, so its 2 is not applied
    // and the threshold stays at 0.5, while TotalLevels becomes 7.
    root.Write("config/combo.json", R"({"TotalLevels": 7, "inputTimeThreshold": 2})");
    // A bad field does not spoil its neighbours: the text given for Speed leaves 16.8 in place,
    // yet the ease from the same file is taken.
    root.Write("config/move.json", R"({"MovementEase": "OutBounce", "Speed": "fast"})");
    root.Write("config/game.json", R"({"$type": "GameConfig", "ShowLevelWinDelay": 1.5,
        "CharacterDeathType": "MoveDown", "ComboConfig": "config/combo.json",
        "CharacterFieldMovementConfig": "config/move.json"})");
    // Must exist before the load, since the errors are reported while the assets are being read.
    Platform::LogCapture log;
    auto game = AssetDatabase::Load<GameConfig>("config/game.json");
    ASSERT_TRUE(game);
    EXPECT_FLOAT_EQ(game->ShowLevelWinDelay, 1.5f);
    EXPECT_TRUE(game->IsFingerHoldControlScheme);
    EXPECT_EQ(game->CharacterDeathType, Vantrel::Characters::CharacterDeathType::MoveDown);
    ASSERT_TRUE(game->ComboConfig);
    EXPECT_EQ(game->ComboConfig->TotalLevels, 7);
    EXPECT_FLOAT_EQ(game->ComboConfig->InputTimeThreshold, 0.5f);
    ASSERT_TRUE(game->CharacterFieldMovementConfig);
    EXPECT_EQ(game->CharacterFieldMovementConfig->MovementEase, Ease::OutBounce);
    EXPECT_FLOAT_EQ(game->CharacterFieldMovementConfig->Speed, 16.8f);
    // The error in move.json is expected first although game.json names the combo asset first, so
    // this order is not that of the keys in the text.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(log.Errors()[0], "asset 'config/move.json', field 'Speed': expected a number");
    EXPECT_EQ(log.Errors()[1],
              "asset 'config/combo.json': unknown field 'inputTimeThreshold' (the field is written "
              "'InputTimeThreshold')");
}

TEST_F(GameConfigTest, ShippedConfigurationLoadsWithAllFourTuningAssets) {
    Platform::LogCapture log;
    auto game = GameConfig::Instance();
    ASSERT_TRUE(game) << "GameConfig is found under the assets folder " << AssetDatabase::Root();
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(game->AssetPath(), "config/GameConfig.json");
    ASSERT_TRUE(game->CharacterFieldMovementConfig && game->ComboConfig &&
                game->CharacterDownMovementDeathConfig && game->CharacterExplosionDeathConfig);
    EXPECT_GT(game->CharacterFieldMovementConfig->Speed, 0.0f);
    EXPECT_GT(game->ComboConfig->TotalLevels, 0);
    EXPECT_EQ(GameConfig::Instance(), game);
}

TEST_F(GameConfigTest, InstanceTakesTheFirstAssetFoundAndSearchesAgainWhileNone) {
    AssetsTest::TempAssetRoot root;
    // Has a matching field but no $type, so the search by type must pass it over.
    root.Write("other/plain.json", R"({"ShowLevelWinDelay": 9})");
    EXPECT_EQ(GameConfig::Instance(), nullptr);

    // Written before a/first.json, yet the expected delay is 1 and not 2: the choice does not go
    // by which file was written first.
    root.Write("b/second.json", R"({"$type": "GameConfig", "ShowLevelWinDelay": 2})");
    root.Write("a/first.json", R"({"$type": "GameConfig", "ShowLevelWinDelay": 1})");
    auto first = GameConfig::Instance();
    ASSERT_TRUE(first) << "a miss stores nothing, so the next read searches again";
    EXPECT_FLOAT_EQ(first->ShowLevelWinDelay, 1.0f);
    root.Write("a/first.json", R"({"$type": "GameConfig", "ShowLevelWinDelay": 5})");
    // With the cache cleared, a fresh load would read the new delay of 5. Getting the same asset
    // back shows that the stored instance is used without going to the files.
    AssetDatabase::ClearCache();
    EXPECT_EQ(GameConfig::Instance(), first) << "a stored instance is never replaced";
}

TEST_F(GameConfigTest, TheBuildsTypeIndexIsUsedWhileCurrentAndAStaleOneIsSaidOnce) {
    AssetsTest::TempAssetRoot root;
    root.Write("a/first.json", R"({"$type": "GameConfig", "ShowLevelWinDelay": 1})");
    namespace fs = std::filesystem;
    // Moves the files an hour back before they are stamped, so that their times stand well apart
    // from anything written later in the test.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::recursive_directory_iterator(root.Dir())) fs::last_write_time(entry, past);
    std::string error;
    // The stamps are taken from the files as they are now, so this has to follow the change of
    // times above.
    ASSERT_TRUE(
        Platform::AssetTypeIndex::Scan(root.Dir(), Platform::AssetTypeIndex::StampJsonFiles(root.Dir()))
            .Write(root.Dir(), error))
        << error;
    {
        // An empty log shows that the index was accepted. The inner scope ends this capture before
        // the next one begins.
        Platform::LogCapture log;
        ASSERT_TRUE(GameConfig::Instance());
        EXPECT_TRUE(log.Infos().empty()) << log.Infos().front();
    }

    // A copy whose index no longer matches: its files are read instead, said in one line.
    const fs::path copy = root.Dir().string() + "-copy";
    fs::copy(root.Dir(), copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Replaces the 1 with a 3, which leaves the file the same length, so its size alone could not
    // reveal the change.
    std::ofstream(copy / "a/first.json") << R"({"$type": "GameConfig", "ShowLevelWinDelay": 3})";
    // All three steps are needed: the new root points at the copy, the cache may still hold assets
    // from the old one, and a stored instance would be returned without any search.
    AssetDatabase::SetRoot(copy.string());
    AssetDatabase::ClearCache();
    GameConfig::ForgetInstance();
    Platform::LogCapture log;
    auto config = GameConfig::Instance();
    ASSERT_TRUE(config);
    // The value 3 can come only from the copy's rewritten file; the original still says 1.
    EXPECT_FLOAT_EQ(config->ShowLevelWinDelay, 3.0f);
    ASSERT_EQ(log.Infos().size(), 1u);
    EXPECT_NE(log.Infos()[0].find("reading every asset file"), std::string::npos) << log.Infos()[0];
    // The copy lies beside the temporary root rather than inside it, so it is removed separately.
    fs::remove_all(copy);
}
