#pragma once
// For diagnostic programs (bench/contact_compare_bench): a look at the Bullet world behind
// each PhysicsWorld. The game never sets a watcher.
class btDiscreteDynamicsWorld;

namespace tw {

using BulletWorldWatcher = void (*)(btDiscreteDynamicsWorld& world);

// `watcher` is called with every Bullet world made from now on, before any body is in it.
void WatchBulletWorlds(BulletWorldWatcher watcher);

}  // namespace tw
