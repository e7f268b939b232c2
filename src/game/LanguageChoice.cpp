/*
 * Keeps the forced language and the device's locales in one process-wide state that Resolve reads
 * afresh on each call, so a change made by Force or SetDeviceLocales reaches Localisation only
 * when Apply next runs.
 */
#include "game/LanguageChoice.h"

#include "game/PlayerSettings.h"
#include "platform/locale/Localisation.h"

namespace Vantrel::LanguageChoice {
namespace {

struct State {
    std::vector<std::string> device;
    // Not owned: points at the entry FindLanguage returned, or null when nothing is forced.
    const Platform::LanguageInfo* forced = nullptr;
};
State& Current() {
    static State state;
    return state;
}

}  // namespace

void SetDeviceLocales(std::vector<std::string> locales) { Current().device = std::move(locales); }

bool Force(std::string_view code) {
    if (code.empty()) {
        Current().forced = nullptr;
        return true;
    }
    const Platform::LanguageInfo* language = Platform::FindLanguage(code);
    if (!language) return false;
    Current().forced = language;
    return true;
}

const Platform::LanguageInfo& Resolve(const PlayerSettings& settings) {
    if (Current().forced) return *Current().forced;
    if (const auto* chosen = Platform::FindLanguage(settings.Language)) return *chosen;
    for (const std::string& locale : Current().device)
        if (const auto* matched = Platform::MatchLocale(locale)) return *matched;
    // Dereferenced unchecked, so DEFAULT_LANGUAGE must stay a code FindLanguage knows.
    return *Platform::FindLanguage(Platform::DEFAULT_LANGUAGE);
}

void Apply(const PlayerSettings& settings) {
    const Platform::LanguageInfo& language = Resolve(settings);
    auto& localisation = Platform::Localisation::Current();
    // Applying the same language again is skipped, except at generation 0, where SetLanguage runs
    // even if the codes agree.
    if (localisation.Chosen().Code != language.Code || localisation.Generation() == 0)
        localisation.SetLanguage(language.Code);
}

}  // namespace Vantrel::LanguageChoice
