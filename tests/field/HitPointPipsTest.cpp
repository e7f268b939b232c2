#include <gtest/gtest.h>

#include "field/BaseBlock.h"
#include "field/HitPointPips.h"
#include "platform/engine/Engine.h"
#include "platform/render/scene/MeshLibrary.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"
#include "support/FieldBuilder.h"

using Vantrel::Levels::Objects::HitPointPips;

namespace {

size_t PipVertices() {
    Platform::MeshShape pip;
    pip.Kind = Platform::MeshKind::Cylinder;
    pip.Radius = 0.085f;
    pip.Height = 0.03f;
    pip.Segments = 12;
    return Platform::MeshLibrary::Get(pip)->Vertices.size();
}

int ActivePipObjects(const Platform::SceneObject& pips) {
    int active = 0;
    for (const auto& child : pips.Children()) active += child->ActiveSelf() ? 1 : 0;
    return active;
}

}  // namespace

// At rest a block's pips are one mesh of as many pips as it has hit points; a hit plays on pip objects
// of their own and hands back to the one mesh of the new count once it has played.
TEST(HitPointPips, OneMeshAtRestAndObjectsOnlyWhileAHitPlays) {
    Platform::Time::Reset();
    Platform::Engine engine;
    auto f = FieldTests::BuildField(engine.GetScene(), "S 3");
    auto* block = f.At(1, 0);
    block->SetupColors(nullptr);
    Platform::SceneObject& pipsObject = *block->GetObject().FindChild("Visual")->FindChild("Pips");
    auto* pips = pipsObject.GetComponent<HitPointPips>();
    auto* renderer = pipsObject.GetComponent<Platform::MeshRenderer>();
    ASSERT_NE(pips, nullptr);
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->Enabled());
    ASSERT_NE(renderer->Mesh(), nullptr);
    EXPECT_EQ(renderer->Mesh()->Vertices.size(), 3 * PipVertices());
    EXPECT_TRUE(pipsObject.Children().empty()) << "no pip objects before a hit";

    block->AddDamage(1);
    EXPECT_TRUE(pips->Animating());
    EXPECT_FALSE(renderer->Enabled()) << "the pip objects stand in for the mesh while the hit plays";
    EXPECT_EQ(ActivePipObjects(pipsObject), 3) << "the lost pip shrinks away beside the two left";

    engine.Step(30, 1.0f / 60.0f);
    EXPECT_FALSE(pips->Animating());
    EXPECT_TRUE(renderer->Enabled());
    EXPECT_EQ(renderer->Mesh()->Vertices.size(), 2 * PipVertices());
    EXPECT_EQ(ActivePipObjects(pipsObject), 0);
    EXPECT_EQ(pips->Shown(), 2);
}
