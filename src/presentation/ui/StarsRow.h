// The stars of a win on the win card: three stars over the card's top edge that pop in one after the
// other (calm under reduced motion), and a line under the figures that says what each count takes.
// Built in code on the card it is given; it owns only its widgets.
#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {
class UiImage;
class TextLabel;
class SceneObject;
}  // namespace Platform

namespace Pellomar::UI {

class StarsRow : public Platform::Component {
public:
    struct Result {
        int Stars = 0;   // 0..3; 0 when the par is unknown
        int Par = -1;    // -1: not known
        int Margin = 0;  // swipes over par that still earn two stars
        bool HintUsed = false;
        bool TooBig = false;  // the level was too large to find its par
        int BestBefore = 0;
    };

    // Makes the widgets under `card` (once).
    void Build(Platform::SceneObject& card);
    void Show(const Result& result);

    static std::string RuleText(const Result& r);
    int ShownStars() const { return _shown; }

private:
    Platform::Ref<Platform::UiImage> _stars[3];
    Platform::Ref<Platform::TextLabel> _rule;
    int _shown = 0;
};

}  // namespace Pellomar::UI
