/*
 * Copies SDL's preferred locales into owned strings, keeping their order.
 */
#include "platform/app/DeviceLocales.h"

#include <SDL.h>

namespace Platform {

std::vector<std::string> PreferredLocales() {
    std::vector<std::string> tags;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    // A null language ends the list; "pt" with "BR" gives "pt-BR", without a country "pt".
    for (const SDL_Locale* l = locales; l && l->language; ++l)
        tags.push_back(l->country ? std::string(l->language) + "-" + l->country : std::string(l->language));
    SDL_free(locales);
    return tags;
}

}  // namespace Platform
