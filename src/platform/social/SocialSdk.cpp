#include "platform/social/SocialSdk.h"

#include <string>

#include "platform/log/Log.h"

namespace Platform {

namespace {
SocialSdk*& CurrentSdk() {
    static SocialSdk* sdk = nullptr;
    return sdk;
}
}  // namespace

SocialSdk& SocialSdk::Current() {
    if (SocialSdk* sdk = CurrentSdk()) return *sdk;
    static LocalSocialSdk fallback;
    return fallback;
}

void SocialSdk::SetCurrent(SocialSdk* sdk) { CurrentSdk() = sdk; }

void LocalSocialSdk::Initialize(InitCallback onInitialized, HideCallback onHideGame) {
    ++_initializeCount;
    _onHideGame = std::move(onHideGame);
    if (!_failInitialize) _initialized = true;
    // The callback may start work of its own (an activation), so it runs after the state is final.
    if (onInitialized) onInitialized();
}

void LocalSocialSdk::ActivateApp() {
    ++_activationCount;
    Log::Info("Social SDK: app activated (" + std::to_string(_activationCount) + ")");
}

void LocalSocialSdk::ShowGame(bool isGameShown) {
    if (_onHideGame) _onHideGame(isGameShown);
}

void LocalSocialSdk::Reset() { *this = LocalSocialSdk(); }

}  // namespace Platform
