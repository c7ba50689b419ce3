/*
 * Builds one template tree per tile layout: the road at the root's first child, then obstacles,
 * cube sets, gates, diamonds and power-up spots, each placed from the layout's data. Solid parts
 * go through one box helper and collectable parts through one pickup helper, so their colliders
 * and meshes are set up alike. Parts take their materials from the palette by pointer, so
 * obstacles and cubes share one material, and a change to its colour reaches them all.
 */
#include "scenes/tile_templates.h"

#include "common/game_names.h"
#include "content/new_player.h"
#include "run/power_ups.h"
#include "run/track.h"

namespace tw::scenes {

namespace {
constexpr float kGateTrackLift = 0.02f;      // just above the road, below the ball's shadow
constexpr float kGateTrackOverhang = 0.75f;  // along the road before and after the gate

Vec3 ToVec(const content::Vec3f& v) { return {v.x, v.y, v.z}; }

// The collider and the mesh get the same size, so what the player sees is what the ball hits;
// change them together. The centre is relative to `parent`.
GameObject& AddBox(Engine& e, GameObject& parent, const std::string& name, const content::Box& box,
                   const MaterialPtr& material, const std::string& tag,
                   SurfaceStyle surface = SurfaceStyle::Edged) {
  GameObject& o = e.CreateTemplate(name, &parent);
  o.tag = tag;
  o.transform.localPosition = ToVec(box.center);
  auto& collider = o.AddComponent<BoxCollider>();
  collider.size = ToVec(box.size);
  auto& mesh = o.AddComponent<MeshRenderer>();
  mesh.mesh = MeshKind::Box;
  mesh.material = material;
  mesh.size = ToVec(box.size);
  mesh.surface = surface;
  return o;
}

// A pickup's visible, touchable part: a trigger volume that spins.
GameObject& AddPickup(Engine& e, GameObject* parent, const std::string& name,
                      const std::string& tag, const MaterialPtr& material, MeshKind kind) {
  GameObject& o = e.CreateTemplate(name, parent);
  o.tag = tag;
  auto& collider = o.AddComponent<SphereCollider>();
  collider.isTrigger = true;
  // Wider than the mesh, whose half width is 0.9 / 2 = 0.45, so the ball collects a pickup a
  // little before it reaches the middle of a visible side.
  collider.radius = 0.7f;
  auto& mesh = o.AddComponent<MeshRenderer>();
  mesh.mesh = kind;
  mesh.material = material;
  mesh.size = {0.9f, 0.9f, 0.9f};
  mesh.spin = true;
  return o;
}

// Groups the cubes of each set under an object of its own, so that a whole set can be handled
// through one pointer. The set is given no position, which leaves the cube centres in the tile's
// coordinates. The generator receives the sets in layout order, so Set[i] is layout.cubeSets[i].
void AddCubeSets(Engine& e, GameObject& tile, const content::TileLayout& layout, const Palette& p) {
  auto& generator = tile.AddComponent<RandomCubesGenerator>();
  for (size_t i = 0; i < layout.cubeSets.size(); ++i) {
    GameObject& set = e.CreateTemplate(names::kCubeSetNamePrefix + std::to_string(i), &tile);
    for (size_t k = 0; k < layout.cubeSets[i].cubes.size(); ++k)
      AddBox(e, set, "Cube " + std::to_string(k), layout.cubeSets[i].cubes[k], p.obstacle,
             names::kEnemyTag);
    generator.Set.push_back(&set);
  }
}

void AddGates(Engine& e, GameObject& tile, const content::TileLayout& layout, const Palette& p) {
  for (size_t i = 0; i < layout.gates.size(); ++i) {
    const content::Gate& g = layout.gates[i];
    GameObject& gate =
        AddBox(e, tile, "Gate " + std::to_string(i), g.box, p.gate, names::kEnemyTag);
    // Kinematic and without gravity: the animation alone moves the gate, and physics neither drops
    // it nor pushes it aside.
    auto& body = gate.AddComponent<RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    auto& animation = gate.AddComponent<PingPongAnimation>();
    // Only x differs between the two ends: a gate centred at x = -2 with toX = 2 slides from -2 to
    // 2 at its own height and depth.
    animation.from = ToVec(g.box.center);
    animation.to = {g.toX, g.box.center.y, g.box.center.z};
    animation.period = g.period;
    animation.enabled = false;  // switched on after a random delay
    gate.AddComponent<RandomGateMovement>();
    // The strip it slides over, on the road from the start, so a player reads it before the
    // gate moves.
    const content::GateTrack track = content::TrackOf(g);
    // A child of the tile and not of the gate, or the strip would slide along with it. It has no
    // collider, so the ball passes over it freely.
    GameObject& mark = e.CreateTemplate(gate.name + names::kGateTrackSuffix, &tile);
    // Halfway between the track's edges: from minX = -3 to maxX = 1 the centre is x = -1, and the
    // strip below is 4 wide.
    mark.transform.localPosition = {(track.minX + track.maxX) / 2, kGateTrackLift,
                                    (track.minZ + track.maxZ) / 2};
    auto& strip = mark.AddComponent<MeshRenderer>();
    strip.mesh = MeshKind::Plane;
    strip.material = p.gateTrack;
    // The overhang counts twice because the strip is centred: a track 1 deep becomes 1 + 2 * 0.75
    // = 2.5 long, 0.75 beyond each end.
    strip.size = {track.maxX - track.minX, 1, track.maxZ - track.minZ + 2 * kGateTrackOverhang};
  }
}

// The diamond's holder moves when the magnet pulls; the touchable child is what is collected.
void AddDiamonds(Engine& e, GameObject& tile, const content::TileLayout& layout, const Palette& p) {
  for (size_t i = 0; i < layout.diamonds.size(); ++i) {
    GameObject& holder = e.CreateTemplate("Diamond " + std::to_string(i), &tile);
    // The layout's position goes on the holder and the gem is given none, so the gem follows
    // wherever the holder is moved.
    holder.transform.localPosition = ToVec(layout.diamonds[i]);
    GameObject& gem =
        AddPickup(e, &holder, "Gem", names::kDiamondTag, p.diamond, MeshKind::Diamond);
    gem.AddComponent<Attract>();
  }
}

// Element 0 (magnet) shows half of the time, 1 (multiplier) 30 %, 2 (boost) 20 %.
void AddPowerUpSpots(Engine& e, GameObject& tile, const content::TileLayout& layout,
                     const Palette& p) {
  for (size_t i = 0; i < layout.powerUpSpots.size(); ++i) {
    GameObject& spot = e.CreateTemplate("PowerUpSpot " + std::to_string(i), &tile);
    spot.transform.localPosition = ToVec(layout.powerUpSpots[i]);
    auto& powerUps = spot.AddComponent<PowerUps>();

    // The magnet and the boost are plain holders with the touchable part as a child, while the
    // multiplier is the touchable part itself. Code that goes through PowerUpPrefabs therefore
    // cannot expect a collider or a pickup tag on each entry.
    GameObject& magnet = e.CreateTemplate("MagnetPickup", &spot);
    AddPickup(e, &magnet, "Magnet", names::kMagnetPickupTag, p.magnet, MeshKind::Sphere);
    GameObject& multiplier = AddPickup(e, &spot, "MultiplierPickup", names::kMultiplierPickupTag,
                                       p.multiplier, MeshKind::Box);
    GameObject& boost = e.CreateTemplate("BoostPickup", &spot);
    AddPickup(e, &boost, "Boost", names::kBoostPickupTag, p.boost, MeshKind::Diamond);
    // The order of this list is the element order given above, so a reordering here would swap the
    // pickups' chances. All three start switched off, and the spot shows nothing until one is
    // activated.
    for (GameObject* pickup : {&magnet, &multiplier, &boost}) {
      pickup->SetActive(false);
      powerUps.PowerUpPrefabs.push_back(pickup);
    }
  }
}
}  // namespace

// The result keeps the order of the layouts, so templates[i] is built from tiles.layouts[i]; an
// empty set gives an empty vector. The pointers refer to objects the engine created, and the
// vector does not own them.
std::vector<GameObject*> BuildTileTemplates(Engine& e, const content::TileSet& tiles,
                                            const Palette& palette) {
  std::vector<GameObject*> templates;
  for (size_t i = 0; i < tiles.layouts.size(); ++i) {
    const content::TileLayout& layout = tiles.layouts[i];
    GameObject& tile =
        e.CreateTemplate(names::kTileNamePrefix + std::to_string(i) + " " + layout.name);
    AddBox(e, tile, names::kRoadSurfaceObject, layout.road, palette.road, "", SurfaceStyle::Road);
    for (size_t k = 0; k < layout.obstacles.size(); ++k)
      AddBox(e, tile, "Obstacle " + std::to_string(k), layout.obstacles[k], palette.obstacle,
             names::kEnemyTag);
    AddCubeSets(e, tile, layout, palette);
    AddGates(e, tile, layout, palette);
    AddDiamonds(e, tile, layout, palette);
    AddPowerUpSpots(e, tile, layout, palette);
    templates.push_back(&tile);
  }
  return templates;
}

}  // namespace tw::scenes
