// Reports each level's start and end to the analytics client ("level_start", "level_finish" with its
// "result"), each followed by a request to send, with what a designer needs beside the level's
// number: the catalogue, the mode, the level file, swipes, time played, blocks left, highest combo,
// stars and hints. Placed on the game object; it listens to the game's events and owns the play timer.
#pragma once
#include "core/GameEvents.h"
#include "field/Fwd.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Vantrel {

class Game;

class LevelAnalytics : public Platform::Component {
public:
    void OnStart() override;
    void OnDestroy() override;
    void Reflect(Platform::Reflector& r) override;

private:
    void OnLevelReady();
    void OnLevelStarted();
    void OnLevelDecided(LevelResult result);
    void ReportLevelEvent(const char* name, const char* result);

    Platform::Ref<Game> _game;
    Platform::Ref<Objects::FieldMover> _fieldMover;
    Platform::Ref<Scores::GameScores> _scores;
    // Unscaled seconds at the tap that started play; negative before it.
    float _playStartedAt = -1.0f;
    bool _subscribed = false;
};

}  // namespace Vantrel
