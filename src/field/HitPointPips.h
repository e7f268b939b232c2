// The hit points of a block shown by shape: dark pips on its top face laid out like a die's (one to
// nine, on a 3 x 3 grid), so the count reads in any colour preset and to colour-blind eyes. On every
// hit the lost pips shrink away and the rest give a short pop. It owns the pip layout and that
// animation; the hit points themselves are the block's.
#pragma once
#include <array>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace Vantrel::Levels::Objects {

class HitPointPips : public Platform::Component {
public:
    static constexpr int MAX_PIPS = 9;
    static constexpr float POP_SECONDS = 0.28f;

    // Shows `hp` pips (none for 0 or less; 9 at most); `animated` plays the hit animation from the
    // count shown before.
    void Show(int hp, bool animated);
    int Shown() const { return _shown; }

    // The grid cells (column, row from -1 to 1) of the pips for a count, in the order they are used.
    static std::vector<std::array<int, 2>> Layout(int hp);

    void Reflect(Platform::Reflector& r) override;

private:
    std::vector<Platform::Ref<Platform::Transform>> _pips;
    float _spacing = 0.26f;
    int _shown = -1;
};

}  // namespace Vantrel::Levels::Objects
