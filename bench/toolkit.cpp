// Toolkit costs: a pool round trip, one poll of the touch tracker, one frame of the mesh-bounds aid
// (its grid of rays) in the developer view.
#include <benchmark/benchmark.h>

#include <vector>

#include "devtools/ShowMeshBounds.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/debug/DebugDraw.h"
#include "platform/engine/Engine.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Collider.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "toolkit/Pool.h"
#include "toolkit/TouchInput.h"

using namespace Platform;

namespace {

class BenchPooled : public Pellomar::BaseBehaviour, public Pellomar::Pooling::IPoolable {
public:
    int Pops = 0;
    void OnSpawnForPooling() override {}
    void OnPushToPool() override {}
    void OnPopFromPool() override { ++Pops; }
};
PLATFORM_COMPONENT(BenchPooled);

// Push one instance back and pop it again, with 64 others waiting on the same shelf.
void BM_PoolPushPop(benchmark::State& state) {
    Engine engine;
    Pellomar::Pooling::Pool::ResetForTests();
    auto source = SceneObject::Create("Pooled");
    BenchPooled* templ = &source->AddComponent<BenchPooled>();
    Pellomar::Pooling::Pool::Spawn(templ, 65);
    SceneObject& target = engine.GetScene().CreateObject("Target");
    for (auto _ : state) {
        BenchPooled* item = Pellomar::Pooling::Pool::Pop<BenchPooled>(&target.GetTransform());
        Pellomar::Pooling::Pool::PushToPool(item);
        benchmark::DoNotOptimize(item);
    }
    Pellomar::Pooling::Pool::ResetForTests();
}
BENCHMARK(BM_PoolPushPop);

void BM_TouchTrackerUpdate(benchmark::State& state) {
    Engine engine;
    ScriptedInput input(engine);
    for (int i = 0; i < 5; ++i) input.FingerDown(i, {100.0f * i, 200});
    input.NextFrame();
    engine.Step(1);
    Pellomar::Inputs::TouchInput tracker;
    for (auto _ : state) {
        tracker.Update();
        benchmark::DoNotOptimize(tracker.ScreenPos());
    }
}
BENCHMARK(BM_TouchTrackerUpdate);

// A 1 x 1 x 1 cube beside a wall: 21 x 21 rays a frame.
void BM_MeshBoundsFrame(benchmark::State& state) {
    Engine engine;
    DebugDraw::SetEnabled(true);
    SceneObject& wall = engine.GetScene().CreateObject("Wall");
    wall.GetTransform().SetPosition({3, 0, 0});
    wall.AddComponent<BoxCollider>().SetSize({1, 4, 4});
    auto cube = SceneObject::Create("Cube");
    auto& mesh = cube->AddComponent<MeshRenderer>();
    const Json fields{{"Mesh", "Cube"}};
    JsonFieldReader reader(fields, "bench", [](const std::string&) -> Object* { return nullptr; });
    mesh.Reflect(reader);
    cube->AddComponent<Vantrel::Tools::ShowMeshBounds>();
    engine.GetScene().Add(cube);
    for (auto _ : state) {
        DebugDraw::EndFrame();
        engine.Step(1);
    }
    DebugDraw::SetEnabled(false);
}
BENCHMARK(BM_MeshBoundsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
