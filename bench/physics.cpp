// Costs of the physics queries and steps the game leans on: the character's per-frame oriented box
// sweep over a field of block triggers, and a step full of falling pieces.
#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/time/Time.h"

using namespace Platform;

namespace {

// Lays 225 blocks one unit apart, from 0 to 14 in x and z. Each is 0.9 wide, which leaves a gap of
// 0.1 between neighbours.
void BuildField(Engine& engine) {
    for (int x = 0; x < 15; ++x)
        for (int z = 0; z < 15; ++z) {
            SceneObject& o = engine.GetScene().CreateObject("Block");
            o.GetTransform().SetPosition({x, 0, z});
            o.SetTag("Block");
            // Must match the 1u << 8 mask the overlap query passes.
            o.SetLayer(8);
            auto& box = o.AddComponent<BoxCollider>();
            box.SetSize({0.9f, 0.5f, 0.9f});
            box.SetTrigger(true);
        }
}

void BM_OverlapBoxOverFieldOfTriggers(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    BuildField(engine);
    PhysicsWorld& world = PhysicsWorld::For(engine);
    Collider* hits[16];
    glm::quat turn = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    world.OverlapBox({7, 0.2f, 7}, {0.25f, 0.25f, 0.6f}, turn, hits, 16, 1u << 8, true);  // warm up
    float t = 0.0f;
    int found = 0;
    for (auto _ : state) {
        t += 0.01f;
        // The centre swings between x = 2 and x = 12 along the row z = 7, so the turned box stays
        // within the field while it crosses blocks and gaps. One full swing takes about 628
        // iterations.
        glm::vec3 centre(7.0f + std::sin(t) * 5.0f, 0.2f, 7.0f);
        found += world.OverlapBox(centre, {0.25f, 0.25f, 0.6f}, turn, hits, 16, 1u << 8, true);
        benchmark::DoNotOptimize(hits);
    }
    // A plain counter is reported as given, so the average is divided out here.
    state.counters["hits/query"] =
        benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OverlapBoxOverFieldOfTriggers);

void BM_StepWithFallingBoxes(benchmark::State& state) {
    Time::Reset();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Each iteration builds a fresh world off the clock, so every timed second starts from the
        // same falling layout and not from pieces already at rest.
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        PhysicsWorld& world = PhysicsWorld::For(*engine);
        world.SetGravity({0, -20, 0});
        SceneObject& ground = engine->GetScene().CreateObject("Ground");
        ground.AddComponent<BoxCollider>().SetSize({40, 1, 40});
        for (int i = 0; i < count; ++i) {
            SceneObject& o = engine->GetScene().CreateObject("Piece");
            // Layers of 10 by 10, 1.5 apart. The integer divisions pick the row and layer: i = 137
            // gives x = 3.5, y = 3.5, z = -2.5. With 200 pieces there are two layers, at y = 2 and
            // y = 3.5.
            o.GetTransform().SetPosition(
                {(i % 10) * 1.5f - 7.0f, 2.0f + (i / 100) * 1.5f, ((i / 10) % 10) * 1.5f - 7.0f});
            o.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
            o.AddComponent<RigidBody>();
        }
        world.Step(1.0f / 60.0f);  // creation and first contacts are not what this measures
        state.ResumeTiming();
        for (int s = 0; s < 60; ++s) world.Step(1.0f / 60.0f);  // one second: time / 60 is one step
        state.PauseTiming();
        // Teardown is kept off the clock too, and the timer has to be running again before the
        // iteration ends.
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StepWithFallingBoxes)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
