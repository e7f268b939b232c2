#include <gtest/gtest.h>

#include "platform/assets/JsonFieldReader.h"
#include "platform/engine/Engine.h"
#include "platform/render/scene/MergedMesh.h"
#include "platform/render/scene/MeshRenderer.h"
#include "platform/render/scene/RenderWorld.h"
#include "platform/scene/Json.h"
#include "platform/scene/Transform.h"

using namespace Platform;

namespace {

std::shared_ptr<MaterialAsset> Coloured(const char* name, glm::vec4 colour) {
    auto m = std::make_shared<MaterialAsset>(name);
    m->SetColour(colour);
    return m;
}

// A block like the hard one: a body and two studs of a darker material, below one root.
SceneObject& MakeBlock(Scene& scene, glm::vec3 at, const std::shared_ptr<MaterialAsset>& body,
                       const std::shared_ptr<MaterialAsset>& stud) {
    SceneObject& root = scene.CreateObject("Block");
    root.GetTransform().SetPosition(at);
    auto part = [&](const char* name, MeshKind kind, glm::vec3 position, std::shared_ptr<MaterialAsset> m) {
        SceneObject& child = scene.CreateObject(name);
        // Parenting comes first, so the position set next counts from the root and the part moves
        // along when the block stands elsewhere.
        child.GetTransform().SetParent(&root.GetTransform(), false);
        child.GetTransform().SetLocalPosition(position);
        MeshShape shape;
        shape.Kind = kind;
        shape.Radius = 0.05f;
        child.AddComponent<MeshRenderer>(shape).SetSharedMaterial(std::move(m));
    };
    part("Body", MeshKind::Cube, {0.0f, -0.6f, 0.0f}, body);
    part("Stud0", MeshKind::Sphere, {-0.4f, 0.0f, 0.4f}, stud);
    part("Stud1", MeshKind::Sphere, {0.4f, 0.0f, 0.4f}, stud);
    // Added last, when the parts already exist. The test calls neither Merge() nor an engine step
    // before gathering.
    root.AddComponent<MergedMesh>();
    return root;
}

}  // namespace

TEST(MergedMesh, DrawsThePartsAsOneMeshInPlaceWithTheirColours) {
    Engine engine;
    Scene& scene = engine.GetScene();
    const auto body = Coloured("Body", {0.8f, 0.8f, 0.4f, 1.0f});
    const auto stud = Coloured("Stud", {0.4f, 0.2f, 0.4f, 1.0f});
    SceneObject& a = MakeBlock(scene, {0.0f, 0.0f, 0.0f}, body, stud);
    MakeBlock(scene, {3.0f, 0.0f, 0.0f}, body, stud);

    const SceneFrame frame = RenderWorld::Gather(scene);
    // Stops the test here on a wrong count, because the lines below index items 0 and 1.
    ASSERT_EQ(frame.Items.size(), 2u) << "one item per block, the parts are off";
    EXPECT_EQ(frame.Items[0].MeshKey, frame.Items[1].MeshKey) << "equal blocks share the geometry";
    EXPECT_EQ(frame.Items[0].Material, body);

    const MeshData& merged = *frame.Items[0].Mesh;
    MeshShape cube, sphere;
    cube.Kind = MeshKind::Cube;
    sphere.Kind = MeshKind::Sphere;
    sphere.Radius = 0.05f;
    EXPECT_EQ(merged.TriangleCount(),
              MeshLibrary::Get(cube)->TriangleCount() + 2 * MeshLibrary::Get(sphere)->TriangleCount());
    // Parts sit where they stood relative to the root, and the studs carry their colour over the body's.
    int studVertices = 0;
    for (const Vertex& v : merged.Vertices) {
        // A stud is centred at y = 0 with radius 0.05, so its lowest vertex is at -0.05 and the
        // limit of -0.06 takes in whole studs.
        if (v.Position.y > -0.06f) {
            ++studVertices;
            EXPECT_NEAR(std::abs(v.Position.x), 0.4f, 0.051f);
            // Vertex colour is the stud's colour divided by the body's: 0.4 / 0.8 = 0.5, 0.2 / 0.8
            // = 0.25, 0.4 / 0.4 = 1. Multiplied by the body material it gives the stud's colour
            // back, and body vertices stay at 1.
            EXPECT_NEAR(v.Colour.r, 0.5f, 1e-5f);
            EXPECT_NEAR(v.Colour.g, 0.25f, 1e-5f);
            EXPECT_NEAR(v.Colour.b, 1.0f, 1e-5f);
        } else {
            EXPECT_EQ(v.Colour, glm::vec4(1.0f));
        }
    }
    EXPECT_EQ(studVertices, 2 * static_cast<int>(MeshLibrary::Get(sphere)->Vertices.size()));

    // Merging again (a clone of a merged block) finds nothing left to merge and keeps the mesh.
    const std::string key = frame.Items[0].MeshKey;
    a.GetComponent<MergedMesh>()->Merge();
    EXPECT_EQ(RenderWorld::Gather(scene).Items[0].MeshKey, key);
}

// A renderer keeps what the library gave for its shape; every way of changing the shape must drop it.
TEST(MeshRendererShape, MeshKeyAndBoundsFollowEveryChangeOfShape) {
    Engine engine;
    SceneObject& object = engine.GetScene().CreateObject("Thing");
    MeshShape small;
    small.Kind = MeshKind::Cube;
    small.Size = glm::vec3(1.0f);
    auto& renderer = object.AddComponent<MeshRenderer>(small);
    const auto first = renderer.Mesh();
    const std::string firstKey = renderer.MeshKey();
    EXPECT_NEAR(renderer.LocalBounds().Max.x, 0.5f, 1e-6f);

    MeshShape wide = small;
    wide.Size = glm::vec3(4.0f, 1.0f, 1.0f);
    renderer.SetShape(wide);
    EXPECT_NE(renderer.Mesh(), first);
    EXPECT_NE(renderer.MeshKey(), firstKey);
    EXPECT_NEAR(renderer.LocalBounds().Max.x, 2.0f, 1e-6f);

    // Data read into the fields (a template, the editor) changes the shape behind the renderer's back.
    const Json fields = Json::parse(R"({"Mesh": "Sphere", "Radius": 3.0})");
    JsonFieldReader reader(fields, "test");
    renderer.Reflect(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_NEAR(renderer.LocalBounds().Max.y, 3.0f, 1e-4f);
    EXPECT_EQ(renderer.MeshKey().rfind("Sphere:", 0), 0u) << renderer.MeshKey();

    // Equal shapes share one mesh; a named mesh registered late is found once it exists.
    MeshShape again = wide;
    EXPECT_EQ(MeshLibrary::Get(again), MeshLibrary::Get(wide));
    renderer.SetNamedMesh("test/late");
    EXPECT_EQ(renderer.Mesh(), nullptr);
    EXPECT_EQ(renderer.MeshKey(), "");
    MeshLibrary::Register("test/late", MeshLibrary::Get(small));
    EXPECT_EQ(renderer.Mesh(), first);
    EXPECT_EQ(renderer.MeshKey(), "named:test/late");
}
