// Colour presets: the choosing rule of the presets deck and the environment switch on a scene built in
// code, the material name matching helper, and a preset applied to the real game's blocks, character,
// sky and environment (kept on a restart).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "field/BaseBlock.h"
#include "field/Character.h"
#include "field/Field.h"
#include "levels/Level.h"
#include "levels/Stage.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/engine/Engine.h"
#include "platform/random/Random.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/SceneAtmosphere.h"
#include "presentation/colours/ColorsChanger.h"
#include "support/GameRun.h"

using Platform::MaterialAsset;
using Vantrel::Objects::ColorsChanger;
using Vantrel::Objects::ColorsPreset;
using namespace PresentationTests;

namespace {

// Materials are compared by pointer in these tests, so two calls with the same name give two
// different materials.
std::shared_ptr<MaterialAsset> Material(const std::string& name) {
    auto m = std::make_shared<MaterialAsset>();
    m->SetName(name);
    return m;
}

// Builds a small scene around the changer without loading the game. The sky belongs to static
// state outside the scene, so it is reset before and after each test along with the scene.
class Presets : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the order in which presets are chosen the same in every run.
        Platform::Random::Seed(77);
        Platform::SceneAtmosphere::Reset();
    }
    void TearDown() override {
        engine.ResetScene();
        Platform::SceneAtmosphere::Reset();
    }

    // A preset stored under a test path, so the changer's list can name it as scene data does.
    std::string Preset(const std::string& name, int environment) {
        // Fills in just what the tests look at. The name goes into both materials and the path, so
        // presets in one test need different names to be told apart.
        auto p = std::make_shared<ColorsPreset>();
        p->EnvironmentIndex = environment;
        p->SkyboxMaterial = Material(name + "Sky");
        p->CharacterMaterials = {Material(name + "Character")};
        const std::string path = "test/presets/" + name + ".json";
        Platform::AssetDatabase::Put<ColorsPreset>(path, p);
        return path;
    }

    // A changer with three environment scenes below its root, initialised as the game does.
    ColorsChanger& Changer(const std::vector<std::string>& presets) {
        // The scene holds the changer once it is added, so the returned reference is good only
        // until the next ResetScene.
        auto object = Platform::SceneObject::Create("Colors");
        auto& environments = object->AddChild(Platform::SceneObject::Create("Environments"));
        // The order matters: a preset names its environment by position, so 0 is Meadow, 1 is
        // Desert and 2 is Night.
        for (const char* name : {"Meadow", "Desert", "Night"})
            environments.AddChild(Platform::SceneObject::Create(name))
                .AddComponent<Vantrel::Environment::EnvironmentScene>();
        auto& changer = object->AddComponent<ColorsChanger>();
        const Platform::Json fields{{"ColorsPresets", presets}, {"EnvironmentsRoot", "Environments"}};
        // Scene data names objects by path. The reader asks this function to turn such a path,
        // here "Environments", into an object below the changer's root.
        Platform::JsonFieldReader reader(fields, "test", [&](const std::string& path) -> Platform::Object* {
            auto* t = object->GetTransform().Find(path);
            return t ? &t->GetObject() : nullptr;
        });
        // The fields are read before the object joins the scene and before Init, which needs the
        // preset list and the environments root in place.
        changer.Reflect(reader);
        EXPECT_TRUE(reader.Ok());
        engine.GetScene().Add(object);
        changer.Init();
        return changer;
    }

    // One flag per environment in list order, so a preset with index 2 gives false, false, true.
    static std::vector<bool> Environments(const ColorsChanger& c) {
        std::vector<bool> shown;
        for (auto& scene : c.EnvironmentScenes()) shown.push_back(scene->GetObject().ActiveSelf());
        return shown;
    }

    Platform::Engine engine;
};

}  // namespace

TEST_F(Presets, ConsecutiveLoadsNeverRepeatAPresetAndARestartKeepsIt) {
    // A and D share environment 0, so a change from one to the other could not be seen by the
    // environment alone; the presets themselves are compared.
    auto& changer = Changer({Preset("A", 0), Preset("B", 1), Preset("C", 2), Preset("D", 0)});
    std::shared_ptr<ColorsPreset> previous;
    for (int load = 0; load < 40; ++load) {
        changer.SetupColors(false);
        ASSERT_NE(changer.CurrentPreset(), nullptr);
        EXPECT_NE(changer.CurrentPreset(), previous) << "load " << load;
        previous = changer.CurrentPreset();
        // Loads 2, 7, 12 and so on up to 37 are each followed by a restart. As the restart keeps
        // the preset, the next load is still compared with the right one.
        if (load % 5 == 2) {
            const auto sky = Platform::SceneAtmosphere::Skybox();
            const auto environments = Environments(changer);
            changer.SetupColors(true);
            EXPECT_EQ(changer.CurrentPreset(), previous) << "a restart keeps the preset";
            EXPECT_EQ(Platform::SceneAtmosphere::Skybox(), sky);
            EXPECT_EQ(Environments(changer), environments);
        }
    }
}

// With two presets, a rule against repeats leaves no choice but to alternate. With one, the rule
// has to give way, or there would be nothing to show.
TEST_F(Presets, TwoPresetsAlternateAndASinglePresetIsAlwaysUsed) {
    {
        // The inner scope ends this reference before ResetScene removes the changer it points to.
        auto& changer = Changer({Preset("A", 0), Preset("B", 1)});
        changer.SetupColors(false);
        const auto first = changer.CurrentPreset();
        for (int load = 1; load < 12; ++load) {
            changer.SetupColors(false);
            // Load 0 gave the first preset, so even loads must show it again and odd loads the
            // other one.
            EXPECT_EQ(changer.CurrentPreset() == first, load % 2 == 0) << "load " << load;
        }
    }
    engine.ResetScene();
    auto& single = Changer({Preset("Only", 1)});
    for (int load = 0; load < 4; ++load) {
        single.SetupColors(false);
        EXPECT_EQ(single.CurrentPreset(), single.Presets()[0]);
    }
}

TEST_F(Presets, EachLoadShowsExactlyThePresetsEnvironmentAndSky) {
    // An index outside the list, such as 5 or -1 with three scenes, hides them all; it is neither
    // clamped nor wrapped round.
    struct Case {
        int environment;
        std::vector<bool> shown;
    } cases[] = {{0, {true, false, false}},
                 {2, {false, false, true}},
                 {5, {false, false, false}},
                 {-1, {false, false, false}}};
    for (const Case& c : cases) {
        // Each case starts from an empty scene, so an environment shown by the case before cannot
        // be mistaken for this one's.
        engine.ResetScene();
        auto& changer = Changer({Preset("Env" + std::to_string(c.environment), c.environment)});
        changer.SetupColors(false);
        EXPECT_EQ(Environments(changer), c.shown) << "environment index " << c.environment;
        EXPECT_EQ(Platform::SceneAtmosphere::Skybox(), changer.CurrentPreset()->SkyboxMaterial);
    }
}

TEST(MaterialColour, FindsTheMaterialNamedWithTheSameColourWord) {
    // PieceRed and SkyRed both end in "Red", and the first in the list wins. "CubeRed (Instance)
    // copy" still finds it, so the text after the name is left out of the search for the last
    // capital, which would otherwise be the "I".
    const std::vector<std::shared_ptr<MaterialAsset>> materials = {Material("BlockBlue"),
                                                                   Material("PieceRed"), Material("SkyRed")};
    using Vantrel::Tools::Utils::GetMaterialWithSameColor;
    struct Case {
        const char* name;
        const char* expected;  // nullptr: none
    } cases[] = {
        {"CubeRed (Instance) copy", "PieceRed"},
        {"CubeBlue", "BlockBlue"},
        {"DarkGreen", nullptr},
        {"nocapitals", nullptr},
        {"CubeRED", nullptr},  // the colour word is the part from the last capital: "D"
    };
    for (const Case& c : cases) {
        auto found = GetMaterialWithSameColor(Material(c.name), materials);
        if (c.expected)
            EXPECT_EQ(found ? found->Name() : "<none>", c.expected) << c.name;
        else
            EXPECT_EQ(found, nullptr) << c.name;
    }
}

namespace {

// One matching slot on one renderer is enough. The pointers must be equal, so a copy of the
// material under the same name does not count.
bool UsesMaterial(const Platform::SceneObject& object, const std::shared_ptr<MaterialAsset>& material) {
    for (auto* r : object.GetComponentsInChildren<Platform::MeshRenderer>(true))
        for (const auto& m : r->SharedMaterials())
            if (m == material) return true;
    return false;
}

// A field with a tough block (2 hit points) and a very tough one (3) beside the start.
constexpr const char* TOUGH_FIELD = "S 2 3 1\n";

// Returns void because the ASSERT macros need it. A failed one leaves this helper only, and the
// calling test goes on.
void ExpectPresetApplied(GameRun& run, const char* step) {
    auto* changer = GameRun::Find<ColorsChanger>();
    ASSERT_NE(changer, nullptr);
    const auto preset = changer->CurrentPreset();
    ASSERT_NE(preset, nullptr) << step;
    EXPECT_EQ(Platform::SceneAtmosphere::Skybox(), preset->SkyboxMaterial) << step;
    const auto& environments = changer->EnvironmentScenes();
    ASSERT_FALSE(environments.empty());
    // Every environment is checked, not just the chosen one, so a second one left switched on
    // fails too.
    for (size_t i = 0; i < environments.size(); ++i)
        EXPECT_EQ(environments[i]->GetObject().ActiveSelf(), static_cast<int>(i) == preset->EnvironmentIndex)
            << step << ": environment " << i;

    auto* field = run.Game().CurrentLevel()->Stage()->Field();
    for (const auto& ref : field->Blocks()) {
        const auto* block = ref.Get();
        EXPECT_EQ(block->ColorsPreset(), preset) << step;
        // Two hit points call for the double material. Other counts, the block with 3 included,
        // are expected in the base colour their own index picks from the preset.
        const auto& expected = block->Hp() == 2
                                   ? preset->DoubleHpBlockMaterial
                                   : preset->BaseCubeMaterials[static_cast<size_t>(block->BaseColorIndex())];
        EXPECT_TRUE(UsesMaterial(block->GetObject(), expected))
            << step << ": block with " << block->Hp() << " hp";
    }
    auto* character = run.Game().Character();
    EXPECT_EQ(character->ColorsPreset(), preset);
    EXPECT_TRUE(UsesMaterial(character->GetObject(), preset->CharacterMaterials[0])) << step;
    // The variants are children of one root, and just the one at the preset's index may be active.
    auto* colours = character->ColorsRoot();
    ASSERT_NE(colours, nullptr);
    for (int i = 0; i < colours->ChildCount(); ++i)
        EXPECT_EQ(colours->Child(i)->GetObject().ActiveSelf(), i == preset->CharacterColorsIndex)
            << step << ": variant " << i;
}

}  // namespace

TEST(GamePresets, TheLoadedLevelWearsItsPresetAndARestartKeepsIt) {
    GameRun run({TOUGH_FIELD, {}});
    ExpectPresetApplied(run, "first load");
    const auto preset = GameRun::Find<ColorsChanger>()->CurrentPreset();

    run.Start();
    ASSERT_TRUE(run.Press("RestartButton", "GameplayPanel"));
    // Waiting for Reset first proves that the restart began; the wait after it then means the
    // level is ready again.
    ASSERT_TRUE(run.Until([&] { return run.Game().State() == Vantrel::GameState::Reset; }));
    ASSERT_TRUE(run.Until([&] { return run.Game().State() == Vantrel::GameState::WaitingForStart; }));
    EXPECT_EQ(GameRun::Find<ColorsChanger>()->CurrentPreset(), preset);
    // The level and its blocks are looked up afresh, so this checks what the restart left in play.
    ExpectPresetApplied(run, "after a restart");
}

TEST(GamePresets, AToughBlockTakesItsBaseColourAfterItsFirstHit) {
    // The other blocks keep one swipe from clearing the field, so the level is still being played
    // when the block is examined.
    GameRun run({"S 2 1\n1 . 1\n1 1 1\n", {}});
    run.Start();
    auto* field = run.Game().CurrentLevel()->Stage()->Field();
    Vantrel::Levels::Objects::BaseBlock* tough = nullptr;
    for (const auto& ref : field->Blocks())
        if (ref->Hp() == 2) tough = ref.Get();
    ASSERT_NE(tough, nullptr);
    const auto preset = tough->ColorsPreset();
    // The block goes from 2 hit points to 1 and stays on the field, so the pointer found above can
    // still be used.
    run.Swipe(RIGHT);  // over the tough block: one hit
    ASSERT_EQ(tough->Hp(), 1);
    EXPECT_TRUE(UsesMaterial(tough->GetObject(),
                             preset->BaseCubeMaterials[static_cast<size_t>(tough->BaseColorIndex())]));
    // Both checks are needed: the base material has to replace the double one, not just be added
    // beside it.
    EXPECT_FALSE(UsesMaterial(tough->GetObject(), preset->DoubleHpBlockMaterial));
}
