/*
 * Drops the ragdoll figure from the template catalogue into a small physics scene and checks how
 * it gathers its parts, moves as a whole and reports hits. The fixture gives each test its own
 * engine and physics world; Drop places a copy of the figure, Ground adds a floor, and Record
 * turns OnDamage events into a list the test can read after stepping the engine. Most of what is
 * checked depends on Ragdoll::Init having run, so tests that need something set up before it ask
 * Drop to leave it out or copy the figure themselves. The last test checks the list helpers for
 * rigid bodies without a figure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ExtensionMethods.h"
#include "core/PhysicsExtensions.h"
#include "effects/Ragdoll.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "toolkit/TemplateCatalog.h"

using namespace Platform;
using Vantrel::Objects::Ragdoll;
using Vantrel::Objects::RagdollPart;

namespace {

constexpr int GROUND_LAYER = 3;

// One OnDamage event, kept by value so it can be checked after the step that raised it; part is
// the name of the object that was hit.
struct Damage {
    std::string part;
    float speed;
    int layer;
};

class RagdollTest : public ::testing::Test {
protected:
    // Time, the catalogue and the asset caches outlive a single test, so they are cleared before
    // the figure is loaded. Gravity is set here so that falls do not depend on the world's
    // default.
    void SetUp() override {
        Time::Reset();
        Pellomar::TemplateCatalog::Unload();
        AssetDatabase::ClearCache();
        TemplateLoader::ClearCache();
        _world = &PhysicsWorld::For(_engine);
        _world->SetGravity({0, -20, 0});
    }
    void TearDown() override { Pellomar::TemplateCatalog::Unload(); }

    // The figure from the template catalogue, placed with its hip at the given height.
    Ragdoll* Drop(float hipHeight, bool init = true) {
        // A null result means the catalogue has no figure; callers assert on it before going
        // further.
        Ragdoll* source = Pellomar::TemplateCatalog::Get<Ragdoll>();
        if (!source) return nullptr;
        Ragdoll* made = Pellomar::ExtensionMethods::Copy(source);
        // The figure's hip sits 1 unit above its root, so a hip height of 3 puts the root at y =
        // 2.
        made->GetTransform().SetPosition({0, hipHeight - 1.0f, 0});
        if (init) made->Init();
        return made;
    }
    BoxCollider& Ground() {
        SceneObject& o = _engine.GetScene().CreateObject("Ground");
        o.SetLayer(GROUND_LAYER);
        // The box is 1 high and centred at -0.5, which puts its upper face at y = 0; hip heights
        // in the tests are therefore heights above the floor.
        o.GetTransform().SetPosition({0, -0.5f, 0});
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize({20, 1, 20});
        return box;
    }
    void Record(Ragdoll& ragdoll) {
        // The fixture's address is the subscription key, and the handler writes into the fixture's
        // own list.
        ragdoll.OnDamage.Subscribe(EventKey(this),
                                   [this](RagdollPart* part, float speed, int layer, const Collision&) {
                                       _damage.push_back({part->GetObject().Name(), speed, layer});
                                   });
    }
    static float HipY(Ragdoll& r) { return r.Hip->GetTransform().Position().y; }

    Engine _engine;
    PhysicsWorld* _world = nullptr;
    std::vector<Damage> _damage;
};

TEST_F(RagdollTest, CatalogueFigureGathersItsPartsAndHitsTheGround) {
    Ground();
    Ragdoll* ragdoll = Drop(3.0f);
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(ragdoll->Rigidbodies().size(), 11u);
    EXPECT_EQ(ragdoll->Colliders().size(), 11u);
    ASSERT_EQ(ragdoll->RagdollParts().size(), 11u);
    // Parts are initialised by the figure's Init and point back to it, which is how a hit on a
    // limb can reach the figure's OnDamage.
    for (auto& part : ragdoll->RagdollParts()) {
        EXPECT_TRUE(part->IsInited());
        EXPECT_EQ(part->GetRagdoll(), ragdoll);
    }
    for (auto* joint : ragdoll->GetObject().GetComponentsInChildren<SwingJoint>())
        EXPECT_TRUE(joint->IsLinked());

    Record(*ragdoll);
    _engine.Step(120);
    ASSERT_FALSE(_damage.empty());
    EXPECT_EQ(_damage.front().layer, GROUND_LAYER);
    // A resting contact would have hardly any speed; more than 1 shows that the impact of the fall
    // was reported.
    EXPECT_GT(_damage.front().speed, 1.0f);
    // Lying on the ground, limbs still joined.
    EXPECT_LT(HipY(*ragdoll), 0.6f);
    // The floor's upper face is at 0, so a hip below that would have sunk through.
    EXPECT_GT(HipY(*ragdoll), 0.0f);
    const glm::vec3 head = ragdoll->Head->GetTransform().Position();
    EXPECT_LT(glm::distance(head, ragdoll->Hip->GetTransform().Position()), 0.8f);
}

TEST_F(RagdollTest, PushMovesEveryBody) {
    Ragdoll* ragdoll = Drop(1.0f);
    ASSERT_NE(ragdoll, nullptr);
    // Without gravity or a floor, the push is the only thing that sets the figure moving.
    for (auto& body : ragdoll->Rigidbodies()) body->SetUseGravity(false);
    // In this mode the vector is a change of speed, so the figure should travel at about 4 along
    // x. The hip passes 1.5 after 1.5 / 4 = 0.375 seconds.
    ragdoll->AddRagdollForce({4, 0, 0}, ForceMode::VelocityChange);
    _engine.Step(30);
    EXPECT_NEAR(ragdoll->GetSpeed(), 4.0f, 0.5f);
    EXPECT_GT(ragdoll->Hip->GetTransform().Position().x, 1.5f);
    for (auto& part : ragdoll->RagdollParts())
        EXPECT_GT(part->MainRb()->Velocity().x, 3.0f) << part->GetObject().Name();

    ragdoll->AddRagdollTorque({0, 5, 0}, ForceMode::VelocityChange);
    _engine.Step(3);
    EXPECT_GT(ragdoll->Hip->MainRb()->AngularVelocity().y, 1.0f);
}

TEST_F(RagdollTest, VelocityResetsKeepWhatTheyShould) {
    Ragdoll* ragdoll = Drop(5.0f);
    ASSERT_NE(ragdoll, nullptr);
    // No component that a reset should clear starts at zero, so a reset that does nothing would
    // show. The engine is not stepped in this test, so exact comparison is possible.
    auto setMotion = [&] {
        for (auto& body : ragdoll->Rigidbodies()) {
            body->SetVelocity({2, -3, 4});
            body->SetAngularVelocity({0, 1, 0});
        }
    };
    RigidBody& hip = *ragdoll->Hip->MainRb();

    setMotion();
    // Only the x component goes: {2, -3, 4} becomes {0, -3, 4}.
    ragdoll->ResetVelocityX();
    EXPECT_EQ(hip.Velocity(), glm::vec3(0, -3, 4));

    setMotion();
    // Clears linear motion but leaves the spin, unlike Reset below, which clears both.
    ragdoll->ResetVelocity();
    EXPECT_EQ(hip.Velocity(), glm::vec3(0.0f));
    EXPECT_EQ(hip.AngularVelocity(), glm::vec3(0, 1, 0));

    setMotion();
    // SetKinematic returns the figure, so the calls can be chained.
    ragdoll->SetKinematic(false)->Reset();
    for (auto& body : ragdoll->Rigidbodies()) {
        EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));
        EXPECT_EQ(body->AngularVelocity(), glm::vec3(0.0f));
        EXPECT_FALSE(body->IsKinematic());
    }
}

TEST_F(RagdollTest, KinematicFigureHangsStill) {
    Ragdoll* ragdoll = Drop(3.0f);
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(ragdoll->SetKinematic(true), ragdoll);
    for (auto& body : ragdoll->Rigidbodies()) EXPECT_TRUE(body->IsKinematic());
    _engine.Step(30);
    // Kinematic bodies ignore gravity, so the hip must still be at exactly the height Drop gave
    // it.
    EXPECT_FLOAT_EQ(HipY(*ragdoll), 3.0f);
}

TEST_F(RagdollTest, CollisionsBeforeTheRagdollsInitReportNothing) {
    Ground();
    Ragdoll* ragdoll = Drop(2.0f, false);
    ASSERT_NE(ragdoll, nullptr);
    Record(*ragdoll);
    // The parts are initialised by hand while the figure is not, so the figure's missing Init is
    // the only thing left that can keep OnDamage quiet.
    for (auto* part : ragdoll->GetObject().GetComponentsInChildren<RagdollPart>()) part->Init();
    _engine.Step(90);
    EXPECT_TRUE(_damage.empty());
    // Without a subscriber a collision changes nothing either.
    ragdoll->OnDamage.Clear();
    // No expectation follows: this part passes if contacts with no subscriber are handled without
    // trouble.
    ragdoll->Init();
    _engine.Step(10);
}

TEST_F(RagdollTest, BodyHitReportsTheBodysLayer) {
    Ragdoll* ragdoll = Drop(1.0f);
    ASSERT_NE(ragdoll, nullptr);
    // Holds the figure in place so that the crate, dropped from directly above, meets the head
    // first.
    ragdoll->SetKinematic(true);
    Record(*ragdoll);
    // A falling crate whose collider sits on a child with another layer.
    SceneObject& crate = _engine.GetScene().CreateObject("Crate");
    crate.SetLayer(5);
    crate.GetTransform().SetPosition({0, 3.0f, 0});
    crate.AddComponent<RigidBody>();
    SceneObject& shell = _engine.GetScene().CreateObject("Shell", &crate);
    shell.SetLayer(7);
    // The collider belongs to the crate's body although it sits on the child, so a hit could
    // report layer 5 or 7; the body's 5 is expected.
    shell.AddComponent<BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
    _engine.Step(60);
    ASSERT_FALSE(_damage.empty());
    EXPECT_EQ(_damage.front().part, "Head");
    EXPECT_EQ(_damage.front().layer, 5);
}

TEST_F(RagdollTest, IgnoredColliderNeverTouchesTheFigure) {
    BoxCollider& ground = Ground();
    Ragdoll* ragdoll = Drop(2.0f);
    ASSERT_NE(ragdoll, nullptr);
    Record(*ragdoll);
    ragdoll->DisableCollisionWithCollider(ground);
    for (auto& collider : ragdoll->Colliders()) EXPECT_TRUE(_world->IsCollisionIgnored(*collider, ground));
    _engine.Step(40);
    EXPECT_TRUE(_damage.empty());
    // A hip below the floor shows that the figure really passed through it, so the empty damage
    // list is not just a fall that ended early.
    EXPECT_LT(HipY(*ragdoll), -1.0f);
}

TEST_F(RagdollTest, MainPartsAndHead) {
    Ragdoll* ragdoll = Drop(1.0f);
    ASSERT_NE(ragdoll, nullptr);
    struct Case {
        RagdollPart* part;
        bool main, head;
    };
    // The head is both a main part and the head, forearms and upper legs are neither, and a null
    // part must be accepted and answered with false.
    const Case cases[] = {
        {ragdoll->Hip.Get(), true, false},         {ragdoll->Spine.Get(), true, false},
        {ragdoll->Head.Get(), true, true},         {ragdoll->LeftArm.Get(), true, false},
        {ragdoll->RightLeg.Get(), true, false},    {ragdoll->LeftForeArm.Get(), false, false},
        {ragdoll->RightUpLeg.Get(), false, false}, {nullptr, false, false}};
    for (const Case& c : cases) {
        const std::string name = c.part ? c.part->GetObject().Name() : "none";
        EXPECT_EQ(ragdoll->IsMainPart(c.part), c.main) << name;
        EXPECT_EQ(ragdoll->IsHead(c.part), c.head) << name;
    }
}

TEST_F(RagdollTest, InactiveLimbsAreLeftOut) {
    Ragdoll* source = Pellomar::TemplateCatalog::Get<Ragdoll>();
    ASSERT_NE(source, nullptr);
    Ragdoll* ragdoll = Pellomar::ExtensionMethods::Copy(source);
    // Must happen before Init, which gathers the parts. The left upper leg takes the part below it
    // along, so 11 becomes 9.
    ragdoll->GetObject().GetTransform().Find("Hip/LeftUpLeg")->GetObject().SetActive(false);
    ragdoll->Init();
    EXPECT_EQ(ragdoll->Rigidbodies().size(), 9u);
    EXPECT_EQ(ragdoll->Colliders().size(), 9u);
    EXPECT_EQ(ragdoll->RagdollParts().size(), 9u);
}

TEST(PhysicsExtensionsTest, ListsAreChangedInPlaceAndReturned) {
    Engine engine;
    std::vector<Ref<RigidBody>> bodies;
    for (int i = 0; i < 3; ++i)
        bodies.emplace_back(
            &engine.GetScene().CreateObject("B" + std::to_string(i)).AddComponent<RigidBody>());
    // An empty reference in the list has to be skipped by both helpers, not followed.
    bodies.emplace_back();  // a body that is gone
    auto& same = Pellomar::Extensions::PhysicsExtensions::SetKinematic(bodies, true);
    // Comparing addresses proves that the caller's own list came back and not a copy.
    EXPECT_EQ(&same, &bodies);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(bodies[i]->IsKinematic());
    bodies[1]->SetKinematic(false);
    bodies[1]->SetVelocity({1, 2, 3});
    bodies[1]->SetAngularVelocity({3, 2, 1});
    EXPECT_EQ(&Pellomar::Extensions::PhysicsExtensions::ResetVelocity(bodies), &bodies);
    EXPECT_EQ(bodies[1]->Velocity(), glm::vec3(0.0f));
    EXPECT_EQ(bodies[1]->AngularVelocity(), glm::vec3(0.0f));
}

}  // namespace
