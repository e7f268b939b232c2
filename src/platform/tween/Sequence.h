// A sequence: tweens, intervals and callbacks laid out on one timeline and played as a single tween.
// It owns the layout only until it starts playing; after that its content is fixed.
#pragma once
#include "platform/tween/Tween.h"

namespace Platform {

class Sequence : public Tween {
public:
    Sequence() = default;
    // A new empty sequence that plays from the next tween update, like any tween.
    static Sequence Create();

    // The tweens handed in must be fresh (not started, not in another sequence); they then belong to the
    // sequence: they play on its clock and their own delays and completions are kept, their own unscaled
    // flag and pause are not. Endless loops inside a sequence play once.
    // Places a tween at the end of the timeline.
    Sequence& Append(const Tween& tween);
    // Places a tween at the start time of the last appended, joined or inserted item.
    Sequence& Join(const Tween& tween);
    // Places a tween at an absolute time.
    Sequence& Insert(float time, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(Callback fn);
    Sequence& InsertCallback(float time, Callback fn);

private:
    friend class TweenManager;
    Sequence(std::uint32_t manager, std::uint32_t slot, std::uint32_t generation)
        : Tween(manager, slot, generation) {}
};

}  // namespace Platform
