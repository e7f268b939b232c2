// The language the game's texts are shown in, as a BCP 47 tag ("en"). Everything that reports or
// chooses by language asks this one function, so localisation replaces it in one place.
#pragma once
#include <string>

namespace Vantrel {

std::string ShownLanguage();

}  // namespace Vantrel
