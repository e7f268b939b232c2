/*
 * Checks the dependency container from single bindings up to a scene that wires itself while it
 * loads. The small types at the top are what gets bound and injected: their Reflect methods hand
 * fields to the container, while a construction counter and a shared creation log record when
 * things happen. The first tests bind and resolve by hand, the next ones inject detached trees and
 * build clones through factories, and the last loads a scene whose installer does the binding. The
 * counter and the log are global, so the fixture clears them before each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/di/Container.h"
#include "platform/di/SceneInstaller.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "support/TempAssetRoot.h"

using namespace Platform;

namespace {

class Sounds : public Component {};
PLATFORM_COMPONENT(Sounds);

struct Settings {
    int Volume = 3;
};

// A container-made service that is itself injected.
struct Save {
    // Counts constructions over all containers, which lets a test tell creation at binding time
    // from creation at the first request.
    static inline int made = 0;
    Save() { ++made; }
    std::shared_ptr<Settings> settings;
    // There is no common base class here, so the container has to find this method through the
    // bound type itself.
    void Reflect(Reflector& r) { r.Inject(settings); }
};

// Prefers the constructor taking the container, as factories do.
struct Maker {
    // The pointer is borrowed. The test compares it with the resolving container to see that this
    // constructor was the one used.
    explicit Maker(Container& c) : container(&c) {}
    Container* container;
};

// Installers and players write to the same list, so one comparison shows their order relative to
// each other.
std::vector<std::string> g_createOrder;

class Player : public Component {
public:
    Ref<Sounds> sounds;
    std::shared_ptr<Settings> settings;
    int level = 0;
    // Sampled inside OnCreate, because a look at the field afterwards could not tell injection
    // before the hook from injection after it.
    bool hadSoundsAtCreate = false;
    void Reflect(Reflector& r) override {
        r.Inject(sounds);
        r.Inject(settings);
    }
    void OnCreate() override {
        hadSoundsAtCreate = static_cast<bool>(sounds);
        g_createOrder.push_back("player");
    }
    // A factory type of its own, bound and resolved by this name. The base needs its Platform
    // prefix because, from here on, plain Factory means the nested class being declared.
    class Factory : public Platform::Factory<Player, int, SceneObject*> {};
};
PLATFORM_COMPONENT(Player);

// No test binds this type, so resolving it has to fail.
class Missing {};
class NeedsMissing : public Component {
public:
    std::shared_ptr<Missing> missing;
    Ref<Sounds> sounds;
    void Reflect(Reflector& r) override {
        // The field that cannot be filled comes first, so a filled second field proves that
        // injection carries on after a failure.
        r.Inject(missing);
        r.Inject(sounds);
    }
};
PLATFORM_COMPONENT(NeedsMissing);

class TestInstaller : public SceneInstaller {
public:
    Ref<Sounds> _sounds;
    // The key matches the "Sounds" entry in the scene text below, whose value gives an object
    // path, a hash sign and a component type.
    void Reflect(Reflector& r) override { r.Ref("Sounds", _sounds); }
    void InstallBindings(Container& c) override {
        g_createOrder.push_back("install");
        // Needs the reference from Reflect to be resolved already, even though the scene text
        // lists the target object after this installer.
        c.Bind<Sounds>().FromInstance(_sounds);
        c.Bind<Settings>().FromInstance(std::make_shared<Settings>());
    }
};
PLATFORM_COMPONENT(TestInstaller);

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        g_createOrder.clear();
        Save::made = 0;
    }
    // Loading a scene leaves its own container as the current one. The engine that owns the scene
    // is destroyed after this call, so the pointer is cleared while it still points to something
    // alive.
    void TearDown() override { Container::SetCurrent(nullptr); }
    Engine engine;
    // Bound to the engine above, so the engine must stay declared first.
    Scene& scene = engine.GetScene();
    Container container;
};

}  // namespace

TEST_F(ContainerTest, InstancesSinglesAndRebinding) {
    auto settings = std::make_shared<Settings>();
    container.Bind<Settings>().FromInstance(settings);
    auto& soundsObject = scene.CreateObject("sounds");
    auto& sounds = soundsObject.AddComponent<Sounds>();
    container.Bind<Sounds>().FromInstance(sounds);
    container.Bind<Save>().AsSingle();
    container.Bind<Maker>().AsSingle();

    EXPECT_EQ(container.Resolve<Settings>(), settings);
    EXPECT_EQ(container.Resolve<Sounds>().get(), &sounds);
    EXPECT_EQ(Save::made, 0) << "a single is made on the first request";
    auto save = container.Resolve<Save>();
    EXPECT_EQ(container.Resolve<Save>(), save);
    EXPECT_EQ(Save::made, 1);
    EXPECT_EQ(save->settings, settings) << "the single is injected itself";
    EXPECT_EQ(container.Resolve<Maker>()->container, &container);

    auto other = std::make_shared<Settings>();
    container.Bind<Settings>().FromInstance(other);
    EXPECT_EQ(container.Resolve<Settings>(), other) << "a later binding replaces the earlier one";
    // The old instance is still held by the local pointer, so the new one cannot land at the same
    // address and the comparison below is meaningful.
    container.Bind<Save>().AsSingle();
    EXPECT_NE(container.Resolve<Save>(), save) << "rebinding a single drops the old instance";

    // Only the component goes away. Its binding stays, and resolving it then gives null with one
    // logged error.
    scene.DestroyImmediate(soundsObject);
    LogCapture log;
    EXPECT_EQ(container.Resolve<Sounds>(), nullptr) << "bound components are held weakly";
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ContainerTest, MissingBindingLogsTheTypeAndLeavesTheFieldEmpty) {
    auto& o = scene.CreateObject("o");
    auto& needs = o.AddComponent<NeedsMissing>();
    auto& sounds = o.AddComponent<Sounds>();
    container.Bind<Sounds>().FromInstance(sounds);
    LogCapture log;
    container.Inject(needs);
    // Stops the test here on a mismatch, because the next lines index the first error.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("no binding for type '"), std::string::npos);
    // Matches just the end of the name, since the type lives in an unnamed namespace and its full
    // name has a prefix.
    EXPECT_NE(log.Errors()[0].find("Missing'"), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("NeedsMissing"), std::string::npos) << "names what needed it";
    EXPECT_EQ(needs.missing, nullptr);
    EXPECT_EQ(needs.sounds.Get(), &sounds) << "the other fields are still filled";

    log.Clear();
    EXPECT_EQ(container.Resolve<Missing>(), nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(container.TryResolve<Missing>(), nullptr);
    EXPECT_EQ(log.Errors().size(), 1u) << "TryResolve is silent";
}

TEST_F(ContainerTest, InjectGameObjectReachesInactiveDescendants) {
    auto& sounds = scene.CreateObject("sounds").AddComponent<Sounds>();
    container.Bind<Sounds>().FromInstance(sounds);
    container.Bind<Settings>().FromInstance(std::make_shared<Settings>());
    // The tree is never added to a scene, so its fields can only be filled by the explicit call
    // below.
    auto tree = SceneObject::Create("root");
    auto& top = tree->AddComponent<Player>();
    auto hidden = SceneObject::Create("hidden");
    hidden->SetActive(false);
    auto& deep = hidden->AddComponent<Player>();
    auto leaf = SceneObject::Create("leaf");
    auto& leafPlayer = leaf->AddComponent<Player>();
    // The leaf is active itself but sits below an inactive object, so the walk has to pass through
    // inactive objects to reach it.
    hidden->AddChild(leaf);
    tree->AddChild(hidden);

    container.InjectGameObject(*tree);
    for (Player* p : {&top, &deep, &leafPlayer}) EXPECT_EQ(p->sounds.Get(), &sounds);
}

TEST_F(ContainerTest, FactoriesWithArgumentsCloneAndInjectBeforeCreation) {
    auto& sounds = scene.CreateObject("sounds").AddComponent<Sounds>();
    container.Bind<Sounds>().FromInstance(sounds);
    container.Bind<Settings>().FromInstance(std::make_shared<Settings>());
    auto templ = SceneObject::Create("PlayerTemplate");
    templ->AddComponent<Player>();
    auto& holder = scene.CreateObject("holder");

    // The template is captured by reference, so this factory may be used only while the test body
    // is running.
    container.BindFactory<Player::Factory>([this, &templ](int level, SceneObject* parent) -> Ref<Player> {
        SceneObject* copy = container.Instantiate(*templ, parent);
        auto* p = copy->GetComponent<Player>();
        // Set after Instantiate has returned, so injection cannot depend on the level.
        p->level = level;
        return Ref<Player>(p);
    });
    auto factory = container.Resolve<Player::Factory>();
    ASSERT_TRUE(factory);
    Ref<Player> made = factory->Create(4, &holder);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->level, 4);
    EXPECT_EQ(made->GetObject().Parent(), &holder);
    // No frame runs in this test, so the creation hook must already have run inside Create.
    EXPECT_TRUE(made->hadSoundsAtCreate) << "the clone is injected before its creation hook";

    auto& byArgs = container.BindFactory<Player, int>([&](int level) -> Ref<Player> {
        auto* p = container.Instantiate(*templ, &holder)->GetComponent<Player>();
        // The factor shows which creator ran: a level of 2 becomes 20 here, while the factory
        // above would leave it at 2.
        p->level = level * 10;
        return Ref<Player>(p);
    });
    auto plain = container.Resolve<Factory<Player, int>>();
    EXPECT_EQ(plain.get(), &byArgs);
    EXPECT_EQ(plain->Create(2)->level, 20);

    LogCapture log;
    // Made directly and given no creator, so Create returns an empty reference and logs one error.
    Factory<Player, int> unbound;
    EXPECT_FALSE(unbound.Create(1));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ContainerTest, SceneContextInstallsAndInjectsBeforeCreationHooks) {
    AssetsTest::TempAssetRoot assets;
    assets.Write("scenes/game.json", R"([
      {"Name": "Context", "Components": [{"$type": "SceneContext"},
                                         {"$type": "TestInstaller", "Sounds": "Context/Services#Sounds"}],
       "Children": [{"Name": "Services", "Components": [{"$type": "Sounds"}]}]},
      {"Name": "Hero", "Active": false, "Components": [{"$type": "Player"}]},
      {"Name": "Live", "Components": [{"$type": "Player"}]}
    ])");
    LogCapture log;
    auto roots = SceneContext::LoadScene("scenes/game.json", scene);
    ASSERT_EQ(roots.size(), 3u);
    // The streamed message is evaluated only when the check fails, so front is never called on an
    // empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    // One "player" entry, not two: the active object ran its creation hook after the installer,
    // and the inactive one has not run its hook at all.
    EXPECT_EQ(g_createOrder, (std::vector<std::string>{"install", "player"}));
    auto* live = scene.Find("Live")->GetComponent<Player>();
    auto* hero = scene.Find("Hero")->GetComponent<Player>();
    Sounds* sounds = scene.Find("Context/Services")->GetComponent<Sounds>();
    EXPECT_TRUE(live->hadSoundsAtCreate);
    EXPECT_EQ(hero->sounds.Get(), sounds) << "inactive objects are injected too";
    ASSERT_NE(Container::Current(), nullptr);
    // The current container is the one inside the scene's context component. The fixture's own
    // container plays no part in this test.
    EXPECT_EQ(Container::Current(), &scene.Find("Context")->GetComponent<SceneContext>()->GetContainer());
    EXPECT_EQ(Container::Current()->Resolve<Sounds>().get(), sounds);
}
