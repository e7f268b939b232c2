// The player's own settings: sound, vibration, reduced motion, analytics, the render quality and the
// language, stored as one compact JSON object under the preference key "settings" (apart from the
// progress record). Owns the record, its defaults, reading and writing it, and pushing each value to the
// service it governs (sound output, haptics, the motion switch); the panel that edits it is the UI's.
#pragma once
#include <string>

#include "platform/events/Event.h"

namespace Platform {
class PreferenceStore;
}

namespace Vantrel {

class PlayerSettings {
public:
    static constexpr const char* KEY = "settings";
    static constexpr const char* QUALITY_AUTO = "auto";

    bool Sound = true;
    bool Vibration = true;
    bool ReducedMotion = false;
    bool Analytics = true;
    // The player has chosen (on the consent card or the switch): the game does not ask again.
    bool AnalyticsAnswered = false;
    // The render quality the player chose; "auto" lets the game pick from the device's speed.
    std::string Quality = QUALITY_AUTO;
    // A listed language code the player chose; empty follows the device.
    std::string Language;

    template <class V>
    void Fields(V& v) {
        v("sound", Sound);
        v("vibration", Vibration);
        v("reducedMotion", ReducedMotion);
        v("analytics", Analytics);
        v("analyticsAnswered", AnalyticsAnswered);
        v("quality", Quality);
        v("language", Language);
    }

    // Reads the stored record. Without one, reduced motion follows the system's own preference; a
    // damaged record is reported in one line and whatever could not be read keeps its default.
    void Load(const Platform::PreferenceStore& store, bool systemPrefersReducedMotion);
    // Writes the record and the store at once; false (with one error line) when it could not be written.
    bool Save(Platform::PreferenceStore& store) const;
    std::string ToText() const;

    // Pushes every value to the service it governs, now.
    void Apply() const;

    // The settings of this run (the application loads them at start).
    static PlayerSettings& Current();
    // Raised after a setting changed through Change (the panel, tests); the settings are applied and
    // saved by then.
    static Platform::Event<>& Changed();
    // Changes Current() with `edit`, applies and saves to the current preference store.
    template <class F>
    static void Change(F&& edit) {
        edit(Current());
        Commit();
    }

private:
    static void Commit();
};

}  // namespace Vantrel
