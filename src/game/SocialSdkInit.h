// Starts the social SDK when the game scene is created and pauses the game while the SDK covers it.
// Owns no state; the SDK itself is the platform's.
#pragma once
#include "platform/scene/Component.h"

class SocialSdkInit : public Platform::Component {
public:
    void OnCreate() override;

    void InitCallback();
    void OnHideGame(bool isGameShown);
};
