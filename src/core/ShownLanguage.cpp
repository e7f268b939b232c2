/*
 * Reads the current localisation's language code anew on each call, caching nothing here.
 */
#include "core/ShownLanguage.h"

#include "platform/locale/Localisation.h"

namespace Vantrel {

std::string ShownLanguage() { return std::string(Platform::Localisation::Current().Language().Code); }

}  // namespace Vantrel
