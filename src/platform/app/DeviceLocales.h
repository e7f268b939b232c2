// The languages the device's user prefers, most wanted first, as locale tags ("pt_BR", "en-US"): the
// system's list natively, the browser's languages in a page. Empty when the system names none.
#pragma once
#include <string>
#include <vector>

namespace Platform {

std::vector<std::string> PreferredLocales();

}  // namespace Platform
