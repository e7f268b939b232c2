#include "presentation/feedback/GameSound.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"

namespace Vantrel::Sounds {

PLATFORM_COMPONENT(GameSound);

void GameSound::Reflect(Platform::Reflector& r) {
    BaseGameBehaviour::Reflect(r);
    r.Ref("_winFeedback", _winFeedback);
    r.Ref("_buttonClickFeedback", _buttonClickFeedback);
    r.Ref("_loseFeedback", _loseFeedback);
    r.Ref("_blockBreakFeedback", _blockBreakFeedback);
}

void GameSound::Play(const Platform::Ref<Platform::FeedbackPlayer>& player) {
    if (player) player->PlayFeedbacks();
}

void GameSound::PlayWin() { Play(_winFeedback); }
void GameSound::PlayButtonClick() { Play(_buttonClickFeedback); }
void GameSound::PlayLose() { Play(_loseFeedback); }
void GameSound::PlayBlockBreak() { Play(_blockBreakFeedback); }

}  // namespace Vantrel::Sounds
