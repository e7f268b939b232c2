/*
 * Checks who owns a material: renderers share an asset until one of them reads Material(), which
 * gives that renderer its own copy to edit. Further tests cover loading materials from JSON and
 * what RenderWorld gathers for a frame. MaterialTest supplies an engine, its scene and one red
 * material that several renderers can share. SceneAtmosphere is static, so the test that uses it
 * resets it before and after.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetDatabase.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/ParticleSystemRenderer.h"
#include "platform/render/scene/RenderWorld.h"
#include "platform/render/scene/SceneAtmosphere.h"
#include "platform/scene/Json.h"
#include "platform/time/Time.h"

using namespace Platform;

namespace {
class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    MeshRenderer& AddRenderer(const std::string& name, std::shared_ptr<MaterialAsset> m) {
        auto& r = scene.CreateObject(name).AddComponent<MeshRenderer>();
        r.SetSharedMaterial(std::move(m));
        return r;
    }
    Engine engine;
    // Must stay below engine: members are initialised in the order they are declared, and this one
    // refers into it.
    Scene& scene = engine.GetScene();
    std::shared_ptr<MaterialAsset> red = [] {
        auto m = std::make_shared<MaterialAsset>("CubeRed");
        m->SetColour({1, 0, 0, 1});
        return m;
    }();
};
MeshShape ShapeOf(MeshKind kind, float bevel = 0.1f) {
    MeshShape s;
    s.Kind = kind;
    s.Bevel = bevel;
    return s;
}
}  // namespace

TEST_F(MaterialTest, ReadingMaterialClonesOnceAndLeavesOthersAlone) {
    auto& a = AddRenderer("a", red);
    auto& b = AddRenderer("b", red);

    auto inst = a.Material();
    // The first read already makes the copy, even if nothing is changed afterwards. Code that only
    // wants to look should use SharedMaterial.
    ASSERT_NE(inst, red);
    EXPECT_EQ(inst->Name(), "CubeRed (Instance)");
    EXPECT_EQ(a.Material(), inst) << "a second read reuses the instance";
    EXPECT_EQ(a.SharedMaterial(), inst) << "the slot now holds the instance";
    EXPECT_TRUE(a.HasInstance());

    inst->SetColour({0, 1, 0, 1});
    inst->SetTextureOffset({0.5f, 0.25f});
    // Edits to the copy must reach neither the asset nor the other renderer that shares it.
    EXPECT_EQ(red->Colour(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(b.SharedMaterial(), red);
    EXPECT_FALSE(b.HasInstance());

    // Assigning a shared material never copies it.
    auto blue = std::make_shared<MaterialAsset>("CubeBlue");
    a.SetSharedMaterial(blue);
    EXPECT_EQ(a.SharedMaterial(), blue);
    EXPECT_FALSE(a.HasInstance());
}

TEST_F(MaterialTest, ReplacingFirstSlotOfInstanceArrayKeepsTheOthers) {
    auto& r = AddRenderer("skinned", red);
    r.SetSharedMaterials(
        {red, std::make_shared<MaterialAsset>("Eyes"), std::make_shared<MaterialAsset>("Mouth")});
    // Reading the list makes an instance for each slot, not only for those that are changed later.
    auto list = r.Materials();
    ASSERT_EQ(list.size(), 3u);
    auto preset = std::make_shared<MaterialAsset>("CharacterBlue");
    list[0] = preset;
    // Slots that get their own instance back keep owning it. Slot 0 now holds a different
    // material, which is taken as shared without a copy.
    r.SetMaterials(list);
    EXPECT_EQ(r.SharedMaterials()[0], preset);
    EXPECT_FALSE(r.HasInstance(0));
    EXPECT_TRUE(r.HasInstance(1));
    EXPECT_TRUE(r.HasInstance(2));
    EXPECT_EQ(r.SharedMaterials()[1]->Name(), "Eyes (Instance)");
}

TEST_F(MaterialTest, ClonedRendererSharesTheOriginalsInstanceWithoutOwningIt) {
    auto& r = AddRenderer("template", red);
    auto inst = r.Material();
    auto& copy = scene.Instantiate(r.GetObject());
    auto* cr = copy.GetComponent<MeshRenderer>();
    EXPECT_EQ(cr->SharedMaterial(), inst);
    // The copy points at the same material but does not own it. If it did, edits through one
    // renderer would show on the other.
    EXPECT_FALSE(cr->HasInstance());
    EXPECT_NE(cr->Material(), inst) << "its own read makes its own instance";
}

TEST_F(MaterialTest, LoadsFromJsonAndNamesAfterTheFile) {
    auto m = AssetDatabase::Load<MaterialAsset>("materials/default.json");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Name(), "Default");
    EXPECT_EQ(m->Colour(), glm::vec4(1.0f));

    auto unnamed = std::make_shared<MaterialAsset>();
    unnamed->SetAssetPath("materials/CubeGreen.json");
    LogCapture log;
    // The offset needs two numbers and gets one, which is the single error expected below; the
    // colour is still read.
    AssetDatabase::FillFromJson(*unnamed, Json::parse(R"({"Colour": "#00FF00", "TextureOffset": [1]})"),
                                "CubeGreen.json");
    // The JSON has no name, so the file name without its extension takes its place.
    EXPECT_EQ(unnamed->Name(), "CubeGreen");
    EXPECT_EQ(unnamed->Colour(), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(log.Errors().size(), 1u) << "a wrong field is one error line, the rest still loads";
}

TEST_F(MaterialTest, RenderWorldGathersActiveEnabledRenderersWithTheirMaterials) {
    SceneAtmosphere::Reset();
    auto& a = AddRenderer("a", red);
    a.SetShape(ShapeOf(MeshKind::BevelCube, 0.08f));
    auto& b = AddRenderer("b", red);
    b.SetShape(ShapeOf(MeshKind::Sphere));
    b.GetTransform().SetPosition({3, 0, 0});
    auto& hidden = AddRenderer("hidden", red);
    hidden.SetShape(ShapeOf(MeshKind::Cube));
    hidden.GetObject().SetActive(false);
    auto& off = AddRenderer("off", red);
    off.SetShape(ShapeOf(MeshKind::Cube));
    off.SetEnabled(false);
    // No shape is set, so there is no mesh to draw.
    AddRenderer("noMesh", red);

    auto sky = AssetDatabase::Load<MaterialAsset>("materials/sky_default.json");
    SceneAtmosphere::SetSkybox(sky);

    SceneFrame frame = RenderWorld::Gather(scene);
    // Five renderers exist: one sits on an inactive object, one is disabled and one has no mesh,
    // which leaves a and b, in the order they were added.
    ASSERT_EQ(frame.Items.size(), 2u);
    EXPECT_EQ(frame.Items[0].MeshKey, a.MeshKey());
    EXPECT_EQ(frame.Items[0].Material, red);
    EXPECT_FALSE(frame.Items[0].Mesh->Vertices.empty());
    // GLM matrices are stored by column, and column 3 holds the position.
    EXPECT_EQ(glm::vec3(frame.Items[1].Model[3]), glm::vec3(3, 0, 0));
    EXPECT_TRUE(frame.Settings.Background.UseHorizon);
    EXPECT_FLOAT_EQ(frame.Settings.Background.HorizonHeight, 0.4f);
    // Clears the sky set above, which would otherwise stay for whatever runs next.
    SceneAtmosphere::Reset();
}
