/*
 * Checks which blocks the character reports as entered and left while it is moved over a field. On
 * each frame detection sweeps a box from the character's last position to its present one, updates
 * the set of triggers it touches and raises events for the blocks among them. The fixture collects
 * these events in two lists, and the tests move the character by hand between frames. The last two
 * tests call the geometry and layer helpers directly, without a character.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/GameEvents.h"
#include "field/BaseBlock.h"
#include "field/Character.h"
#include "field/CharacterCollider.h"
#include "field/CollisionUtils.h"
#include "platform/assets/TemplateLoader.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/time/Time.h"
#include "support/FieldBuilder.h"

using namespace Vantrel::Levels::Objects;
using Vantrel::Characters::Character;
using Vantrel::Characters::CharacterCollider;

namespace {

class ContactDetection : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Time::Reset();
        // The events are static and the handlers capture this fixture, so TearDown has to clear
        // them before the fixture is destroyed.
        CharacterCollider::OnBlockTriggerEntered.Subscribe(
            this, [this](Character*, BaseBlock* b) { entered.push_back(b); });
        CharacterCollider::OnBlockTriggerExit.Subscribe(
            this, [this](Character*, BaseBlock* b) { left.push_back(b); });
    }
    void TearDown() override {
        CharacterCollider::OnBlockTriggerEntered.Clear();
        CharacterCollider::OnBlockTriggerExit.Clear();
        Vantrel::GameEvents::ClearAll();
    }

    // A character from the shipped template standing on the field's start block, detection on.
    Character& PlaceCharacter(const FieldTests::BuiltField& f) {
        auto* obj = Platform::TemplateLoader::Instantiate("templates/character.json", scene);
        // A fatal assertion cannot be used in a function that returns a value, so a failed load is
        // only recorded here.
        EXPECT_NE(obj, nullptr);
        auto* c = obj->GetComponent<Character>();
        // The order matters: OnLevelLoaded switches detection on and takes the current position as
        // the start of the first sweep. Placed after it, the character would sweep over the way
        // from its old position.
        c->Init();
        c->SetPosition(StandingPoint(*c, f.Start()));
        c->OnLevelLoaded();
        return *c;
    }
    static glm::vec3 StandingPoint(const Character& c, const BaseBlock* block) {
        // The character's position is its middle, so half its height is added to rest it on the
        // block's position.
        return block->GetTransform().Position() + glm::vec3(0, c.Size().y * 0.5f, 0);
    }
    // The detector keeps colliders and not blocks, so the block's own collider is looked up and
    // compared.
    bool Holds(const CharacterCollider& d, const BaseBlock* block) const {
        auto* trigger = block->GetObject().GetComponent<Platform::Collider>();
        const auto& set = d.CollidedTriggers();
        return std::any_of(set.begin(), set.end(), [&](const auto& r) { return r.Get() == trigger; });
    }
    static bool Has(const std::vector<BaseBlock*>& list, const BaseBlock* b) {
        // Asks for exactly one event. A block reported twice gives false, just like one not
        // reported at all.
        return std::count(list.begin(), list.end(), b) == 1;
    }

    Platform::Engine engine;
    Platform::Scene& scene = engine.GetScene();
    std::vector<BaseBlock*> entered, left;
};

}  // namespace

TEST_F(ContactDetection, StandingStillKeepsTheBlockUnderTheCharacter) {
    auto f = FieldTests::BuildField(scene, "S 1");
    Character& c = PlaceCharacter(f);
    engine.Step(1);
    EXPECT_EQ(entered, std::vector<BaseBlock*>{f.Start()});
    // Thirty further frames must add no event: a contact is reported when it begins, not on every
    // frame it lasts.
    engine.Step(30);
    EXPECT_EQ(entered.size(), 1u);
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(Holds(*c.CharacterCollider(), f.Start()));
    // A box of zero depth, turned towards (1, 1, 1).
    EXPECT_FLOAT_EQ(c.CharacterCollider()->RaycastBoxHalfExtents().z, 0.0f);
    // Equal x, y and z show that the box keeps its diagonal heading when the character has not
    // moved and there is no direction of travel to take.
    glm::vec3 fwd = c.CharacterCollider()->Helper()->Forward();
    EXPECT_NEAR(fwd.x, fwd.y, 1e-4f);
    EXPECT_NEAR(fwd.y, fwd.z, 1e-4f);
}

TEST_F(ContactDetection, BlockCrossedWithinOneFrameIsEnteredAndLeft) {
    auto f = FieldTests::BuildField(scene, "S 1 1 1");
    Character& c = PlaceCharacter(f);
    engine.Step(1);
    entered.clear();
    // Jumps two units in one step, so the character is at no time standing on block 1. Only the
    // sweep between the two positions can find that block.
    c.SetPosition(StandingPoint(c, f.At(2, 0)));
    engine.Step(1);
    EXPECT_TRUE(Has(entered, f.At(1, 0)));
    EXPECT_TRUE(Has(entered, f.At(2, 0)));
    EXPECT_FALSE(Has(entered, f.At(3, 0)));
    EXPECT_TRUE(Has(left, f.Start()));
    // Block 1 is in both lists: it was entered and left within the same frame and is not held
    // afterwards.
    EXPECT_TRUE(Has(left, f.At(1, 0)));
    EXPECT_EQ(left.size(), 2u);
    EXPECT_TRUE(Holds(*c.CharacterCollider(), f.At(2, 0)));
    EXPECT_NEAR(c.CharacterCollider()->RaycastBoxHalfExtents().z, 1.0f, 1e-4f)
        << "half of the two units travelled";
}

TEST_F(ContactDetection, FirstSweepStartsWhereDetectionWasSwitchedOn) {
    auto f = FieldTests::BuildField(scene, "S 1 1");
    auto* obj = Platform::TemplateLoader::Instantiate("templates/character.json", scene);
    auto* c = obj->GetComponent<Character>();
    c->Init();
    c->SetPosition(StandingPoint(*c, f.Start()));
    engine.Step(3);
    EXPECT_TRUE(entered.empty()) << "detection is off until the level loads";
    // Moved while detection is still off. A sweep from the start block would have reported that
    // block and block 1 as well.
    c->SetPosition(StandingPoint(*c, f.At(2, 0)));
    c->OnLevelLoaded();
    engine.Step(1);
    EXPECT_EQ(entered, std::vector<BaseBlock*>{f.At(2, 0)}) << "nothing between the old spot and the new one";
    EXPECT_TRUE(left.empty());
}

TEST_F(ContactDetection, TriggersWithoutTheBlockTagAreTrackedSilently) {
    auto f = FieldTests::BuildField(scene, "S");
    auto& deco = scene.CreateObject("Decoration");
    // Sharing the block's layer lets the decoration through the layer filter, so the missing tag
    // is the only thing that sets it apart.
    deco.SetLayer(f.Start()->GetObject().Layer());
    auto& box = deco.AddComponent<Platform::BoxCollider>();
    box.SetTrigger(true);
    deco.GetTransform().SetPosition(f.Start()->Position() + glm::vec3(0, 0.5f, 0));
    Character& c = PlaceCharacter(f);
    engine.Step(1);
    EXPECT_EQ(entered, std::vector<BaseBlock*>{f.Start()});
    // The start block and the decoration. The set holds both, though only the block raised an
    // event.
    EXPECT_EQ(c.CharacterCollider()->CollidedTriggers().size(), 2u);
    // Far out of reach, so the next frame drops the decoration from the set, again without an
    // event.
    deco.GetTransform().SetPosition({50, 0, 0});
    engine.Step(1);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(c.CharacterCollider()->CollidedTriggers().size(), 1u);
}

TEST_F(ContactDetection, PointWithinColliderAllowsOneHundredthOfAUnit) {
    auto& obj = scene.CreateObject("Box");
    auto& box = obj.AddComponent<Platform::BoxCollider>();  // a unit cube at the origin
    EXPECT_TRUE(Vantrel::Tools::Utils::IsPointWithinCollider(box, {0.2f, 0.1f, 0.0f}));
    // The cube's face is at 0.5. This point is 0.005 outside and passes, the next one is 0.02
    // outside and fails.
    EXPECT_TRUE(Vantrel::Tools::Utils::IsPointWithinCollider(box, {0.505f, 0.0f, 0.0f}));
    EXPECT_FALSE(Vantrel::Tools::Utils::IsPointWithinCollider(box, {0.52f, 0.0f, 0.0f}));
}

TEST_F(ContactDetection, LayerMaskTestReadsTheMaskAsSigned) {
    using Vantrel::Tools::Utils::IsInLayerMask;
    EXPECT_TRUE(IsInLayerMask(3, 1u << 3));
    EXPECT_FALSE(IsInLayerMask(4, 1u << 3));
    // The bit for layer 31 is the sign bit. Read as signed, the masked value is negative and does
    // not count as a hit, even with every bit of the mask set.
    EXPECT_FALSE(IsInLayerMask(31, 0xFFFFFFFFu));
    // 35 modulo 32 is 3, the layer whose bit is set.
    EXPECT_TRUE(IsInLayerMask(35, 1u << 3)) << "the layer wraps modulo 32";
}
