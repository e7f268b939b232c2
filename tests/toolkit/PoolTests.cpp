/*
 * Checks how the pool, the template catalogue and the template factory hand out component
 * instances. Templates are detached trees that the fixture keeps alive; a test either passes one
 * to the pool directly or lists it in a catalogue placed in the asset cache, where the next lookup
 * picks it up. The pool and the catalogue are reached through static calls, so their state
 * outlives a test and the fixture resets both before and after each one. The factory tests reuse
 * that fixture and add a container that supplies the injected services.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AssetDatabase.h"
#include "platform/di/Container.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "toolkit/Pool.h"
#include "toolkit/TemplateCatalog.h"
#include "toolkit/TemplateFactory.h"

using namespace Platform;
using Pellomar::BaseBehaviour;
using Pellomar::TemplateCatalog;
using Pellomar::Pooling::IPoolable;
using Pellomar::Pooling::IPoolableSetup;
using Pellomar::Pooling::Pool;
using Pellomar::Tools::TemplateFactory;

namespace {

// Counts its pool notifications; Id tells instances apart (copied into clones).
class Crate : public BaseBehaviour, public IPoolable {
public:
    // Only Id is listed in Reflect. The counters are not, so they describe what happened to one
    // instance.
    int Id = 0;
    int Spawned = 0, Pushed = 0, Popped = 0;
    void OnSpawnForPooling() override { ++Spawned; }
    void OnPushToPool() override { ++Pushed; }
    void OnPopFromPool() override { ++Popped; }
    void Reflect(Reflector& r) override { r.Field("Id", Id); }
};
PLATFORM_COMPONENT(Crate);

// Adds no behaviour; what matters is that its type differs from Crate while deriving from it.
// Catalogue lookups tell the two apart, whereas the factory accepts it as a Crate.
class HeavyCrate : public Crate {};
PLATFORM_COMPONENT(HeavyCrate);

class Coin : public BaseBehaviour, public IPoolableSetup {
public:
    // Differs from the default count of 1, so a test can see whether the template was asked.
    int InitCount() override { return 3; }
};
PLATFORM_COMPONENT(Coin);

struct Score {
    int Value = 7;
};

// A template whose clone needs an injected service.
class Hud : public BaseBehaviour {
public:
    std::shared_ptr<Score> ScoreService;
    bool HadScoreAtCreate = false;
    void Reflect(Reflector& r) override { r.Inject(ScoreService); }
    // Records the state at creation, since checking ScoreService later would not show that
    // injection came before OnCreate.
    void OnCreate() override { HadScoreAtCreate = ScoreService != nullptr; }
};
PLATFORM_COMPONENT(Hud);

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pool::ResetForTests();
        TemplateCatalog::Unload();
        AssetDatabase::ClearCache();
    }
    // Runs before the fixture's members are destroyed, so the pool is reset while the engine and
    // the templates still exist.
    void TearDown() override {
        Pool::ResetForTests();
        TemplateCatalog::Unload();
        AssetDatabase::ClearCache();
    }

    // A detached template tree holding one T.
    template <class T>
    T* MakeTemplate(const std::string& name, int id = 0) {
        auto root = SceneObject::Create(name);
        T* c = &root->AddComponent<T>();
        // Coin and Hud have no Id, so this must be decided at compile time; for them the id
        // argument is ignored.
        if constexpr (std::is_base_of_v<Crate, T>) c->Id = id;
        // No scene owns a detached tree, so this reference is what keeps the returned raw pointer
        // valid until the test ends.
        _templates.push_back(root);
        return c;
    }

    // Installs a catalogue listing the given components, as if loaded from "Prefabs".
    void InstallCatalog(const std::vector<BaseBehaviour*>& components) {
        auto catalog = std::make_shared<TemplateCatalog>();
        for (BaseBehaviour* c : components) catalog->AddTemplate(c);
        AssetDatabase::Put<TemplateCatalog>(TemplateCatalog::FILE_PATH, catalog);
        // Drops a catalogue loaded earlier, so that the next lookup takes the one just put in the
        // cache. Tests that install a second catalogue depend on this.
        TemplateCatalog::Unload();
    }

    // Gives null until the pool has an entry for Crate, so callers push or spawn first.
    Transform* Holder() {
        PoolEntryPtr entry = Pool::FindEntry(typeid(Crate));
        return entry ? entry->Parent() : nullptr;
    }
    using PoolEntryPtr = Pellomar::Pooling::PoolEntry*;

    // Makes a crate that lives in the scene and was not created by the pool, so its Spawned count
    // stays 0 even after it has been pushed and popped.
    Crate* NewCrate(int id) {
        Crate& c = _engine.GetScene().CreateObject("crate" + std::to_string(id)).AddComponent<Crate>();
        c.Id = id;
        return &c;
    }

    Engine _engine;
    std::vector<std::shared_ptr<SceneObject>> _templates;
};

TEST_F(PoolTest, DefaultCountComesFromTheTemplateSetup) {
    Coin* coin = MakeTemplate<Coin>("Coin");
    struct Case {
        int count;
        int expected;
    };
    // A count of 1, given or defaulted, means "ask the template"; anything else is taken as it is.
    for (Case c : {Case{1, 3}, Case{2, 2}, Case{0, 0}}) {
        // Each case starts from an empty pool, so Count() reflects this one spawn and not the
        // cases before it.
        Pool::ResetForTests();
        Pool::Spawn(coin, c.count);
        EXPECT_EQ(Pool::FindEntry(typeid(Coin))->Count(), c.expected) << "count " << c.count;
    }
    Pool::ResetForTests();
    Pool::Spawn(coin);
    EXPECT_EQ(Pool::FindEntry(typeid(Coin))->Count(), 3);
}

TEST_F(PoolTest, SpawnedInstancesWaitInactiveUnderTheirTypeHolder) {
    Crate* crate = MakeTemplate<Crate>("Crate", 5);
    Pool::Spawn(crate, 2);

    Transform* root = Pool::Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetObject().Name(), "Pool");
    // An inactive root keeps everything below it inactive in the hierarchy. The loop below checks
    // separately that each instance is also switched off itself.
    EXPECT_FALSE(root->GetObject().ActiveSelf());
    Transform* holder = Holder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetObject().Name(), "Crate");
    EXPECT_EQ(holder->Parent(), root);
    ASSERT_EQ(holder->ChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        Crate* made = holder->Child(i)->GetObject().GetComponent<Crate>();
        EXPECT_FALSE(made->GetObject().ActiveSelf());
        EXPECT_EQ(made->Spawned, 1);
        EXPECT_EQ(made->Id, 5);
    }
    EXPECT_EQ(Pool::FindEntry(typeid(Crate))->Source(), crate);
}

TEST_F(PoolTest, PopsInReverseOrderOfPushes) {
    Crate* a = NewCrate(1);
    Crate* b = NewCrate(2);
    Pool::PushToPool(a);
    Pool::PushToPool(b);
    EXPECT_EQ(a->Pushed, 1);
    EXPECT_FALSE(a->GetObject().ActiveSelf());
    EXPECT_EQ(a->GetTransform().Parent(), Holder());

    SceneObject& target = _engine.GetScene().CreateObject("Target");
    Crate* first = Pool::Pop<Crate>(&target.GetTransform());
    // The false argument leaves the instance inactive, although it is still moved under the target
    // and notified of the pop.
    Crate* second = Pool::Pop<Crate>(&target.GetTransform(), false);
    EXPECT_EQ(first, b);
    EXPECT_EQ(second, a);
    EXPECT_TRUE(b->GetObject().ActiveSelf());
    EXPECT_FALSE(a->GetObject().ActiveSelf());
    EXPECT_EQ(a->GetTransform().Parent(), &target.GetTransform());
    // Pooled instances are only handed out, never made again.
    EXPECT_EQ(a->Popped, 1);
    EXPECT_EQ(a->Spawned, 0);
}

TEST_F(PoolTest, PredicatePopTakesTheNewestMatchAndKeepsTheRestInOrder) {
    std::vector<Crate*> crates{NewCrate(1), NewCrate(2), NewCrate(3)};
    for (Crate* c : crates) Pool::PushToPool(c);

    // Crate 1 was pushed first, so it lies beneath 3 and 2. Taking it out must leave those two in
    // place, and the plain pops that follow return 3 and then 2.
    Crate* got = Pool::Pop<Crate>(nullptr, [](Crate* c) { return c->Id == 1; });
    EXPECT_EQ(got, crates[0]);
    EXPECT_EQ(Pool::Pop<Crate>(nullptr), crates[2]);
    EXPECT_EQ(Pool::Pop<Crate>(nullptr), crates[1]);
}

TEST_F(PoolTest, EmptyEntryClonesFromTheCatalogueOrTheSpawnSource) {
    Crate* catalogued = MakeTemplate<Crate>("Crate", 10);
    InstallCatalog({catalogued});
    // Nothing was pushed or spawned, so this pop has to clone the catalogue template. The new
    // instance gets the spawn notification as well as the pop one.
    Crate* made = Pool::Pop<Crate>(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Id, 10);
    EXPECT_EQ(made->Spawned, 1);
    EXPECT_EQ(made->Popped, 1);
    EXPECT_TRUE(made->GetObject().ActiveInHierarchy());

    // A predicate no catalogue template meets falls back to the template a spawn remembered.
    Crate* source = MakeTemplate<Crate>("Crate", 20);
    // A count of 0 makes no instances but still records the source. The entry is therefore empty
    // at the next pop, and the only catalogue template has Id 10, which fails the predicate for
    // 20.
    Pool::Spawn(source, 0);
    Crate* fallback = Pool::Pop<Crate>(nullptr, [](Crate* c) { return c->Id == 20; });
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->Id, 20);
    EXPECT_EQ(fallback->Spawned, 1);
    EXPECT_EQ(fallback->Popped, 1);

    // The by-type form never uses the remembered template.
    InstallCatalog({});
    EXPECT_EQ(Pool::Pop(typeid(Crate), nullptr), nullptr);
    // The typed form still succeeds with an empty catalogue, because it can clone the source
    // remembered from the spawn above.
    EXPECT_NE(Pool::Pop<Crate>(nullptr), nullptr);
}

TEST_F(PoolTest, CatalogueFindsExactTypesOnlyAndTheEarliestFirst) {
    Crate* first = MakeTemplate<Crate>("Crate", 1);
    HeavyCrate* heavy = MakeTemplate<HeavyCrate>("Heavy", 2);
    Crate* second = MakeTemplate<Crate>("Crate", 3);
    // Four entries go in, one of them null, so three remain: two of type Crate and one HeavyCrate.
    InstallCatalog({first, nullptr, heavy, second});

    EXPECT_EQ(TemplateCatalog::Get<Crate>(), first);
    EXPECT_EQ(TemplateCatalog::Get<HeavyCrate>(), heavy);
    EXPECT_EQ(TemplateCatalog::Get<Crate>([](Crate* c) { return c->Id == 3; }), second);
    // Id 2 belongs to the HeavyCrate, which a lookup for Crate does not consider, so the predicate
    // finds no match.
    EXPECT_EQ(TemplateCatalog::Get<Crate>([](Crate* c) { return c->Id == 2; }), nullptr);
    EXPECT_EQ(TemplateCatalog::GetAll<Crate>().size(), 2u);
    // The absent entry was dropped when the catalogue was indexed.
    EXPECT_EQ(TemplateCatalog::GetAll().size(), 3u);

    // The arguments are no parent, no predicate and not active, so the copy comes from the
    // earliest Crate and stays switched off.
    Crate* copy = TemplateCatalog::GetCopy<Crate>(nullptr, {}, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, first);
    EXPECT_EQ(copy->Id, 1);
    EXPECT_FALSE(copy->GetObject().ActiveSelf());
}

TEST_F(PoolTest, MissingTemplatesAndNullPushesAreLogged) {
    LogCapture log;
    InstallCatalog({});
    // Both spawn forms are tried against an empty catalogue. Each logs one error, however many
    // instances were asked for, and leaves the entry's count at 0.
    Pool::Spawn(typeid(Crate), 2);
    Pool::Spawn<Crate>(2);
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(log.HasError("There is no prefab of type Crate"));
    EXPECT_EQ(Pool::FindEntry(typeid(Crate))->Count(), 0);

    log.Clear();
    // The null sits in the middle to show that it costs one error and does not stop the push: the
    // crates on both sides of it reach the pool.
    std::vector<Crate*> list{NewCrate(1), nullptr, NewCrate(2)};
    Pool::PushAllToPoolAndClear(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.HasError("Trying to push null obj"));
    EXPECT_EQ(Pool::FindEntry(typeid(Crate))->Count(), 2);
}

TEST_F(PoolTest, WithoutACatalogueLookupsFindNothingAndLoadingIsRetried) {
    const std::string root = AssetDatabase::Root();
    {
        LogCapture log;  // the missing file is reported by the asset loader
        // Points the loader at a folder that does not exist, so each lookup in this block must
        // cope with having no catalogue at all.
        AssetDatabase::SetRoot(root + "/no-such-folder");
        EXPECT_EQ(TemplateCatalog::Instance(), nullptr);
        EXPECT_EQ(TemplateCatalog::Get<Crate>(), nullptr);
        EXPECT_TRUE(TemplateCatalog::GetAll<Crate>().empty());
        EXPECT_TRUE(TemplateCatalog::GetAll().empty());
        EXPECT_EQ(Pool::Pop<Crate>(nullptr), nullptr);
    }
    AssetDatabase::SetRoot(root);
    Crate* crate = MakeTemplate<Crate>("Crate", 4);
    auto catalog = std::make_shared<TemplateCatalog>();
    catalog->AddTemplate(crate);
    AssetDatabase::Put<TemplateCatalog>(TemplateCatalog::FILE_PATH, catalog);
    // No Unload: the failed load left the catalogue uncached, so the next lookup tries again.
    EXPECT_EQ(TemplateCatalog::Get<Crate>(), crate);
}

TEST_F(PoolTest, DestroyedPoolRootIsMadeAgainForNewEntries) {
    Pool::PushToPool(NewCrate(1));
    Transform* oldRoot = Pool::Root();
    // The crate's holder is a child of the root, so the pooled crate is destroyed along with it.
    // Root() must then give null rather than the old pointer.
    _engine.GetScene().DestroyImmediate(oldRoot->GetObject());
    EXPECT_EQ(Pool::Root(), nullptr);

    // Coin has no entry yet, so spawning it needs a holder, and with it a new root.
    Coin* coin = MakeTemplate<Coin>("Coin");
    Pool::Spawn(coin, 2);
    ASSERT_NE(Pool::Root(), nullptr);
    EXPECT_EQ(Pool::FindEntry(typeid(Coin))->Count(), 2);
    // The destroyed crate is never handed out; an empty shelf with no template gives none.
    InstallCatalog({});
    EXPECT_EQ(Pool::Pop<Crate>(nullptr), nullptr);
}

class FactoryTest : public PoolTest {
protected:
    void SetUp() override {
        // The base setup clears the static state first; the bindings then go into a container that
        // belongs to this test alone. Score is bound because Hud asks for it by injection.
        PoolTest::SetUp();
        _container.Bind<Score>().FromInstance(std::make_shared<Score>());
        _container.Bind<TemplateFactory>().AsSingle();
    }
    Container _container;
};

TEST_F(FactoryTest, CreatesInjectedClonesOfTheBoundTemplateThatFits) {
    Hud* hud = MakeTemplate<Hud>("Hud");
    HeavyCrate* heavy = MakeTemplate<HeavyCrate>("Heavy", 9);
    heavy->GetTransform().SetPosition({1, 2, 3});
    Pellomar::Tools::TemplateFactoryExtensions::BindTemplatesToFactory(_container, {hud, heavy});
    auto factory = _container.Resolve<TemplateFactory>();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->Templates().size(), 2u);

    Hud* madeHud = factory->Create<Hud>();
    ASSERT_NE(madeHud, nullptr);
    EXPECT_NE(madeHud, hud);
    EXPECT_TRUE(madeHud->HadScoreAtCreate);

    // A bound template deriving from the asked type fits, unlike a catalogue lookup.
    SceneObject& parent = _engine.GetScene().CreateObject("Parent");
    // The parent stands at x = 10 and the template at x = 1. The clone is expected at world x = 1,
    // not 11, so parenting keeps the template's world position and the local x becomes -9.
    parent.GetTransform().SetPosition({10, 0, 0});
    Crate* crate = factory->Create<Crate>(&parent.GetTransform());
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->Id, 9);
    EXPECT_EQ(crate->GetTransform().Parent(), &parent.GetTransform());
    EXPECT_NEAR(crate->GetTransform().Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(crate->GetTransform().Position().y, 2.0f, 1e-5f);
}

TEST_F(FactoryTest, NoFittingTemplateOrSeveralGiveNoneWithOneLine) {
    Crate* a = MakeTemplate<Crate>("A", 1);
    HeavyCrate* b = MakeTemplate<HeavyCrate>("B", 2);
    Pellomar::Tools::TemplateFactoryExtensions::BindTemplatesToFactory(_container, {a, b, nullptr});
    auto factory = _container.Resolve<TemplateFactory>();
    LogCapture log;
    // No bound template is a Hud, so none fits. Crate fails for the opposite reason, as both A and
    // B fit. HeavyCrate fits B alone, because A is only its base type, so that call succeeds
    // without logging and the total stays at two errors.
    EXPECT_EQ(factory->Create<Hud>(), nullptr);
    EXPECT_EQ(factory->Create<Crate>(), nullptr);
    EXPECT_EQ(factory->Create<HeavyCrate>()->Id, 2);
    EXPECT_EQ(log.Errors().size(), 2u);
}

}  // namespace
