// The hit points of a block shown by shape: dark pips on its top face laid out like a die's (one to
// nine, on a 3 x 3 grid), so the count reads in any colour preset and to colour-blind eyes. On every
// hit the lost pips shrink away and the rest give a short pop. It owns the pip layout and that
// animation; the hit points themselves are the block's.
//
// At rest the pips are one mesh (every count's shared by all blocks) on the mesh renderer of this
// object, whose material and shadow switch they use, so a block carries one pip object instead of
// nine. Only a hit's animation makes a pip object per pip, under this one, and keeps them hidden for
// the next hit once it has played.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace Platform {
class MeshRenderer;
}

namespace Vantrel::Levels::Objects {

class HitPointPips : public Platform::Component {
public:
    static constexpr int MAX_PIPS = 9;
    static constexpr float POP_SECONDS = 0.28f;

    // Shows `hp` pips (none for 0 or less; 9 at most); `animated` plays the hit animation from the
    // count shown before.
    void Show(int hp, bool animated);
    int Shown() const { return _shown; }
    // Whether a hit's animation is playing (the pips are objects of their own until it ends).
    bool Animating() const { return _animating; }

    // The grid cells (column, row from -1 to 1) of the pips for a count, in the order they are used.
    static std::vector<std::array<int, 2>> Layout(int hp);

    void Reflect(Platform::Reflector& r) override;

private:
    Platform::MeshRenderer* Renderer() const;
    // The library's name of the one mesh of `count` pips (made on first use).
    std::string MeshFor(int count) const;
    void ShowAtRest(int hp);
    void MakePips(size_t count);
    void Settle();

    std::vector<Platform::Ref<Platform::Transform>> _pips;
    float _spacing = 0.26f;
    float _radius = 0.085f;
    float _height = 0.03f;
    int _segments = 12;
    float _lift = 0.012f;  // a pip's centre above this object
    int _shown = -1;
    bool _animating = false;
};

}  // namespace Vantrel::Levels::Objects
