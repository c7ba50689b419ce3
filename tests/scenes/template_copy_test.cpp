// Copying a tile template: every object reference a component of the copy holds points at the
// copy's own objects, never back into the template. Instantiate repoints only the reflected
// references, so an object reference a component forgot to reflect shows up here as a pointer
// into the template left in the copy's bytes. A list's elements live outside the component's
// bytes: the lists the tile components hold are checked one by one.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/game_names.h"
#include "content/tile_loader.h"
#include "platform/engine.h"
#include "platform/engine/memory_prefs.h"
#include "run/track.h"
#include "scenes/scenes.h"

namespace tw {
namespace {

void Collect(const GameObject& o, std::vector<const GameObject*>& into) {
  into.push_back(&o);
  for (const GameObject* child : o.children()) Collect(*child, into);
}

std::vector<const GameObject*> Subtree(const GameObject& root) {
  std::vector<const GameObject*> all;
  Collect(root, all);
  return all;
}

// The address of every object of a subtree and of each of their components.
std::set<const void*> AddressesIn(const GameObject& root) {
  std::set<const void*> addresses;
  for (const GameObject* o : Subtree(root)) {
    addresses.insert(o);
    for (const auto& c : o->components()) addresses.insert(c.get());
  }
  return addresses;
}

// "<object>/<component #n> at byte <offset>" for each pointer-sized word of a component of the
// copy that holds an address of `original`.
std::vector<std::string> ReferencesLeftInTemplate(const GameObject& copy,
                                                  const GameObject& original) {
  const std::set<const void*> inTemplate = AddressesIn(original);
  std::vector<std::string> found;
  for (const GameObject* o : Subtree(copy)) {
    for (size_t n = 0; n < o->components().size(); ++n) {
      const Component& c = *o->components()[n];
      const auto* bytes = static_cast<const unsigned char*>(dynamic_cast<const void*>(&c));
      for (size_t at = 0; at + sizeof(void*) <= c.SizeOf(); at += alignof(void*)) {
        const void* word = nullptr;
        std::memcpy(&word, bytes + at, sizeof word);
        if (inTemplate.count(word))
          found.push_back(o->name + "/component #" + std::to_string(n) + " at byte " +
                          std::to_string(at));
      }
    }
  }
  return found;
}

bool IsIn(const GameObject* o, const GameObject& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

class TemplateCopyTest : public ::testing::Test {
 protected:
  TemplateCopyTest() {
    scenes::RegisterScenes(engine, tiles);
    engine.Seed(1);
    engine.LoadSceneNow(names::kGameScene);
  }
  content::TileSet tiles = content::LoadTileSet(content::DefaultTilesFile());
  MemoryPrefStore prefs;
  Services services{};
  Engine engine{prefs, services};
};

TEST_F(TemplateCopyTest, NoCopyOfATileKeepsAReferenceIntoItsTemplate) {
  auto* pool = engine.FindObjectOfType<poolmanager>();
  ASSERT_NE(pool, nullptr);
  ASSERT_FALSE(pool->tilePrefabs.empty());
  for (const GameObject* tile : pool->tilePrefabs) {
    GameObject& copy = engine.Instantiate(*tile);
    EXPECT_EQ(ReferencesLeftInTemplate(copy, *tile), std::vector<std::string>{}) << tile->name;
  }
}

// The lists the tile's own components walk at their start: the cube sets a generator thins out
// and the pickups a power-up spot picks from.
TEST_F(TemplateCopyTest, ATileCopysGeneratorsAndSpotsPointAtTheCopysChildren) {
  auto* pool = engine.FindObjectOfType<poolmanager>();
  ASSERT_NE(pool, nullptr);
  int lists = 0;
  for (const GameObject* tile : pool->tilePrefabs) {
    GameObject& copy = engine.Instantiate(*tile);
    for (const GameObject* o : Subtree(copy)) {
      if (auto* generator = o->GetComponent<RandomCubesGenerator>()) {
        ++lists;
        for (GameObject* set : generator->Set) EXPECT_TRUE(IsIn(set, copy)) << tile->name;
      }
      if (auto* spot = o->GetComponent<PowerUps>()) {
        ++lists;
        for (GameObject* pickup : spot->PowerUpPrefabs) EXPECT_TRUE(IsIn(pickup, copy)) << o->name;
      }
    }
  }
  EXPECT_GT(lists, 0);  // the shipped tiles have cube sets and power-up spots
}

// What the first test looks for: a component that holds an object reference it does not reflect.
class Pointer : public ComponentBase<Pointer> {
 public:
  GameObject* target = nullptr;
};

TEST_F(TemplateCopyTest, AnUnreflectedReferenceIsFoundPointingIntoTheTemplate) {
  GameObject& tile = engine.CreateTemplate("Tile");
  GameObject& child = engine.CreateTemplate("Child", &tile);
  tile.AddComponent<Pointer>().target = &child;
  GameObject& copy = engine.Instantiate(tile);
  EXPECT_EQ(copy.GetComponent<Pointer>()->target, &child);
  EXPECT_EQ(ReferencesLeftInTemplate(copy, tile).size(), 1u);
}

}  // namespace
}  // namespace tw
