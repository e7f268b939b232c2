#include "presentation/ui/StarsRow.h"

#include "platform/animation/ReducedMotion.h"
#include "platform/locale/Localisation.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/tween/Tween.h"
#include "presentation/ui/CodeWidgets.h"
#include "presentation/ui/PictureShapes.h"

namespace Pellomar::UI {

PLATFORM_COMPONENT(StarsRow);

namespace {
constexpr float STAR_SIZE = 170.0f;
constexpr float STAR_GAP = 190.0f;
constexpr float POP_DELAY = 0.18f;
}  // namespace

void StarsRow::Build(Platform::SceneObject& card) {
    if (_stars[0]) return;
    for (int i = 0; i < 3; ++i) {
        // The middle star sits a little higher, as a crown over the card.
        auto& e = Widgets::Element(card, "Star" + std::to_string(i), {0.5f, 1.0f},
                                   {(static_cast<float>(i) - 1.0f) * STAR_GAP, i == 1 ? 30.0f : 0.0f},
                                   {STAR_SIZE, STAR_SIZE});
        auto& image = Widgets::Image(e, {1, 1, 1, 1});
        image.SetTexture(StarPicture(false));
        image.SetRaycastTarget(false);
        _stars[i] = Platform::Ref<Platform::UiImage>(&image);
    }
    // Room for a second line: with a hint used, the rule in parentheses follows on the next one in
    // most languages rather than the whole line shrinking to a whisper.
    auto& line = Widgets::Element(card, "StarsRule", {0.5f, 1.0f}, {0.0f, -543.0f}, {780.0f, 76.0f});
    auto& label = Widgets::Label(line, "Label", "", 36.0f, Widgets::Hex(0x6B6B8AFF));
    label.SetWrap(true);
    label.SetAutoSize(true);
    label.SetFontSizeRange(28.0f, 36.0f);
    _rule = Platform::Ref<Platform::TextLabel>(&label);
}

std::string StarsRow::RuleText(const Result& r) {
    if (r.TooBig) return Platform::Tr("stars.too_big");
    if (r.Par < 0) return "";
    const std::string rule = Platform::Tr("stars.rule", {{"par", r.Par}, {"margin", r.Par + r.Margin}});
    if (r.HintUsed) return Platform::Tr("stars.hint_used", {{"rule", rule}});
    return rule;
}

void StarsRow::Show(const Result& result) {
    _shown = result.Stars;
    if (_rule) _rule->SetText(RuleText(result));
    const bool calm = Platform::ReducedMotion::On();
    // The first star earned is the one a reader meets first: the right one in a right-to-left language.
    const float side = Platform::Localisation::Current().Language().RightToLeft ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i) {
        Platform::UiImage* star = _stars[i].Get();
        if (!star) continue;
        star->GetObject().SetActive(result.Par >= 0 || result.Stars > 0);
        if (auto* rect = star->GetObject().GetComponent<Platform::RectTransform>())
            rect->SetAnchoredPosition(
                {side * (static_cast<float>(i) - 1.0f) * STAR_GAP, rect->AnchoredPosition().y});
        star->SetTexture(StarPicture(i < result.Stars));
        Platform::Transform& t = star->GetTransform();
        Platform::Tween::KillTweensOf(&t);
        if (calm || i >= result.Stars) {
            t.SetLocalScale(glm::vec3(1.0f));
            continue;
        }
        // The earned stars pop in one after the other: the celebration of the win.
        t.SetLocalScale(glm::vec3(0.0f));
        Platform::Tween::Scale(t, glm::vec3(1.0f), 0.35f)
            .SetDelay(0.35f + POP_DELAY * static_cast<float>(i))
            .SetEase(Platform::Ease::OutBack)
            .SetUpdateUnscaled();
    }
}

}  // namespace Pellomar::UI
