// The words of the win card: the level's number, whether every block went or one is left, the swipes
// used against the fewest that win the level, and the player's best for that level. Placed on the win
// panel; it owns only its labels' texts (the game hands it the figures).
#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/TextLabel.h"

namespace Pellomar::UI {

class WinCard : public Platform::Component {
public:
    struct Result {
        int LevelNumber = 1;
        int BlocksLeft = 0;
        int Swipes = 0;
        int Fewest = -1;  // -1: not known
        int Best = -1;    // the best before this win; -1: none yet
    };

    void SetResult(const Result& result);

    static std::string TitleText(const Result& r);
    static std::string SubtitleText(const Result& r);
    static std::string SwipesText(const Result& r);
    static std::string BestText(const Result& r);

    void Reflect(Platform::Reflector& r) override;

private:
    Platform::Ref<Platform::TextLabel> _title;
    Platform::Ref<Platform::TextLabel> _subtitle;
    Platform::Ref<Platform::TextLabel> _swipes;
    Platform::Ref<Platform::TextLabel> _best;
};

}  // namespace Pellomar::UI
