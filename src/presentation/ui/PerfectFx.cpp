/*
 * Plays a one-shot pop-up: one child of TextsRoot is made visible, then a rise and a delayed fade
 * run side by side, and the end of the fade destroys the object.
 */
#include "presentation/ui/PerfectFx.h"

#include "core/ExtensionMethods.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"

namespace Pellomar::UI {

PLATFORM_COMPONENT(PerfectFx);

void PerfectFx::Reflect(Platform::Reflector& r) {
    BaseBehaviour::Reflect(r);
    r.Field("MoveDelta", MoveDelta);
    r.Field("MoveTime", MoveTime);
    r.Field("FadeDelay", FadeDelay);
    r.Ref("TextsRoot", TextsRoot);
}

int PerfectFx::GetTextsCount() const { return TextsRoot ? static_cast<int>(TextsRoot->ChildCount()) : 0; }

void PerfectFx::Show(int textIndex) {
    // An index outside the children's range hides all of them.
    if (TextsRoot)
        for (int i = 0; i < GetTextsCount(); ++i) TextsRoot->Child(i)->GetObject().SetActive(i == textIndex);
    Platform::Transform& t = GetTransform();
    Platform::Tween::LocalMoveY(t, t.LocalPosition().y + MoveDelta, MoveTime);
    Platform::CanvasGroup* group = GetObject().GetComponent<Platform::CanvasGroup>();
    if (!group) return;
    // The completion holds a reference it can test, as the object may go before the fade ends.
    Platform::Ref<Platform::SceneObject> self(ObjectPtr());
    // With the defaults the fade waits 0.3 and lasts 0.6 * 0.5 = 0.3, so it ends with the rise at
    // 0.6.
    Platform::Tween::Fade(
        *group, [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, 0.0f,
        MoveTime * 0.5f)
        .SetDelay(FadeDelay)
        .OnComplete([self] {
            if (self) Pellomar::ExtensionMethods::Destroy(self.Get());
        });
}

}  // namespace Pellomar::UI
