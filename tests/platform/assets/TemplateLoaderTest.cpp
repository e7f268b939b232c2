/*
 * Writes small JSON files to a temporary asset root, loads them as templates or scenes, and checks
 * the resulting object trees. Loading builds a detached tree first, then resolves references by
 * path; lifecycle calls start only once objects enter a scene. Templates are cached by path and
 * cloned wherever they are used, while scene files are built anew on each load. The probe
 * components offer fields of the various kinds a file can fill and count their creation. Captured
 * log errors show what the loader reports and that it carries on.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

#include "platform/assets/TemplateLoader.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Time.h"
#include "support/TempAssetRoot.h"

using namespace Platform;

namespace {

class ProbeTuning : public DataAsset {
public:
    // Differs from the 7 written to the file, so a match proves that the file was read.
    int Strength = 1;
    void Reflect(Reflector& r) override { r.Field("Strength", Strength); }
};

// Counts OnCreate calls over all probes. It is global, so the fixture sets it back to 0 before
// each test.
int g_created = 0;

// Covers the kinds of field the loader treats differently: plain values, references to a
// component, a transform or an object, a list of references, and a shared asset.
class LoaderProbe : public Component {
public:
    int Hp = 1;
    std::string Label;
    Ref<LoaderProbe> Next;
    Ref<Transform> Anchor;
    Ref<SceneObject> Owner;
    std::vector<Ref<SceneObject>> Items;
    std::shared_ptr<ProbeTuning> Tuning;

    // The names are the JSON keys. The call decides how a string in the file is read: as text, as
    // a path to an object in the tree, or as the path of an asset file.
    void Reflect(Reflector& r) override {
        r.Field("Hp", Hp);
        r.Field("Label", Label);
        r.Ref("Next", Next);
        r.Ref("Anchor", Anchor);
        r.Ref("Owner", Owner);
        r.Refs("Items", Items);
        r.Asset("Tuning", Tuning);
    }
    void OnCreate() override { ++g_created; }
};
// Registration is what lets a file name this type under "$type".
PLATFORM_COMPONENT(LoaderProbe);

class OtherProbe : public Component {
public:
    float Weight = 0.0f;
    void Reflect(Reflector& r) override { r.Field("Weight", Weight); }
};
PLATFORM_COMPONENT(OtherProbe);

class TemplateLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        g_created = 0;
    }
    AssetsTest::TempAssetRoot root;
    Engine engine;
    Scene& scene = engine.GetScene();
};

// Gives null for a path that does not exist, so a test can assert on the result before using it.
SceneObject* At(SceneObject& root, const char* path) {
    Transform* t = root.GetTransform().Find(path);
    return t ? t->ObjectPtr() : nullptr;
}

}  // namespace

TEST_F(TemplateLoaderTest, BuildsNestedTreeWithTransformsRefsAndAssets) {
    root.Write("config/tuning.json", R"({"Strength": 7})");
    // Reference paths start at the root of the file, not at the object that holds them: Field's
    // Anchor "Stage" is its own parent. "#LoaderProbe" picks a component on the object, and both
    // "." and an empty path mean the root itself.
    root.Write("templates/level.json", R"({
      "Name": "Level", "Tag": "LevelTag", "Layer": 3,
      "Components": [{"$type": "LoaderProbe", "Label": "root", "Next": "Stage/Field#LoaderProbe",
                      "Owner": ".", "Items": ["Stage", "Stage/Field", ""]}],
      "Children": [
        {"Name": "Stage", "Position": [1, 2, 3], "Rotation": [0, 30, 0], "Scale": [2, 2, 2],
         "Children": [
           {"Name": "Field", "Active": false,
            "Components": [{"$type": "OtherProbe", "Weight": 0.5},
                           {"$type": "LoaderProbe", "Hp": 3, "Anchor": "Stage", "Tuning": "config/tuning.json",
                            "Enabled": false}]}
         ]}
      ]
    })");

    LogCapture log;
    auto level = TemplateLoader::Load("templates/level.json");
    ASSERT_TRUE(level);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(level->Name(), "Level");
    EXPECT_EQ(level->Tag(), "LevelTag");
    EXPECT_EQ(level->Layer(), 3);
    // The loaded tree belongs to no scene, which is also why no probe has been created so far.
    EXPECT_EQ(level->GetScene(), nullptr);

    SceneObject* stage = At(*level, "Stage");
    SceneObject* field = At(*level, "Stage/Field");
    // Guards the dereferences below, so that a missing object fails the test instead of crashing
    // it.
    ASSERT_TRUE(stage && field);
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(stage->GetTransform().LocalPosition(), glm::vec3(1, 2, 3), 1e-5f)));
    EXPECT_NEAR(stage->GetTransform().LocalEulerAngles().y, 30.0f, 1e-3f);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(stage->GetTransform().LocalScale(), glm::vec3(2), 1e-5f)));
    EXPECT_FALSE(field->ActiveSelf());

    auto* rootProbe = level->GetComponent<LoaderProbe>();
    auto* fieldProbe = field->GetComponent<LoaderProbe>();
    ASSERT_TRUE(rootProbe && fieldProbe);
    EXPECT_EQ(rootProbe->Next.Get(), fieldProbe)
        << "a path to an object further down resolves after the build";
    EXPECT_EQ(rootProbe->Owner.Get(), level.get());
    ASSERT_EQ(rootProbe->Items.size(), 3u);
    EXPECT_EQ(rootProbe->Items[0].Get(), stage);
    EXPECT_EQ(rootProbe->Items[1].Get(), field);
    EXPECT_EQ(rootProbe->Items[2].Get(), level.get());
    EXPECT_EQ(fieldProbe->Hp, 3);
    EXPECT_FALSE(fieldProbe->Enabled());
    EXPECT_EQ(fieldProbe->Anchor.Get(), &stage->GetTransform());
    ASSERT_TRUE(fieldProbe->Tuning);
    EXPECT_EQ(fieldProbe->Tuning->Strength, 7);
    EXPECT_FLOAT_EQ(field->GetComponent<OtherProbe>()->Weight, 0.5f);
    EXPECT_EQ(g_created, 0) << "a detached template gets no lifecycle";

    // The same pointer comes back, not an equal copy, so a change to a loaded template would be
    // seen by every later user of that path.
    EXPECT_EQ(TemplateLoader::Load("templates/level.json"), level) << "templates are read once per path";

    SceneObject& copy = scene.Instantiate(*level);
    EXPECT_EQ(g_created, 1) << "only the active root's probe is created; the field is inactive";
    auto* copyProbe = copy.GetComponent<LoaderProbe>();
    // A reference inside the tree has to point into the copy; if it still pointed to the template,
    // changes through it would leak back.
    EXPECT_EQ(copyProbe->Next.Get(), At(copy, "Stage/Field")->GetComponent<LoaderProbe>());
    EXPECT_EQ(copyProbe->Next->Tuning, fieldProbe->Tuning) << "assets stay shared by clones";
}

TEST_F(TemplateLoaderTest, NestedTemplatesAreClonedAndOverridden) {
    root.Write("templates/block.json", R"({
      "Name": "Block", "Tag": "Block",
      "Components": [{"$type": "LoaderProbe", "Hp": 1, "Label": "block", "Anchor": "Visual"}],
      "Children": [{"Name": "Visual"}]
    })");
    // The three entries cover placing a clone, overriding its components, and using it unchanged.
    // The second overrides only Hp and Next of the existing LoaderProbe, and its OtherProbe is
    // added because the block has none.
    root.Write("templates/field.json", R"({
      "Name": "Field",
      "Children": [
        {"Template": "templates/block.json", "Name": "Block 1", "Position": [1, 0, 0]},
        {"Template": "templates/block.json", "Name": "Block 2",
         "Components": [{"$type": "LoaderProbe", "Hp": 2, "Next": "Block 1"}, {"$type": "OtherProbe"}]},
        {"Template": "templates/block.json"}
      ]
    })");

    LogCapture log;
    auto field = TemplateLoader::Load("templates/field.json");
    ASSERT_TRUE(field);
    EXPECT_TRUE(log.Errors().empty());
    // Must hold before the children are fetched by index.
    ASSERT_EQ(field->ChildCount(), 3);
    SceneObject* b1 = field->Child(0);
    SceneObject* b2 = field->Child(1);
    EXPECT_EQ(b1->Name(), "Block 1");
    EXPECT_EQ(b2->Name(), "Block 2");
    EXPECT_EQ(field->Child(2)->Name(), "Block") << "without a name the template's own name stays";
    EXPECT_EQ(b1->Tag(), "Block");
    EXPECT_FLOAT_EQ(b1->GetTransform().LocalPosition().x, 1.0f);

    auto* p1 = b1->GetComponent<LoaderProbe>();
    auto* p2 = b2->GetComponent<LoaderProbe>();
    EXPECT_EQ(b2->GetComponents<LoaderProbe>().size(), 1u) << "an entry of an existing type overrides it";
    EXPECT_EQ(p1->Hp, 1);
    EXPECT_EQ(p2->Hp, 2);
    EXPECT_EQ(p2->Label, "block") << "fields the override leaves out keep the template's values";
    // "Block 1" is a sibling, found from the root of field.json; looked up inside the clone it
    // would not exist.
    EXPECT_EQ(p2->Next.Get(), p1) << "override refs are paths from the outer file's root";
    EXPECT_EQ(p1->Anchor.Get(), &At(*b1, "Visual")->GetTransform()) << "inner refs follow the clone";
    // Each clone's Anchor leads to its own Visual, although both came from one file.
    EXPECT_EQ(p2->Anchor.Get(), &At(*b2, "Visual")->GetTransform());
    EXPECT_NE(b2->GetComponent<OtherProbe>(), nullptr);

    // Comes from the cache, so an override written to the template instead of the clone would show
    // up here as 2.
    auto block = TemplateLoader::Load("templates/block.json");
    EXPECT_EQ(block->GetComponent<LoaderProbe>()->Hp, 1) << "the cached template is untouched by overrides";
}

TEST_F(TemplateLoaderTest, ErrorsNameFileObjectAndFieldAndLoadingGoesOn) {
    // Each child carries a different mistake, and "After" stands last to prove that loading
    // reached the end of the list.
    root.Write("templates/level.json", R"({
      "Name": "Level",
      "Children": [{"Name": "Stage", "Children": [
        {"Name": "Field", "Components": [{"$type": "LoaderProbe", "Hp": "many", "Label": "kept"}]},
        {"Name": "Ghost", "Components": [{"$type": "NoSuchComponent"}, {"$type": "OtherProbe", "Weight": 2}]},
        {"Name": "Old", "children": [], "Components": [{"$type": "OtherProbe", "_weight": 3, "Colour": 1}]},
        42,
        {"Name": "Bad", "Children": "not a list"},
        {"Name": "Pointer", "Components": [{"$type": "LoaderProbe", "Next": "Nowhere/Else"}]},
        {"Name": "Nested", "Template": "templates/missing.json"},
        {"Name": "After"}
      ]}]
    })");

    LogCapture log;
    auto level = TemplateLoader::Load("templates/level.json");
    ASSERT_TRUE(level);
    // The order is checked too. Errors follow the order of the children, except that the
    // unresolved "Next" of Pointer comes last, since references are resolved after the whole tree
    // is built. An entry that is not an object is named by its index, here [3], and the missing
    // template gives two errors: one for the file, one for the object that asked for it.
    const std::vector<std::string> expected = {
        "file 'templates/level.json', object 'Level/Stage/Field', field 'Hp': expected an integer",
        "file 'templates/level.json', object 'Level/Stage/Ghost': unknown component type 'NoSuchComponent'",
        "file 'templates/level.json', object 'Level/Stage/Old': unknown field 'children' (the field is "
        "written "
        "'Children')",
        "file 'templates/level.json', object 'Level/Stage/Old', component 'OtherProbe': unknown field "
        "'_weight' "
        "(the field is written 'Weight')",
        "file 'templates/level.json', object 'Level/Stage/Old', component 'OtherProbe': unknown field "
        "'Colour'",
        "file 'templates/level.json', object 'Level/Stage/[3]': expected a JSON object",
        "file 'templates/level.json', object 'Level/Stage/Bad': field 'Children': expected a list",
        "cannot read asset 'templates/missing.json'",
        "file 'templates/level.json', object 'Level/Stage/Nested': cannot load template "
        "'templates/missing.json'",
        "file 'templates/level.json', object 'Level/Stage/Pointer', field 'Next': no object at path "
        "'Nowhere/Else'",
    };
    EXPECT_EQ(log.Errors(), expected);

    SceneObject* stage = At(*level, "Stage");
    std::vector<std::string> names;
    for (auto& c : stage->Children()) names.push_back(c->Name());
    // The number, Bad and Nested are left out of the tree. An unknown component, an unknown field
    // or a dead reference costs only that part, and the object stays.
    EXPECT_EQ(names, (std::vector<std::string>{"Field", "Ghost", "Old", "Pointer", "After"}));
    EXPECT_EQ(At(*level, "Stage/Field")->GetComponent<LoaderProbe>()->Hp, 1)
        << "a wrong value keeps the default";
    // Label comes after the faulty Hp in the same component and is still read.
    EXPECT_EQ(At(*level, "Stage/Field")->GetComponent<LoaderProbe>()->Label, "kept");
    EXPECT_FLOAT_EQ(At(*level, "Stage/Ghost")->GetComponent<OtherProbe>()->Weight, 2.0f);
    // Compared with a fresh probe, so the check follows the default if that changes.
    EXPECT_FLOAT_EQ(At(*level, "Stage/Old")->GetComponent<OtherProbe>()->Weight, OtherProbe().Weight)
        << "a key written the old way is not read";
}

TEST_F(TemplateLoaderTest, UnusableFilesGiveOneErrorAndNothing) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{ this is not json", "asset 'templates/t.json' is not valid JSON"},
        {"[{\"Name\": \"A\"}]", "file 'templates/t.json': a template holds one root object, not a list"},
        {"\"just a string\"", "file 'templates/t.json': expected an object or a list of objects"},
        {R"({"Name": "Loop", "Children": [{"Template": "templates/t.json"}]})",
         "file 'templates/t.json', object 'Loop/[0]': template 'templates/t.json' includes itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // All cases share one path, so without this the cached result of the previous case would
        // be returned and the new text never read.
        TemplateLoader::ClearCache();
        root.Write("templates/t.json", c.text);
        LogCapture log;
        auto loaded = TemplateLoader::Load("templates/t.json");
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Errors().front(), c.error);
        // The case that includes itself is told apart by its text and is held only to its error
        // message; the others must also return null.
        if (std::string(c.text).find("Loop") == std::string::npos) {
            EXPECT_FALSE(loaded);
        }
    }
}

TEST_F(TemplateLoaderTest, SceneFilesAddEveryRootAfterTheHookRan) {
    root.Write("templates/block.json", R"({"Name": "Block", "Components": [{"$type": "LoaderProbe"}]})");
    // The file holds a list, so paths begin with the name of a root: Game can refer to an object
    // below its neighbour World, which is listed after it.
    root.Write("scenes/game.json", R"([
      {"Name": "Game", "Components": [{"$type": "LoaderProbe", "Label": "game", "Next": "World/Block#LoaderProbe"}]},
      {"Name": "World", "Children": [{"Template": "templates/block.json"}]}
    ])");

    // Starts at a value the counter cannot have, so the later comparison with 0 fails if the hook
    // never runs.
    int createdWhenHookRan = -1;
    size_t rootsInHook = 0;
    // The hook receives the finished roots while they are still detached, the point where a caller
    // can change objects before any OnCreate runs.
    auto roots =
        TemplateLoader::LoadScene("scenes/game.json", scene, [&](const std::vector<SceneObject*>& detached) {
            createdWhenHookRan = g_created;
            rootsInHook = detached.size();
            EXPECT_EQ(detached[0]->GetScene(), nullptr);
        });
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(createdWhenHookRan, 0);
    EXPECT_EQ(rootsInHook, 2u);
    // One probe on Game and one on the Block cloned into World, both created when the roots were
    // added.
    EXPECT_EQ(g_created, 2);
    EXPECT_EQ(scene.Roots().size(), 2u);
    auto* game = scene.Find("Game")->GetComponent<LoaderProbe>();
    EXPECT_EQ(game->Next.Get(), scene.Find("World/Block")->GetComponent<LoaderProbe>());

    auto again = TemplateLoader::LoadScene("scenes/game.json", scene);
    ASSERT_EQ(again.size(), 2u);
    // Compare with templates, where a second load returns the first object.
    EXPECT_NE(again[0], roots[0]) << "scene files are built afresh every time";
}

// A damaged asset is reported once however often it is referenced: every later load answers at once
// from what the first one learned (a damaged configuration used to log again for every level).
TEST(DamagedAssets, AreReportedOnceHoweverOftenTheyAreLoaded) {
    AssetsTest::TempAssetRoot root;
    // Both texts break off in the middle, so neither parses as JSON.
    root.Write("config/Probe.json", R"({"Speed": 3.0,)");
    root.Write("templates/broken.json", R"({"name": "Broken", "children": [)");
    LogCapture log;
    // Thirty loads of three paths may log only three errors. The third path has no file at all, so
    // an absent file is remembered just like a damaged one.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(AssetDatabase::Load<ProbeTuning>("config/Probe.json"), nullptr);
        EXPECT_EQ(TemplateLoader::Load("templates/broken.json"), nullptr);
        EXPECT_EQ(TemplateLoader::Load("templates/missing.json"), nullptr);
    }
    EXPECT_EQ(log.Errors().size(), 3u);
}
