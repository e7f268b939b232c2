// The game's sound service: one feedback player per game moment (win, button click, lose, block
// break). It decides nothing about what is heard; the players' sets are scene data.
#pragma once
#include "core/BaseGameBehaviour.h"
#include "platform/audio/FeedbackPlayer.h"
#include "platform/scene/Ref.h"

namespace Vantrel::Sounds {

class GameSound : public Vantrel::Objects::BaseGameBehaviour {
public:
    void PlayWin();
    void PlayButtonClick();
    void PlayLose();
    void PlayBlockBreak();

    Platform::FeedbackPlayer* WinFeedback() const { return _winFeedback.Get(); }
    Platform::FeedbackPlayer* ButtonClickFeedback() const { return _buttonClickFeedback.Get(); }
    Platform::FeedbackPlayer* LoseFeedback() const { return _loseFeedback.Get(); }
    Platform::FeedbackPlayer* BlockBreakFeedback() const { return _blockBreakFeedback.Get(); }

    void Reflect(Platform::Reflector& r) override;

private:
    static void Play(const Platform::Ref<Platform::FeedbackPlayer>& player);

    Platform::Ref<Platform::FeedbackPlayer> _winFeedback;
    Platform::Ref<Platform::FeedbackPlayer> _buttonClickFeedback;
    Platform::Ref<Platform::FeedbackPlayer> _loseFeedback;
    Platform::Ref<Platform::FeedbackPlayer> _blockBreakFeedback;
};

}  // namespace Vantrel::Sounds
