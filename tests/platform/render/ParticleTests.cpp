/*
 * Steps particle systems by hand or through the engine and compares particle counts with the sums
 * expected from rate, distance, bursts and density. Clock and random seed are shared by the whole
 * process, so the fixture resets both before each of its tests. Step sizes of 1/64 s are exact in
 * binary, which allows whole-number expectations where a decimal step could land just short.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/random/Random.h"
#include "platform/render/scene/ParticleSystem.h"
#include "platform/time/Time.h"

using namespace Platform;

namespace {
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Random::Seed(7);
    }
    // A system that only counts: long-lived particles, no rate unless a case sets one.
    ParticleSystem& MakeSystem() {
        auto& ps = scene.CreateObject("fx").AddComponent<ParticleSystem>();
        ps.StartLifetime = {100.0f, 100.0f};
        ps.RateOverTime = 0.0f;
        ps.Duration = 100.0f;
        return ps;
    }
    Engine engine;
    // Refers into engine, so it must be declared after it: members are initialised in order of
    // declaration.
    Scene& scene = engine.GetScene();
};
}  // namespace

TEST_F(ParticleTest, EmissionOverTimeFollowsRateTimesMultiplier) {
    // Expected is rate * multiplier * seconds: 4 * 2.5 * 0.5 = 5, reached in 32 frames of 10 / 64
    // particles each.
    struct Case {
        float rate, multiplier, seconds;
        int expected;
    } cases[] = {{16, 1, 1, 16}, {16, 0.5f, 1, 8}, {16, 0, 2, 0}, {4, 2.5f, 0.5f, 5}};
    for (const auto& c : cases) {
        auto& ps = MakeSystem();
        ps.RateOverTime = c.rate;
        ps.SetRateOverTimeMultiplier(c.multiplier);
        // Frames of 1/64 s keep every per-frame amount exact, so no count hinges on float rounding.
        for (int i = 0; i < static_cast<int>(c.seconds * 64.0f); ++i) ps.Simulate(1.0f / 64.0f);
        EXPECT_EQ(ps.ParticleCount(), c.expected) << c.rate << " x " << c.multiplier << " for " << c.seconds;
        scene.DestroyImmediate(ps.GetObject());
    }
}

TEST_F(ParticleTest, EmissionOverDistanceCountsTravelAndSpreadsAlongIt) {
    auto& ps = MakeSystem();
    // World space, no speed and a point shape keep each particle exactly where it was emitted, so
    // its position shows where along the path it was born.
    ps.SimulationSpace = ParticleSpace::World;
    ps.StartSpeed = {0.0f, 0.0f};
    ps.Shape = ParticleShape::Point;
    ps.RateOverDistance = 2.0f;
    ps.SetRateOverDistanceMultiplier(0.25f);  // one particle every 2 units
    ps.Simulate(0.02f);                       // first frame: no travel yet
    for (int i = 1; i <= 10; ++i) {
        ps.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        ps.Simulate(0.02f);
    }
    ASSERT_EQ(ps.ParticleCount(), 5);
    // At 2 * 0.25 = 0.5 particles per unit, ten units give five, at x = 2, 4, 6, 8 and 10.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(ps.Particles()[i].Position.x, 2.0f * (i + 1), 1e-4f);

    // A multiplier of 0 stops the trail; particles already emitted stay.
    ps.Emission().SetRateOverDistanceMultiplier(0.0f);
    // A jump of 20 units would have added ten particles at the old multiplier.
    ps.GetTransform().SetPosition({30, 0, 0});
    ps.Simulate(0.02f);
    EXPECT_EQ(ps.ParticleCount(), 5);
}

TEST_F(ParticleTest, BurstsFireOncePerCycleAndAStoppedSystemOnlyAges) {
    auto& ps = MakeSystem();
    ps.Duration = 1.0f;
    ps.Looping = true;
    // One cycle emits 7 at its start and 3 twice from the middle on: 7 + 2 * 3 = 13.
    ps.Bursts = {{0.0f, 7, 1, 0.0f}, {0.5f, 3, 2, 0.1f}};
    engine.Step(64, 1.0f / 64.0f);  // exactly one cycle
    EXPECT_EQ(ps.ParticleCount(), 13);
    engine.Step(64, 1.0f / 64.0f);  // the second cycle fires them again
    EXPECT_EQ(ps.ParticleCount(), 26);

    ps.Stop();
    EXPECT_FALSE(ps.IsPlaying());
    engine.Step(64, 1.0f / 64.0f);
    EXPECT_EQ(ps.ParticleCount(), 26) << "stopped: no new particles, old ones live on";
    ps.Clear();
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleTest, NonLoopingSystemEndsAfterItsDurationAndCapsAtMaxParticles) {
    auto& ps = MakeSystem();
    ps.Duration = 0.5f;
    ps.Looping = false;
    ps.RateOverTime = 100.0f;
    ps.MaxParticles = 30;
    // Runs for 50 * 0.02 = 1 s, twice the duration. Half a second at 100 per second would give 50
    // particles, so the cap of 30 is what limits the count.
    engine.Step(50, 0.02f);
    EXPECT_EQ(ps.ParticleCount(), 30);
    EXPECT_FALSE(ps.IsEmitting());
}

TEST_F(ParticleTest, ReactivationRestartsAPlayOnAwakeSystem) {
    auto& ps = MakeSystem();
    ps.RateOverTime = 16.0f;
    engine.Step(64, 1.0f / 64.0f);
    ASSERT_EQ(ps.ParticleCount(), 16);
    ps.GetObject().SetActive(false);
    ps.GetObject().SetActive(true);
    // No step runs after reactivation, so the particles and the system time must be reset by the
    // switch itself.
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_EQ(ps.SystemTime(), 0.0f);
    EXPECT_TRUE(ps.IsPlaying());
}

TEST_F(ParticleTest, LifeCurvesGravityAndDeterminism) {
    auto run = [this](std::vector<Particle>& out) {
        // Seeding inside the run gives both runs the same random sequence, which the exact
        // position comparison below depends on.
        Random::Seed(42);
        auto& ps = MakeSystem();
        ps.StartLifetime = {1.0f, 1.0f};
        ps.StartSize = {2.0f, 2.0f};
        ps.SizeOverLife = AnimationCurve::Linear(0, 1, 1, 0);
        ps.ColourOverLife = true;
        ps.EndColour = {1, 1, 1, 0};
        ps.GravityModifier = 1.0f;
        ps.StartSpeed = {0.0f, 0.0f};
        ps.Emit(3);
        for (int i = 0; i < 25; ++i) ps.Simulate(0.02f);  // half a life
        // Taken before the object is destroyed, since the results are compared after both runs are
        // over.
        ps.CollectParticles(out);
        scene.DestroyImmediate(ps.GetObject());
    };
    std::vector<Particle> a, b;
    run(a);
    run(b);
    ASSERT_EQ(a.size(), 3u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Position, b[i].Position);
        // At half of its life the size curve is at 0.5, so 2 * 0.5 = 1; alpha is likewise halfway
        // from 1 to 0.
        EXPECT_NEAR(a[i].Size, 1.0f, 1e-4f);
        EXPECT_NEAR(a[i].Colour.a, 0.5f, 1e-4f);
    }
    EXPECT_LT(a[0].Position.y, -1.0f) << "gravity pulled it down";
}

TEST(ParticleEmission, HandleOutlivesItsSystemSafely) {
    ParticleEmission e;
    {
        // The engine lives only in this inner scope, so the handle declared outside is still there
        // after the system is gone. From then on reads give 0.
        Engine engine;
        auto& ps = engine.GetScene().CreateObject("fx").AddComponent<ParticleSystem>();
        e = ps.Emission();
        e.SetRateOverTimeMultiplier(3.0f);
        EXPECT_EQ(ps.RateOverTimeMultiplier(), 3.0f);
    }
    EXPECT_FALSE(e.Valid());
    EXPECT_EQ(e.RateOverTimeMultiplier(), 0.0f);
    e.SetRateOverTimeMultiplier(1.0f);
}

// The drawing quality thins every system out evenly: bursts, a steady stream and single emits alike,
// and the full count comes back with the density.
TEST_F(ParticleTest, DensityThinsEmissionEvenlyAndRestores) {
    // Density is static and would carry over into later tests; the destructor puts it back however
    // this test ends.
    struct Restore {
        ~Restore() { ParticleSystem::SetDensity(1.0f); }
    } restore;
    ParticleSystem::SetDensity(0.5f);
    auto& bursts = MakeSystem();
    bursts.Bursts = {{0.0f, 7, 1, 0.0f}};
    bursts.Duration = 1.0f;
    auto& stream = MakeSystem();
    stream.RateOverTime = 40.0f;
    auto& single = MakeSystem();
    single.PlayOnAwake = false;
    for (int i = 0; i < 10; ++i) single.Emit(1);
    engine.Step(64, 1.0f / 64.0f);  // one second: one burst cycle, 40 streamed
    // Half of 7 is 3.5, so either 3 or 4 particles is right.
    EXPECT_NEAR(bursts.ParticleCount(), 3.5, 0.5);
    EXPECT_NEAR(stream.ParticleCount(), 20, 1);
    EXPECT_EQ(single.ParticleCount(), 5) << "single particles add up instead of all rounding away";

    ParticleSystem::SetDensity(1.0f);
    const int before = bursts.ParticleCount();
    engine.Step(64, 1.0f / 64.0f);
    // Only the difference is checked, because the thinned burst's particles are still alive.
    EXPECT_EQ(bursts.ParticleCount() - before, 7);
}
