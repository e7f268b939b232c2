// Scrolls the main texture of its renderer's own material instance with the time since start. The
// shared material is never touched.
#pragma once
#include "platform/scene/Component.h"

class UW : public Platform::Component {
public:
    void OnFrame() override;
    void Reflect(Platform::Reflector& r) override;

    float ScrollX = 0.5f;  // texture offset per second
    float ScrollY = 0.5f;
};
