// The game's configuration asset: test and save switches, the control scheme, the death type, the
// win-panel delay and the four tuning assets it references by asset path. Loaded once, never changed.
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "core/FloatRange.h"
#include "core/config/CharacterDeathType.h"
#include "core/config/CharacterDownMovementDeathConfig.h"
#include "core/config/CharacterExplosionDeathConfig.h"
#include "core/config/CharacterFieldMovementConfig.h"
#include "core/config/ComboConfig.h"
#include "core/config/SingletonAsset.h"
#include "platform/events/Event.h"

namespace Vantrel::Levels::Storage {
class LevelConfig;
}

namespace Vantrel::Configs {

class GameConfig : public Pellomar::SingletonAsset<GameConfig> {
public:
    static constexpr const char* ASSET_TYPE = "GameConfig";
    // What the game sets when its scene starts: the frame rate it asks the platform for and the
    // world's gravity (world units per second squared, Y up). Constants, not asset data.
    static constexpr int TARGET_FRAME_RATE = 60;
    static constexpr glm::vec3 GRAVITY{0.0f, -20.0f, 0.0f};

    // Stage placement offsets as authored; no field of the configuration holds one in this game.
    struct StagesPlacementConfig {
        Pellomar::FloatRange DeltaX;
        Pellomar::FloatRange DeltaY;
        Pellomar::FloatRange DeltaZ;

        template <class V>
        void Fields(V& v) {
            v("DeltaX", DeltaX);
            v("DeltaY", DeltaY);
            v("DeltaZ", DeltaZ);
        }
    };

    bool IsTesting = false;
    std::shared_ptr<Levels::Storage::LevelConfig> TestLevel;
    bool IsSavesDisabled = false;
    bool IsStartFromLevel = false;
    std::int32_t StartFromLevelNum = 0;
    bool IsFingerHoldControlScheme = true;
    std::shared_ptr<::Configs::CharacterFieldMovementConfig> CharacterFieldMovementConfig;
    Characters::CharacterDeathType CharacterDeathType = Characters::CharacterDeathType::Explosion;
    std::shared_ptr<::Configs::CharacterDownMovementDeathConfig> CharacterDownMovementDeathConfig;
    std::shared_ptr<::Configs::CharacterExplosionDeathConfig> CharacterExplosionDeathConfig;
    std::shared_ptr<::Configs::ComboConfig> ComboConfig;
    float ShowLevelWinDelay = 0.0f;  // seconds, authored within [0, 5]
    // The analytics collector's base address (http:// or https://); empty: nothing is sent.
    std::string AnalyticsCollector;
    // "ask": with a collector named, the player answers one short card before any event is queued;
    // "on": events are queued and sent unless the player turns them off in the settings; "off":
    // nothing is queued, logged or sent and no install id is made. Anything else reads as "ask".
    std::string AnalyticsConsent = "ask";

    // An authoring hook: nothing in the running game raises it or listens.
    static Platform::Event<Levels::Storage::LevelConfig*> LevelChangedEvent;

    void Reflect(Platform::Reflector& r) override;

private:
    void Refresh();
};

}  // namespace Vantrel::Configs
