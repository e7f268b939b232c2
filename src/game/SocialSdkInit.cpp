/*
 * On creation it activates the app if the SDK is already initialised, and otherwise initialises it
 * and continues in the two callbacks.
 */
#include "game/SocialSdkInit.h"

#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/social/SocialSdk.h"
#include "platform/time/Time.h"

PLATFORM_COMPONENT(SocialSdkInit);

void SocialSdkInit::OnCreate() {
    auto& sdk = Platform::SocialSdk::Current();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    // The component may be gone by the time an asynchronous SDK answers.
    std::weak_ptr<Platform::Object> self = weak_from_this();
    // The weak pointer is tested before `this` is used, and unlike a shared one it does not keep
    // the component alive.
    sdk.Initialize(
        [self, this] {
            if (!self.expired()) InitCallback();
        },
        [self, this](bool isGameShown) {
            if (!self.expired()) OnHideGame(isGameShown);
        });
}

void SocialSdkInit::InitCallback() {
    auto& sdk = Platform::SocialSdk::Current();
    // The callback carries no result, so the SDK is asked again.
    if (sdk.IsInitialized())
        sdk.ActivateApp();
    else
        Platform::Log::Info("Failed to Initialize the Social SDK");
}

void SocialSdkInit::OnHideGame(bool isGameShown) { Platform::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }
