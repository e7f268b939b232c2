#include "core/ShownLanguage.h"

namespace Vantrel {

// Every text of the game is English until it is localised.
std::string ShownLanguage() { return "en"; }

}  // namespace Vantrel
