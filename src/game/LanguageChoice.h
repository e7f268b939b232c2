// Which listed language the game shows: one named for this run (the command line, the page's
// `?lang=` or a portal's call) before the player's own choice in settings, before the device's
// preferred languages, before English. It owns that order; the texts belong to Localisation.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/locale/Languages.h"

namespace Vantrel {

class PlayerSettings;

namespace LanguageChoice {

// The device's preferred locales, most wanted first (the window and the browser give them; headless
// runs have none, so tests read English unless told otherwise).
void SetDeviceLocales(std::vector<std::string> locales);
// A listed code for this run (empty lets the settings and the device choose again); false, and
// nothing changes, for anything else.
bool Force(std::string_view code);
const Platform::LanguageInfo& Resolve(const PlayerSettings& settings);
// Shows the resolved language.
void Apply(const PlayerSettings& settings);

}  // namespace LanguageChoice
}  // namespace Vantrel
