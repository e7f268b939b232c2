/*
 * Names the configuration's values for the reflector, which fills them from the asset, and
 * announces the test level on request.
 */
#include "game/config/GameConfig.h"

#include "platform/scene/Reflect.h"

namespace Vantrel::Configs {

// The event is static, so its subscribers hear from every configuration object, including a copy
// made for one run.
Platform::Event<Levels::Storage::LevelConfig*> GameConfig::LevelChangedEvent;

void GameConfig::Reflect(Platform::Reflector& r) {
    r.Field("IsTesting", IsTesting);
    // TestLevel is read here once the level catalogue's LevelConfig asset type exists.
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
}

// Passes a raw pointer that is null when no test level is set, so subscribers must accept null.
void GameConfig::Refresh() { LevelChangedEvent.Raise(TestLevel.get()); }

}  // namespace Vantrel::Configs
