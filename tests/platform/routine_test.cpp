// Routines: when each kind of wait resumes, what ends a routine, and delayed calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"

namespace tw {
namespace {

using ::testing::ElementsAre;

// The routines' owner: counts its hooks, and runs an optional action in its per-frame hook.
class Host : public ComponentBase<Host> {
 public:
  int updates = 0;
  int fixedSteps = 0;
  std::function<void()> onUpdate;
  void Update() override {
    ++updates;
    if (onUpdate) onUpdate();
  }
  void FixedUpdate() override { ++fixedSteps; }
};

// An engine with one owner object, "Owner", under a parent object, "Parent".
struct World {
  // The engine is built from prefs and services, so both must be declared before it, and the
  // objects after it because they are created through it. Reverse destruction order then keeps
  // prefs and services alive until the engine is gone.
  MemoryPrefStore prefs;
  Services services{};
  Engine engine{prefs, services};
  GameObject& parent = engine.CreateObject("Parent");
  GameObject& owner = engine.CreateObject("Owner", &parent);
  Host& host = owner.AddComponent<Host>();

  // Each frame advances the clock by kFixedStep, 0.01 s, so FixedUpdate runs once per frame and n
  // frames make n / 100 seconds.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(Engine::kFixedStep);
  }
};

Routine Wait(double seconds, long long* resumedAt) {
  co_await wait_seconds{seconds};
  *resumedAt = Engine::Current().frameCount();
}

Routine NextFrames(int count, std::vector<long long>* frames) {
  for (int i = 0; i < count; ++i) {
    co_await next_frame{};
    frames->push_back(Engine::Current().frameCount());
  }
}

// Never returns, so only the engine can end it. The first count happens inside StartRoutine,
// before any frame, so n frames leave *ticks at n + 1.
Routine Ticking(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await next_frame{};
  }
}

Routine AtEndOfFrame(std::vector<std::string>* log) {
  co_await end_of_frame{};
  log->push_back("end of frame " + std::to_string(Engine::Current().frameCount()));
}

// Takes the condition by value so that the coroutine keeps its own copy; a reference would dangle
// once the caller's temporary std::function is gone.
Routine Until(std::function<bool()> condition, long long* resumedAt) {
  co_await until{std::move(condition)};
  *resumedAt = Engine::Current().frameCount();
}

TEST(RoutineTest, WaitSecondsResumesOnItsExactFrame) {
  struct Case {
    int framesBefore;  // frames run before the routine starts
    double seconds;
    long long framesLater;  // at 0.01 s per frame
  };
  // 0.01 has no exact binary form, so summed or divided steps can land just beside a whole frame;
  // a wait of 2.7 s must still take exactly 270. The 37 frames run first move the start off zero:
  // 1.5 s is then due at frame 37 + 150 = 187.
  const Case cases[] = {{0, 1.5, 150}, {37, 1.5, 150}, {0, 0.01, 1}, {5, 0.25, 25}, {0, 2.7, 270}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s after " << c.framesBefore << " frames");
    World w;
    w.Frames(c.framesBefore);
    long long resumedAt = -1;
    w.host.StartRoutine(Wait(c.seconds, &resumedAt));

    // Stops one frame short of the due one. For the 0.01 s wait this runs no frame at all, so the
    // check shows that starting the routine does not finish the wait.
    w.Frames(static_cast<int>(c.framesLater) - 1);
    EXPECT_EQ(resumedAt, -1) << "resumed a frame early";
    w.Frames(1);
    EXPECT_EQ(resumedAt, c.framesBefore + c.framesLater);
    EXPECT_EQ(w.engine.runningRoutines(), 0u);
  }
}

TEST(RoutineTest, NextFrameResumesOncePerFrameAndNeverInTheSameFrame) {
  World w;
  std::vector<long long> outside, fromHook;
  w.host.StartRoutine(NextFrames(2, &outside));
  w.host.onUpdate = [&] {
    // The frame number is already counted up when hooks run, so this starts the routine once,
    // inside frame 4. Its first wait must skip the routine phase of that same frame and resume in
    // 5.
    if (w.engine.frameCount() == 4) w.host.StartRoutine(NextFrames(3, &fromHook));
  };

  w.Frames(8);

  EXPECT_THAT(outside, ElementsAre(1, 2));
  EXPECT_THAT(fromHook, ElementsAre(5, 6, 7));
}

TEST(RoutineTest, EndOfFrameResumesAfterTheDrawInTheSameFrame) {
  World w;
  std::vector<std::string> log;
  w.engine.SetDrawHook([&] { log.push_back("draw " + std::to_string(w.engine.frameCount())); });
  w.host.onUpdate = [&] {
    // The routine reaches its wait during the hooks of frame 2, before that frame draws, so its
    // entry lands between draw 2 and draw 3.
    if (w.engine.frameCount() == 2) w.host.StartRoutine(AtEndOfFrame(&log));
  };

  w.Frames(3);

  EXPECT_THAT(log, ElementsAre("draw 1", "draw 2", "end of frame 2", "draw 3"));
}

TEST(RoutineTest, UntilResumesInTheFirstRoutinePhaseWhereItHolds) {
  World w;
  bool open = false;
  long long resumedAt = -1;
  // Routines are looked at after the hooks: the flag turns true in the Update of frame 3 and the
  // routine sees it in that same frame, not in frame 4.
  w.host.onUpdate = [&] { open = w.engine.frameCount() >= 3; };  // set in the frame's hooks
  w.host.StartRoutine(Until([&] { return open; }, &resumedAt));

  w.Frames(2);
  EXPECT_EQ(resumedAt, -1);
  w.Frames(1);
  EXPECT_EQ(resumedAt, 3);

  // A condition that already holds does not wait at all.
  long long atOnce = -1;
  w.host.StartRoutine(Until([] { return true; }, &atOnce));
  EXPECT_EQ(atOnce, 3);
  EXPECT_EQ(w.engine.runningRoutines(), 0u);
}

TEST(RoutineTest, HidingOrDestroyingTheOwnerEndsItsRoutines) {
  struct Case {
    const char* name;
    std::function<void(World&)> end;
  };
  const Case cases[] = {
      {"owner hidden", [](World& w) { w.owner.SetActive(false); }},
      {"parent hidden", [](World& w) { w.parent.SetActive(false); }},
      {"owner destroyed", [](World& w) { w.engine.Destroy(w.owner); }},
      {"parent destroyed", [](World& w) { w.engine.Destroy(w.parent); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    int ticks = 0;
    w.host.StartRoutine(Ticking(&ticks));
    w.Frames(2);
    ASSERT_EQ(ticks, 3);

    // Runs between frames. Destroy leaves the object in place until a frame has run, yet the
    // routine must not tick in that frame either, so all four cases stay at 3.
    c.end(w);
    w.Frames(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(w.engine.runningRoutines(), 0u);
  }
}

// A load asked for during a frame takes effect after it: the routines of the objects it removes
// end with them, and those of an object kept across loads go on.
TEST(RoutineTest, ASceneLoadedMidFrameEndsTheRoutinesOfTheObjectsItRemoves) {
  World w;
  w.engine.RegisterScene("Next", [](Engine&) {});
  GameObject& kept = w.engine.CreateObject("Kept");
  w.engine.KeepAcrossLoads(kept);
  Host& keeper = kept.AddComponent<Host>();
  int ticks = 0, keptTicks = 0;
  w.host.StartRoutine(Ticking(&ticks));
  keeper.StartRoutine(Ticking(&keptTicks));
  w.Frames(1);
  ASSERT_EQ(ticks, 2);

  // Owner is not kept, so this hook goes with it and the load is asked for only once. After the
  // next frame w.host, w.owner and w.parent refer to removed objects and must not be used.
  w.host.onUpdate = [&w] { w.engine.LoadScene("Next"); };
  w.Frames(1);  // the routine still resumes in the frame that asked for the load
  EXPECT_EQ(w.engine.sceneName(), "Next");
  EXPECT_EQ(ticks, 3);
  w.Frames(3);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(keptTicks, 6);
  EXPECT_EQ(w.engine.runningRoutines(), 1u);
}

TEST(RoutineTest, RoutineEndedByHidingDoesNotComeBackWithTheObject) {
  World w;
  int ticks = 0;
  w.host.StartRoutine(Ticking(&ticks));
  w.Frames(1);
  w.owner.SetActive(false);
  w.owner.SetActive(true);  // within the same step: the routine is still ended
  w.Frames(3);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(w.engine.runningRoutines(), 0u);
}

Routine HideOwnerThenContinue(GameObject* owner, bool* finishedStep, bool* resumedAgain) {
  co_await next_frame{};
  // Ends the routine from inside its own step. The coroutine must stay alive until it next
  // suspends, or the write below would run on a destroyed coroutine frame.
  owner->SetActive(false);
  *finishedStep = true;
  co_await next_frame{};
  *resumedAgain = true;
}

TEST(RoutineTest, RoutineThatHidesItsOwnerFinishesItsCurrentStep) {
  World w;
  bool finishedStep = false, resumedAgain = false;
  w.host.StartRoutine(HideOwnerThenContinue(&w.owner, &finishedStep, &resumedAgain));
  w.Frames(5);
  EXPECT_TRUE(finishedStep);
  EXPECT_FALSE(resumedAgain);
  EXPECT_EQ(w.engine.runningRoutines(), 0u);
}

TEST(RoutineTest, RoutineOnAHiddenObjectIsNotStarted) {
  World w;
  w.owner.SetActive(false);
  int ticks = 0;
  w.host.StartRoutine(Ticking(&ticks));
  // On a shown object the count would already be 1 here. Zero shows that neither calling Ticking
  // nor StartRoutine ran the body.
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(w.engine.runningRoutines(), 0u);
}

TEST(RoutineTest, DisablingTheOwnerStopsItsHooksButNotItsRoutines) {
  World w;
  int ticks = 0;
  w.host.StartRoutine(Ticking(&ticks));
  w.Frames(2);
  ASSERT_EQ(w.host.updates, 2);
  ASSERT_EQ(w.host.fixedSteps, 2);

  w.host.enabled = false;
  w.Frames(5);

  EXPECT_EQ(w.host.updates, 2);
  EXPECT_EQ(w.host.fixedSteps, 2);
  EXPECT_EQ(ticks, 3 + 5);
}

TEST(RoutineTest, InvokeCallsOnceAfterItsDelay) {
  World w;
  int calls = 0;
  w.host.Invoke([&] { ++calls; }, 0.5);
  w.Frames(49);
  EXPECT_EQ(calls, 0);
  w.Frames(1);
  EXPECT_EQ(calls, 1);
  w.Frames(100);
  EXPECT_EQ(calls, 1);
}

TEST(RoutineTest, InvokeIsCancelledWhenTheOwnerIsHidden) {
  World w;
  int calls = 0;
  w.host.Invoke([&] { ++calls; }, 0.5);
  w.Frames(10);
  w.owner.SetActive(false);
  w.Frames(10);
  w.owner.SetActive(true);
  // The delay would have ended at frame 50; running on to frame 120 shows that making the owner
  // active again does not bring the call back.
  w.Frames(100);
  EXPECT_EQ(calls, 0);
}

// What a routine sees through its handles after waiting: the object, or none once destroyed.
struct Seen {
  // Tells a handle that read as none apart from a routine that never resumed, since both leave the
  // pointers null.
  bool done = false;
  GameObject* object = nullptr;
  Host* component = nullptr;
};

Routine HoldAcrossWait(Handle<GameObject> object, Handle<Host> component, Seen* seen) {
  co_await wait_seconds{0.5};
  seen->object = object.get();
  seen->component = component.get();
  seen->done = true;
}

TEST(HandleTest, ReadsAsNoneOnceItsObjectIsDestroyedDuringTheWait) {
  struct Case {
    const char* what;
    bool destroy;
    int destroyAfterFrames;
  };
  // The wait ends in frame 50. A Destroy called after 48 frames takes effect at the end of frame
  // 49, the last one before the routine reads its handles.
  const Case cases[] = {{"kept", false, 0},
                        {"destroyed in the first frame", true, 1},
                        {"destroyed in the frame before the wait ends", true, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    GameObject& target = w.engine.CreateObject("Obstacle");
    Host& targetHost = target.AddComponent<Host>();
    Seen seen;
    w.host.StartRoutine(HoldAcrossWait(&target, &targetHost, &seen));
    w.Frames(c.destroyAfterFrames);
    if (c.destroy) w.engine.Destroy(target);
    w.Frames(60);
    ASSERT_TRUE(seen.done);
    EXPECT_EQ(seen.object, c.destroy ? nullptr : &target);
    EXPECT_EQ(seen.component, c.destroy ? nullptr : &targetHost);
  }
}

TEST(HandleTest, ObjectsDestroyedWithTheirParentOrASceneLoadReadAsNone) {
  World w;
  w.engine.RegisterScene("Next", [](Engine&) {});
  GameObject& tile = w.engine.CreateObject("Tile");
  GameObject& child = w.engine.CreateObject("Cube", &tile);
  GameObject& templ = w.engine.CreateTemplate("Template");
  Handle<GameObject> viaParent(&child), viaTemplate(&templ), empty;
  EXPECT_EQ(viaParent.get(), &child);
  EXPECT_FALSE(empty);
  w.engine.Destroy(tile);
  EXPECT_EQ(viaParent.get(), &child) << "destroying waits for the end of the frame";
  w.Frames(1);
  EXPECT_FALSE(viaParent);
  EXPECT_TRUE(viaTemplate);
  // Takes effect at once, with no frame in between, and removes the template that the frame above
  // left alone.
  w.engine.LoadSceneNow("Next");
  EXPECT_FALSE(viaTemplate);
}

}  // namespace
}  // namespace tw
