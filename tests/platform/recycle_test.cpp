// Copies of templates put away by Engine::Recycle and reused by the next Instantiate: a reused
// copy is what a new copy would be, and the old copy is gone for everyone who knew it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "tests/platform/object_description.h"

namespace tw {
namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;
using testing::DescribeSubtree;

// Counts its frames, draws a number at its start and logs its destruction; `partner` points
// into its own copy, `outside` at an object of the scene.
class RecycleTally : public ComponentBase<RecycleTally> {
 public:
  int count = 0;
  int drawn = -1;
  GameObject* partner = nullptr;
  GameObject* outside = nullptr;
  Log* log = nullptr;

  void Start() override { drawn = engine().RandomInt(0, 1000000); }
  void Update() override { ++count; }
  void OnDestroy() override {
    if (log) log->push_back("destroy " + gameObject->name);
  }
};

TW_REFLECT(RecycleTally) {
  TW_FIELD(count);
  TW_FIELD(drawn);
  TW_FIELD(partner);
  TW_FIELD(outside);
}

class RecycleTest : public ::testing::Test {
 protected:
  // "Layout": a root with a tally, a shown child with a box volume, a hidden child with a tally
  // that points at its sibling, and a grandchild.
  GameObject& MakeTemplate() {
    GameObject& root = engine.CreateTemplate("Layout");
    root.tag = "Tile";
    RecycleTally& rootTally = root.AddComponent<RecycleTally>();
    rootTally.log = &log;
    rootTally.outside = &scenery;
    GameObject& shown = engine.CreateTemplate("Shown", &root);
    shown.transform.localPosition = {1, 0, 2};
    shown.AddComponent<BoxCollider>().size = {2, 2, 2};
    GameObject& hidden = engine.CreateTemplate("Hidden", &root);
    hidden.SetActive(false);
    RecycleTally& hiddenTally = hidden.AddComponent<RecycleTally>();
    hiddenTally.partner = &shown;
    hiddenTally.log = &log;
    engine.CreateTemplate("Below", &shown).AddComponent<RecycleTally>().log = &log;
    rootTally.partner = &hidden;
    return root;
  }

  // Everything a game could change on a laid copy.
  static void Tamper(GameObject& copy) {
    copy.transform.localPosition = {0, 0, 300};
    copy.FindChild("Shown")->SetActive(false);
    copy.FindChild("Hidden")->SetActive(true);
    copy.FindChild("Hidden")->transform.localScale = {3, 3, 3};
    copy.GetComponent<RecycleTally>()->enabled = false;
    copy.GetComponent<RecycleTally>()->partner = nullptr;
    copy.tag = "Collected";
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(Engine::kFixedStep);
  }

  Log log;
  MemoryPrefStore prefs;
  Services services{};
  Engine engine{prefs, services};
  GameObject& scenery = engine.CreateObject("Scenery");
};

// A description of the copy without its ids, which are the only thing two copies differ in.
std::vector<std::string> WithoutIds(std::vector<std::string> lines) {
  for (std::string& line : lines)
    if (!line.starts_with("  ")) line = line.substr(line.find(' '));
  return lines;
}

TEST_F(RecycleTest, AReusedCopyIsWhatANewCopyWouldBe) {
  GameObject& layout = MakeTemplate();
  GameObject& first = engine.Instantiate(layout, &scenery);
  Frames(3);
  Tamper(first);
  engine.Recycle(first);
  Frames(1);
  ASSERT_EQ(engine.putAwayCopies(), 1u);
  const long long lastId = engine.CreateObject("Made before").id;

  GameObject& reused = engine.Instantiate(layout, &scenery);
  GameObject& fresh = engine.Instantiate(layout, &scenery);  // nothing left to reuse

  EXPECT_EQ(&reused, &first);  // the same objects...
  EXPECT_NE(&fresh, &first);
  EXPECT_EQ(engine.putAwayCopies(), 0u);
  EXPECT_EQ(WithoutIds(DescribeSubtree(reused)), WithoutIds(DescribeSubtree(fresh)));
  // ...with new ids in copying order, after every object made before, and last in the scene.
  std::vector<long long> ids;
  for (const auto& o : engine.objects())
    if (o->id > lastId) ids.push_back(o->id);
  EXPECT_THAT(ids, ElementsAre(lastId + 1, lastId + 2, lastId + 3, lastId + 4, lastId + 5,
                               lastId + 6, lastId + 7, lastId + 8));
  EXPECT_EQ(reused.id, lastId + 1);
  EXPECT_EQ(reused.parent(), &scenery);
  // References into the template point into the reused copy, others where they pointed.
  auto* tally = reused.GetComponent<RecycleTally>();
  EXPECT_EQ(tally->partner, reused.FindChild("Hidden"));
  EXPECT_EQ(tally->outside, &scenery);
  EXPECT_EQ(reused.FindChild("Hidden")->GetComponent<RecycleTally>()->partner,
            reused.FindChild("Shown"));

  // Both start at the next frame and draw in copying order, the reused copy first.
  engine.Seed(42);
  Frames(1);
  engine.Seed(42);
  std::vector<int> expected;  // each copy's root, then Below (Hidden is hidden, so it waits)
  for (int i = 0; i < 4; ++i) expected.push_back(engine.RandomInt(0, 1000000));
  EXPECT_EQ(tally->drawn, expected[0]);
  EXPECT_EQ(reused.FindChild("Shown")->FindChild("Below")->GetComponent<RecycleTally>()->drawn,
            expected[1]);
  EXPECT_EQ(fresh.GetComponent<RecycleTally>()->drawn, expected[2]);
}

TEST_F(RecycleTest, ARecycledCopyIsDestroyedAsDestroyWouldDestroyIt) {
  GameObject& layout = MakeTemplate();
  GameObject& destroyed = engine.Instantiate(layout);
  GameObject& recycled = engine.Instantiate(layout);
  Frames(1);
  const size_t bodies = engine.physics().bodyCount();

  engine.Destroy(destroyed);
  Frames(1);
  const Log destroyLog = log;
  log.clear();
  engine.Recycle(recycled);
  Frames(1);

  EXPECT_THAT(log, ElementsAre("destroy Below", "destroy Layout"));  // Hidden never woke
  EXPECT_EQ(log, destroyLog);
  EXPECT_EQ(engine.physics().bodyCount(), bodies - 2);
  EXPECT_EQ(engine.objectCount(), 1u);  // the scenery only
  EXPECT_EQ(engine.Find("Layout"), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<RecycleTally>(), nullptr);
  EXPECT_TRUE(scenery.children().empty());
}

TEST_F(RecycleTest, HandlesToARecycledCopyReadNoneAlsoOnceItIsReused) {
  GameObject& layout = MakeTemplate();
  GameObject& copy = engine.Instantiate(layout);
  Frames(1);
  Handle<GameObject> root(&copy), child(copy.FindChild("Shown"));
  Handle<RecycleTally> tally(copy.GetComponent<RecycleTally>());

  engine.Recycle(copy);
  EXPECT_TRUE(root && child && tally);  // until the end of the frame, as with Destroy
  Frames(1);
  EXPECT_FALSE(root || child || tally);

  GameObject& reused = engine.Instantiate(layout);
  ASSERT_EQ(&reused, &copy);
  Frames(1);
  EXPECT_FALSE(root || child || tally);
  Handle<GameObject> again(&reused);
  EXPECT_EQ(again.get(), &reused);
  EXPECT_EQ(Handle<RecycleTally>(reused.GetComponent<RecycleTally>()).get(),
            reused.GetComponent<RecycleTally>());
}

// What may happen to a copy or its template between the copy's laying and the next copy: the
// copy is then destroyed for good and the next copy made anew, as the template is now.
struct ShapeChange {
  const char* name;
  bool whilePutAway;  // made after the copy was put away, or while it is laid
  std::function<void(Engine&, GameObject& layout, GameObject& copy)> change;
};

class ShapeChangeTest : public RecycleTest, public ::testing::WithParamInterface<ShapeChange> {};

TEST_P(ShapeChangeTest, ACopyThatNoLongerMatchesItsTemplateIsNotReused) {
  GameObject& layout = MakeTemplate();
  GameObject& copy = engine.Instantiate(layout);
  Frames(1);
  if (!GetParam().whilePutAway) GetParam().change(engine, layout, copy);
  Frames(1);
  engine.Recycle(copy);
  Frames(1);
  if (GetParam().whilePutAway) {
    ASSERT_EQ(engine.putAwayCopies(), 1u);
    GetParam().change(engine, layout, copy);
  } else {
    EXPECT_EQ(engine.putAwayCopies(), 0u);
  }

  GameObject& next = engine.Instantiate(layout);
  EXPECT_EQ(engine.putAwayCopies(), 0u);
  GameObject& fresh = engine.Instantiate(layout);
  EXPECT_EQ(WithoutIds(DescribeSubtree(next)), WithoutIds(DescribeSubtree(fresh)));
  EXPECT_EQ(next.children().size(), layout.children().size());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ShapeChangeTest,
    ::testing::Values(ShapeChange{"CopyGainedAChild", false,
                                  [](Engine& e, GameObject&, GameObject& copy) {
                                    e.CreateObject("Stray", copy.FindChild("Shown"));
                                  }},
                      ShapeChange{"CopyLostAChild", false,
                                  [](Engine& e, GameObject&, GameObject& copy) {
                                    e.Destroy(*copy.FindChild("Hidden"));
                                  }},
                      ShapeChange{"CopyChildMovedOut", false,
                                  [](Engine&, GameObject&, GameObject& copy) {
                                    copy.FindChild("Shown")->SetParent(nullptr);
                                  }},
                      ShapeChange{"CopyGainedAComponent", false,
                                  [](Engine&, GameObject&, GameObject& copy) {
                                    copy.FindChild("Shown")->AddComponent<SphereCollider>();
                                  }},
                      ShapeChange{"TemplateGainedAComponent", true,
                                  [](Engine&, GameObject& layout, GameObject&) {
                                    layout.FindChild("Hidden")->AddComponent<BoxCollider>();
                                  }},
                      ShapeChange{"TemplateGainedAChild", true,
                                  [](Engine& e, GameObject& layout, GameObject&) {
                                    e.CreateTemplate("Extra", &layout);
                                  }}),
    [](const ::testing::TestParamInfo<ShapeChange>& info) { return info.param.name; });

// Each thing a copy takes from its template's object, read and written. A new copy and a reused
// one must both show the template's value, whatever the game did to the copy before it was put
// away: a field that only one of the two ways of copying takes fails one of the rows.
struct TakenField {
  const char* name;
  std::function<void(GameObject&, int variant)> set;  // variant 1: the template, 2: the game
  std::function<std::string(const GameObject&)> get;
};

const TakenField kTakenFields[] = {
    {"name", [](GameObject& o, int v) { o.name = "Part " + std::to_string(v); },
     [](const GameObject& o) { return o.name; }},
    {"tag", [](GameObject& o, int v) { o.tag = "Tag " + std::to_string(v); },
     [](const GameObject& o) { return o.tag; }},
    {"position",
     [](GameObject& o, int v) {
       o.transform.localPosition = {1.f * v, 2, 3};
     },
     [](const GameObject& o) { return testing::Describe(o.transform.localPosition); }},
    {"scale",
     [](GameObject& o, int v) {
       o.transform.localScale = {2, 1.f * v, 2};
     },
     [](const GameObject& o) { return testing::Describe(o.transform.localScale); }},
    {"turn",
     [](GameObject& o, int v) {
       o.transform.localEuler = {0, 0, 45.f * v};
     },
     [](const GameObject& o) { return testing::Describe(o.transform.localEuler); }},
    {"switched off", [](GameObject& o, int v) { o.SetActive(v == 2); },
     [](const GameObject& o) {
       return std::string(o.activeSelf() ? "on" : "off") +
              (o.activeInHierarchy() ? " shown" : " hidden");
     }},
    {"switched on", [](GameObject& o, int v) { o.SetActive(v == 1); },
     [](const GameObject& o) {
       return std::string(o.activeSelf() ? "on" : "off") +
              (o.activeInHierarchy() ? " shown" : " hidden");
     }},
};

TEST_F(RecycleTest, NewAndReusedCopiesTakeEachFieldFromTheTemplate) {
  for (const TakenField& field : kTakenFields) {
    SCOPED_TRACE(field.name);
    GameObject& layout = engine.CreateTemplate("Layout");
    GameObject& part = engine.CreateTemplate("Part", &layout);
    field.set(part, 1);

    GameObject& fresh = engine.Instantiate(layout);
    EXPECT_EQ(field.get(*fresh.Child(0)), field.get(part)) << "a new copy";
    Frames(1);
    field.set(*fresh.Child(0), 2);
    ASSERT_NE(field.get(*fresh.Child(0)), field.get(part));
    engine.Recycle(fresh);
    Frames(1);

    GameObject& reused = engine.Instantiate(layout);
    ASSERT_EQ(&reused, &fresh);
    EXPECT_EQ(field.get(*reused.Child(0)), field.get(part)) << "a reused copy";
    engine.Destroy(reused);
    Frames(1);
  }
}

TEST_F(RecycleTest, OnlyCopiesOfTemplatesArePutAwayAndALoadDropsThem) {
  GameObject& live = engine.CreateObject("Live");
  engine.CreateObject("Child", &live);
  engine.Recycle(engine.Instantiate(live));  // a copy of a scene object is simply destroyed
  Frames(1);
  EXPECT_EQ(engine.putAwayCopies(), 0u);
  EXPECT_EQ(engine.objectCount(), 3u);

  engine.RegisterScene("Level", [](Engine& e) {
    GameObject& layout = e.CreateTemplate("Layout");
    e.CreateTemplate("Part", &layout);
    e.Recycle(e.Instantiate(layout));
  });
  engine.LoadSceneNow("Level");
  Frames(1);
  EXPECT_EQ(engine.putAwayCopies(), 1u);
  engine.LoadSceneNow("Level");  // the templates go, and the copies put away with them
  EXPECT_EQ(engine.putAwayCopies(), 0u);
}

}  // namespace
}  // namespace tw
