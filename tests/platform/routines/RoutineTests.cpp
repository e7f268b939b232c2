/*
 * Drives coroutine routines through an Engine frame by frame and checks when they resume, wait and
 * end. A routine belongs to a component: StartRoutine runs it up to its first wait, and later
 * frames resume it until it finishes, is stopped, or its owner goes away or idle. The fixture's
 * coroutines write to a shared log whose order is the main evidence, while a counter held in the
 * coroutine frame shows when that frame is freed. Coroutines here refer to locals of the tests, so
 * those locals must outlive the routine or the routine must be ended first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/time/Time.h"

using namespace Platform;

namespace {
constexpr float DT = 1.0f / 60.0f;

// Adds no behaviour; it exists to own routines.
class Runner : public Component {};

// Counts how many coroutine frames holding one are still alive.
struct Alive {
    explicit Alive(int& n) : count(n) { ++count; }
    ~Alive() { --count; }
    int& count;
};

// Members are public because the Starter component below calls Steps through a plain RoutineTest
// pointer, which protected access would not allow.
class RoutineTest : public ::testing::Test {
public:
    void SetUp() override { Time::Reset(); }
    Runner& NewRunner(const std::string& name = "runner") {
        return scene.CreateObject(name).AddComponent<Runner>();
    }

    // Logs before each wait, so the first entry appears as soon as the routine starts and "end"
    // comes `frames` frames later. Steps(2) gives "step 0" at the start, "step 1" in the first
    // frame and "end" in the second.
    Routine Steps(int frames) {
        for (int i = 0; i < frames; ++i) {
            log.push_back("step " + std::to_string(i));
            co_await NextFrame();
        }
        log.push_back("end");
    }
    // Writes through a reference to the caller's flag, so the routine must be finished or stopped
    // before that flag goes out of scope.
    Routine Wait(float seconds, bool realtime, bool& done) {
        if (realtime)
            co_await WaitSecondsRealtime(seconds);
        else
            co_await WaitSeconds(seconds);
        done = true;
    }
    // Never finishes by itself. The guard's destructor runs only when the coroutine frame is
    // destroyed, so `alive` falls exactly when a stop releases the frame.
    Routine Guarded(int& alive) {
        Alive guard(alive);
        for (;;) {
            co_await NextFrame();
            log.push_back("tick");
        }
    }

    Engine engine;
    Scene& scene = engine.GetScene();
    std::vector<std::string> log;
};
}  // namespace

TEST_F(RoutineTest, FirstStepRunsAtOnceAndEachNextFrameResumesOneFrameLater) {
    auto& r = NewRunner();
    auto handle = StartRoutine(r, Steps(2));
    EXPECT_EQ(log, (std::vector<std::string>{"step 0"}));
    EXPECT_TRUE(IsRoutineRunning(handle));
    engine.Frame(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"step 0", "step 1"}));
    engine.Frame(DT);
    EXPECT_EQ(log.back(), "end");
    EXPECT_FALSE(IsRoutineRunning(handle));
    StopRoutine(handle);  // stopping an ended routine does nothing
}

TEST_F(RoutineTest, RoutinesStartedDuringAFrameWaitForALaterFrame) {
    class Starter : public Component {
    public:
        RoutineTest* test = nullptr;
        bool started = false;
        void OnFrame() override {
            if (started) return;
            started = true;
            StartRoutine(*this, test->Steps(1));
        }
    };
    auto& s = scene.CreateObject("starter").AddComponent<Starter>();
    s.test = this;
    // OnFrame starts the routine, which logs "step 0" immediately. Were it also resumed in this
    // frame's routines phase, "end" would already be in the log.
    engine.Frame(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"step 0"}))
        << "the routines phase of the same frame leaves it waiting";
    engine.Frame(DT);
    EXPECT_EQ(log.back(), "end");
}

TEST_F(RoutineTest, SecondsCountScaledOrRealTime) {
    struct Case {
        bool realtime;
        float timeScale;
        int framesUntilDone;  // 0: never within the run
    };
    // Half a second at 60 frames per second is 30 frames. At scale 0.5 each frame adds only 1/120
    // s of scaled time, so it takes 60; at scale 0 scaled time stands still, while real time still
    // needs 30.
    const Case cases[] = {{false, 1.0f, 30}, {true, 1.0f, 30}, {false, 0.5f, 60},
                          {true, 0.5f, 30},  {false, 0.0f, 0}, {true, 0.0f, 30}};
    for (const Case& c : cases) {
        Time::Reset();
        Time::SetTimeScale(c.timeScale);
        auto& r = NewRunner();
        bool done = false;
        StartRoutine(r, Wait(0.5f, c.realtime, done));
        int frames = 0;
        // The limit of 120 frames ends the case that never completes; it is twice the longest
        // expected wait.
        while (!done && frames < 120) {
            engine.Frame(DT);
            ++frames;
        }
        EXPECT_EQ(done ? frames : 0, c.framesUntilDone)
            << "realtime " << c.realtime << " scale " << c.timeScale;
        scene.DestroyImmediate(r.GetObject());  // the routine holds a reference to this iteration's flag
    }
}

TEST_F(RoutineTest, WaitUntilChecksOncePerLaterFrame) {
    auto& r = NewRunner();
    bool open = true;
    int checks = 0;
    // The captures live in this lambda object, not in the coroutine frame, so the lambda must be a
    // named variable that outlives the run. Calling a temporary lambda would leave the routine
    // with dangling captures after its first wait.
    auto routine = [&]() -> Routine {
        co_await WaitUntil([&] {
            ++checks;
            return open && checks >= 3;
        });
        log.push_back("through");
    };
    StartRoutine(r, routine());
    // Starting does not evaluate the condition; the first check comes with the first frame.
    EXPECT_EQ(checks, 0);
    engine.Step(2, DT);
    EXPECT_TRUE(log.empty());
    engine.Frame(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"through"}));
    // Three frames gave three checks: two failed on the count and the third let the routine
    // through.
    EXPECT_EQ(checks, 3);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndFirst) {
    auto& r = NewRunner();
    auto outer = [&]() -> Routine {
        log.push_back("outer in");
        co_await Steps(2);
        log.push_back("outer out");
    };
    StartRoutine(r, outer());
    // The inner routine starts within the outer one's first step and needs two frames to end.
    // Stepping three fixes the order of the entries without fixing the frame in which the outer
    // routine continues.
    engine.Step(3, DT);
    EXPECT_EQ(log, (std::vector<std::string>{"outer in", "step 0", "step 1", "end", "outer out"}));
}

TEST_F(RoutineTest, StopEndsOneRoutineStopAllEndsTheComponentsRoutines) {
    auto& a = NewRunner("a");
    auto& b = NewRunner("b");
    int alive = 0;
    auto first = StartRoutine(a, Guarded(alive));
    StartRoutine(a, Guarded(alive));
    auto other = StartRoutine(b, Guarded(alive));
    // Each routine has already run to its first wait, so all three guards exist before any frame.
    EXPECT_EQ(alive, 3);
    StopRoutine(first);
    EXPECT_EQ(alive, 2) << "a stopped routine's frame is released at once";
    StopAllRoutines(a);
    EXPECT_EQ(alive, 1);
    engine.Frame(DT);
    // Only b's routine is left, so one frame gives one tick.
    EXPECT_EQ(log, (std::vector<std::string>{"tick"}));
    EXPECT_TRUE(IsRoutineRunning(other));
    StopRoutine(other);  // its frame holds a reference to `alive`, which ends with this test
    EXPECT_EQ(alive, 0);
}

TEST_F(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
    auto& r = NewRunner();
    // Captured by reference because it is assigned only after StartRoutine returns. The routine's
    // first wait makes sure that has happened before it stops itself.
    RoutineHandle self;
    auto routine = [&]() -> Routine {
        co_await NextFrame();
        StopRoutine(self);
        log.push_back("rest of the step");
        co_await NextFrame();
        log.push_back("never");
    };
    self = StartRoutine(r, routine());
    engine.Step(3, DT);
    EXPECT_EQ(log, (std::vector<std::string>{"rest of the step"}));
    EXPECT_FALSE(IsRoutineRunning(self));
}

TEST_F(RoutineTest, DestroyingDeactivatingOrDisablingTheOwnerStopsItsRoutines) {
    enum class End { DestroyImmediate, Destroy, Deactivate, DeactivateParent, Disable };
    for (End end :
         {End::DestroyImmediate, End::Destroy, End::Deactivate, End::DeactivateParent, End::Disable}) {
        // The log is shared by all passes, and the counts below are per pass.
        log.clear();
        auto& parent = scene.CreateObject("parent");
        auto& object = scene.CreateObject("child", &parent);
        auto& r = object.AddComponent<Runner>();
        int alive = 0;
        auto handle = StartRoutine(r, Guarded(alive));
        engine.Frame(DT);
        ASSERT_EQ(log.size(), 1u);
        switch (end) {
            case End::DestroyImmediate:
                scene.DestroyImmediate(object);
                break;
            case End::Destroy:
                scene.Destroy(object);
                break;
            case End::Deactivate:
                object.SetActive(false);
                break;
            case End::DeactivateParent:
                parent.SetActive(false);
                break;
            case End::Disable:
                r.SetEnabled(false);
                break;
        }
        // Destroy is deferred, so the first of these frames still ticks once, making two entries
        // with the earlier one. The other four ways stop the routine at once and the count stays
        // at one.
        engine.Step(3, DT);
        if (end == End::Destroy)
            EXPECT_EQ(log.size(), 2u) << "runs until the object really goes at frame end";
        else
            EXPECT_EQ(log.size(), 1u);
        EXPECT_EQ(alive, 0);
        EXPECT_FALSE(IsRoutineRunning(handle));
        if (end == End::Deactivate || end == End::DeactivateParent) {
            // Both are switched on, since either the child or its parent was the inactive one.
            object.SetActive(true);
            parent.SetActive(true);
            engine.Step(2, DT);
            EXPECT_EQ(log.size(), 1u) << "reactivation does not bring a stopped routine back";
        }
    }
}

TEST_F(RoutineTest, AnIdleComponentCannotStartRoutines) {
    LogCapture capture;
    auto& r = NewRunner("sleeper");
    r.GetObject().SetActive(false);
    auto handle = StartRoutine(r, Steps(1));
    EXPECT_FALSE(handle);
    // Calling Steps only creates the coroutine; StartRoutine runs its first step. A refused start
    // therefore leaves not even "step 0".
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("sleeper"), std::string::npos);
}

TEST(RoutineEngines, EachEngineResumesItsOwnRoutines) {
    Time::Reset();
    std::vector<std::string> log;
    // The name is taken by value, so the coroutine frame keeps its own copy. The lambda and the
    // log are declared before the engines and so outlive the routines they own.
    auto ticker = [&log](std::string name) -> Routine {
        for (;;) {
            co_await NextFrame();
            log.push_back(name);
        }
    };
    Engine first;
    auto& a = first.GetScene().CreateObject("a").AddComponent<Runner>();
    StartRoutine(a, ticker("first"));
    {
        Engine second;
        auto& b = second.GetScene().CreateObject("b").AddComponent<Runner>();
        auto handle = StartRoutine(b, ticker("second"));
        second.Frame(DT);
        EXPECT_EQ(log, (std::vector<std::string>{"second"}));
        EXPECT_TRUE(IsRoutineRunning(handle));
    }
    // The second engine is gone by now, and its end must neither stop nor resume the first
    // engine's routine.
    first.Frame(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
}
