// The engine runtime: the order of a frame, early creation and start, lookups, copying from
// templates, objects kept across loads, randomness and reflection.
#include "platform/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ios>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/tile_layout.h"
#include "platform/engine/memory_prefs.h"
#include "run/mechanics.h"
#include "run/track.h"

namespace tw {
namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;

// Writes "<hook> <object name>" to a shared log for each hook it receives; optional actions run
// inside the hooks so a test can act at a precise point of the frame.
class Recorder : public ComponentBase<Recorder> {
 public:
  // The log is borrowed, not owned. It must outlive the component, because OnDestroy still writes
  // to it when the engine is torn down.
  explicit Recorder(Log* log) : log_(log) {}

  // Each action runs after its hook's line is written, so whatever the action logs comes after
  // that line. An empty function is skipped.
  std::function<void()> onFixed, onUpdate;

  void Awake() override { Note("awake"); }
  void Start() override { Note("start"); }
  void FixedUpdate() override {
    Note("fixed");
    if (onFixed) onFixed();
  }
  void Update() override {
    Note("update");
    if (onUpdate) onUpdate();
  }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const std::string& hook) { log_->push_back(hook + " " + gameObject->name); }
  Log* log_;
};

// A component with no behaviour, for lookups.
class Marker : public ComponentBase<Marker> {};

// Looks for a Marker in its early creation, as game components look up their peers.
class Seeker : public ComponentBase<Seeker> {
 public:
  Marker* found = nullptr;
  // Stores null if no active Marker exists at this moment, so the result shows what the scene held
  // when Awake ran.
  void Awake() override { found = engine().FindObjectOfType<Marker>(); }
};

// Both parameters are taken by value so that they live in the coroutine's own frame. The body
// resumes long after the calling expression has ended, and references to its temporaries would
// dangle. Anything the action captures by reference must still exist when the wait ends.
template <class Wait>
Routine After(Wait wait, std::function<void()> then) {
  co_await wait;
  then();
}

class EngineTest : public ::testing::Test {
 protected:
  Recorder& Record(GameObject& o) { return o.AddComponent<Recorder>(&log); }
  GameObject& Recorded(const std::string& name, GameObject* parent = nullptr) {
    GameObject& o = engine.CreateObject(name, parent);
    Record(o);
    return o;
  }
  // The default length is one fixed step, so each frame normally runs one fixed step and one
  // update.
  void Frames(int n, float dt = Engine::kFixedStep) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }

  Log log;  // outlives the engine, whose teardown still reports
  MemoryPrefStore prefs;
  Services services{};
  // Declared last because it is built from prefs and services, and so that it is destroyed before
  // them.
  Engine engine{prefs, services};
};

// ---------------------------------------------------------------- the order of a frame

TEST_F(EngineTest, PhasesOfAFrameRunInTheirOrder) {
  // Created before the probe, so it comes first in each phase. The probe destroys it after its
  // update has already run, yet it can still be found by the end-of-frame routine and goes only
  // after that.
  GameObject& doomed = Recorded("doomed");
  Recorder& probe = Record(engine.CreateObject("probe"));
  engine.SetDrawHook([&] { log.push_back("draw"); });
  probe.onUpdate = [&] { engine.Destroy(doomed); };
  // The wait of 0.005 s is shorter than the 0.01 s frame, so it ends within this frame, after the
  // updates and before the draw.
  probe.StartRoutine(After(wait_seconds{0.005}, [&] { log.push_back("timed routine"); }));
  probe.StartRoutine(After(end_of_frame{}, [&] {
    log.push_back(engine.Find("doomed") ? "end-of-frame routine, doomed still there"
                                        : "end-of-frame routine, doomed gone");
  }));
  log.clear();  // early creation is covered below

  engine.Frame(0.01f);

  EXPECT_THAT(log, ElementsAre("start doomed", "start probe", "fixed doomed", "fixed probe",
                               "update doomed", "update probe", "timed routine", "draw",
                               "end-of-frame routine, doomed still there", "destroy doomed"));
  EXPECT_EQ(engine.FindAny("doomed"), nullptr);
}

// The two lists run in parallel and must have the same length, as the test compares the whole list
// of counts.
struct StepCase {
  const char* name;
  std::vector<float> frames;  // frame lengths, seconds
  std::vector<int> steps;     // fixed steps expected in each frame
};

class FixedStepTest : public EngineTest, public ::testing::WithParamInterface<StepCase> {};

// The counter is reset before each frame, so each entry is that frame's steps alone and not a
// running total.
TEST_P(FixedStepTest, AccumulatorGivesStepsPerFrame) {
  int steps = 0;
  Recorder& r = Record(engine.CreateObject("counter"));
  r.onFixed = [&] { ++steps; };
  std::vector<int> perFrame;
  for (float dt : GetParam().frames) {
    steps = 0;
    engine.Frame(dt);
    perFrame.push_back(steps);
  }
  EXPECT_EQ(perFrame, GetParam().steps);
}

// In the second case 0.035 s gives 3 steps and leaves 0.005; the next 0.035 makes 0.04, which
// gives 4. Three frames of 0.004 add up to 0.012, so the first step comes in the third. A frame of
// 0.25 s would need 25 steps: it gets 10, and the next frame's single step shows that the other 15
// were dropped and not carried over.
INSTANTIATE_TEST_SUITE_P(
    Frames, FixedStepTest,
    ::testing::Values(StepCase{"OnePerFrame", {0.01f, 0.01f, 0.01f}, {1, 1, 1}},
                      StepCase{"RemainderCarriesOver", {0.035f, 0.035f, 0.03f}, {3, 4, 3}},
                      StepCase{"ShortFramesAddUp", {0.004f, 0.004f, 0.004f}, {0, 0, 1}},
                      StepCase{"PausedFrameHasNone", {0.0f, 0.01f}, {0, 1}},
                      StepCase{"CatchUpIsCappedAndTheRestDropped", {0.25f, 0.01f}, {10, 1}},
                      StepCase{"CatchUpLimitItself", {0.1f}, {10}}),
    [](const auto& info) { return std::string(info.param.name); });

// One frame of 0.035 s holds three steps that each see 0.01 and one update that sees 0.035. The
// clock moves on by the whole frame, including the 0.005 s not yet stepped.
TEST_F(EngineTest, DeltaTimeIsTheStepInFixedStepsAndTheFrameOtherwise) {
  std::vector<float> fixedDt, updateDt;
  Recorder& r = Record(engine.CreateObject("clock"));
  r.onFixed = [&] { fixedDt.push_back(engine.deltaTime()); };
  r.onUpdate = [&] { updateDt.push_back(engine.deltaTime()); };

  engine.Frame(0.035f);

  EXPECT_THAT(fixedDt, ElementsAre(0.01f, 0.01f, 0.01f));
  EXPECT_THAT(updateDt, ElementsAre(0.035f));
  EXPECT_NEAR(engine.time(), 0.035, 1e-9);
}

TEST_F(EngineTest, PhysicsStepsAfterEachFixedStep) {
  GameObject& ball = Recorded("ball");
  ball.transform.localPosition = {0, 10, 0};
  ball.AddComponent<SphereCollider>();
  ball.AddComponent<RigidBody>();
  std::vector<float> heights;
  // The height is read in the fixed hook, before that step's physics. Three falling heights within
  // one frame therefore show that physics ran between the hooks, and not once at the end of the
  // frame.
  ball.GetComponent<Recorder>()->onFixed = [&] { heights.push_back(ball.position().y); };

  // Without these frames the ball would start the measured frame at rest. The heights they record
  // are then thrown away, so that exactly three remain.
  Frames(2);  // gets the ball falling
  heights.clear();
  engine.Frame(0.03f);

  ASSERT_EQ(heights.size(), 3u);
  EXPECT_GT(heights[0], heights[1]);
  EXPECT_GT(heights[1], heights[2]);
}

TEST_F(EngineTest, LoadSceneTakesEffectAfterTheCurrentFrame) {
  engine.RegisterScene("First", [&](Engine& e) { Record(e.CreateObject("old")); });
  engine.RegisterScene("Second", [&](Engine& e) { Record(e.CreateObject("new")); });
  engine.LoadSceneNow("First");
  Frames(1);
  GameObject* old = engine.Find("old");
  ASSERT_NE(old, nullptr);
  Recorder* oldRecorder = old->GetComponent<Recorder>();
  bool requested = false;
  // The guard makes the request once. The routine started with it runs at the end of the same
  // frame and writes down which scene and objects exist then: still First, with the old object and
  // without the new one.
  oldRecorder->onUpdate = [&] {
    if (requested) return;
    requested = true;
    engine.LoadScene("Second");
    oldRecorder->StartRoutine(After(end_of_frame{}, [&] {
      log.push_back("end of frame in " + engine.sceneName() +
                    (engine.Find("old") ? " with old" : " without old") +
                    (engine.Find("new") ? " and new" : " and without new"));
    }));
  };
  log.clear();

  engine.Frame(0.01f);

  EXPECT_THAT(log, ElementsAre("fixed old", "update old",
                               "end of frame in First with old and "
                               "without new",
                               "destroy old", "awake new"));
  EXPECT_EQ(engine.sceneName(), "Second");
  EXPECT_EQ(engine.FindAny("old"), nullptr);
  ASSERT_NE(engine.Find("new"), nullptr);

  // The new object woke during the load, at the end of the previous frame, but its Start waits for
  // this one.
  log.clear();
  engine.Frame(0.01f);
  EXPECT_THAT(log, ElementsAre("start new", "fixed new", "update new"));
}

// The deferred form throws at the request too, not later when the frame ends, so the caller learns
// of the wrong name.
TEST_F(EngineTest, UnknownSceneIsRefused) {
  EXPECT_THROW(engine.LoadScene("Nowhere"), std::invalid_argument);
  EXPECT_THROW(engine.LoadSceneNow("Nowhere"), std::invalid_argument);
}

// ---------------------------------------------------------------- early creation and start

TEST_F(EngineTest, SceneObjectsAllWakeBeforeAnyStarts) {
  // While a scene builder runs, Awake is held back until the whole scene is made. Elsewhere
  // AddComponent wakes the component before it returns, and a Seeker created first would then miss
  // the Marker on "second".
  Seeker* seeker = nullptr;
  engine.RegisterScene("Level", [&](Engine& e) {
    GameObject& first = e.CreateObject("first");
    Record(first);
    seeker = &first.AddComponent<Seeker>();
    GameObject& second = Recorded("second");
    second.AddComponent<Marker>();
    Recorded("child", &second);
  });

  engine.LoadSceneNow("Level");
  EXPECT_THAT(log, ElementsAre("awake first", "awake second", "awake child"));
  // An early creation can already see objects the builder made after its own.
  EXPECT_EQ(seeker->found, engine.Find("second")->GetComponent<Marker>());

  log.clear();
  engine.Frame(0.01f);
  EXPECT_THAT(
      log, ElementsAre("start first", "start second", "start child", "fixed first", "fixed second",
                       "fixed child", "update first", "update second", "update child"));
}

TEST_F(EngineTest, HiddenSceneObjectWakesAtItsFirstActivation) {
  engine.RegisterScene("Level", [&](Engine& e) {
    GameObject& panel = e.CreateObject("panel");
    Record(panel);
    // Switched off before the builder returns, so the wake-up at the end of the load passes it by.
    // Three frames later it has still logged nothing.
    panel.SetActive(false);
  });
  engine.LoadSceneNow("Level");
  Frames(3);
  EXPECT_TRUE(log.empty());

  // FindAny is needed because Find does not see inactive objects. SetActive itself runs Awake,
  // before any frame, while Start waits for the next frame.
  engine.FindAny("panel")->SetActive(true);
  EXPECT_THAT(log, ElementsAre("awake panel"));
  engine.Frame(0.01f);
  EXPECT_THAT(log, ElementsAre("awake panel", "start panel", "fixed panel", "update panel"));
}

// An engine of its own for each case of a table.
struct CaseEngine {
  Log log;  // outlives the engine, whose teardown still reports
  MemoryPrefStore prefs;
  Services services{};
  Engine engine{prefs, services};
};

// After a first frame, makes `change` inside the actor's next per-frame hook, once, and returns
// the per-frame hooks of that frame and the next one.
Log UpdatesAroundAChange(CaseEngine& e, Recorder& actor, std::function<void()> change) {
  // This frame gets the Start calls of the active objects out of the way, so a "start" line in the
  // result comes from the change.
  e.engine.Frame(0.01f);
  e.log.clear();
  bool done = false;
  // The action refers to locals of this function, so the engine must not run another frame after
  // it returns.
  actor.onUpdate = [&] {
    if (!std::exchange(done, true)) change();
  };
  e.engine.Frame(0.01f);
  e.engine.Frame(0.01f);
  // Only the fixed-step lines are removed. Lines for awake, start and destroy stay, because the
  // expected logs place them among the updates.
  std::erase_if(e.log, [](const std::string& line) { return line.starts_with("fixed"); });
  return e.log;
}

TEST(EngineSpawnTest, ObjectMadeInAHookWakesAtOnceAndStartsBeforeItsFirstHook) {
  struct Case {
    const char* name;
    bool fromFixedStep;
    float frame;
    Log expected;
  };
  // In the first case the 0.02 s frame has two fixed steps, and the object made in the first is
  // started and stepped in the second, before any update. In the other case there is no later
  // phase of that kind in the frame, so its Start waits for the next one.
  const Case cases[] = {
      // Made in the first of two fixed steps: it starts before its step in the second one.
      {"fixed step",
       true,
       0.02f,
       {"fixed maker", "awake made", "fixed maker", "start made", "fixed made", "update maker",
        "update made"}},
      // Made in a per-frame hook: the next frame starts it first.
      {"per-frame hook",
       false,
       0.01f,
       {"fixed maker", "update maker", "awake made", "start made", "fixed maker", "fixed made",
        "update maker", "update made"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseEngine e;
    Engine& engine = e.engine;
    Log& log = e.log;
    Recorder& maker = engine.CreateObject("maker").AddComponent<Recorder>(&log);
    engine.Frame(0.01f);
    log.clear();
    bool made = false;
    std::function<void()> make = [&] {
      // The hook runs again in the second step or frame, but one object is enough.
      if (made) return;
      made = true;
      engine.CreateObject("made").AddComponent<Recorder>(&log);
      EXPECT_EQ(log.back(), "awake made");  // before AddComponent returned
    };
    (c.fromFixedStep ? maker.onFixed : maker.onUpdate) = make;

    engine.Frame(c.frame);
    // The per-frame case needs a second frame, since the new object starts there.
    if (!c.fromFixedStep) engine.Frame(c.frame);

    EXPECT_EQ(log, c.expected);
  }
}

// Starts and wakes, and has no per-frame or fixed-step hook.
class StartOnly : public ComponentBase<StartOnly> {
 public:
  // Adds "start" lines but no "update" lines, so a log can show that an object was started during
  // the walk without also being updated.
  explicit StartOnly(Log* log) : log_(log) {}
  void Start() override { log_->push_back("start " + gameObject->name); }

 private:
  Log* log_;
};

// What a per-frame hook does to objects made before the frame decides whether they join the walk
// under way: a later object switched on or given a component starts (and runs) in this walk, an
// earlier one waits for the next frame.
TEST(EngineWalkTest, ChangesMadeDuringAWalkTakeEffectInWalkOrder) {
  struct Case {
    const char* name;
    std::function<void(GameObject& early, GameObject& late, Log* log)> change;
    Log expected;
  };
  const Case cases[] = {
      {"later object switched on",
       [](GameObject&, GameObject& late, Log*) { late.SetActive(true); },
       {"update actor", "start late", "update last", "update actor", "update last"}},
      {"earlier object switched on",
       [](GameObject& early, GameObject&, Log*) { early.SetActive(true); },
       {"update actor", "update last", "start early", "update actor", "update last"}},
      {"per-frame component added to a later object",
       [](GameObject&, GameObject& late, Log* log) {
         // The object is switched on first, so adding the recorder wakes it at once and "awake
         // late" appears before any start. The two "start late" lines belong to the two
         // components: the StartOnly already there and the new Recorder.
         late.SetActive(true);
         late.AddComponent<Recorder>(log);
       },
       {"update actor", "awake late", "start late", "start late", "update late", "update last",
        "update actor", "update late", "update last"}},
      {"per-frame component added to an earlier object",
       [](GameObject& early, GameObject&, Log* log) {
         // The walk has already passed this object. The recorder wakes inside the call, but both
         // starts and the first update come in the next frame.
         early.SetActive(true);
         early.AddComponent<Recorder>(log);
       },
       {"update actor", "awake early", "update last", "start early", "start early", "update early",
        "update actor", "update last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseEngine e;
    GameObject& early = e.engine.CreateObject("early");
    early.AddComponent<StartOnly>(&e.log);
    // Switched off before the first frame, so its Start is still owed when the change switches it
    // on.
    early.SetActive(false);
    Recorder& actor = e.engine.CreateObject("actor").AddComponent<Recorder>(&e.log);
    GameObject& late = e.engine.CreateObject("late");
    late.AddComponent<StartOnly>(&e.log);
    late.SetActive(false);
    // Marks the end of the walk: a line for "late" before this one's update belongs to the walk
    // under way.
    e.engine.CreateObject("last").AddComponent<Recorder>(&e.log);

    EXPECT_EQ(UpdatesAroundAChange(e, actor, [&] { c.change(early, late, &e.log); }), c.expected);
  }
}

// An object switched off, moved under a hidden parent or destroyed leaves the hook walk at once
// (the walk under way included), and one switched on again rejoins it at its place, once.
TEST(EngineWalkTest, ObjectsThatStopRunningLeaveTheWalkAndRejoinAtTheirPlace) {
  struct Case {
    const char* name;
    std::function<void(Engine& engine, GameObject& later, GameObject& hidden)> change;
    Log expected;  // the per-frame hooks of the frame of the change and the next one
  };
  // In the destroyed case the update of "later" is gone from the very same walk, while its
  // "destroy" line comes only after "update last". The object stops running at once but is removed
  // at the end of the frame.
  const Case cases[] = {
      {"later object switched off",
       [](Engine&, GameObject& later, GameObject&) { later.SetActive(false); },
       {"update actor", "update last", "update actor", "update last"}},
      {"later object's parent switched off",
       [](Engine&, GameObject& later, GameObject&) { later.parent()->SetActive(false); },
       {"update actor", "update last", "update actor", "update last"}},
      {"later object moved under a hidden parent",
       [](Engine&, GameObject& later, GameObject& hidden) { later.SetParent(&hidden); },
       {"update actor", "update last", "update actor", "update last"}},
      {"later object destroyed",
       [](Engine& engine, GameObject& later, GameObject&) { engine.Destroy(later); },
       {"update actor", "update last", "destroy later", "update actor", "update last"}},
      {"later object switched off and on again",
       [](Engine&, GameObject& later, GameObject&) {
         // Leaving and rejoining within one hook must not lose the update or double it: "later"
         // still runs once in this walk, between the actor and "last".
         later.SetActive(false);
         later.SetActive(true);
       },
       {"update actor", "update later", "update last", "update actor", "update later",
        "update last"}},
      {"earlier object switched off and on again",
       [](Engine& engine, GameObject&, GameObject&) {
         // Here the object being visited switches itself off and on. Rejoining at its own place
         // must not give it a second update in the walk under way.
         GameObject& actor = *engine.FindAny("actor");
         actor.SetActive(false);
         actor.SetActive(true);
       },
       {"update actor", "update later", "update last", "update actor", "update later",
        "update last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseEngine e;
    Recorder& actor = e.engine.CreateObject("actor").AddComponent<Recorder>(&e.log);
    // The holder exists so that a case can hide "later" through its parent, leaving the object's
    // own switch on.
    GameObject& holder = e.engine.CreateObject("holder");
    GameObject& later = e.engine.CreateObject("later", &holder);
    later.AddComponent<Recorder>(&e.log);
    GameObject& hidden = e.engine.CreateObject("hidden");
    hidden.SetActive(false);
    e.engine.CreateObject("last").AddComponent<Recorder>(&e.log);

    EXPECT_EQ(UpdatesAroundAChange(e, actor, [&] { c.change(e.engine, later, hidden); }),
              c.expected);
  }
}

// Has a per-frame hook only while it is awake, and tells the engine when it wakes or dozes off.
class Dozer : public ComponentBase<Dozer> {
 public:
  explicit Dozer(Log* log) : log_(log) {}
  bool awake = false;
  // The flag changes before the engine is told, so that Hooks() already gives the new answer if it
  // is asked during the call.
  void Wake(bool on) {
    awake = on;
    engine().HooksChanged(*this);
  }
  unsigned Hooks() const override { return awake ? kUpdateHook : 0; }
  // The check on the flag keeps a visit to a dozing component out of the log. The last part of the
  // test relies on this: it sets the flag without telling the engine, and a line then appears only
  // if the walk still comes here.
  void Update() override {
    if (awake) log_->push_back("update " + gameObject->name);
  }

 private:
  Log* log_;
};

// A component that wakes its per-frame hook is walked at its place from then on: in the walk
// under way when that has not passed it yet, once however often it is switched, and not at all
// once it dozes off again.
TEST(EngineWalkTest, AComponentThatGainsItsPerFrameHookIsWalkedAtItsPlace) {
  struct Case {
    const char* name;
    // When "last" makes the change, the walk has already passed the dozer, so its first update
    // comes in the next frame. When the actor makes it, the dozer is still ahead and runs in the
    // same frame.
    bool byLast;  // the change is made in the per-frame hook of "last", after the dozer's place
    std::function<void(Dozer& dozer)> change;
    Log expected;      // the per-frame hooks of the frame of the change and the next one
    bool walkedAfter;  // still in the walk, two frames on
  };
  const Case cases[] = {
      {"woken by an earlier component",
       false,
       [](Dozer& d) { d.Wake(true); },
       {"update actor", "update dozer", "update last", "update actor", "update dozer",
        "update last"},
       true},
      {"woken by a later component",
       true,
       [](Dozer& d) { d.Wake(true); },
       {"update actor", "update last", "update actor", "update dozer", "update last"},
       true},
      {"woken twice, switched off and on",
       false,
       [](Dozer& d) {
         // The second call and the switch off and on could each add the component to the walk
         // again; one "update dozer" per frame shows that they do not.
         d.Wake(true);
         d.Wake(true);
         d.gameObject->SetActive(false);
         d.gameObject->SetActive(true);
       },
       {"update actor", "update dozer", "update last", "update actor", "update dozer",
        "update last"},
       true},
      {"woken while switched off",
       false,
       [](Dozer& d) {
         // The hook is gained while the object is inactive, so waking must not put it in the walk;
         // it would have to be switched on first.
         d.gameObject->SetActive(false);
         d.Wake(true);
       },
       {"update actor", "update last", "update actor", "update last"},
       false},
      {"woken and dozing off again",
       false,
       [](Dozer& d) {
         d.Wake(true);
         d.Wake(false);
       },
       {"update actor", "update last", "update actor", "update last"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    MemoryPrefStore prefs;
    Services services{};
    Engine engine(prefs, services);
    Recorder& actor = engine.CreateObject("actor").AddComponent<Recorder>(&log);
    Dozer& dozer = engine.CreateObject("dozer").AddComponent<Dozer>(&log);
    Recorder& last = engine.CreateObject("last").AddComponent<Recorder>(&log);
    engine.Frame(0.01f);
    log.clear();
    bool done = false;
    (c.byLast ? last : actor).onUpdate = [&] {
      if (!std::exchange(done, true)) c.change(dozer);
    };

    engine.Frame(0.01f);
    engine.Frame(0.01f);

    std::erase_if(log, [](const std::string& line) { return line.starts_with("fixed"); });
    EXPECT_EQ(log, c.expected);

    // Awake without telling the engine: it acts only if the walk still visits it.
    dozer.awake = true;
    log.clear();
    engine.Frame(0.01f);
    // An exact count, so being walked twice fails just as being forgotten does.
    EXPECT_EQ(std::count(log.begin(), log.end(), "update dozer"), c.walkedAfter ? 1 : 0);
  }
}

// The active state is cached per object; every way of switching or moving an object keeps it
// equal to the state worked out from the object and its ancestors.
TEST_F(EngineTest, ActiveInHierarchyFollowsEverySwitchAndMove) {
  GameObject& root = engine.CreateObject("root");
  GameObject& mid = engine.CreateObject("mid", &root);
  GameObject& leaf = engine.CreateObject("leaf", &mid);
  GameObject& other = engine.CreateObject("other");
  std::vector<GameObject*> all = {&root, &mid, &leaf, &other};
  // Works the state out afresh by climbing to the root: one inactive ancestor, or the object
  // itself, is enough to make it inactive. It never reads the cached value it is compared with.
  auto worked_out = [](const GameObject* o) {
    for (; o; o = o->parent())
      if (!o->activeSelf()) return false;
    return true;
  };
  // The steps build on each other, so their order matters. For example, the leaf is switched off
  // under an inactive root, so switching the root on must leave the leaf inactive until its own
  // switch is turned on as well.
  const std::vector<std::function<void()>> steps = {
      [&] { root.SetActive(false); },
      [&] { leaf.SetActive(false); },
      [&] { root.SetActive(true); },
      [&] { leaf.SetActive(true); },
      [&] { other.SetActive(false); },
      [&] { mid.SetParent(&other); },  // into a hidden parent
      [&] { other.SetActive(true); },
      [&] { mid.SetActive(false); },
      [&] { mid.SetParent(nullptr); },
      [&] { mid.SetActive(true); },
      [&] { leaf.SetParent(&root, true); },
      [&] { root.SetActive(false); },
      [&] {
        // The root is inactive at this point, so the copy has to begin inactive although mid's own
        // switch is on. The next step then has to reach the copy too.
        GameObject& copy = engine.Instantiate(mid, &root);
        all.push_back(&copy);
        // The leaf was moved out of mid earlier, so the copy has no child here and is listed a
        // second time instead of a null pointer.
        all.push_back(copy.Child(0) ? copy.Child(0) : &copy);
      },
      [&] { root.SetActive(true); },
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i]();
    // Every object is compared after each step, not just the one touched, so a stale state in a
    // distant child or a former parent shows up where it arises.
    for (const GameObject* o : all)
      EXPECT_EQ(o->activeInHierarchy(), worked_out(o)) << "step " << i << ", " << o->name;
  }
}

// ---------------------------------------------------------------- lookups

TEST_F(EngineTest, FindObjectOfTypeSeesActiveObjectsWhetherEnabledOrNot) {
  GameObject& hidden = engine.CreateObject("hidden");
  hidden.AddComponent<Marker>();
  hidden.SetActive(false);
  GameObject& parent = engine.CreateObject("hidden parent");
  parent.SetActive(false);
  engine.CreateObject("child of hidden", &parent).AddComponent<Marker>();
  EXPECT_EQ(engine.FindObjectOfType<Marker>(), nullptr);

  GameObject& shown = engine.CreateObject("shown");
  Marker& disabled = shown.AddComponent<Marker>();
  // The enabled flag does not hide a component from the search; only the active state of its
  // object and the object's ancestors does.
  disabled.enabled = false;
  EXPECT_EQ(engine.FindObjectOfType<Marker>(), &disabled);

  shown.SetActive(false);
  // The child's own switch was on throughout, so showing the parent is enough to make its Marker
  // findable.
  parent.SetActive(true);
  EXPECT_EQ(engine.FindObjectOfType<Marker>(), parent.Child(0)->GetComponent<Marker>());
}

TEST_F(EngineTest, FindObjectOfTypeSeesObjectsKeptAcrossLoads) {
  engine.RegisterScene("Level", [](Engine& e) { e.CreateObject("scenery"); });
  engine.LoadSceneNow("Level");
  GameObject& keeper = engine.CreateObject("keeper");
  Marker& marker = keeper.AddComponent<Marker>();
  // The keeper was made after the load, outside the builder. The mark has to be set before the
  // second load clears the scene.
  engine.KeepAcrossLoads(keeper);

  engine.LoadSceneNow("Level");

  EXPECT_EQ(engine.FindObjectOfType<Marker>(), &marker);
}

TEST_F(EngineTest, FindByNameAndTagSeeActiveObjectsOnly) {
  GameObject& gem = engine.CreateObject("Gem");
  gem.tag = "Diamonds";
  // Shares both name and tag with the first gem, so the single lookups have to choose: they give
  // the earlier object, and the later one once the first is hidden.
  GameObject& other = engine.CreateObject("Gem");
  other.tag = "Diamonds";
  GameObject& rock = engine.CreateObject("Rock");
  rock.tag = "Enemy";
  rock.SetActive(false);

  EXPECT_EQ(engine.Find("Gem"), &gem);
  EXPECT_EQ(engine.FindWithTag("Diamonds"), &gem);
  EXPECT_THAT(engine.FindGameObjectsWithTag("Diamonds"), ElementsAre(&gem, &other));
  EXPECT_EQ(engine.Find("Rock"), nullptr);
  EXPECT_EQ(engine.FindWithTag("Enemy"), nullptr);
  EXPECT_TRUE(engine.FindGameObjectsWithTag("Enemy").empty());
  EXPECT_EQ(engine.FindAny("Rock"), &rock);
  EXPECT_EQ(engine.Find("Nothing"), nullptr);

  gem.SetActive(false);
  EXPECT_EQ(engine.Find("Gem"), &other);
  EXPECT_EQ(engine.FindWithTag("Diamonds"), &other);
}

TEST_F(EngineTest, TemplatesAreNeverFoundUpdatedOrSimulated) {
  GameObject& prefab = engine.CreateTemplate("Prefab");
  prefab.tag = "Enemy";
  prefab.transform.localPosition = {0, 10, 0};
  Record(prefab);
  prefab.AddComponent<Marker>();
  prefab.AddComponent<SphereCollider>();
  prefab.AddComponent<RigidBody>();
  // Made with CreateObject, yet it becomes a template through its parent. Otherwise the child
  // would log hooks and be found, although its parent is not in the scene.
  GameObject& child = engine.CreateObject("Prefab child", &prefab);
  Record(child);

  Frames(20);

  EXPECT_TRUE(child.isTemplate);
  // The first entry is read only when the check fails, which means the log is not empty.
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_FLOAT_EQ(prefab.position().y, 10);
  EXPECT_EQ(engine.physics().bodyCount(), 0u);
  EXPECT_EQ(engine.objectCount(), 0u);
  EXPECT_EQ(engine.Find("Prefab"), nullptr);
  EXPECT_EQ(engine.FindAny("Prefab child"), nullptr);
  EXPECT_EQ(engine.FindWithTag("Enemy"), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<Marker>(), nullptr);
  // Even a search that includes inactive objects passes templates by, so being a template is not
  // the same as being hidden.
  EXPECT_EQ(engine.FindComponentByType(typeid(Marker), /*includeInactive=*/true), nullptr);
}

// ---------------------------------------------------------------- copies of templates

// A tile with two sets of three cubes, as the game's layouts have, and one set outside the tile.
TEST_F(EngineTest, InstantiateRepointsReferencesIntoTheCopy) {
  GameObject& tile = engine.CreateTemplate("Tile");
  auto& generator = tile.AddComponent<RandomCubesGenerator>();
  for (int i = 0; i < 2; ++i) {
    GameObject& set = engine.CreateTemplate("CubeSet " + std::to_string(i), &tile);
    for (int k = 0; k < 3; ++k) engine.CreateTemplate("Cube " + std::to_string(k), &set);
    generator.Set.push_back(&set);
  }
  GameObject& outside = engine.CreateObject("Outside");
  for (int k = 0; k < 3; ++k) engine.CreateObject("Cube " + std::to_string(k), &outside);
  // The list now mixes two pointers into the tile with one that leads out of it. The copy must
  // replace the first two with its own children and keep the third as it is.
  generator.Set.push_back(&outside);

  GameObject& copy = engine.Instantiate(tile);

  EXPECT_FALSE(copy.isTemplate);
  ASSERT_EQ(copy.children().size(), 2u);
  auto* copied = copy.GetComponent<RandomCubesGenerator>();
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied, &generator);
  ASSERT_EQ(copied->Set.size(), 3u);
  EXPECT_EQ(copied->Set[0], copy.Child(0));
  EXPECT_EQ(copied->Set[1], copy.Child(1));
  EXPECT_EQ(copied->Set[2], &outside);
  EXPECT_EQ(copy.Child(0)->children().size(), 3u);
  EXPECT_EQ(generator.Set[0], tile.Child(0));  // the template keeps its own

  // The copy's generator starts and knocks one cube out of each set it points at.
  engine.Frame(0.01f);
  auto hiddenCubes = [](const GameObject& set) {
    int hidden = 0;
    for (const GameObject* cube : set.children()) hidden += cube->activeSelf() ? 0 : 1;
    return hidden;
  };
  // Counting hidden cubes shows whose generator ran. The copy's two sets and the outside set have
  // one each, and the template's sets have none. Were the template's generator to run as well, it
  // would knock cubes out of its own sets.
  EXPECT_EQ(hiddenCubes(*copy.Child(0)), 1);
  EXPECT_EQ(hiddenCubes(*copy.Child(1)), 1);
  EXPECT_EQ(hiddenCubes(outside), 1);
  EXPECT_EQ(hiddenCubes(*tile.Child(0)), 0);
  EXPECT_EQ(hiddenCubes(*tile.Child(1)), 0);
}

TEST_F(EngineTest, InstantiateRepointsComponentReferencesAndLists) {
  GameObject& manager = engine.CreateTemplate("Manager");
  auto& controller = manager.AddComponent<mechanics>();
  GameObject& ball = engine.CreateTemplate("Ball", &manager);
  ball.AddComponent<SphereCollider>();
  auto& body = ball.AddComponent<RigidBody>();
  Image& innerMark = engine.CreateTemplate("Mark", &manager).AddComponent<Image>();
  GameObject& glass = engine.CreateObject("Glass");
  Image& outerMark = engine.CreateObject("Shop mark").AddComponent<Image>();
  controller.player = &body;
  controller.player2 = &ball;
  controller.glass = &glass;
  // One list holds a reference into the template and one to an object outside it, so each element
  // has to be decided separately and the order kept.
  controller.text = {&innerMark, &outerMark};

  GameObject& copy = engine.Instantiate(manager);

  auto* copied = copy.GetComponent<mechanics>();
  // Stops the test before the pointer is used; an EXPECT would go on and read through null.
  ASSERT_NE(copied, nullptr);
  GameObject* copiedBall = copy.FindChild("Ball");
  ASSERT_NE(copiedBall, nullptr);
  ASSERT_NE(copiedBall, &ball);
  EXPECT_EQ(copied->player, copiedBall->GetComponent<RigidBody>());
  EXPECT_EQ(copied->player2, copiedBall);
  EXPECT_EQ(copied->glass, &glass);
  EXPECT_THAT(copied->text, ElementsAre(copy.FindChild("Mark")->GetComponent<Image>(), &outerMark));
  engine.Frame(0.01f);
  EXPECT_EQ(engine.physics().bodyCount(), 1u);  // the copied ball only
}

// A widget of the game's own kind that points at another object and at a button.
class Pointer : public WidgetBase<Pointer> {
 public:
  GameObject* target = nullptr;
  Button* button = nullptr;
};

TW_REFLECT(Pointer) {
  TW_FIELD(target);
  TW_FIELD(button);
}

// Widgets get their copy hooks from the same base as every other component: a reference a
// widget holds into its template points into the copy, a new one or a reused one alike.
TEST_F(EngineTest, CopiesRepointTheReferencesAWidgetHolds) {
  GameObject& panel = engine.CreateTemplate("Panel");
  auto& pointer = panel.AddComponent<Pointer>();
  GameObject& label = engine.CreateTemplate("Label", &panel);
  label.AddComponent<Text>();
  pointer.target = &label;
  pointer.button = &engine.CreateTemplate("Close", &panel).AddComponent<Button>();

  // The first pass gets a newly made copy and gives it back; the second gets the same one again.
  // Its references have to be right both times, since a reused copy goes through a different path
  // from a new one.
  for (const char* copyKind : {"a new copy", "a reused copy"}) {
    SCOPED_TRACE(copyKind);
    GameObject& copy = engine.Instantiate(panel);
    const auto* copied = copy.GetComponent<Pointer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->target, copy.FindChild("Label"));
    EXPECT_EQ(copied->button, copy.FindChild("Close")->GetComponent<Button>());
    EXPECT_EQ(pointer.target, &label);  // the template keeps its own
    engine.Recycle(copy);
    Frames(1);
  }
  // A count of one proves that the second pass really reused the copy. Had it made another, two
  // would have been put away by now.
  EXPECT_EQ(engine.putAwayCopies(), 1u);
}

TEST_F(EngineTest, InstantiateKeepsHiddenChildrenHiddenAndRepointsPickups) {
  auto& chance = engine.CreateObject("DoubleChance").AddComponent<DoubleChanceSingleton>();
  chance.SetChanceDouble();  // 1 in 1: the spot always shows a pickup
  GameObject& spot = engine.CreateTemplate("PowerUpSpot");
  auto& powerUps = spot.AddComponent<PowerUps>();
  for (const char* name : {"MagnetPickup", "MultiplierPickup", "BoostPickup"}) {
    GameObject& pickup = engine.CreateTemplate(name, &spot);
    pickup.SetActive(false);
    // The list points at the template's own children. If the copy kept these pointers, its Start
    // would show a pickup in the template, which the last loop would notice.
    powerUps.PowerUpPrefabs.push_back(&pickup);
  }

  GameObject& copy = engine.Instantiate(spot);
  // Checked before any frame, because Start is what shows a pickup; until then the copy must be
  // hidden exactly as the template is.
  for (const GameObject* pickup : copy.children()) EXPECT_FALSE(pickup->activeSelf());
  engine.Frame(0.01f);

  int shownInCopy = 0;
  for (const GameObject* pickup : copy.children()) shownInCopy += pickup->activeSelf() ? 1 : 0;
  EXPECT_EQ(shownInCopy, 1);
  for (const GameObject* pickup : spot.children()) EXPECT_FALSE(pickup->activeSelf());
}

// ---------------------------------------------------------------- kept across loads

TEST_F(EngineTest, KeptObjectAndItsChildrenSurviveALoad) {
  engine.RegisterScene("Level", [&](Engine& e) { Record(e.CreateObject("scenery")); });
  engine.LoadSceneNow("Level");
  GameObject& keeper = Recorded("keeper");
  GameObject& child = Recorded("keeper child", &keeper);
  engine.KeepAcrossLoads(keeper);
  // Starts the kept objects before the load, so that a "start keeper" line after it could only be
  // a second start.
  engine.Frame(0.01f);
  log.clear();

  engine.LoadSceneNow("Level");

  // The kept pair logs neither "destroy" nor "awake": they are not torn down and rebuilt, and the
  // pointers taken before the load stay valid.
  EXPECT_THAT(log, ElementsAre("destroy scenery", "awake scenery"));
  EXPECT_EQ(engine.Find("keeper"), &keeper);
  EXPECT_EQ(engine.Find("keeper child"), &child);
  EXPECT_EQ(keeper.Child(0), &child);
  // The keeper, its child and the new scenery; the old scenery no longer counts.
  EXPECT_EQ(engine.objectCount(), 3u);

  log.clear();
  engine.Frame(0.01f);  // the kept objects are not started again
  EXPECT_THAT(log,
              ElementsAre("start scenery", "fixed keeper", "fixed keeper child", "fixed scenery",
                          "update keeper", "update keeper child", "update scenery"));
}

// ---------------------------------------------------------------- randomness

TEST_F(EngineTest, SameSeedGivesTheSameSequence) {
  // Reseeds and then draws integers and floats in turn, 100 values in all, so both kinds of draw
  // have to repeat in the same mixture.
  auto draw = [&](unsigned seed) {
    engine.Seed(seed);
    std::vector<float> values;
    for (int i = 0; i < 50; ++i) {
      values.push_back(static_cast<float>(engine.RandomInt(0, 1000)));
      values.push_back(engine.RandomFloat(0.1f, 2.1f));
    }
    return values;
  };
  std::vector<float> first = draw(1234);
  EXPECT_EQ(draw(1234), first);
  EXPECT_NE(draw(4321), first);
}

TEST_F(EngineTest, RandomIntExcludesTheUpperBound) {
  // The fixed seed makes the outcome the same on every run, and 2000 draws over three values leave
  // practically no chance of missing one.
  engine.Seed(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(engine.RandomInt(0, 3));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  seen.clear();
  // With a negative lower bound, zero is the excluded end: the draws must give -2 and -1 and never
  // 0.
  for (int i = 0; i < 2000; ++i) seen.insert(engine.RandomInt(-2, 0));
  EXPECT_EQ(seen, (std::set<int>{-2, -1}));
  EXPECT_EQ(engine.RandomInt(1, 2), 1);
  EXPECT_EQ(engine.RandomInt(5, 5), 5);  // an empty range gives its lower bound
}

TEST_F(EngineTest, RandomFloatStaysWithinBothBounds) {
  struct Range {
    float min, max;
  };
  // Seed 10694 draws the very top of the range on its 744th float, which is where the sum
  // min + (max - min) can round past max.
  const Range ranges[] = {{RandomGateMovement::kMinDelay, RandomGateMovement::kMaxDelay},
                          {content::kSteerMin, content::kSteerMax},
                          {-10.0f, 0.1f}};
  for (unsigned seed : {10694u, 1u}) {
    for (const Range& range : ranges) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << ", range " << range.min << " to " << range.max);
      // Seeding again for each range makes every range meet the same draws, including the top one
      // at position 744.
      engine.Seed(seed);
      // Each starts at the opposite end of the range, so the first draw inside the range replaces
      // both.
      float lowest = range.max, highest = range.min;
      for (int i = 0; i < 2000; ++i) {
        float v = engine.RandomFloat(range.min, range.max);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
      }
      // Printed in hexadecimal, because an error of one last bit would look equal to the bound in
      // rounded decimals.
      EXPECT_GE(lowest, range.min) << std::hexfloat << lowest << " below " << range.min;
      EXPECT_LE(highest, range.max) << std::hexfloat << highest << " above " << range.max;
      // and the draws do spread over the range
      float width = range.max - range.min;
      // Without this a generator that returned a constant inside the range would pass. For -10 to
      // 0.1 the width is 10.1, so some draw must fall below about -9.9 and another rise above
      // about 0.
      EXPECT_LT(lowest, range.min + width * 0.01f);
      EXPECT_GT(highest, range.max - width * 0.01f);
    }
  }
  EXPECT_EQ(engine.RandomFloat(1.5f, 1.5f), 1.5f);
}

// ---------------------------------------------------------------- reflection

TEST_F(EngineTest, RunControllerIsReflectedByName) {
  const TypeInfo* info = TypeRegistry::Get().ByName("mechanics");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->type, std::type_index(typeid(mechanics)));
  // Looking up by name and by type must lead to the very same entry, not to two equal ones.
  EXPECT_EQ(TypeRegistry::Get().ByType(typeid(mechanics)), info);
  for (const char* field : {"Scr", "player", "glass", "text", "isScoreMultiplierActive"})
    EXPECT_TRUE(info->fields.count(field)) << field;
  // An ASSERT, since at() on the next line throws when the key is missing.
  ASSERT_TRUE(info->ops.count("Restart"));
  EXPECT_EQ(info->ops.at("Restart").arity, 0u);
  EXPECT_EQ(TypeRegistry::Get().ByName("no such component"), nullptr);
}

TEST_F(EngineTest, ReflectedFieldsAndOpsWorkOnALiveComponent) {
  GameObject& manager = engine.CreateObject("GameManager");
  auto& controller = manager.AddComponent<mechanics>();
  GameObject& panel = engine.CreateObject("NoMoneyPanel");
  panel.SetActive(false);
  controller.nomoney = &panel;
  const TypeInfo& info = *TypeRegistry::Get().ByName("mechanics");

  // A setter returns nothing on success and an error when it refuses the text. After the refused
  // "twelve" the field must still hold 12.5.
  EXPECT_EQ(info.fields.at("Scr").set(controller, "12.5"), std::nullopt);
  EXPECT_EQ(controller.Scr, 12.5f);
  EXPECT_EQ(info.fields.at("Scr").get(controller), "12.5");
  EXPECT_NE(info.fields.at("Scr").set(controller, "twelve"), std::nullopt);
  EXPECT_EQ(controller.Scr, 12.5f);

  // A reference to an object is shown by its state and not by an address: "none" for null,
  // otherwise "hidden" or "shown". Running the operation with an empty argument list switches the
  // panel on, and the same field then reads "shown".
  EXPECT_EQ(info.fields.at("nomoney").get(controller), "hidden");
  EXPECT_EQ(info.fields.at("player").get(controller), "none");
  EXPECT_EQ(info.ops.at("nomoneyf").call(controller, {}), std::nullopt);
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_EQ(info.fields.at("nomoney").get(controller), "shown");
}

TEST(FormatValueTest, FloatsUseTheShortestRoundTripForm) {
  // The shortest text that reads back as the same float is wanted. Printed through a double, 0.69f
  // would come out as about 0.6899999976.
  const std::pair<float, const char*> cases[] = {
      {0.69f, "0.69"}, {1.037f, "1.037"}, {0.1f, "0.1"}, {2.7f, "2.7"},
      {100.0f, "100"}, {-2.5f, "-2.5"},   {0.0f, "0"},   {12345.678f, "12345.678"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatValue(value), text);
}

TEST(FormatValueTest, TextsAreQuotedAndEscaped) {
  EXPECT_EQ(FormatValue(std::string("TAKE CONTROL!")), "\"TAKE CONTROL!\"");
  EXPECT_EQ(FormatValue(std::string()), "\"\"");
  EXPECT_EQ(FormatValue(std::string("say \"hi\"")), R"("say \"hi\"")");
  // The three characters a\b become six: the backslash is doubled and a quote is added at each
  // end. Without the doubling, a backslash before a closing quote would read as an escaped quote.
  EXPECT_EQ(FormatValue(std::string(R"(a\b)")), R"("a\\b")");
}

TEST(FormatValueTest, ScriptValuesParseStrictly) {
  EXPECT_EQ(ParseFloat("0.69"), 0.69f);
  EXPECT_EQ(ParseInt("-12"), -12);
  EXPECT_EQ(ParseBool("false"), false);
  // The whole text has to be a plain finite number. A trailing letter, a leading space, "nan" and
  // "inf" are refused, although the C function strtof would accept each of them at least in part.
  for (const char* bad : {"", "1.5x", " 1", "nan", "inf"}) {
    EXPECT_EQ(ParseFloat(bad), std::nullopt) << bad;
  }
  // "1.0" and "12a" begin with a valid integer but do not end with it, and the last value is too
  // large for a 32-bit int; it must be refused, not wrapped or clamped.
  for (const char* bad : {"", "1.0", "12a", "99999999999"})
    EXPECT_EQ(ParseInt(bad), std::nullopt) << bad;
  EXPECT_EQ(ParseBool("yes"), std::nullopt);
}

}  // namespace
}  // namespace tw
