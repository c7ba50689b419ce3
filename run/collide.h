#pragma once
// What every contact of the ball means during a run: diamonds, pickups, smashed obstacles, the
// crash with its pause, and the game-over sequence.
#include "common/number_text.h"
#include "platform/engine.h"

namespace tw {

class collide : public ComponentBase<collide> {
 public:
  static constexpr double kCrashPause = 1.5;
  static constexpr float kHitVolume = 0.69f;

  GameObject* ball = nullptr;
  GameObject* panel = nullptr;    // the results panel
  GameObject* player2 = nullptr;  // carries the ball's trail
  int gameovercnt = 0;
  GameObject* Blast = nullptr;
  ParticleEffect* hitParticle = nullptr;
  AudioClip hitSFX{"hitSFX"}, coin{"coin"}, pop{"pop"}, powerup{"powerup"};
  AudioSource* src = nullptr;
  AudioSource* boostSFXsrc = nullptr;
  Text* cointxt = nullptr;
  Text* cointxtf = nullptr;
  Text* cointxttotal = nullptr;

  void Update() override;
  void OnCollisionEnter(GameObject& other) override;
  void OnTriggerEnter(GameObject& other) override;

  // The obstacle is held by a handle: the track may remove its tile during the pause.
  Routine BlastEffect(Handle<GameObject> obstacle);
  void CollectedDiamond(GameObject& diamond);
  void GameOver();
  void ReviveStable();
  void VibrateD();

  // Raised last at game over, once the balance and the counters are stored: the scene connects
  // the review prompt, the achievements' waiting badge and the upgrade panel, in that order.
  Signal<> runEnded;

  int CanCont = 0;  // crashes of this run turned into a continue offer
  int money = 0;    // diamonds picked up in this run

  // From a crash until a continue revives the ball: through the crash pause, the continue offer
  // and the results.
  bool BallDown() const { return ballDown_; }

 private:
  bool ballDown_ = false;
  NumberText runText_, balanceText_;  // the run's diamonds and the balance, as last shown
  void Play(const AudioClip& clip, float volume);
  void SetBallMeshShown(bool shown);
  void SetTrail(bool on);
};

}  // namespace tw
