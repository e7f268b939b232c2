/*
 * Checks what happens when a block breaks: its pieces come out of a pool, take the block's
 * material, are thrown by an explosion force and fall away, with a burst effect beside them. Some
 * tests kill a whole block through AddDamage and look at the objects left under it. Others call
 * the force helper on lone bodies, or Break on a bare variant, so that one setting can be measured
 * alone. The physics tests step the engine after the push and read the result from the bodies.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "core/GameEvents.h"
#include "effects/BaseFracturedObject.h"
#include "effects/BreakFracturedObjectFx.h"
#include "effects/ExplosionForce.h"
#include "effects/PiecesPool.h"
#include "field/BaseBlock.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/random/Random.h"
#include "platform/render/scene/MaterialAsset.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/ParticleSystemRenderer.h"
#include "platform/time/Time.h"
#include "presentation/colours/ColorsPreset.h"
#include "support/FieldBuilder.h"

using Vantrel::Fx::BreakFracturedObjectFx;
using Vantrel::Levels::Objects::BaseBlock;

namespace {

class Fracture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Time::Reset();
        // Forces, spins and turns are drawn at random, so a fixed seed makes every run see the
        // same draws.
        Platform::Random::Seed(7);
    }
    void TearDown() override { Vantrel::GameEvents::ClearAll(); }

    // Gravity is off so that the velocity read after a step comes from the explosion alone.
    Platform::RigidBody& Body(const glm::vec3& at) {
        auto& obj = scene.CreateObject("Piece");
        obj.GetTransform().SetPosition(at);
        obj.AddComponent<Platform::BoxCollider>();
        auto& body = obj.AddComponent<Platform::RigidBody>();
        body.SetUseGravity(false);
        return body;
    }

    Platform::Engine engine;
    Platform::Scene& scene = engine.GetScene();
};

}  // namespace

TEST_F(Fracture, DyingBlockThrowsItsPiecesWhichFallAway) {
    auto f = FieldTests::BuildField(scene, "S 1");
    BaseBlock* block = f.At(1, 0);
    Platform::SceneObject& visual = *block->GetObject().FindChild("Visual");
    ASSERT_EQ(block->FracturedObject()->BurstFx(), nullptr) << "an intact block carries no burst";
    auto preset = std::make_shared<Vantrel::Objects::ColorsPreset>();
    auto colour = std::make_shared<Platform::MaterialAsset>("Block colour");
    // With a single material in the preset the block's colour is known, and it must be set up
    // before the hit because the burst is made at the break.
    preset->BaseCubeMaterials = {colour};
    block->SetupColors(preset);
    block->AddDamage(1);
    ASSERT_TRUE(block->IsDead());
    EXPECT_FALSE(visual.ActiveSelf()) << "the intact look goes with the fractured object";
    ASSERT_NE(visual.FindChild("Burst"), nullptr) << "the burst is made at the break";
    EXPECT_TRUE(visual.FindChild("Burst")->ActiveSelf());
    auto* burstRenderer = visual.FindChild("Burst")->GetComponent<Platform::ParticleSystemRenderer>();
    ASSERT_NE(burstRenderer, nullptr);
    EXPECT_EQ(burstRenderer->SharedMaterial(), colour) << "the burst takes the block's colour";

    std::vector<Platform::RigidBody*> pieces;
    // Passing false leaves out inactive objects, so this finds only pieces that the break has
    // switched on.
    for (auto* body : block->GetObject().GetComponentsInChildren<Platform::RigidBody>(false))
        pieces.push_back(body);
    ASSERT_GE(pieces.size(), 4u) << "one variant's pieces, now under the block and active";
    for (auto* body : pieces) EXPECT_FALSE(body->IsKinematic());
    std::vector<float> startY;
    for (auto* body : pieces) startY.push_back(body->GetTransform().Position().y);

    Platform::PhysicsWorld::Current()->SetGravity({0, -20, 0});
    // Long enough for a piece thrown high (or knocked up by a neighbour) to come down past its start.
    engine.Step(400);
    // Each comparison adds 1 for a piece that ended more than one unit below its own start height.
    int fell = 0;
    for (size_t i = 0; i < pieces.size(); ++i)
        fell += pieces[i]->GetTransform().Position().y < startY[i] - 1.0f;
    EXPECT_EQ(fell, static_cast<int>(pieces.size()));
    block->AddDamage(1);
    EXPECT_TRUE(block->IsDead()) << "a dead block breaks once";
}

// A block carries no pieces until it breaks: they come from the pool's stock, which frames refill, and
// they wear the intact block's material.
TEST_F(Fracture, PiecesComeFromThePoolAtTheBreak) {
    using Vantrel::Fx::PiecesPool;
    auto f = FieldTests::BuildField(scene, "S 1");
    BaseBlock* block = f.At(1, 0);
    EXPECT_TRUE(block->GetObject().GetComponentsInChildren<Platform::RigidBody>(true).empty());
    const std::array<std::string, 3> paths{"templates/blocks/pieces_cubes.json",
                                           "templates/blocks/pieces_slabs.json",
                                           "templates/blocks/burst.json"};
    // Three templates need STOCK copies each and a frame makes COPIES_PER_FRAME of them. The
    // integer division drops any remainder, so the count is exact when the total is a multiple of
    // COPIES_PER_FRAME.
    const int fill = static_cast<int>(paths.size()) * PiecesPool::STOCK / PiecesPool::COPIES_PER_FRAME;
    for (int frame = 0; frame < fill; ++frame) engine.Step(1);
    for (const auto& path : paths) EXPECT_EQ(PiecesPool::Ready(path), PiecesPool::STOCK) << path;

    auto* cube =
        block->GetObject().FindChild("Visual")->FindChild("Cube")->GetComponent<Platform::MeshRenderer>();
    block->AddDamage(1);
    // Either kind of pieces may be drawn, so only the sum is certain to be one short. No frame may
    // run between the break and these counts, or the refill would hide what was taken.
    EXPECT_EQ(PiecesPool::Ready(paths[0]) + PiecesPool::Ready(paths[1]), 2 * PiecesPool::STOCK - 1);
    EXPECT_EQ(PiecesPool::Ready(paths[2]), PiecesPool::STOCK - 1) << "the burst is one of the pool's too";
    const auto renderers = block->GetObject().GetComponentsInChildren<Platform::MeshRenderer>(false);
    ASSERT_GE(renderers.size(), 4u);
    for (auto* renderer : renderers) EXPECT_EQ(renderer->SharedMaterial(), cube->SharedMaterial());
}

TEST_F(Fracture, ExplosionPushesOutwardsAndAlwaysUp) {
    struct Case {
        const char* name;
        glm::vec3 offset;  // of the piece from the blast point
    };
    const Case cases[] = {
        {"on the blast point: straight up", {0, 0, 0}},
        {"to the side", {1, 0, 0}},
        {"below and behind", {0, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 blast(10, 0, 0);
        auto& body = Body(blast + c.offset);
        // Equal force bounds fix the strength at 100, while the torque is drawn between -5 and 5.
        Vantrel::Tools::Utils::AddExplosionForceToRigidbody(body, blast, 100, 100, 1.2f, -5, 5);
        engine.Step(1, 0.05f);
        glm::vec3 v = body.Velocity();
        EXPECT_GT(v.y, 0.0f);
        // Normalising a zero vector gives NaN, so a piece on the blast point gets a zero direction
        // instead.
        glm::vec3 d = glm::length(c.offset) > 0 ? glm::normalize(c.offset) : glm::vec3(0);
        // The upward part of the push is 1.2 whatever the height of the piece, and dividing by v.y
        // cancels strength and mass. To the side this gives 1 / 1.2 = 0.833; below and behind, z
        // gives -0.707 / 1.2 = -0.589, still with a rising piece.
        EXPECT_NEAR(v.x / v.y, d.x / 1.2f, 1e-3f);
        EXPECT_NEAR(v.z / v.y, d.z / 1.2f, 1e-3f);
        EXPECT_GT(glm::length(body.AngularVelocity()), 0.0f) << "spun as an impulse";
        // The next piece starts close to the same blast point and must not collide with this one.
        scene.DestroyImmediate(body.GetObject());
    }
}

// The bodies lie 1 and 3 units from the blast, so equal speeds show that the push does not weaken
// with distance.
TEST_F(Fracture, EqualBoundsGiveEveryPieceTheSameStrength) {
    auto& a = Body({1, 0, 0});
    auto& b = Body({0, 0, 3});
    for (auto* body : {&a, &b})
        Vantrel::Tools::Utils::AddExplosionForceToRigidbody(*body, {0, 0, 0}, 50, 50, 1, 0, 0);
    engine.Step(1, 0.05f);
    EXPECT_NEAR(glm::length(a.Velocity()), glm::length(b.Velocity()), 1e-4f);
}

namespace {
// A bare variant: a holder of pieces under a parent, optionally with a body carrying two colliders.
struct Variant {
    Platform::SceneObject* parent;
    Platform::SceneObject* pieces;
    BreakFracturedObjectFx* fx;
};
// Fractured must be set before Init, which hides the pieces. The scene owns all the objects, so
// the returned pointers are valid only until the parent is destroyed.
Variant MakeVariant(Platform::Scene& scene) {
    auto& parent = scene.CreateObject("Fractured");
    auto& holder = scene.CreateObject("Variant", &parent);
    auto& pieces = scene.CreateObject("Pieces", &holder);
    auto& fx = holder.AddComponent<BreakFracturedObjectFx>();
    fx.Fractured = Platform::Ref<Platform::SceneObject>(&pieces);
    fx.Init();
    return {&parent, &pieces, &fx};
}
}  // namespace

TEST_F(Fracture, RandomTurnIsZeroNinetyOrOneEightyDegrees) {
    std::array<int, 4> counts{};
    for (int i = 0; i < 600; ++i) {
        Variant v = MakeVariant(scene);
        v.fx->Break();
        float yaw = glm::degrees(glm::eulerAngles(v.pieces->GetTransform().Rotation()).y);
        // The heading comes from the forward vector because glm's Euler yaw stays within -90 to 90
        // degrees and cannot tell a half turn from none.
        glm::vec3 fwd = v.pieces->GetTransform().Forward();
        int quarter = static_cast<int>(std::lround(std::atan2(fwd.x, fwd.z) / (3.14159265f / 2.0f)));
        (void)yaw;
        // The quarter runs from -2 to 2, and adding 4 before the modulo keeps the index positive.
        // A half turn may read as 2 or -2 and lands in slot 2 both ways; -1 would land in slot 3.
        counts[static_cast<size_t>((quarter + 4) % 4)]++;
        // Break has moved the pieces under the parent, so destroying the parent removes them too.
        scene.DestroyImmediate(*v.parent);
    }
    EXPECT_EQ(counts[3], 0) << "270 degrees is never drawn";
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(counts[static_cast<size_t>(k)], 200, 50) << k * 90 << " degrees";
}

TEST_F(Fracture, VariantSettingsAreHonoured) {
    Variant v = MakeVariant(scene);
    EXPECT_FALSE(v.pieces->ActiveSelf()) << "hidden at start";
    v.fx->RandomRotateAtBurst = false;
    v.fx->UseCustomScaleAtBurst = true;
    v.fx->ScaleAtBurst = {0.5f, 0.5f, 0.5f};
    v.pieces->GetTransform().SetRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
    // One body with two colliders, and one piece whose collider is switched off.
    auto& two = scene.CreateObject("Two", v.pieces);
    // The body is pushed once for each collider it carries, and the one on the child object counts
    // as well. It starts kinematic to show that Break releases it.
    auto& body = two.AddComponent<Platform::RigidBody>();
    body.SetKinematic(true);
    body.SetUseGravity(false);
    two.AddComponent<Platform::BoxCollider>();
    scene.CreateObject("Second", &two).AddComponent<Platform::SphereCollider>();
    auto& idle = scene.CreateObject("Idle", v.pieces);
    auto& idleBody = idle.AddComponent<Platform::RigidBody>();
    idleBody.SetKinematic(true);
    idle.AddComponent<Platform::BoxCollider>();
    idle.SetActive(false);

    // Equal bounds take the chance out of the draw, so the lift can be compared with a single push
    // of 60.
    v.fx->ForceMin = v.fx->ForceMax = 60.0f;
    v.fx->TorqueMin = v.fx->TorqueMax = 0.0f;
    v.fx->Break();
    EXPECT_TRUE(v.pieces->ActiveSelf());
    EXPECT_EQ(v.pieces->Parent(), v.parent) << "under the variant's parent";
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(v.pieces->GetTransform().Rotation()).y), 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v.pieces->GetTransform().LocalScale().x, 0.5f);
    EXPECT_FALSE(body.IsKinematic());
    EXPECT_TRUE(idleBody.IsKinematic()) << "its piece is inactive";

    // Two pushes straight up (the body sits on the blast point): twice one push's lift.
    engine.Step(1, 0.05f);
    // Placed 50 units away so that the two bodies cannot touch. The first body moves through one
    // step more than this one, and without gravity its lift should not change.
    auto& single = Body({50, 0, 0});
    Vantrel::Tools::Utils::AddExplosionForceToRigidbody(single, {50, 0, 0}, 60, 60, 1.2f, 0, 0);
    engine.Step(1, 0.05f);
    EXPECT_NEAR(body.Velocity().y, 2.0f * single.Velocity().y, 1e-3f);
}

TEST_F(Fracture, BurstWithoutLevelParentStaysAndIsTurnedUpright) {
    auto f = FieldTests::BuildField(scene, "S 1");
    BaseBlock* block = f.At(1, 0);
    auto* fractured = block->FracturedObject();
    FieldTests::Fill(*fractured, R"({"IsLevelParentForFx": false})");
    block->GetTransform().SetRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0)));
    block->AddDamage(1);
    Platform::SceneObject* burst = fractured->BurstFx();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->Parent(), &fractured->GetObject());
    EXPECT_TRUE(burst->ActiveSelf());
    glm::quat q = burst->GetTransform().Rotation();
    // A quaternion and its negative are the same rotation, so a w of 1 or -1 means upright. The
    // block's 45 degree tilt would give cos(22.5) = 0.924.
    EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-5f);
}
