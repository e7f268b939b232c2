#include "core/config/GameConfig.h"

#include "platform/scene/Reflect.h"

namespace Vantrel::Configs {

Platform::Event<Levels::Storage::LevelConfig*> GameConfig::LevelChangedEvent;

void GameConfig::Reflect(Platform::Reflector& r) {
    r.Field("IsTesting", IsTesting);
    // A LevelConfig asset file naming its level file: {"Stage": "levels/....level"}.
    // LevelConfig belongs to the levels layer above, which makes the slot (LevelConfig.cpp).
    r.LateAsset("TestLevel", TestLevel);
    r.Field("IsSavesDisabled", IsSavesDisabled);
    r.Field("IsStartFromLevel", IsStartFromLevel);
    r.Field("StartFromLevelNum", StartFromLevelNum);
    r.Field("IsFingerHoldControlScheme", IsFingerHoldControlScheme);
    r.Asset("CharacterFieldMovementConfig", CharacterFieldMovementConfig);
    r.Field("CharacterDeathType", CharacterDeathType);
    r.Asset("CharacterDownMovementDeathConfig", CharacterDownMovementDeathConfig);
    r.Asset("CharacterExplosionDeathConfig", CharacterExplosionDeathConfig);
    r.Asset("ComboConfig", ComboConfig);
    r.Field("ShowLevelWinDelay", ShowLevelWinDelay);
    r.Field("AnalyticsCollector", AnalyticsCollector);
    r.Field("AnalyticsConsent", AnalyticsConsent);
}

void GameConfig::Refresh() { LevelChangedEvent.Raise(TestLevel.get()); }

}  // namespace Vantrel::Configs
