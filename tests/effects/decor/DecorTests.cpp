/*
 * Runs the decoration components inside a real engine and checks what they leave in the scene:
 * spawned children, transforms, materials and particles. The tests build an object detached, fill
 * in its fields, add it to the scene and then step frames, so that the components act through the
 * engine's own frame loop. The templates that the spawners copy from sit under a holder made by
 * the fixture, and the JSON fields name them by scene path. Time and the random seed are reset
 * before each test, so the same draws come back on every run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "effects/decor/ChildrenEnabler.h"
#include "effects/decor/RandomSpawner.h"
#include "effects/decor/Rotator.h"
#include "effects/decor/SpeedLinesFx.h"
#include "effects/decor/SphereSpawner.h"
#include "effects/decor/UW.h"
#include "effects/decor/VerticesSpawner.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/engine/Engine.h"
#include "platform/random/Random.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

using namespace Platform;
using Pellomar::Extra::RandomSpawner;
using Pellomar::Extra::SphereSpawner;
using Pellomar::Extra::VerticesSpawner;

namespace {

// One frame at 60 a second. The tests count time in steps of it: 60 steps make a second and 120
// steps make two.
constexpr float DT = 1.0f / 60.0f;

class DecorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Random::Seed(1234);
        // Pieces live under an inactive holder, as they do in the decoration templates.
        _holder = &Scene().CreateObject("Templates");
        // Switched off before the pieces are added, so they are inactive in the hierarchy although
        // their own flag is untouched. A copy under an active spawner can therefore be active at
        // once.
        _holder->SetActive(false);
        for (const char* name : {"PieceA", "PieceB"}) Scene().CreateObject(name, _holder);
    }

    // The return type is qualified because inside this class the plain name Scene means this
    // method and hides the type.
    Platform::Scene& Scene() { return _engine.GetScene(); }

    // Fills a component's data fields the way a template file does; references name scene paths.
    void Configure(Component& c, const Json& fields) {
        JsonFieldReader reader(fields, "test",
                               [this](const std::string& path) -> Object* { return Scene().Find(path); });
        c.Reflect(reader);
        // A fatal assertion leaves only this function and needs it to return void. The calling
        // test goes on after a failure here.
        ASSERT_TRUE(reader.Ok());
    }

    // An object whose components are added and configured before it joins the scene (no hook sees it
    // half-made).
    template <class T>
    T& AddDetached(const std::string& name, const Json& fields, SceneObject* parent = nullptr,
                   const glm::vec3& scale = glm::vec3(1.0f)) {
        auto obj = SceneObject::Create(name);
        obj->GetTransform().SetLocalScale(scale);
        T* c = &obj->AddComponent<T>();
        Configure(*c, fields);
        Scene().Add(obj, parent);
        // The local handle ends with this call, so the reference is good only while the scene
        // keeps the object. Tests that destroy the object must not use it afterwards.
        return *c;
    }

    // Visits the root and everything below it. The callback cannot stop the walk, so hits are
    // gathered with |= and a later object does not overwrite an earlier match.
    static bool AnyNamed(SceneObject& root, const std::string& name) {
        bool found = false;
        root.ForEachInHierarchy([&](SceneObject& o) { found |= o.Name() == name; });
        return found;
    }
    // Goes through the whole hierarchy of every root, so a pivot is found whether it was left at
    // the top of the scene or below a spawner.
    bool PivotLeft() {
        for (auto& r : Scene().Roots())
            if (AnyNamed(*r, "pivot")) return true;
        return false;
    }

    Engine _engine;
    SceneObject* _holder = nullptr;
};

// Plain paths, looked up only when Configure reads them. The holder and its pieces must exist by
// then, which SetUp sees to.
const Json TWO_TEMPLATES = Json::array({"Templates/PieceA", "Templates/PieceB"});

TEST_F(DecorTest, RandomSpawnerKeepsOnePieceWithScaleAndTurnInsideItsRanges) {
    auto& spawner = AddDetached<RandomSpawner>("Spawner", {{"Templates", TWO_TEMPLATES},
                                                           {"Scale", {{"Min", 0.5}, {"Max", 2.0}}},
                                                           {"Rotation", {{"Min", 30}, {"Max", 60}}}});
    _engine.Frame(DT);
    SceneObject& self = spawner.GetObject();
    for (int i = 0; i < 40; ++i) {
        // No frame runs between respawns, so a count of one shows that the old piece leaves its
        // parent within the call and not at the end of a frame.
        spawner.Respawn();
        ASSERT_EQ(self.ChildCount(), 1);
        const SceneObject& piece = *self.Child(0);
        EXPECT_TRUE(piece.Name() == "PieceA" || piece.Name() == "PieceB");
        EXPECT_TRUE(piece.ActiveInHierarchy());
        const Transform& t = piece.GetTransform();
        EXPECT_EQ(t.LocalPosition(), glm::vec3(0.0f));
        const glm::vec3 s = t.LocalScale();
        EXPECT_FLOAT_EQ(s.x, s.y);
        EXPECT_FLOAT_EQ(s.x, s.z);
        EXPECT_GE(s.x, 0.5f);
        EXPECT_LE(s.x, 2.0f);
        // A pure turn about Y: forward stays level and its heading is the drawn angle.
        const glm::vec3 f = t.LocalRotation() * glm::vec3(0, 0, 1);
        EXPECT_NEAR(f.y, 0.0f, 1e-5f);
        // Measured from +Z towards +X. A turn of 30 degrees about Y takes (0, 0, 1) to (0.5, 0,
        // 0.866), and atan2(0.5, 0.866) gives 30 back.
        const float heading = glm::degrees(std::atan2(f.x, f.z));
        EXPECT_GE(heading, 30.0f - 1e-3f);
        EXPECT_LE(heading, 60.0f + 1e-3f);
    }
    _engine.Frame(DT);  // the replaced pieces are really gone, not just detached
    EXPECT_EQ(self.ChildCount(), 1);
    // The two roots are the template holder and the spawner. A replaced piece that had lost its
    // parent but was still alive would show up as a third.
    EXPECT_EQ(Scene().Roots().size(), 2u);
}

TEST_F(DecorTest, RandomSpawnerSpawnsAtStartUnlessNamedLikeItsScene) {
    struct Case {
        std::string objectName;
        int expectedChildren;
    } cases[] = {{"Spawner", 1}, {Scene().Name(), 0}};
    // Both spawners stay in the same scene. The cases do not disturb each other because only the
    // children of the case's own object are counted.
    for (const Case& c : cases) {
        auto& spawner = AddDetached<RandomSpawner>(c.objectName, {{"Templates", TWO_TEMPLATES}});
        _engine.Frame(DT);
        EXPECT_EQ(spawner.GetObject().ChildCount(), c.expectedChildren) << c.objectName;
    }
}

TEST_F(DecorTest, RandomSpawnerWithoutTemplatesLogsAndStaysEmpty) {
    // Opened before the spawner is made, so an error logged while it is configured or during the
    // frame is caught either way.
    LogCapture log;
    auto& spawner = AddDetached<RandomSpawner>("Spawner", Json::object());
    _engine.Frame(DT);
    EXPECT_EQ(spawner.GetObject().ChildCount(), 0);
    EXPECT_TRUE(log.HasError("Null prefab"));
}

TEST_F(DecorTest, SphereSpawnerPlacesCountPiecesOnHalfUnitSphereAndLeavesNoPivot) {
    // Zero must give no child and still leave no pivot behind, one is the smallest real sphere,
    // and 30 draws many directions.
    for (int count : {0, 1, 30}) {
        auto& spawner = AddDetached<SphereSpawner>(
            "Sphere", {{"Templates", TWO_TEMPLATES}, {"Count", count}, {"ScaleMultiplier", 1.5}}, nullptr,
            glm::vec3(2.0f));
        // Moved and turned before the first frame, so the pieces are spawned under a displaced
        // parent. The checks on local values below would fail if world coordinates were stored as
        // local ones.
        spawner.GetTransform().SetLocalPosition({3, 1, -2});
        spawner.GetTransform().SetLocalEulerAngles({0, 40, 10});
        _engine.Frame(DT);
        const SceneObject& self = spawner.GetObject();
        ASSERT_EQ(self.ChildCount(), count);
        EXPECT_FALSE(PivotLeft()) << count;
        for (int i = 0; i < count; ++i) {
            const Transform& t = self.Child(i)->GetTransform();
            // The half unit is measured in the spawner's own space. With its scale of 2 the pieces
            // lie one unit from its centre in the world.
            EXPECT_NEAR(glm::length(t.LocalPosition()), 0.5f, 1e-4f);
            // The spawner's scale 2 is cancelled: world size is the multiplier.
            EXPECT_NEAR(t.LocalScale().x, 0.75f, 1e-5f);
            // The local scale is 1.5 / 2 = 0.75, and the parent's 2 brings it back to 0.75 * 2 =
            // 1.5.
            EXPECT_NEAR(t.LossyScale().x, 1.5f, 1e-4f);
        }
        // Removed at once, so the next count starts without this sphere. Neither self nor spawner
        // may be used after this line.
        Scene().DestroyImmediate(spawner.GetObject());
    }
}

TEST_F(DecorTest, SphereSpawnerRespawnsNestedRandomSpawners) {
    // A piece that is itself a random spawner over the plain pieces.
    auto nested = SceneObject::Create("Cluster");
    Configure(nested->AddComponent<RandomSpawner>(), {{"Templates", TWO_TEMPLATES}});
    // Has to be in the scene before the sphere spawner is configured, because the path
    // Templates/Cluster is looked up at that moment.
    Scene().Add(nested, _holder);

    auto& spawner =
        AddDetached<SphereSpawner>("Sphere", {{"Templates", {"Templates/Cluster"}}, {"Count", 5}});
    // The first frame lets the sphere spawn its clusters, and the second leaves room for the
    // clusters' own start. A cluster that filled itself on both occasions without replacing its
    // piece would hold two.
    _engine.Step(2, DT);
    const SceneObject& self = spawner.GetObject();
    ASSERT_EQ(self.ChildCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const SceneObject& cluster = *self.Child(i);
        EXPECT_EQ(cluster.ChildCount(), 1)
            << "each cluster holds exactly one piece, also after its own start";
        // Rules out that the count of one was reached by switching the nested spawner off.
        EXPECT_TRUE(cluster.GetComponent<RandomSpawner>()->Enabled());
    }
}

TEST_F(DecorTest, VerticesSpawnerKeepsVerticesByChance) {
    MeshShape cube;
    cube.Kind = MeshKind::Cube;
    // Taken from the same shape that the renderer gets below, so the number and order of its
    // vertices can serve as the expected result.
    const auto mesh = MeshLibrary::Get(cube);
    ASSERT_TRUE(mesh);
    const int vertexCount = static_cast<int>(mesh->Vertices.size());
    ASSERT_GT(vertexCount, 8) << "the cube repeats corner positions, one per face";

    struct Case {
        float chance;
        int expected;
    } cases[] = {{1.0f, vertexCount}, {0.0f, 0}};
    // Only the two ends of the chance are tried, since there the outcome is certain whatever the
    // random draws are: 1 keeps every vertex and 0 keeps none.
    for (const Case& c : cases) {
        auto obj = SceneObject::Create("Shell");
        obj->GetTransform().SetLocalPosition({1, 2, 3});
        obj->GetTransform().SetLocalScale(glm::vec3(2.0f));
        // The spawner's fields name no mesh, so the vertices have to come from the renderer on the
        // same object.
        obj->AddComponent<MeshRenderer>(cube);
        auto* spawner = &obj->AddComponent<VerticesSpawner>();
        Configure(*spawner, {{"Templates", TWO_TEMPLATES}, {"Chance", c.chance}, {"ScaleMultiplier", 0.5}});
        Scene().Add(obj);
        _engine.Frame(DT);
        ASSERT_EQ(obj->ChildCount(), c.expected) << c.chance;
        EXPECT_FALSE(PivotLeft());
        for (int i = 0; i < c.expected; ++i) {
            const Transform& t = obj->Child(i)->GetTransform();
            // The object is scaled and moved but not turned, so world position is offset plus
            // twice the vertex: (0.5, 0.5, 0.5) would land on (2, 3, 4). Using index i for both
            // also fixes the order, child i standing on vertex i.
            const glm::vec3 expectedPos =
                glm::vec3(1, 2, 3) + 2.0f * mesh->Vertices[static_cast<size_t>(i)].Position;
            EXPECT_NEAR(glm::distance(t.Position(), expectedPos), 0.0f, 1e-4f);
            // Multiplier 0.5 divided by the object's scale 2 gives 0.25 locally, which is 0.5 in
            // the world.
            EXPECT_NEAR(t.LocalScale().x, 0.25f, 1e-5f);
        }
        Scene().DestroyImmediate(*obj);
    }
}

TEST_F(DecorTest, RotatorTurnsAboutLocalUpWithoutInit) {
    auto& rotator = AddDetached<Vantrel::Levels::Objects::Rotator>("Turntable", {{"Speed", 90.0}});
    Transform& t = rotator.GetTransform();
    // The tilt sets local up apart from world up. A turn about the world's Y axis would swing the
    // local up vector round and fail the last check.
    t.SetLocalEulerAngles({30, 0, 0});
    const glm::quat start = t.LocalRotation();
    const glm::vec3 up = t.Up();
    _engine.Step(60, DT);  // a second at 90 degrees a second; it turns from its first frame on
    // Multiplying on the right applies the turn in the object's own space, so Y here is the tilted
    // axis.
    const glm::quat expected = start * glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // of 1 means equal orientation.
    EXPECT_NEAR(std::abs(glm::dot(t.LocalRotation(), expected)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(t.Up(), up), 0.0f, 1e-5f);
}

TEST_F(DecorTest, UWScrollsItsOwnMaterialInstance) {
    auto shared = std::make_shared<MaterialAsset>("Water");
    auto obj = SceneObject::Create("Water");
    MeshShape plane;
    plane.Kind = MeshKind::Plane;
    obj->AddComponent<MeshRenderer>(plane).SetSharedMaterial(shared);
    UW* uw = &obj->AddComponent<UW>();
    uw->ScrollY = 0.25f;
    Scene().Add(obj);
    _engine.Step(120, DT);
    // Read after the frames have run, because the component puts its own instance in place of the
    // asset assigned above.
    const auto instance = obj->GetComponent<MeshRenderer>()->SharedMaterial();
    ASSERT_NE(instance, shared);
    EXPECT_NEAR(Time::TimeSinceStart(), 2.0f, 1e-4f);
    // ScrollX 0.5 over 2 seconds: one full repeat.
    EXPECT_NEAR(instance->TextureOffset().x, 1.0f, 1e-3f);
    EXPECT_NEAR(instance->TextureOffset().y, 0.5f, 1e-3f);
    // Other objects using the asset must not scroll along, so its offset has to stay at zero.
    EXPECT_EQ(shared->TextureOffset(), glm::vec2(0.0f));
}

TEST_F(DecorTest, ChildrenEnablerActivatesEveryDirectChild) {
    auto obj = SceneObject::Create("Group");
    for (int i = 0; i < 3; ++i) {
        // AddChild returns the child it added, which is why SetActive can be chained to switch off
        // the grandchild and not its parent.
        auto& child = obj->AddChild(SceneObject::Create("C" + std::to_string(i)));
        child.SetActive(false);
        child.AddChild(SceneObject::Create("Grandchild")).SetActive(false);
    }
    obj->AddComponent<Vantrel::Tools::ChildrenEnabler>();
    Scene().Add(obj);
    _engine.Frame(DT);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(obj->Child(i)->ActiveSelf());
        EXPECT_FALSE(obj->Child(i)->Child(0)->ActiveSelf()) << "only direct children are switched on";
    }
}

TEST_F(DecorTest, SpeedLinesHideFadesAndShowRestoresAndRestarts) {
    auto obj = SceneObject::Create("SpeedLines");
    auto* particles = &obj->AddComponent<ParticleSystem>();
    particles->RateOverTime = 30.0f;
    particles->StartLifetime = {1.0f, 1.0f};
    // Set before Init, which remembers it as the default. The value differs from 1, so a Show that
    // restored a plain 1 would be noticed.
    particles->SetRateOverTimeMultiplier(0.7f);
    auto* fx = &obj->AddComponent<Vantrel::Fx::SpeedLinesFx>();
    Scene().Add(obj);
    fx->Init();
    EXPECT_FALSE(obj->ActiveSelf());
    EXPECT_FLOAT_EQ(fx->DefaultRateOverTimeMultiplier(), 0.7f);

    fx->Show();
    // Half a second at 30 * 0.7 = 21 particles a second gives about ten. That is shorter than
    // their lifetime of one second, so none has expired yet.
    _engine.Step(30, DT);
    EXPECT_GT(particles->ParticleCount(), 0);
    fx->Hide();
    EXPECT_FLOAT_EQ(particles->RateOverTimeMultiplier(), 0.0f);
    // The object must stay active after Hide, otherwise the lines already out would vanish instead
    // of running to their end.
    EXPECT_TRUE(obj->ActiveSelf());
    const int before = particles->ParticleCount();
    _engine.Frame(DT);
    EXPECT_EQ(particles->ParticleCount(), before) << "lines already out live on, no new ones";

    const float timeBeforeShow = particles->SystemTime();
    fx->Show();
    EXPECT_FLOAT_EQ(particles->RateOverTimeMultiplier(), 0.7f);
    EXPECT_LT(particles->SystemTime(), timeBeforeShow);
    // The exact zero shows that Show starts the system afresh and does not resume from the half
    // second already played.
    EXPECT_FLOAT_EQ(particles->SystemTime(), 0.0f);
}

}  // namespace
