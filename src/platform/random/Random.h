// The one random generator the whole process shares: integer, float and unit-ball draws.
// Owns the engine and its lazy seeding; game code never seeds it, tests do through Seed.
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>
#include <random>

namespace Platform {

// The mapping from engine output to ranges is our own rather than std's distributions, so a seeded
// sequence is the same under every standard library (native and browser builds). Main thread only.
class Random {
public:
    // Half-open [a, b); a when the range is empty (b <= a).
    static int Range(int a, int b);
    // Closed [a, b]; the bounds may come in either order.
    static float Range(float a, float b);
    // Closed [0, 1].
    static float Value();
    // Uniform over the volume of the unit ball (|p| <= 1).
    static glm::vec3 InsideUnitSphere();

    // Restarts the sequence; until the first Seed or draw the engine is seeded from the system.
    static void Seed(std::uint32_t seed);

    using Engine = std::mt19937;
    static Engine& SharedEngine();
};

}  // namespace Platform
