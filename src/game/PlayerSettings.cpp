#include "game/PlayerSettings.h"

#include "game/LanguageChoice.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/animation/ReducedMotion.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/FeedbackPlayer.h"
#include "platform/haptics/Haptics.h"
#include "platform/storage/JsonRecord.h"
#include "platform/storage/PreferenceStore.h"

namespace Vantrel {

void PlayerSettings::Load(const Platform::PreferenceStore& store, bool systemPrefersReducedMotion) {
    *this = PlayerSettings{};
    // Set before the early return and before the parse, so the system's preference stands unless
    // the record names its own value.
    ReducedMotion = systemPrefersReducedMotion;
    if (!store.HasKey(KEY)) return;
    const std::string text = store.GetString(KEY);
    // A damaged record is reported once by the reader; what it could not read keeps its default.
    Platform::FromJson(text, *this, "settings");
    // A record may hold an empty quality, which would replace the default; it counts as auto.
    if (Quality.empty()) Quality = QUALITY_AUTO;
}

std::string PlayerSettings::ToText() const { return Platform::ToJson(*this); }

bool PlayerSettings::Save(Platform::PreferenceStore& store) const {
    store.SetString(KEY, ToText());
    return store.Save();
}

void PlayerSettings::Apply() const {
    if (auto* audio = Platform::FeedbackPlayer::GetAudioDevice()) audio->SetSoundOff(!Sound);
    Platform::Haptics::Shared().SetEnabled(Vibration);
    Platform::ReducedMotion::Set(ReducedMotion);
    // Off deletes what waits to be sent and queues nothing more. A game still asking the player
    // takes only an answer (the card's or the switch's), not the default.
    auto& analytics = Platform::AnalyticsClient::Current();
    if (AnalyticsAnswered || !analytics.AwaitingConsent()) analytics.SetSendingEnabled(Analytics);
    LanguageChoice::Apply(*this);
}

PlayerSettings& PlayerSettings::Current() {
    static PlayerSettings settings;
    return settings;
}

Platform::Event<>& PlayerSettings::Changed() {
    static Platform::Event<> changed;
    return changed;
}

void PlayerSettings::Commit() {
    const PlayerSettings& settings = Current();
    settings.Apply();
    settings.Save(Platform::PreferenceStore::Current());
    Changed().Raise();
}

}  // namespace Vantrel
