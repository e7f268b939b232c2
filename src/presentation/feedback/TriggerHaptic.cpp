/*
 * Picks one pulse of the shared haptics service by strength.
 */
#include "presentation/feedback/TriggerHaptic.h"

#include "platform/haptics/Haptics.h"

namespace Vantrel::Tools::Utils {

void TriggerHaptic(HapticType type, std::string_view /*debugMessage*/) {
    auto& haptics = Platform::Haptics::Shared();
    switch (type) {
        case HapticType::Light:
            haptics.SelectionTick();
            break;
        case HapticType::Medium:
            haptics.Vibrate();
            break;
        case HapticType::Heavy:
            haptics.DefaultPulse();
            break;
        // A value outside the three named strengths, such as 3 cast from an integer, triggers
        // nothing.
        default:
            break;
    }
}

}  // namespace Vantrel::Tools::Utils
