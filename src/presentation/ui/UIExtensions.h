// Small rect-transform and animator helpers the UI code shares. Stateless.
#pragma once
#include <string>
#include <type_traits>

#include "platform/animation/Animator.h"
#include "platform/scene/EnumNames.h"
#include "platform/ui/RectTransform.h"

namespace Pellomar::Extensions {

namespace UIExtensions {
Platform::RectTransform* SetMinMaxX(Platform::RectTransform* rectTransform, float min, float max);
Platform::RectTransform* ResetAnchoredPos(Platform::RectTransform* rectTransform);
}  // namespace UIExtensions

namespace AnimationExtensions {
// The trigger is named by the value's text form: an enumeration value's name, a string's own text.
template <class T>
Platform::Animator* SetTrigger(Platform::Animator* animator, const T& trigger) {
    if (!animator) return animator;
    if constexpr (std::is_enum_v<T>) {
        auto names = Platform::EnumNames<T>::Get();
        const auto index = static_cast<std::size_t>(trigger);
        if (index < names.size()) animator->SetTrigger(names[index]);
    } else {
        animator->SetTrigger(std::string(trigger));
    }
    return animator;
}
}  // namespace AnimationExtensions

}  // namespace Pellomar::Extensions
