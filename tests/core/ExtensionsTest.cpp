/*
 * Covers the general helpers: number and angle functions, cloning and removal of scene objects,
 * list picks, ranges, enum and axis tools, and access to fields and methods by name. Marker and
 * Path are small components that give the helpers something to copy, search for and reflect on,
 * while Sparse and Dense supply values for the enum tools. The fixture gives each test its own
 * engine and scene, with time reset and the random seed fixed. Scene objects marked for
 * destruction go when a frame runs, so tests that check removal step the engine themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Axis.h"
#include "core/EnumTools.h"
#include "core/ExtensionMethods.h"
#include "core/FloatRange.h"
#include "core/ReflectionsExtensions.h"
#include "core/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Json.h"
#include "platform/time/Time.h"

using namespace Platform;
using namespace Pellomar;
namespace Ext = Pellomar::ExtensionMethods;
namespace Refl = Pellomar::Extensions::ReflectionsExtensions;

namespace {

// Carries one reflected number, which shows whether a clone took its data along.
class Marker : public Component {
public:
    int Id = 0;
    void Reflect(Reflector& r) override { r.Field("_id", Id); }
};
PLATFORM_COMPONENT(Marker);

// Offers three reflected fields and two methods callable by name; `_rolls` is not declared, so its
// values are reached through Roll.
class Path : public Component, public Extensions::ReflectedMethods {
public:
    float Roll(int index) const { return _rolls.at(static_cast<size_t>(index)); }
    int calls = 0;
    void Reflect(Reflector& r) override {
        r.Field("_looped", _looped);
        r.Field("_resolution", _resolution);
        r.Ref("_target", _target);
    }
    void ReflectMethods(Extensions::MethodReflector& m) override {
        m.Method("InvalidateCache", [this](const Extensions::MethodArgs&) {
            ++calls;
            return std::any();
        });
        // any_cast<int> throws unless the argument holds exactly an int, and `at` throws when it
        // is missing.
        m.Method("GetRoll", [this](const Extensions::MethodArgs& args) {
            return std::any(Roll(std::any_cast<int>(args.at(0))));
        });
    }

private:
    bool _looped = false;
    int _resolution = 20;
    Ref<Marker> _target;
    std::vector<float> _rolls{0.0f, 45.0f};
};
PLATFORM_COMPONENT(Path);

// Big sets the top bit of an unsigned value; read as a signed 32-bit number it would be negative
// and sort before Zero.
enum class Sparse : unsigned { Zero = 0, Big = 0x80000000u, One = 1 };
enum class Dense { None, A, B };

class ExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Random::Seed(7);
    }
    Engine engine;
    Scene& scene = engine.GetScene();
};

}  // namespace

// Both specialisations must stand before the tests that use them, since a template must be
// specialised before its first use.
template <>
struct Pellomar::EnumValues<Sparse> {
    // Listed out of numeric order, so the enum test also shows that GetValues sorts.
    static std::vector<Sparse> Get() { return {Sparse::Big, Sparse::One, Sparse::Zero}; }
};
template <>
struct Platform::EnumNames<Dense> {
    static std::span<const char* const> Get() {
        // The array is static because the returned span merely points to it and would dangle
        // otherwise.
        static constexpr const char* NAMES[] = {"None", "A", "B"};
        return NAMES;
    }
};

TEST_F(ExtensionsTest, NumbersAndAngles) {
    // A gap equal to the tolerance does not count as equal; the comparison is strict.
    EXPECT_FALSE(Ext::EqualTo(0.0f, 0.5f, 0.5f));
    EXPECT_TRUE(Ext::EqualTo(0.0f, 0.25f, 0.5f));
    EXPECT_TRUE(Ext::EqualTo(1234.5f, 1234.5f));
    EXPECT_FALSE(Ext::EqualTo(1.0f, 1.00001f));
    EXPECT_EQ(Ext::Abs(-3), 3);
    EXPECT_FLOAT_EQ(Ext::Abs(-2.5f), 2.5f);
    // The bounds are crossed here: 3 is below the lower bound 5 and above the upper bound 1, and
    // the result 1 shows which one wins.
    EXPECT_FLOAT_EQ(Ext::Clamp(3.0f, 5.0f, 1.0f), 1.0f) << "upper bound first";
    EXPECT_FLOAT_EQ(Ext::Clamp(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Ext::Clamp(0.3f), 0.3f);

    struct HeadingCase {
        glm::vec3 dir;
        float angle;
    };
    // Headings run from 0 at +X through 90 at -Z to 270 at +Z; Y plays no part, and a zero
    // direction gives 0.
    for (auto c : {HeadingCase{{1, 0, 0}, 0}, HeadingCase{{0, 0, -1}, 90}, HeadingCase{{-1, 5, 0}, 180},
                   HeadingCase{{0, 0, 1}, 270}, HeadingCase{{0, 0, 0}, 0}})
        EXPECT_NEAR(Ext::XZDirectionToAngle(c.dir), c.angle, 1e-3f) << c.dir.x << "," << c.dir.z;

    struct DiffCase {
        float from, to;
        bool abs;
        float result;
    };
    // The result is from minus to, shifted by one full turn at most: 10 - 350 = -340 becomes 20,
    // and 350 - 10 = 340 becomes -20. A half turn comes out as +180 both ways, and 720 loses one
    // turn to give 360.
    for (auto c : {DiffCase{10, 350, false, 20}, DiffCase{350, 10, false, -20}, DiffCase{350, 10, true, 20},
                   DiffCase{0, 180, false, 180}, DiffCase{180, 0, false, 180}, DiffCase{-180, 0, true, 180},
                   DiffCase{720, 0, false, 360}, DiffCase{30, 10, false, 20}})
        EXPECT_FLOAT_EQ(Ext::AngleDifferenceBetween(c.from, c.to, c.abs), c.result)
            << c.from << " -> " << c.to;
    // Works on each axis alone: 10 - 350 gives 20, 350 - 10 gives -20 and so 20 in absolute form,
    // and 0 - 180 gives 180.
    EXPECT_EQ(Ext::AngleDifferenceBetween(glm::vec3(10, 350, 0), glm::vec3(350, 10, 180), true),
              glm::vec3(20, 20, 180));
}

TEST_F(ExtensionsTest, CopyClonesBesideTheSourceWithItsNameAndActivation) {
    auto& parent = scene.CreateObject("parent");
    auto& source = scene.CreateObject("Source", &parent);
    source.GetTransform().SetLocalPosition({1, 2, 3});
    auto& marker = source.AddComponent<Marker>();
    marker.Id = 9;
    source.SetActive(false);

    // With no more arguments, the copy goes under the source's parent and is made active.
    SceneObject* copy = Ext::Copy(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), &parent);
    EXPECT_EQ(copy->Name(), "Source");
    EXPECT_TRUE(copy->ActiveSelf()) << "active although the source is not";
    EXPECT_EQ(copy->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));

    auto& other = scene.CreateObject("other");
    // Given a component, Copy clones its whole object and returns the matching component on the
    // clone; here the new parent and the inactive state are passed in.
    Marker* copiedMarker = Ext::Copy(&marker, &other.GetTransform(), false);
    ASSERT_NE(copiedMarker, nullptr);
    EXPECT_NE(copiedMarker, &marker);
    EXPECT_EQ(copiedMarker->Id, 9);
    EXPECT_EQ(copiedMarker->GetObject().Parent(), &other);
    EXPECT_FALSE(copiedMarker->GetObject().ActiveSelf());

    auto templ = SceneObject::Create("Template");
    SceneObject* fromTemplate = Ext::Copy(templ.get());
    ASSERT_NE(fromTemplate, nullptr) << "a detached template goes into the running scene";
    EXPECT_EQ(fromTemplate->GetScene(), &scene);
}

TEST_F(ExtensionsTest, GuardedOperationsLogTheirFixedLines) {
    LogCapture log;
    EXPECT_EQ(Ext::Copy(static_cast<SceneObject*>(nullptr)), nullptr);
    EXPECT_EQ(Ext::Copy(static_cast<Marker*>(nullptr)), nullptr);
    Ext::Destroy(nullptr);
    Ext::DestroySceneObject(nullptr);
    EXPECT_TRUE(Ext::GetChildren(static_cast<Transform*>(nullptr)).empty());
    Ext::DestroyChildren(static_cast<Transform*>(nullptr));
    // One line per call above, in call order, so a guard that logged twice or not at all would
    // show.
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{
                  "Null prefab", "Null prefab", "Can't destroy null obj", "Can't destroy null component",
                  "Can't get children from null component", "Can't remove children from null component"}));
}

TEST_F(ExtensionsTest, ChildrenAreListedSearchedAndRemoved) {
    auto& root = scene.CreateObject("root");
    auto& a = scene.CreateObject("a", &root);
    auto& b = scene.CreateObject("b", &root);
    auto& deep = scene.CreateObject("target", &a);
    auto& direct = scene.CreateObject("target", &root);
    b.AddComponent<Marker>();
    root.SetActive(false);

    auto children = Ext::GetChildren(&root.GetTransform());
    // The direct children are a, b and the outer "target"; the one below a is not counted.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], &a.GetTransform());
    root.AddComponent<Marker>();
    auto markers = Ext::GetChildren(static_cast<const Marker*>(root.GetComponent<Marker>()));
    // One slot for each child, null where the child has no Marker, so positions match the
    // children. The root's own Marker is not among them.
    EXPECT_EQ(markers, (std::vector<Marker*>{nullptr, b.GetComponent<Marker>(), nullptr}));

    EXPECT_EQ(Ext::RecursiveFindChild(&root.GetTransform(), "target"), &deep.GetTransform())
        << "depth-first: the deep match in an earlier sibling wins";
    // The search starts below the given transform, so the root does not find itself.
    EXPECT_EQ(Ext::RecursiveFindChild(&root.GetTransform(), "root"), nullptr);
    (void)direct;

    Ext::DestroyChildren(&root.GetTransform());
    EXPECT_EQ(root.ChildCount(), 0) << "at once, though destruction waits for the end of the frame";
    EXPECT_FALSE(a.ActiveInHierarchy()) << "detached children of an inactive parent do not wake up";
    engine.Frame(0.016f);
    // After the frame, root is the one scene root left; the detached children are gone.
    EXPECT_EQ(scene.Roots().size(), 1u);

    auto& doomed = scene.CreateObject("doomed");
    Ext::Destroy(&doomed, 0.5f);
    engine.Frame(0.25f);
    EXPECT_EQ(scene.Roots().size(), 2u);
    // 0.25 + 0.3 = 0.55 seconds have now passed, beyond the delay of 0.5.
    engine.Frame(0.3f);
    EXPECT_EQ(scene.Roots().size(), 1u);
}

TEST_F(ExtensionsTest, ListPicks) {
    std::vector<int> empty;
    // On an empty list each pick returns the default value, 0 here, and the list is left empty.
    EXPECT_EQ(Ext::LastValue(empty), 0);
    EXPECT_EQ(Ext::RandomValue(empty), 0);
    EXPECT_EQ(Ext::PickUpRandomValue(empty), 0);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(Ext::PickUpFirst(empty), 0);
    EXPECT_EQ(Ext::PickUpLast(empty), 0);

    std::vector<int> twice{5, 5};
    EXPECT_EQ(Ext::PickUpRandomValue(twice), 5);
    EXPECT_EQ(twice, std::vector<int>{5}) << "only the first occurrence goes";

    std::vector<std::string> words{"a", "b", "c"};
    EXPECT_EQ(Ext::LastValue(words), "c");
    EXPECT_EQ(Ext::PickUpFirst(words), "a");
    EXPECT_EQ(Ext::PickUpLast(words), "c");
    EXPECT_EQ(words, std::vector<std::string>{"b"});
    std::array<int, 3> arr{1, 2, 3};
    int v = Ext::RandomValue(arr);
    EXPECT_TRUE(v >= 1 && v <= 3);
    std::string joined;
    Ext::ForEach(std::vector<std::string>{"x", "y"}, [&](const std::string& s) { joined += s; });
    EXPECT_EQ(joined, "xy");
}

TEST_F(ExtensionsTest, FloatRangeEnumsAndAxes) {
    // Starts inside out, with Min at the largest float and Max at the lowest, so the first value
    // compared replaces both.
    FloatRange r = FloatRange::ExtremeValues();
    EXPECT_FLOAT_EQ(r.Min, 3.4028235e38f);
    EXPECT_FLOAT_EQ(r.Max, -3.4028235e38f);
    r.CompareMin(2.5f);
    r.CompareMax(2.5f);
    EXPECT_EQ(r.Min, 2.5f);
    EXPECT_EQ(r.Max, 2.5f);
    EXPECT_EQ(r.Difference(), 0.0f);
    FloatRange span{1.0f, 2.0f};
    for (int i = 0; i < 100; ++i) {
        float x = span.Random();
        ASSERT_TRUE(x >= 1.0f && x <= 2.0f);
    }
    FloatRange read;
    std::string error;
    ASSERT_TRUE(ReadJson(Json::parse(R"({"Min": -1, "Max": 4})"), read, error)) << error;
    EXPECT_EQ(read.Difference(), 5.0f);

    // The zero value is left out unless false is passed.
    EXPECT_EQ(EnumTools::GetValues<Dense>(), (std::vector<Dense>{Dense::A, Dense::B}));
    EXPECT_EQ(EnumTools::GetValues<Dense>(false), (std::vector<Dense>{Dense::None, Dense::A, Dense::B}));
    EXPECT_EQ(EnumTools::GetValues<Sparse>(), (std::vector<Sparse>{Sparse::One, Sparse::Big}));
    EXPECT_EQ(EnumTools::GetValues<Axis>(), (std::vector<Axis>{Axis::X, Axis::Y, Axis::Z}));

    EXPECT_EQ(AxisExtensions::ToVec3(Axis::X), glm::vec3(1, 0, 0));
    EXPECT_EQ(AxisExtensions::ToVec3(Axis::Y), glm::vec3(0, 1, 0));
    EXPECT_EQ(AxisExtensions::ToVec3(Axis::Z), glm::vec3(0, 0, 1));
    EXPECT_EQ(AxisExtensions::ToVec3(Axis::None), glm::vec3(0));
    // A number that names no axis is treated like None.
    EXPECT_EQ(AxisExtensions::ToVec3(static_cast<Axis>(42)), glm::vec3(0));
}

TEST_F(ExtensionsTest, NamedAccessThroughReflectedDeclarations) {
    auto& o = scene.CreateObject("path");
    auto& path = o.AddComponent<Path>();
    auto& marker = o.AddComponent<Marker>();

    // Both name and type must match the declaration; a miss, or a null object, gives the type's
    // default value.
    EXPECT_EQ(Refl::GetPrivateValue<int>(&path, "_resolution"), 20);
    EXPECT_EQ(Refl::GetPrivateValue<float>(&path, "_resolution"), 0.0f)
        << "another type reads as the default";
    EXPECT_EQ(Refl::GetPrivateValue<int>(&path, "_nothing"), 0);
    EXPECT_FALSE(Refl::GetPrivateValue<bool>(static_cast<Path*>(nullptr), "_looped"));

    Refl::SetPrivateValue(&path, "_looped", true);
    EXPECT_TRUE(Refl::GetPrivateValue<bool>(&path, "_looped"));
    Refl::SetPrivateValue(&path, "_looped", 3);  // wrong type: ignored
    Refl::SetPrivateValue(&path, "_missing", 3);
    EXPECT_TRUE(Refl::GetPrivateValue<bool>(&path, "_looped"));

    Refl::SetPrivateValue(&path, "_target", Ref<Marker>(&marker));
    EXPECT_EQ(Refl::GetPrivateValue<Ref<Marker>>(&path, "_target").Get(), &marker);
    EXPECT_FALSE(Refl::GetPrivateValue<Ref<Path>>(&path, "_target"))
        << "a reference of another type is not found";

    Refl::InvokePrivateMethod(&path, "InvalidateCache");
    Refl::InvokePrivateMethod(&path, "NoSuchMethod");
    // Just the known name ran the method; the unknown one did nothing.
    EXPECT_EQ(path.calls, 1);
    EXPECT_FLOAT_EQ(Refl::InvokePrivateMethod<float>(&path, "GetRoll", {std::any(1)}), 45.0f);
    EXPECT_EQ(Refl::InvokePrivateMethod<float>(&path, "NoSuchMethod"), 0.0f);
    EXPECT_EQ(Refl::InvokePrivateMethod<std::string>(&marker, "GetRoll"), "") << "no methods declared";
}

TEST_F(ExtensionsTest, GameHelpers) {
    using namespace Vantrel::Tools;
    std::vector<int> items{1, 2, 3, 4, 5};
    auto clone = Utils::Clone(items);
    EXPECT_EQ(clone, items);
    EXPECT_EQ(Utils::Clone(glm::vec3(1, 2, 3)), glm::vec3(1, 2, 3));

    auto sample = Utils::GetRandomItemsFromList(items, 3);
    ASSERT_EQ(sample.size(), 3u);
    // std::unique detects equal neighbours alone, so the sample is sorted first to bring repeats
    // together.
    std::sort(sample.begin(), sample.end());
    EXPECT_EQ(std::unique(sample.begin(), sample.end()), sample.end()) << "no repetition";
    // Asking for 9 of 5 gives all 5, and a negative count gives none.
    EXPECT_EQ(Utils::GetRandomItemsFromList(items, 9).size(), 5u);
    EXPECT_TRUE(Utils::GetRandomItemsFromList(items, -1).empty());
    auto shuffled = Utils::ShuffleList(items);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, items);
    EXPECT_EQ(items, (std::vector<int>{1, 2, 3, 4, 5})) << "the input stays";
    EXPECT_TRUE(Utils::ShuffleList(std::vector<int>{}).empty());

    auto& top = scene.CreateObject("top");
    auto& mid = scene.CreateObject("mid", &top);
    auto& low = scene.CreateObject("low", &mid);
    auto& bodyTop = top.AddComponent<Marker>();
    EXPECT_EQ(Utils::GetRigidBody<Marker>(&low), &bodyTop) << "nearest ancestor";
    auto& bodyLow = low.AddComponent<Marker>();
    EXPECT_EQ(Utils::GetRigidBody<Marker>(&low), &bodyLow) << "own first";
    EXPECT_EQ(Utils::GetRigidBody<Path>(&low), nullptr);

    // Left and Right move along X, Bottom and Top along Z, and Y stays 7: Left by 2 takes X from 1
    // to -1.
    enum class Dir { Left, Right, Top, Bottom };
    const glm::vec3 origin(1, 7, 1);
    EXPECT_EQ(Utils::AddValueByDirection(origin, Dir::Left, 2), glm::vec3(-1, 7, 1));
    EXPECT_EQ(Utils::AddValueByDirection(origin, Dir::Right, 2), glm::vec3(3, 7, 1));
    EXPECT_EQ(Utils::AddValueByDirection(origin, Dir::Top, 2), glm::vec3(1, 7, 3));
    EXPECT_EQ(Utils::AddValueByDirection(origin, Dir::Bottom, 2), glm::vec3(1, 7, -1));
}
