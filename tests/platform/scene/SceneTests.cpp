/*
 * Exercises scene objects and their components: hook order, activation, destruction, hierarchy
 * queries, transforms, cloning and membership of the frame loop. Tests build objects in the
 * fixture's scene or detached from it, then advance time through the engine or call the scene
 * directly. Probe logs its hooks as "label:hook" into one shared list, so a test can compare a
 * whole sequence across objects; the fixture empties that list and resets time before a test
 * starts. The cloning tests depend on what Probe and Tuned declare in Reflect, while OneHook
 * counts calls to show who is still being updated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/assets/DataAsset.h"
#include "platform/engine/Engine.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/time/Time.h"

using namespace Platform;

namespace {
// One list for all probes, so the order between objects is visible as well as the order within
// one. Tests clear it midway to drop setup calls and compare just what follows.
std::vector<std::string> g_calls;

class Probe : public Component {
public:
    // Read when a hook runs, not when the probe is added: a hook that ran inside AddComponent
    // would still log the default "probe".
    std::string Label = "probe";
    Ref<Probe> Other;
    Ref<SceneObject> Target;
    std::vector<Ref<Transform>> Points;

    // Object references are declared with Ref and Refs rather than Field, because a clone has to
    // redirect those that point inside the copied tree. A member left out here would start at its
    // default in a clone.
    void Reflect(Reflector& r) override {
        r.Field("Label", Label);
        r.Ref("Other", Other);
        r.Ref("Target", Target);
        r.Refs("Points", Points);
    }
    void OnCreate() override { g_calls.push_back(Label + ":create"); }
    void OnStart() override { g_calls.push_back(Label + ":start"); }
    void OnEnable() override { g_calls.push_back(Label + ":enable"); }
    void OnDisable() override { g_calls.push_back(Label + ":disable"); }
    void OnFrame() override { g_calls.push_back(Label + ":frame"); }
    void OnAfterFrame() override { g_calls.push_back(Label + ":after"); }
    void OnDestroy() override { g_calls.push_back(Label + ":destroy"); }
};
PLATFORM_COMPONENT(Probe);

struct Tuning {
    float Weight = 1.0f;
    std::vector<int> Steps;
    // The visitor is a template parameter, so this plain struct needs no base class. A field not
    // passed to the visitor here is not declared, even though Tuned declares the struct as a
    // whole.
    template <class V>
    void Fields(V& v) {
        v("Weight", Weight);
        v("Steps", Steps);
    }
};
// Carries no data: the clone test compares pointers, so identity is all that matters.
class Settings : public DataAsset {};
struct Service {};

// Declares one field of every kind; FramesSeen is state of its own and not declared.
class Tuned : public Component {
public:
    int Hp = 1;
    glm::vec3 Offset{0.0f};
    Tuning Tune;
    std::shared_ptr<Settings> Config;
    std::shared_ptr<Service> Injected;
    int FramesSeen = 0;

    void Reflect(Reflector& r) override {
        r.Field("Hp", Hp);
        r.Field("Offset", Offset);
        r.Field("Tune", Tune);
        // Asset and injected pointers are shared with a clone, unlike the plain fields above,
        // which are copied by value.
        r.Asset("Config", Config);
        r.Inject(Injected);
    }
};
PLATFORM_COMPONENT(Tuned);

// Counts the calls of the one frame hook it overrides.
template <int Hook>
class OneHook : public Component {
public:
    int Calls = 0;
    // Hook picks the counted call at compile time: 0 is the frame, 1 the fixed step, 2 the
    // after-frame. The other two overrides forward to the base class, so an instance really uses
    // one hook although it overrides all three.
    void OnFrame() override {
        if constexpr (Hook == 0)
            ++Calls;
        else
            Component::OnFrame();
    }
    void OnFixedStep() override {
        if constexpr (Hook == 1)
            ++Calls;
        else
            Component::OnFixedStep();
    }
    void OnAfterFrame() override {
        if constexpr (Hook == 2)
            ++Calls;
        else
            Component::OnAfterFrame();
    }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global and outlives the fixture, so calls from an earlier test would
        // otherwise show up in this one.
        g_calls.clear();
        Time::Reset();
    }
    // The label is set after the component is attached. Tests that check the create call therefore
    // add the probe to a detached or inactive object, where creation is held back until the label
    // is in place.
    Probe& AddProbe(SceneObject& o, const std::string& label) {
        auto& p = o.AddComponent<Probe>();
        p.Label = label;
        return p;
    }
    Engine engine;
    // Must stay below engine: members are initialised in declaration order, and this reference is
    // taken from it.
    Scene& scene = engine.GetScene();
};
}  // namespace

TEST_F(SceneTest, LifecycleRunsCreateEnableStartFrameAfterInOrder) {
    auto tree = SceneObject::Create("root");
    AddProbe(*tree, "a");
    auto child = SceneObject::Create("child");
    AddProbe(*child, "b");
    tree->AddChild(child);
    EXPECT_TRUE(g_calls.empty()) << "detached objects get no lifecycle calls";
    scene.Add(tree);
    // Entering the scene finishes create and enable for the parent before the child begins. Start
    // is absent because it waits for the next frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));
    g_calls.clear();
    engine.Frame(0.016f);
    // Each phase runs over both objects before the next phase begins, so b has started before a
    // gets its first frame call.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"a:start", "b:start", "a:frame", "b:frame", "a:after", "b:after"}));
}

TEST_F(SceneTest, InactiveObjectsAndDisabledComponentsGetNoHooks) {
    auto& o = scene.CreateObject("o");
    // Deactivated before the probe is added, so that even create is held back until the object
    // becomes active.
    o.SetActive(false);
    auto& p = AddProbe(o, "p");
    engine.Frame(0.016f);
    EXPECT_TRUE(g_calls.empty());
    o.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p:create", "p:enable"}));
    p.SetEnabled(false);
    // Cleared after disabling, so that the frame below is judged alone.
    g_calls.clear();
    engine.Frame(0.016f);
    EXPECT_TRUE(g_calls.empty()) << "a disabled component neither starts nor updates";
    p.SetEnabled(true);
    engine.Frame(0.016f);
    // Start was still owed, since no frame had run while the component was enabled. Create is not
    // repeated.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p:enable", "p:start", "p:frame", "p:after"}));
}

TEST_F(SceneTest, DestroyIsDeferredToTheEndOfTheFrame) {
    auto& o = scene.CreateObject("o");
    auto& child = scene.CreateObject("child", &o);
    // The probe sits on the child while the parent is destroyed, so the log shows that destruction
    // reaches down the tree.
    AddProbe(child, "c");
    Ref<SceneObject> handle(&o);
    engine.Frame(0.016f);
    g_calls.clear();
    scene.Destroy(o);
    EXPECT_TRUE(handle);
    EXPECT_EQ(scene.FindRoot("o"), &o) << "still queryable until the end of the frame";
    EXPECT_EQ(o.GetComponentsInChildren<Probe>().size(), 1u);
    // Called directly instead of through a frame, so no frame hooks mix with the disable and
    // destroy calls checked below.
    scene.EndOfFrame(0.0f);
    EXPECT_FALSE(handle) << "a handle to a destroyed object reads as empty";
    EXPECT_EQ(scene.FindRoot("o"), nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:disable", "c:destroy"}));
}

TEST_F(SceneTest, DelayedAndImmediateDestruction) {
    auto& late = scene.CreateObject("late");
    auto& now = scene.CreateObject("now");
    Ref<SceneObject> lateRef(&late), nowRef(&now);
    scene.Destroy(late, 0.5f);
    scene.DestroyImmediate(now);
    EXPECT_FALSE(nowRef);
    engine.Step(20, 0.02f);  // 0.4 s
    EXPECT_TRUE(lateRef);
    // 26 steps of 0.02 s make 0.52 s, past the 0.5 s delay by a full step, so float rounding
    // cannot decide the result.
    engine.Step(6, 0.02f);
    EXPECT_FALSE(lateRef);
}

TEST_F(SceneTest, DestroyInsideFrameHookDoesNotSkipOthers) {
    struct Killer : Component {
        Ref<SceneObject> Victim;
        void OnFrame() override {
            // The handle reads as empty once the victim is gone, which keeps later frames from
            // destroying it again.
            if (Victim) GetObject().GetScene()->DestroyImmediate(*Victim);
        }
    };
    auto& a = scene.CreateObject("a");
    auto& b = scene.CreateObject("b");
    auto& c = scene.CreateObject("c");
    a.AddComponent<Killer>().Victim = Ref<SceneObject>(&b);
    AddProbe(b, "b");
    AddProbe(c, "c");
    engine.Frame(0.016f);
    g_calls.clear();
    engine.Frame(0.016f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:frame", "c:after"}));
}

TEST_F(SceneTest, HierarchyQueries) {
    auto& root = scene.CreateObject("root");
    auto& a = scene.CreateObject("a", &root);
    auto& a1 = scene.CreateObject("a1", &a);
    auto& b = scene.CreateObject("b", &root);
    AddProbe(root, "r");
    AddProbe(a1, "a1");
    AddProbe(b, "b");
    a.SetActive(false);
    auto labels = [](const std::vector<Probe*>& list) {
        std::string s;
        for (auto* p : list) s += p->Label + " ";
        return s;
    };
    // The walk is depth first with parents before children, and by default leaves out the inactive
    // branch under a. With true it returns a1 ahead of b.
    EXPECT_EQ(labels(root.GetComponentsInChildren<Probe>()), "r b ");
    EXPECT_EQ(labels(root.GetComponentsInChildren<Probe>(true)), "r a1 b ");
    // The search begins at the object itself, so a1 finds its own probe, while a has none and goes
    // up to root.
    EXPECT_EQ(a1.GetComponentInParent<Probe>()->Label, "a1");
    EXPECT_EQ(a.GetComponentInParent<Probe>()->Label, "r");
    // A path given to a transform starts below it; one given to the scene starts with the root's
    // name.
    EXPECT_EQ(root.GetTransform().Find("a/a1"), &a1.GetTransform());
    EXPECT_EQ(scene.Find("root/b"), &b);
    EXPECT_FALSE(a1.ActiveInHierarchy());
    EXPECT_TRUE(a1.ActiveSelf());
}

TEST_F(SceneTest, TransformsComposeAndReparentKeepsWorldPose) {
    auto& parent = scene.CreateObject("p");
    auto& child = scene.CreateObject("c", &parent);
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({1, 0, 0});
    // The parent's scale applies to the local offset: 10 + 2 * 1 = 12.
    EXPECT_NEAR(child.GetTransform().Position().x, 12.0f, 1e-5f);
    auto& other = scene.CreateObject("o");
    other.GetTransform().SetPosition({0, 5, 0});
    // True keeps the world pose, so local values are recomputed: y becomes 0 - 5 = -5, and the
    // scale of 2 moves into the child because the new parent has none.
    child.SetParent(&other, true);
    EXPECT_NEAR(child.GetTransform().Position().x, 12.0f, 1e-4f);
    EXPECT_NEAR(child.GetTransform().LocalPosition().y, -5.0f, 1e-4f);
    EXPECT_NEAR(child.GetTransform().LossyScale().x, 2.0f, 1e-4f);
    child.GetTransform().SetForward({1, 0, 0});
    glm::vec3 f = child.GetTransform().Forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);
    EXPECT_NEAR(f.z, 0.0f, 1e-4f);
}

TEST_F(SceneTest, CloneCopiesEveryDeclaredFieldAndStartsUndeclaredStateFresh) {
    auto tmpl = SceneObject::Create("tuned");
    auto& original = tmpl->AddComponent<Tuned>();
    // Every value set here differs from its default, so a field the clone missed would show.
    original.Hp = 7;
    original.Offset = {1, 2, 3};
    original.Tune = {2.5f, {3, 1}};
    original.Config = std::make_shared<Settings>();
    original.Injected = std::make_shared<Service>();
    original.FramesSeen = 9;
    // The enabled flag is not declared in Reflect, yet the clone must carry it.
    original.SetEnabled(false);

    auto clone = Scene::CloneDetached(*tmpl);
    auto* copy = clone->GetComponent<Tuned>();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &original);
    EXPECT_EQ(copy->Hp, 7);
    EXPECT_EQ(copy->Offset, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(copy->Tune.Weight, 2.5f);
    EXPECT_EQ(copy->Tune.Steps, (std::vector<int>{3, 1}));
    EXPECT_EQ(copy->Config, original.Config) << "assets are shared, not copied";
    EXPECT_EQ(copy->Injected, original.Injected);
    EXPECT_EQ(copy->FramesSeen, 0) << "undeclared state starts as in a new component";
    EXPECT_FALSE(copy->Enabled());
    copy->Tune.Steps.push_back(5);
    EXPECT_EQ(original.Tune.Steps.size(), 2u) << "a list is copied, not shared";
}

TEST_F(SceneTest, CloneRemapsInsideReferencesAndKeepsOutsideOnes) {
    auto& outside = scene.CreateObject("outside");
    auto tmpl = SceneObject::Create("template");
    auto part = SceneObject::Create("part");
    auto& partProbe = AddProbe(*part, "part");
    tmpl->AddChild(part);
    auto& rootProbe = AddProbe(*tmpl, "root");
    rootProbe.Other = Ref<Probe>(&partProbe);
    rootProbe.Target = Ref<SceneObject>(&outside);
    // One list holds a reference into the template and one out of it, so the choice to remap must
    // be made per entry.
    rootProbe.Points = {Ref<Transform>(&part->GetTransform()), Ref<Transform>(&outside.GetTransform())};
    part->SetActive(false);

    // The copy is placed under the very object its outside references name; they must still point
    // to that object.
    auto& copy = scene.Instantiate(*tmpl, &outside);
    auto* copyRoot = copy.GetComponent<Probe>();
    ASSERT_NE(copyRoot, nullptr);
    auto* copyPart = copy.FindChild("part");
    ASSERT_NE(copyPart, nullptr);
    EXPECT_EQ(copyRoot->Other.Get(), copyPart->GetComponent<Probe>());
    EXPECT_EQ(copyRoot->Target.Get(), &outside);
    EXPECT_EQ(copyRoot->Points[0].Get(), &copyPart->GetTransform());
    EXPECT_EQ(copyRoot->Points[1].Get(), &outside.GetTransform());
    EXPECT_FALSE(copyPart->ActiveSelf());
    EXPECT_EQ(rootProbe.Other.Get(), &partProbe) << "the template is untouched";
    EXPECT_EQ(copy.Parent(), &outside);
}

// A component that does nothing in any frame hook leaves the loop after its first frame; one that uses
// any of the three keeps getting it, and a left one is not taken back in when it is enabled again.
TEST_F(SceneTest, OnlyComponentsWithAFrameHookStayInTheLoop) {
    auto& object = scene.CreateObject("parts");
    auto& frame = object.AddComponent<OneHook<0>>();
    auto& fixed = object.AddComponent<OneHook<1>>();
    auto& after = object.AddComponent<OneHook<2>>();
    auto& still = object.AddComponent<Tuned>();
    engine.Step(3, 1.0f / 60.0f);
    // Measured after some frames, because a component without hooks leaves the list only after its
    // first one.
    const size_t kept = scene.UpdateListSize();
    // The number of fixed steps depends on accumulated time, so this hook is checked for growth,
    // while the other two must reach exactly 3 + 3 = 6.
    const int fixedSteps = fixed.Calls;
    ASSERT_GT(fixedSteps, 0);
    still.SetEnabled(false);
    still.SetEnabled(true);
    engine.Step(3, 1.0f / 60.0f);
    EXPECT_EQ(scene.UpdateListSize(), kept) << "the plain component stays out";
    EXPECT_EQ(frame.Calls, 6);
    EXPECT_GT(fixed.Calls, fixedSteps);
    EXPECT_EQ(after.Calls, 6);
    object.GetComponent<Tuned>()->SetEnabled(false);
    scene.DestroyImmediate(object);
    // Three and not four: the plain component had already left, so neither disabling nor
    // destroying it may lower the count again.
    EXPECT_EQ(scene.UpdateListSize(), kept - 3);
}

// The marks a clone leaves on its template's parts are gone once it is done: a second clone's
// references go to its own parts, never to the first clone's.
TEST_F(SceneTest, EveryCloneOfATemplateReferencesItsOwnParts) {
    auto tmpl = SceneObject::Create("template");
    auto part = SceneObject::Create("part");
    auto& partProbe = AddProbe(*part, "part");
    tmpl->AddChild(part);
    AddProbe(*tmpl, "root").Other = Ref<Probe>(&partProbe);
    for (int i = 0; i < 2; ++i) {
        auto& copy = scene.Instantiate(*tmpl);
        // Both copies stay in the scene with equal labels, so addresses are compared: a reference
        // into the first copy would look right by name.
        EXPECT_EQ(copy.GetComponent<Probe>()->Other.Get(), copy.FindChild("part")->GetComponent<Probe>())
            << i;
    }
}
