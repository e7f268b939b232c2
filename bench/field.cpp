// Field play hot paths on a full 15x15 field built from the shipped block templates: the farthest-free
// block search (it scans every block at each grid step) and one frame of the character's box sweep;
// and cloning the block and character templates.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/GameEvents.h"
#include "field/BaseBlock.h"
#include "field/Character.h"
#include "field/CharacterCollider.h"
#include "field/Field.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

using namespace Vantrel::Levels::Objects;
using Vantrel::Objects::Direction;

namespace {

constexpr int SIDE = 15;

template <class T>
void Fill(T& component, const std::string& json) {
    Platform::Json j = Platform::Json::parse(json);
    Platform::JsonFieldReader reader(j, "bench");
    component.Reflect(reader);
}

struct Bench {
    Platform::Engine engine;
    Field* field = nullptr;
    std::vector<BaseBlock*> blocks;  // row-major, col + row * SIDE
    Vantrel::Characters::Character* character = nullptr;

    Bench() {
        Platform::Time::Reset();
        Platform::Scene& scene = engine.GetScene();
        auto& root = scene.CreateObject("Field");
        field = &root.AddComponent<Field>();
        Fill(*field, R"({"DistanceBetweenNearestBlocks": 1, "BlocksCheckThreshold": 0.3})");
        for (int row = 0; row < SIDE; ++row)
            for (int col = 0; col < SIDE; ++col) {
                auto* obj = Platform::TemplateLoader::Instantiate("templates/blocks/base.json", scene, &root);
                obj->GetTransform().SetLocalPosition(
                    {static_cast<float>(col), 0.0f, static_cast<float>(row)});
                auto* block = obj->GetComponent<BaseBlock>();
                Fill(*block, R"({"Hp": 3})");
                blocks.push_back(block);
            }
        Fill(*blocks[0], R"({"IsStartBlock": true})");
        for (auto* o : root.GetComponentsInChildren<Vantrel::Objects::BaseGameObject>(false)) o->Init();
        auto* obj = Platform::TemplateLoader::Instantiate("templates/character.json", scene);
        character = obj->GetComponent<Vantrel::Characters::Character>();
        character->Init();
        character->SetPosition(Standing(0, 0));
        character->OnLevelLoaded();
    }
    ~Bench() { Vantrel::GameEvents::ClearAll(); }

    glm::vec3 Standing(int col, int row) const {
        return blocks[static_cast<size_t>(col + row * SIDE)]->Position() +
               glm::vec3(0, character->Size().y * 0.5f, 0);
    }
};

void BM_FarthestFreeBlock(benchmark::State& state) {
    Bench b;
    BaseBlock* origin = b.blocks[0];
    for (auto _ : state) {
        // Across the whole row, then up the whole column: 14 grid steps each.
        benchmark::DoNotOptimize(b.field->GetLatestFreeBlockInDirection(origin, Direction::Right));
        benchmark::DoNotOptimize(b.field->GetLatestFreeBlockInDirection(origin, Direction::Top));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_FarthestFreeBlock);

void BM_AliveBlocks(benchmark::State& state) {
    Bench b;
    for (auto _ : state) benchmark::DoNotOptimize(b.field->AliveBlocks().size());
}
BENCHMARK(BM_AliveBlocks);

// One detection frame while the character slides along a row at a move's speed (~0.3 units a frame).
void BM_ContactSweepFrame(benchmark::State& state) {
    Bench b;
    auto* detector = b.character->CharacterCollider();
    const glm::vec3 from = b.Standing(0, 7), to = b.Standing(SIDE - 1, 7);
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.3f / static_cast<float>(SIDE - 1);
        if (t > 1.0f) t = 0.0f;
        b.character->SetPosition(from + (to - from) * t);
        detector->OnUpdate();
    }
}
BENCHMARK(BM_ContactSweepFrame);

// A clone of a shipped template, as a level load makes one per block and one of the character: every
// component made fresh and given its declared fields, references remapped into the copy.
void BM_CloneTemplate(benchmark::State& state, const char* path) {
    Platform::Time::Reset();
    Platform::Engine engine;
    auto source = Platform::TemplateLoader::Load(path);
    if (!source) return state.SkipWithError("template missing");
    for (auto _ : state) {
        auto copy = Platform::Scene::CloneDetached(*source);
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK_CAPTURE(BM_CloneTemplate, Block, "templates/blocks/base.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CloneTemplate, Character, "templates/character.json")->Unit(benchmark::kMicrosecond);

}  // namespace
