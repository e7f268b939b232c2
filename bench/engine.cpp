// Engine core costs: cloning a template, advancing tweens, one frame of many components, the UI font.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/AssetPath.h"
#include "platform/render/bridge/UiDrawer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

using namespace Platform;

namespace {
// Stand-ins for game components: a few fields and references that a clone must remap.
class BenchLinks : public Component {
public:
    int hp = 3;
    float speed = 1.5f;
    Ref<SceneObject> parent;
    Ref<Transform> root;
    std::vector<Ref<Transform>> siblings;
    void Reflect(Reflector& r) override {
        r.Field("Hp", hp);
        r.Field("Speed", speed);
        r.Ref("Parent", parent);
        r.Ref("Root", root);
        r.Refs("Siblings", siblings);
    }
};
PLATFORM_COMPONENT(BenchLinks);

class BenchTicker : public Component {
public:
    int frames = 0;
    Ref<BenchLinks> links;
    void Reflect(Reflector& r) override {
        r.Field("Frames", frames);
        r.Ref("Links", links);
    }
    void OnFrame() override { ++frames; }
};
PLATFORM_COMPONENT(BenchTicker);

// A detached tree of `count` objects, ten children per node, each object with two components.
std::shared_ptr<SceneObject> MakeTemplate(int count) {
    auto root = SceneObject::Create("template");
    std::vector<SceneObject*> all{root.get()};
    for (int i = 1; i < count; ++i) {
        SceneObject& c = all[static_cast<size_t>((i - 1) / 10)]->AddChild(SceneObject::Create("node"));
        all.push_back(&c);
    }
    for (SceneObject* o : all) {
        auto& links = o->AddComponent<BenchLinks>();
        links.parent = Ref<SceneObject>(o->Parent());
        links.root = Ref<Transform>(&root->GetTransform());
        if (auto* p = o->Parent())
            for (int k = 0; k < p->ChildCount() && k < 3; ++k)
                links.siblings.emplace_back(&p->Child(k)->GetTransform());
        o->AddComponent<BenchTicker>().links = Ref<BenchLinks>(&links);
    }
    return root;
}

void BM_InstantiateTemplate200(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    Scene& scene = engine.GetScene();
    auto original = MakeTemplate(200);
    for (auto _ : state) {
        SceneObject& copy = scene.Instantiate(*original);
        benchmark::DoNotOptimize(&copy);
        state.PauseTiming();
        scene.DestroyImmediate(copy);
        scene.EndOfFrame(0.0f);  // compacts the scene's update list as a real frame would
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_InstantiateTemplate200)->Unit(benchmark::kMicrosecond);

void BM_AdvanceMoveTweens10k(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    Scene& scene = engine.GetScene();
    TweenManager& tweens = TweenManager::For(engine);
    for (int i = 0; i < 10000; ++i) {
        auto& t = scene.CreateObject("moved").GetTransform();
        Tween::Move(t, {static_cast<float>(i), 1.0f, 2.0f}, 1.0f)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) tweens.Advance(1.0f / 60.0f, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_AdvanceMoveTweens10k)->Unit(benchmark::kMicrosecond);

void BM_AdvanceValueTweens10k(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    TweenManager& tweens = TweenManager::For(engine);
    std::vector<float> values(10000);
    for (auto& v : values)
        Tween::Float(0.0f, 1.0f, 1.0f, [&v](float x) { v = x; }).SetEase(Ease::OutBounce).SetLoops(-1);
    for (auto _ : state) tweens.Advance(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(values.data());
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_AdvanceValueTweens10k)->Unit(benchmark::kMicrosecond);

void BM_EngineFrame1000Components(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    Scene& scene = engine.GetScene();
    for (int i = 0; i < 1000; ++i) scene.CreateObject("ticker").AddComponent<BenchTicker>();
    engine.Frame(1.0f / 60.0f);  // creation and start hooks out of the way
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_EngineFrame1000Components)->Unit(benchmark::kMicrosecond);
}  // namespace

// Loading the UI font at the sizes the game uses, as the first drawn frame waits for it: the bakes the
// build left in the assets folder.
void BM_LoadUiFonts(benchmark::State& state) {
    for (auto _ : state) {
        Platform::UiDrawer drawer;
        if (!drawer.LoadFont()) return state.SkipWithError("no UI font in the assets folder");
    }
}
BENCHMARK(BM_LoadUiFonts)->Unit(benchmark::kMillisecond);

// The same baked from the TrueType file at start, where no bakes are shipped (the browser build).
void BM_BakeUiFontsFromTtf(benchmark::State& state) {
    const std::string ttf = Platform::ResolveAssetPath("fonts/ui.ttf");
    if (ttf.empty()) return state.SkipWithError("no UI font in the assets folder");
    for (auto _ : state) {
        Platform::UiDrawer drawer;
        if (!drawer.LoadFont(ttf)) return state.SkipWithError("the UI font did not bake");
    }
}
BENCHMARK(BM_BakeUiFontsFromTtf)->Unit(benchmark::kMillisecond);
