// Mirrors the elements under it left for right while the language shown reads right to left, and back
// when it does not: each child's anchors, pivot and position across the vertical centre line, and a
// left- or right-aligned caption's alignment. It owns only that swap; what the elements are is data.
#pragma once
#include "platform/scene/Component.h"

namespace Platform {

class RightToLeftMirror final : public Component {
public:
    void OnStart() override { Follow(); }
    void OnAfterFrame() override { Follow(); }
    bool Mirrored() const { return _mirrored; }

    void Reflect(Reflector& r) override;

private:
    void Follow();
    void Swap();

    bool _mirrored = false;
    int _generation = -1;
};

}  // namespace Platform
