/*
 * Forwards each game moment to its own feedback player, wired by Reflect; all four methods go
 * through Play, which turns a missing player into silence rather than an error.
 */
#include "presentation/feedback/GameSound.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Sounds {

PLATFORM_COMPONENT(GameSound);

void GameSound::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Ref("WinFeedback", _winFeedback);
    r.Ref("ButtonClickFeedback", _buttonClickFeedback);
    r.Ref("LoseFeedback", _loseFeedback);
    r.Ref("BlockBreakFeedback", _blockBreakFeedback);
}

void GameSound::Play(const Platform::Ref<Platform::FeedbackPlayer>& player) {
    if (player) player->PlayFeedbacks();
}

void GameSound::PlayWin() { Play(_winFeedback); }
void GameSound::PlayButtonClick() { Play(_buttonClickFeedback); }
void GameSound::PlayLose() { Play(_loseFeedback); }
void GameSound::PlayBlockBreak() { Play(_blockBreakFeedback); }

}  // namespace Vantrel::Sounds
