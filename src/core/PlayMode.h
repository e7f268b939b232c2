// How the level on the field was chosen, as analytics reports it: from the ordered levels, from the
// shuffled pool after them, as a replay of a level played before, or as the level of the day.
#pragma once

namespace Vantrel {

enum class PlayMode { Ordered, Pool, Replay, Daily };

// "ordered", "pool", "replay", "daily".
constexpr const char* PlayModeName(PlayMode mode) {
    switch (mode) {
        case PlayMode::Ordered:
            return "ordered";
        case PlayMode::Pool:
            return "pool";
        case PlayMode::Replay:
            return "replay";
        case PlayMode::Daily:
            return "daily";
    }
    return "ordered";
}

}  // namespace Vantrel
