#include "platform/random/Random.h"

#include <algorithm>
#include <limits>

namespace Platform {

namespace {

struct State {
    Random::Engine Engine;
    bool Seeded = false;
};

State& GetState() {
    static State state;
    return state;
}

// mt19937 yields full 32-bit words; every mapping below relies on that.
static_assert(Random::Engine::min() == 0 && Random::Engine::max() == 0xFFFFFFFFu);

}  // namespace

Random::Engine& Random::SharedEngine() {
    State& state = GetState();
    if (!state.Seeded) {
        std::random_device device;
        std::seed_seq seeds{device(), device(), device(), device()};
        state.Engine.seed(seeds);
        state.Seeded = true;
    }
    return state.Engine;
}

void Random::Seed(std::uint32_t seed) {
    State& state = GetState();
    state.Engine.seed(seed);
    state.Seeded = true;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Rejecting the top partial block keeps every value equally likely.
    const std::uint64_t words = std::uint64_t{1} << 32;
    const std::uint64_t limit = words - words % span;
    Engine& engine = SharedEngine();
    std::uint64_t draw;
    do {
        draw = engine();
    } while (draw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(draw % span));
}

float Random::Value() {
    // Dividing by the largest word (not 2^32) makes both 0 and 1 reachable.
    return static_cast<float>(static_cast<double>(SharedEngine()()) / 4294967295.0);
}

float Random::Range(float a, float b) {
    const double t = static_cast<double>(SharedEngine()()) / 4294967295.0;
    const double value = static_cast<double>(a) + (static_cast<double>(b) - a) * t;
    // Rounding to float must not step outside the bounds.
    return std::clamp(static_cast<float>(value), std::min(a, b), std::max(a, b));
}

glm::vec3 Random::InsideUnitSphere() {
    // Rejection from the enclosing cube is exact and needs about two tries on average.
    while (true) {
        const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

}  // namespace Platform
