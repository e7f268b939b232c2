/*
 * Runs small scenes through the physics world and checks contacts, triggers, layer filters,
 * overlap and ray queries, penetration, forces, joints and loading from data. PhysicsTest gives
 * each of its tests an engine and that engine's world, with helpers that place objects in the
 * scene. A test sets up its objects, advances time with engine.Step, engine.Frame or world->Step,
 * then reads positions or the calls a ContactProbe wrote down. Queries are also made with no step
 * in between, since they must see the current transforms.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/assets/JsonFieldReader.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

using namespace Platform;

namespace {

// Records the contact hooks its object receives.
class ContactProbe : public Component {
public:
    // One entry per hook call, in order: the kind, "+" for enter or "-" for exit, and the other
    // object's name. Comparing the whole list therefore also catches repeated or missing calls.
    std::vector<std::string> Calls;
    // Copies of what the enter hook received; exits add nothing here.
    std::vector<Collision> Collisions;
    void OnTriggerEnter(Collider& other) override { Calls.push_back("trigger+" + other.GetObject().Name()); }
    void OnTriggerExit(Collider& other) override { Calls.push_back("trigger-" + other.GetObject().Name()); }
    void OnCollisionEnter(const Collision& c) override {
        Calls.push_back("collision+" + c.Other->GetObject().Name());
        Collisions.push_back(c);
    }
    void OnCollisionExit(const Collision& c) override {
        Calls.push_back("collision-" + c.Other->GetObject().Name());
    }
};
PLATFORM_COMPONENT(ContactProbe);

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time is global, so whatever an earlier test left in it has to be cleared first.
        Time::Reset();
        world = &PhysicsWorld::For(engine);
        // Set here so that the fall distances below do not hang on the default gravity.
        world->SetGravity({0, -20, 0});
    }

    SceneObject& Object(const std::string& name, glm::vec3 pos, int layer = 0) {
        SceneObject& o = engine.GetScene().CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.SetLayer(layer);
        return o;
    }
    // Without a RigidBody the collider stays where it is put, which is how the tests make grounds
    // and zones.
    BoxCollider& Box(const std::string& name, glm::vec3 pos, glm::vec3 size, bool trigger = false,
                     int layer = 0) {
        SceneObject& o = Object(name, pos, layer);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        return box;
    }
    // A unit cube with a body. On a ground box of height 1 centred at y = 0 it rests at 0.5 + 0.5
    // = 1.0, the height the landing tests look for.
    RigidBody& FallingBox(const std::string& name, glm::vec3 pos, int layer = 0) {
        BoxCollider& box = Box(name, pos, glm::vec3(1.0f), false, layer);
        return box.GetObject().AddComponent<RigidBody>();
    }
    float Y(const Component& c) const { return c.GetTransform().Position().y; }

    Engine engine;
    // Taken from engine in SetUp. Tests go on using it after engine.ResetScene(), so it has to
    // outlast the scene, and settings made on it stay in force.
    PhysicsWorld* world = nullptr;
};

TEST_F(PhysicsTest, FallingBodyLandsOnStaticBoxAndReportsTheCollision) {
    EXPECT_EQ(world->Gravity(), glm::vec3(0, -20, 0));
    BoxCollider& ground = Box("Ground", {0, 0, 0}, {10, 1, 10});
    RigidBody& body = FallingBox("Crate", {0, 4, 0});
    auto& probe = body.GetObject().AddComponent<ContactProbe>();
    auto& groundProbe = ground.GetObject().AddComponent<ContactProbe>();

    engine.Step(20);
    EXPECT_LT(Y(body), 4.0f - 0.5f) << "gravity pulls it down";
    engine.Step(160);
    EXPECT_NEAR(Y(body), 1.0f, 0.05f);
    EXPECT_NEAR(glm::length(body.Velocity()), 0.0f, 0.05f);

    // The crate lies on the ground for many steps, yet enter is reported once. ASSERT guards the
    // indexing of Collisions below.
    ASSERT_EQ(probe.Calls, std::vector<std::string>{"collision+Ground"});
    EXPECT_EQ(groundProbe.Calls, std::vector<std::string>{"collision+Crate"});
    const Collision& hit = probe.Collisions[0];
    EXPECT_EQ(hit.Other, &ground);
    // The ground has a collider but no RigidBody, so only Other is set.
    EXPECT_EQ(hit.OtherBody, nullptr);
    EXPECT_FALSE(hit.Contacts.empty());
    EXPECT_GT(hit.Contacts[0].Normal.y, 0.9f) << "normals point from the other towards this side";
    // Measured as the other side's velocity minus this side's, so a falling crate sees a positive
    // y. A drop of 3 units under gravity 20 gives about sqrt(2 * 20 * 3) = 11, well above the 5
    // asked for.
    EXPECT_GT(hit.RelativeVelocity.y, 5.0f) << "the ground rises towards the falling crate";
    EXPECT_NEAR(groundProbe.Collisions[0].RelativeVelocity.y, -hit.RelativeVelocity.y, 1e-4f);
}

// Every pair of shapes a collider or a body can have meets a pair algorithm that makes contacts: a
// body of each shape lands on a static collider of each shape, and on another body (compound on
// compound), instead of falling through.
TEST_F(PhysicsTest, EveryPairOfShapesCollides) {
    // Each shape reaches 0.5 above and below its centre, so one resting on another sits near y = 1
    // whatever the pair.
    const auto shape = [](SceneObject& o, ColliderShape kind) {
        if (kind == ColliderShape::Box) {
            o.AddComponent<BoxCollider>().SetSize(glm::vec3(1.0f));
        } else if (kind == ColliderShape::Sphere) {
            o.AddComponent<SphereCollider>().SetRadius(0.5f);
        } else {
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.SetRadius(0.5f);
            capsule.SetHeight(2.0f);
            capsule.SetAxis(0);  // lying down, so a falling body rests on it
        }
    };
    const ColliderShape kinds[] = {ColliderShape::Box, ColliderShape::Sphere, ColliderShape::Capsule};
    for (const bool groundIsBody : {false, true})
        for (ColliderShape below : kinds)
            for (ColliderShape above : kinds) {
                // A new engine for each of the 18 combinations, so that no body from an earlier
                // one can touch the next.
                Engine local;
                PhysicsWorld::For(local).SetGravity({0, -20, 0});
                SceneObject& ground = local.GetScene().CreateObject("Ground");
                shape(ground, below);
                // Kinematic, so the ground holds its place against gravity while the pair becomes
                // body against body.
                if (groundIsBody) ground.AddComponent<RigidBody>().SetKinematic(true);
                SceneObject& falling = local.GetScene().CreateObject("Falling");
                falling.GetTransform().SetPosition({0, 3, 0});
                shape(falling, above);
                falling.AddComponent<RigidBody>();
                auto& probe = falling.AddComponent<ContactProbe>();
                local.Step(90);
                const std::string which = std::to_string(static_cast<int>(below)) + " under " +
                                          std::to_string(static_cast<int>(above)) +
                                          (groundIsBody ? ", both bodies" : "");
                // A single entry also shows that the contact was not lost and made again while
                // settling.
                EXPECT_EQ(probe.Calls, std::vector<std::string>{"collision+Ground"}) << which;
                // A body that fell through would be far below the ground by now.
                EXPECT_GT(falling.GetTransform().Position().y, 0.5f) << which;
            }
}

TEST_F(PhysicsTest, TriggerHooksFireOnceOnEnterAndExitOnBothSides) {
    BoxCollider& trigger = Box("Gate", {0, 0, 0}, {1, 1, 1}, true);
    auto& gateProbe = trigger.GetObject().AddComponent<ContactProbe>();
    SceneObject& mover = Object("Mover", {-3, 0, 0});
    mover.AddComponent<SphereCollider>().SetRadius(0.25f);
    // Kinematic, so the body goes where the loop puts its transform and gravity leaves it alone.
    mover.AddComponent<RigidBody>().SetKinematic(true);
    auto& moverProbe = mover.AddComponent<ContactProbe>();

    // Moves from x = -3 to 3 in steps of 0.2. The shapes overlap while |x| is below 0.5 + 0.25 =
    // 0.75, so the mover is inside from -0.6 to 0.6, seven frames, and still only one enter and
    // one exit may come.
    for (int i = 0; i <= 30; ++i) {
        mover.GetTransform().SetPosition({-3.0f + 0.2f * static_cast<float>(i), 0, 0});
        engine.Frame(Time::FixedDeltaTime());
    }
    EXPECT_EQ(gateProbe.Calls, (std::vector<std::string>{"trigger+Mover", "trigger-Mover"}));
    EXPECT_EQ(moverProbe.Calls, (std::vector<std::string>{"trigger+Gate", "trigger-Gate"}));
}

TEST_F(PhysicsTest, DynamicBodyFallsThroughTriggerAndStillLands) {
    Box("Ground", {0, 0, 0}, {10, 1, 10});
    // The zone spans y 2.5 to 3.5. The crate comes to rest with its top at 1.5, clear of it, so
    // the exit must have fired by the end.
    auto& zone = Box("Zone", {0, 3, 0}, {4, 1, 4}, true).GetObject().AddComponent<ContactProbe>();
    RigidBody& body = FallingBox("Crate", {0, 6, 0});
    engine.Step(120);
    EXPECT_EQ(zone.Calls, (std::vector<std::string>{"trigger+Crate", "trigger-Crate"}));
    EXPECT_NEAR(Y(body), 1.0f, 0.05f);
}

TEST_F(PhysicsTest, DisabledColliderLeavesWithoutExitAndDestroyedOneIsForgotten) {
    auto& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true).GetObject().AddComponent<ContactProbe>();
    SceneObject& a = Object("A", {0, 0, 0});
    auto& ca = a.AddComponent<BoxCollider>();
    a.AddComponent<RigidBody>().SetKinematic(true);
    SceneObject& b = Object("B", {0.2f, 0, 0});
    b.AddComponent<BoxCollider>();
    b.AddComponent<RigidBody>().SetKinematic(true);
    engine.Step(2);
    EXPECT_EQ(zone.Calls, (std::vector<std::string>{"trigger+A", "trigger+B"}));

    // Two ways to leave the zone without moving out of it: A's collider is switched off and B's
    // object is destroyed. Neither may report an exit, so the list keeps its two entries.
    ca.SetEnabled(false);
    engine.GetScene().Destroy(b);
    engine.Step(3);
    EXPECT_EQ(zone.Calls.size(), 2u);
    // The old overlap was forgotten, so coming back counts as a new enter.
    ca.SetEnabled(true);
    engine.Step(2);
    EXPECT_EQ(zone.Calls.back(), "trigger+A");
}

TEST_F(PhysicsTest, LayerMatrixAndIgnoredPairsLetBodiesPassThrough) {
    struct Case {
        const char* name;
        bool useLayers;
        bool ignorePair;
        bool lands;
    };
    const Case cases[] = {
        {"collides by default", false, false, true},
        {"layers switched off", true, false, false},
        {"pair ignored", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.ResetScene();
        // Set in every row, not just the one that switches it off, because the world keeps its
        // layer matrix through ResetScene.
        world->SetLayerCollision(3, 4, !c.useLayers);
        BoxCollider& ground = Box("Ground", {0, 0, 0}, {10, 1, 10}, false, 3);
        RigidBody& body = FallingBox("Crate", {0, 3, 0}, 4);
        // The ignored pair is these two colliders, which the next row replaces, so nothing has to
        // be undone.
        if (c.ignorePair) world->IgnoreCollision(ground, *body.GetObject().GetComponent<BoxCollider>());
        engine.Step(90);
        // A crate that landed rests at 1.0; one that passed through is far below 0.9.
        EXPECT_EQ(Y(body) > 0.9f, c.lands) << "y = " << Y(body);
    }
    world->SetLayerCollision(3, 4, true);
    // The pair was set as (3, 4) and is asked for as (4, 3): the order of the layers does not
    // matter.
    EXPECT_TRUE(world->LayersCollide(4, 3));
}

TEST_F(PhysicsTest, IgnoringAPairThatAlreadyTouchesSeparatesItAndRestoringCatchesItAgain) {
    BoxCollider& ground = Box("Ground", {0, 0, 0}, {10, 1, 10});
    // Starts at its resting height, so the pair is touching from the outset.
    RigidBody& body = FallingBox("Crate", {0, 1, 0});
    auto& crate = *body.GetObject().GetComponent<BoxCollider>();
    engine.Step(30);
    EXPECT_NEAR(Y(body), 1.0f, 0.05f);
    world->IgnoreCollision(ground, crate);
    // Asked with the colliders swround, since an ignored pair has no order.
    EXPECT_TRUE(world->IsCollisionIgnored(crate, ground));
    engine.Step(10);
    // The crate had come to rest, so ignoring the pair must also set it moving again. At 0.8 its
    // lower face is already inside the ground.
    EXPECT_LT(Y(body), 0.8f);
    // Restored while the two overlap; the contact has to be found again without the crate leaving
    // first.
    world->IgnoreCollision(ground, crate, false);
    engine.Step(60);
    EXPECT_GT(Y(body), 0.5f) << "pushed back out instead of falling on";
}

// A 15x15 field of "Block" triggers one unit apart, as a level lays them out.
class FieldTest : public PhysicsTest {
protected:
    void SetUp() override {
        // Must run first: it sets world and the gravity.
        PhysicsTest::SetUp();
        for (int x = 0; x < 15; ++x)
            for (int z = 0; z < 15; ++z) {
                // Blocks are 0.9 wide at a spacing of 1, which leaves gaps of 0.1, and their top
                // faces lie at y = 0.25. The queries below are built on these numbers.
                BoxCollider& b = Box("B" + std::to_string(x) + "_" + std::to_string(z), {x, 0, z},
                                     {0.9f, 0.5f, 0.9f}, true, 8);
                b.GetObject().SetTag("Block");
            }
        // Two objects off the field for the filters: a trigger on layer 9, and a solid box on
        // layer 8, the layer the blocks use.
        Box("Decoration", {20, 0, 0}, {1, 1, 1}, true, 9).GetObject().SetTag("Untagged");
        Box("Wall", {20, 0, 5}, {1, 1, 1}, false, 8);
    }
    // Returns the names of the colliders found, with half as half extents. The names are sorted so
    // that the tests do not depend on the order in which the world reports hits.
    std::vector<std::string> Query(glm::vec3 center, glm::vec3 half, glm::quat rot = glm::quat(1, 0, 0, 0),
                                   std::uint32_t mask = ALL_LAYERS, bool triggers = true, int capacity = 16) {
        std::vector<Collider*> buffer(static_cast<size_t>(capacity));
        // n counts the entries written to buffer, so it must not exceed capacity or the loop below
        // would read past the end.
        int n = world->OverlapBox(center, half, rot, buffer.data(), capacity, mask, triggers);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) names.push_back(buffer[static_cast<size_t>(i)]->GetObject().Name());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A block reaches 0.45 from its centre. The sweep spans x 1.8 to 4.2, so it touches blocks 2 to 4
// but stops short of block 1, which ends at 1.45, and block 5, which begins at 4.55. The box above
// the field has its underside at 0.36 - 0.1 = 0.26, against tops at 0.25.
TEST_F(FieldTest, OverlapBoxFindsTouchedTriggersAndSkipsNearMisses) {
    using V = std::vector<std::string>;
    // Standing on block (2,3): a flat box (no depth) at its standing point.
    EXPECT_EQ(Query({2, 0.2f, 3}, {0.25f, 0.1f, 0.0f}), V{"B2_3"});
    // A sweep along +x across three blocks.
    EXPECT_EQ(Query({3, 0.2f, 3}, {1.2f, 0.1f, 0.1f}), (V{"B2_3", "B3_3", "B4_3"}));
    // The gap between two blocks is 0.1 wide: a thin box in its middle touches neither.
    EXPECT_EQ(Query({2.5f, 0.0f, 3}, {0.02f, 0.1f, 0.1f}), V{});
    // Just above the field (0.01 clear of the top faces): a near miss, not an overlap.
    EXPECT_EQ(Query({5, 0.36f, 5}, {0.3f, 0.1f, 0.3f}), V{});
    // Turned 45 degrees the same thin box reaches the diagonal neighbours' corners.
    glm::quat turn = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    // The turned box ends near x 7.71, z 6.29, inside B8_6, which starts at x 7.55 and ends at z
    // 6.45. It passes about 0.07 from the corners of the blocks beside the centre one, more than
    // its half thickness of 0.02.
    EXPECT_EQ(Query({7, 0, 7}, {1.0f, 0.1f, 0.02f}, turn), (V{"B6_8", "B7_7", "B8_6"}));
}

TEST_F(FieldTest, OverlapBoxHonoursMasksTriggersAndCapacity) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Query({20, 0, 0}, {0.6f, 0.6f, 0.6f}), V{"Decoration"});
    // The decoration is on layer 9, so a mask holding just layer 8 hides it.
    EXPECT_EQ(Query({20, 0, 0}, {0.6f, 0.6f, 0.6f}, glm::quat(1, 0, 0, 0), 1u << 8), V{});
    // The wall is solid, so leaving triggers out does not hide it; the blocks on the same layer
    // would vanish, as the next query shows.
    EXPECT_EQ(Query({20, 0, 5}, {0.6f, 0.6f, 0.6f}, glm::quat(1, 0, 0, 0), 1u << 8, false), V{"Wall"});
    EXPECT_EQ(Query({0, 0, 0}, {0.6f, 0.6f, 0.6f}, glm::quat(1, 0, 0, 0), ALL_LAYERS, false), V{});
    // The box covers 7 x 7 = 49 blocks, far more than the four places in the buffer.
    EXPECT_EQ(Query({7, 0, 7}, {3, 1, 3}, glm::quat(1, 0, 0, 0), ALL_LAYERS, true, 4).size(), 4u)
        << "never more than the buffer holds";
    Collider* none[1];
    // With no room the answer is 0 although blocks are there: the result is the number written,
    // not the number found.
    EXPECT_EQ(world->OverlapBox({7, 0, 7}, {3, 1, 3}, glm::quat(1, 0, 0, 0), none, 0), 0);
}

TEST_F(FieldTest, OverlapBoxSeesMovedAndDisabledCollidersWithoutAStep) {
    using V = std::vector<std::string>;
    SceneObject* block = engine.GetScene().FindRoot("B0_0");
    // No step follows, so the query itself has to notice the new position.
    block->GetTransform().SetPosition({30, 0, 30});
    EXPECT_EQ(Query({30, 0, 30}, {0.1f, 0.1f, 0.1f}), V{"B0_0"});
    block->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(Query({30, 0, 30}, {0.1f, 0.1f, 0.1f}), V{});
    block->GetComponent<BoxCollider>()->SetEnabled(true);
    block->GetTransform().SetLocalScale({0.1f, 1, 1});
    // Scaled to a tenth, the block reaches only x 30.045, while the query begins at 30.1. At full
    // width it would reach 30.45 and be found.
    EXPECT_EQ(Query({30.2f, 0, 30}, {0.1f, 0.1f, 0.1f}), V{}) << "a scale change reshapes the volume";
}

TEST_F(PhysicsTest, ClosestPointIsThePointItselfInsideAndOnTheSurfaceOutside) {
    BoxCollider& box = Box("Box", {1, 0, 0}, {2, 2, 2});
    SceneObject& sphereObject = Object("Sphere", {0, 5, 0});
    auto& sphere = sphereObject.AddComponent<SphereCollider>();
    sphere.SetRadius(1.0f);
    SceneObject& capsuleObject = Object("Capsule", {0, -5, 0});
    auto& capsule = capsuleObject.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.5f);
    // The height takes in the rounded ends, and the capsule stands along y by default: from a
    // centre at y = -5 it reaches down to -5 - 1.5 = -6.5.
    capsule.SetHeight(3.0f);

    struct Case {
        const char* name;
        const Collider* collider;
        glm::vec3 point, expected;
    };
    const Case cases[] = {
        {"inside box", &box, {1.5f, 0.2f, -0.3f}, {1.5f, 0.2f, -0.3f}},
        {"box face", &box, {5, 0.5f, 0}, {2, 0.5f, 0}},
        {"box corner", &box, {5, 5, 5}, {2, 1, 1}},
        {"box 0.005 out", &box, {2.005f, 0, 0}, {2, 0, 0}},
        {"inside sphere", &sphere, {0.1f, 5.2f, 0}, {0.1f, 5.2f, 0}},
        {"sphere surface", &sphere, {0, 5, 3}, {0, 5, 1}},
        {"capsule side", &capsule, {2, -5.5f, 0}, {0.5f, -5.5f, 0}},
        {"capsule end", &capsule, {0, -10, 0}, {0, -6.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glm::vec3 p = c.collider->ClosestPoint(c.point);
        EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-4f);
    }

    // What the contact detector's "within" test relies on: 0.005 out is within 1e-4 squared, 0.02 is not.
    auto within = [&](glm::vec3 p) {
        // For a point inside, ClosestPoint gives the point back, so d is zero and the point counts
        // as within.
        glm::vec3 d = box.ClosestPoint(p) - p;
        return glm::dot(d, d) < 1e-4f;
    };
    // 0.005 squared is 0.000025, below 0.0001; 0.02 squared is 0.0004, above it.
    EXPECT_TRUE(within({2.005f, 0, 0}));
    EXPECT_FALSE(within({2.02f, 0, 0}));

    // Turned and scaled objects: the volume turns and stretches with them.
    box.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    // The quarter turn lays the box's local x along world y, so doubling local x makes it reach 2
    // up and down while its reach along world x stays 1.
    box.GetTransform().SetLocalScale({2, 1, 1});
    EXPECT_NEAR(glm::distance(box.ClosestPoint({1, 5, 0}), glm::vec3(1, 2, 0)), 0.0f, 1e-4f);
    // The extents are half sizes along the world axes, taken after turning and scaling.
    ColliderBounds b = box.GetBounds();
    EXPECT_NEAR(b.Extents.x, 1.0f, 1e-4f);
    EXPECT_NEAR(b.Extents.y, 2.0f, 1e-4f);
    ColliderBounds cb = capsule.GetBounds();
    EXPECT_NEAR(cb.Extents.y, 1.5f, 1e-4f);
}

TEST_F(PhysicsTest, ComputePenetrationSaysHowFarToMoveTheFirstCollider) {
    BoxCollider& a = Box("A", {0, 0, 0}, {1, 1, 1});
    BoxCollider& b = Box("B", {0, 0, 0}, {1, 1, 1});
    SceneObject& s = Object("S", {0, 0, 0});
    auto& sphere = s.AddComponent<SphereCollider>();
    sphere.SetRadius(0.5f);
    glm::quat id(1, 0, 0, 0);
    glm::vec3 dir;
    float dist = 0.0f;

    // The poses come from the arguments, not from the objects, which all sit at the origin. Half
    // widths 0.5 + 0.5 less the distance 0.75 leave an overlap of 0.25, and a moves along -x, away
    // from b.
    ASSERT_TRUE(PhysicsWorld::ComputePenetration(a, {0, 0, 0}, id, b, {0.75f, 0, 0}, id, dir, dist));
    EXPECT_NEAR(dist, 0.25f, 1e-3f);
    EXPECT_NEAR(glm::distance(dir, glm::vec3(-1, 0, 0)), 0.0f, 1e-3f);

    // The sphere comes first, so the direction is the one that lifts it: 0.5 + 0.5 - 0.9 = 0.1
    // upwards.
    ASSERT_TRUE(PhysicsWorld::ComputePenetration(sphere, {0, 0.9f, 0}, id, a, {0, 0, 0}, id, dir, dist));
    EXPECT_NEAR(dist, 0.1f, 1e-3f);
    EXPECT_NEAR(glm::distance(dir, glm::vec3(0, 1, 0)), 0.0f, 1e-3f);

    EXPECT_FALSE(PhysicsWorld::ComputePenetration(a, {0, 0, 0}, id, b, {1.1f, 0, 0}, id, dir, dist));
    // dist still held 0.1 from the call before, so a miss has to write the zero.
    EXPECT_EQ(dist, 0.0f);
}

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderItMaySee) {
    Box("Near", {0, 0, 5}, {1, 1, 1}, false, 2);
    Box("Far", {0, 0, 10}, {1, 1, 1}, false, 3);
    Box("Ghost", {0, 0, 2}, {1, 1, 1}, true, 2);
    RaycastHit hit;
    // The direction has length 2, yet the distance comes back in world units: the near face is at
    // 5 - 0.5 = 4.5. Ghost stands in front but is a trigger, which the last argument leaves out.
    ASSERT_TRUE(world->Raycast({0, 0, 0}, {0, 0, 2}, 100.0f, hit, ALL_LAYERS, false));
    EXPECT_EQ(hit.HitCollider->GetObject().Name(), "Near");
    EXPECT_NEAR(hit.Distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.Point.z, 4.5f, 1e-3f);
    // The normal points back towards where the ray came from.
    EXPECT_NEAR(hit.Normal.z, -1.0f, 1e-3f);

    ASSERT_TRUE(world->Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, hit));
    EXPECT_EQ(hit.HitCollider->GetObject().Name(), "Ghost") << "triggers count unless excluded";
    // The mask holds just layer 3, so the ray passes Ghost and Near on layer 2.
    ASSERT_TRUE(world->Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, hit, 1u << 3));
    EXPECT_EQ(hit.HitCollider->GetObject().Name(), "Far");
    // The front face of Far is at 9.5, beyond the reach of 4.
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}, 4.0f, hit, 1u << 3));
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 1, 0}, 100.0f, hit));
    // A zero direction points nowhere, so it counts as a miss.
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 0}, 100.0f, hit));
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsTheirUnitsSay) {
    // Without gravity the pushes are all that changes the velocity.
    world->SetGravity({0, 0, 0});
    const float dt = Time::FixedDeltaTime();
    struct Case {
        ForceMode mode;
        float expected;  // x velocity after one step for a push of 4 on a body of mass 2
    };
    // Force and Impulse are divided by the mass, 4 / 2 = 2, while Acceleration and VelocityChange
    // take the 4 as it is. Force and Acceleration also act over the length of the step, hence the
    // dt.
    const Case cases[] = {{ForceMode::Force, 2.0f * dt},
                          {ForceMode::Acceleration, 4.0f * dt},
                          {ForceMode::Impulse, 2.0f},
                          {ForceMode::VelocityChange, 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        engine.ResetScene();
        RigidBody& body = FallingBox("Crate", {0, 0, 0});
        body.SetMass(2.0f);
        engine.Step(1);
        body.AddForce({4, 0, 0}, c.mode);
        // AddForce only stores the push, so the velocity stays at zero until the world steps.
        EXPECT_EQ(body.Velocity().x, 0.0f) << "pushes act at the next step";
        world->Step(dt);
        EXPECT_NEAR(body.Velocity().x, c.expected, 1e-4f);
        body.AddTorque({0, 1, 0}, c.mode);
        world->Step(dt);
        // Just the sign is checked, since the gain also depends on the body's inertia.
        EXPECT_GT(body.AngularVelocity().y, 0.0f);
    }
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirTransformUntilReleased) {
    RigidBody& body = FallingBox("Piece", {0, 5, 0});
    body.SetKinematic(true);
    engine.Step(20);
    // Gravity has no hold on a kinematic body, however many steps pass.
    EXPECT_FLOAT_EQ(Y(body), 5.0f);
    body.SetKinematic(false);
    // Pushed along z right after release, to show that the body takes both gravity and forces
    // again.
    body.AddForce({0, 0, 10}, ForceMode::VelocityChange);
    engine.Step(20);
    EXPECT_LT(Y(body), 4.0f);
    EXPECT_GT(body.GetTransform().Position().z, 1.0f);

    // Placed at x = 5, away from the piece that is still falling.
    RigidBody& floating = FallingBox("Balloon", {5, 5, 0});
    floating.SetUseGravity(false);
    engine.Step(20);
    EXPECT_FLOAT_EQ(Y(floating), 5.0f);
    floating.SetVelocity({1, 0, 0});
    engine.Step(10);
    EXPECT_GT(floating.GetTransform().Position().x, 5.0f);
    floating.Sleep();
    EXPECT_TRUE(floating.IsSleeping());
    // Sleep stops the body at once, with no step in between.
    EXPECT_EQ(floating.Velocity(), glm::vec3(0.0f));
}

TEST_F(PhysicsTest, ChildCollidersMoveWithTheBodyOfTheirAncestor) {
    SceneObject& root = Object("Root", {0, 3, 0});
    RigidBody& body = root.AddComponent<RigidBody>();
    SceneObject& child = engine.GetScene().CreateObject("Foot", &root);
    child.GetTransform().SetLocalPosition({0, -1, 0});
    // The collider is added to a child after the body exists on the root, so the body must take in
    // shapes that come later and lower down.
    auto& foot = child.AddComponent<SphereCollider>();
    foot.SetRadius(0.5f);
    EXPECT_EQ(foot.AttachedBody(), &body);
    Box("Ground", {0, 0, 0}, {10, 1, 10});
    engine.Step(120);
    // The foot rests at 0.5 + 0.5 = 1.0. The root has no shape of its own and is carried 1 above
    // it, at 2.0.
    EXPECT_NEAR(child.GetTransform().Position().y, 1.0f, 0.05f);
    EXPECT_NEAR(Y(body), 2.0f, 0.05f);
}

TEST_F(PhysicsTest, SwingJointHoldsAHangingBodyAtItsAnchor) {
    RigidBody& upper = FallingBox("Upper", {0, 5, 0});
    // Held in place, so the upper box is the fixed point the lower one hangs from.
    upper.SetKinematic(true);
    RigidBody& lower = FallingBox("Lower", {0, 4, 0});
    auto& joint = lower.GetObject().AddComponent<SwingJoint>();
    joint.SetConnectedBody(Ref<RigidBody>(&upper));
    // In the lower body's own space: half a unit up is y = 4.5, the face where the two boxes meet.
    joint.SetAnchor({0, 0.5f, 0});
    joint.SetTwistAxis({0, 1, 0});
    engine.Step(60);
    EXPECT_TRUE(joint.IsLinked());
    EXPECT_NEAR(Y(lower), 4.0f, 0.1f);
    // Taking away the connected body must break the link, and the lower box then falls freely
    // instead of hanging from nothing.
    upper.SetEnabled(false);
    engine.Step(30);
    EXPECT_FALSE(joint.IsLinked());
    EXPECT_LT(Y(lower), 3.0f);
}

TEST_F(PhysicsTest, CollidersAndBodiesComeFromDataAndClones) {
    auto prefab = SceneObject::Create("Prefab");
    auto* entry = ComponentRegistry::Find("BoxCollider");
    ASSERT_NE(entry, nullptr);
    auto component = entry->create();
    const Json boxData = Json::parse(R"({"Size": [2, 1, 3], "IsTrigger": true, "Center": [0, 0.5, 0]})");
    JsonFieldReader reader(boxData, "test");
    // The component is made by its registered name and filled by Reflect from JSON, so this covers
    // the path from data to collider without a scene file.
    component->Reflect(reader);
    ASSERT_TRUE(reader.Ok());
    prefab->AttachComponent(component);
    auto body = ComponentRegistry::Find("RigidBody")->create();
    const Json bodyData = Json::parse(R"({"Mass": 3, "IsKinematic": true})");
    JsonFieldReader bodyReader(bodyData, "test");
    body->Reflect(bodyReader);
    prefab->AttachComponent(body);

    SceneObject& copy = engine.GetScene().Instantiate(*prefab);
    auto* box = copy.GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Size(), glm::vec3(2, 1, 3));
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_FLOAT_EQ(copy.GetComponent<RigidBody>()->Mass(), 3.0f);
    // One, not two: the prefab is outside the scene, so its collider and body are not in the
    // world; only those of the copy are.
    EXPECT_EQ(world->ColliderCount(), 1);
    EXPECT_EQ(world->BodyCount(), 1);
    Collider* hits[2];
    // This spot is inside only if both Center and Size survived the copy. Raised by 0.5, the box
    // spans y 0 to 1 and z -1.5 to 1.5; without the offset its top would be at 0.5, below the
    // query.
    EXPECT_EQ(world->OverlapBox({0, 0.9f, 1.4f}, {0.05f, 0.05f, 0.05f}, glm::quat(1, 0, 0, 0), hits, 2), 1);
    // Takes effect without a step, so the counts are zero straight away.
    engine.GetScene().DestroyImmediate(copy);
    EXPECT_EQ(world->ColliderCount(), 0);
    EXPECT_EQ(world->BodyCount(), 0);
}

TEST(PhysicsWorldLifetime, EachEngineHasItsOwnWorld) {
    PhysicsWorld* first = nullptr;
    {
        Engine engine;
        first = PhysicsWorld::Current();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(&PhysicsWorld::For(engine), first);
        // Gravity and a collider are left behind as marks that the next engine's world must not
        // show.
        first->SetGravity({0, -1, 0});
        engine.GetScene().CreateObject("Box").AddComponent<BoxCollider>();
        EXPECT_EQ(first->ColliderCount(), 1);
    }
    Engine next;
    // Compares contents and not addresses, because a new world may be placed where an old one was.
    EXPECT_EQ(PhysicsWorld::Current()->ColliderCount(), 0);
    EXPECT_NE(PhysicsWorld::Current()->Gravity(), glm::vec3(0, -1, 0));
}

}  // namespace
