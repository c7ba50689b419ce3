// Synthesised clips and the mixer that plays them.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/audio_mixer.h"
#include "run/collide.h"

namespace tw::desktop {
namespace {

// Sign changes per second: a rough measure of pitch.
double CrossingsPerSecond(const std::vector<int16_t>& s, size_t from, size_t to) {
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  return crossings * double(kAudioSampleRate) / double(to - from);
}

int Peak(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
  return peak;
}

// -1 dBFS in 16-bit sample values: the loudest a sound may reach with the mix at its loudest.
const double kMinusOneDbfs = 32768 * std::pow(10.0, -1.0 / 20);

struct ClipCase {
  const char* name;
  double minSeconds, maxSeconds;
};

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, IsAudibleUnclippedAndOfItsLength) {
  const ClipCase& c = GetParam();
  std::vector<int16_t> s = SynthesizeClip(c.name, kAudioSampleRate);
  double seconds = double(s.size()) / kAudioSampleRate;
  EXPECT_GE(seconds, c.minSeconds);
  EXPECT_LE(seconds, c.maxSeconds);
  EXPECT_GT(Peak(s), 3000) << "too quiet to hear";
  EXPECT_LE(Peak(s), kMinusOneDbfs) << "louder than -1 dBFS at full volume";
  // Every clip starts and ends near silence, so neither a one-shot nor a loop clicks.
  EXPECT_LT(std::abs(int(s.front())), 1500);
  EXPECT_LT(std::abs(int(s.back())), 1500);
}

INSTANTIATE_TEST_SUITE_P(GameClips, ClipTest,
                         ::testing::Values(ClipCase{"coin", 0.05, 0.5},
                                           ClipCase{"hitSFX", 0.1, 0.6}, ClipCase{"pop", 0.1, 0.8},
                                           ClipCase{"powerup", 0.2, 1.0},
                                           ClipCase{"PowerUpFinished", 0.1, 1.0},
                                           ClipCase{"fail", 0.2, 1.5}, ClipCase{"boost", 0.5, 4.0},
                                           ClipCase{"music", 2.0, 20.0},
                                           ClipCase{"someNewSound", 0.03, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A crash plays the pop at full volume and the hit at its own volume in the same frame: the
// mixer adds them, and the sum must not clip either.
TEST(ClipShapeTest, TheCrashsTwoSoundsTogetherStayBelowMinusOneDbfs) {
  std::vector<int16_t> pop = SynthesizeClip("pop", kAudioSampleRate);
  std::vector<int16_t> hit = SynthesizeClip("hitSFX", kAudioSampleRate);
  double peak = 0;
  for (size_t i = 0; i < std::max(pop.size(), hit.size()); ++i) {
    double sum =
        (i < pop.size() ? pop[i] : 0) + (i < hit.size() ? collide::kHitVolume * hit[i] : 0);
    peak = std::max(peak, std::abs(sum));
  }
  EXPECT_LE(peak, kMinusOneDbfs);
}

TEST(ClipShapeTest, SweepsGoTheirWayAndTheCoinIsBrighterThanTheBuzz) {
  auto firstVsLastHalf = [](const std::string& name) {
    std::vector<int16_t> s = SynthesizeClip(name, kAudioSampleRate);
    size_t half = s.size() / 2;
    return CrossingsPerSecond(s, half, s.size()) / CrossingsPerSecond(s, 0, half);
  };
  EXPECT_GT(firstVsLastHalf("powerup"), 1.5) << "the power-up sound should rise";
  EXPECT_LT(firstVsLastHalf("PowerUpFinished"), 0.8) << "the power-up's end should fall";
  auto coin = SynthesizeClip("coin", kAudioSampleRate);
  auto fail = SynthesizeClip("fail", kAudioSampleRate);
  EXPECT_GT(CrossingsPerSecond(coin, 0, coin.size()), 4 * CrossingsPerSecond(fail, 0, fail.size()));
}

TEST(ClipShapeTest, UnknownNamesShareOneNeutralBlip) {
  EXPECT_EQ(SynthesizeClip("a", kAudioSampleRate), SynthesizeClip("b", kAudioSampleRate));
  EXPECT_NE(SynthesizeClip("a", kAudioSampleRate), SynthesizeClip("coin", kAudioSampleRate));
  EXPECT_NE(SynthesizeClip("boost", kAudioSampleRate), SynthesizeClip("music", kAudioSampleRate));
}

// Runs where the test environment offers SDL's dummy audio driver (as CTest sets it up).
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mixer_.hasDevice()) GTEST_SKIP() << "no audio device; run with SDL_AUDIODRIVER=dummy";
  }
  AudioMixer mixer_;
};

TEST_F(MixerTest, OneShotsAndLoopsPlayOnChannels) {
  int before = mixer_.playingChannels();
  mixer_.PlayOneShot({"coin"}, 0.8f);
  EXPECT_EQ(mixer_.playingChannels(), before + 1);
  int music = 0, boost = 0;
  mixer_.StartLoop(&music, {"music"}, 0.5f);
  mixer_.StartLoop(&boost, {"boost"}, 1.0f);
  EXPECT_TRUE(mixer_.IsLooping(&music));
  EXPECT_TRUE(mixer_.IsLooping(&boost));
  mixer_.StartLoop(&music, {"music"}, 0.5f);  // restarting a source keeps one loop for it
  EXPECT_EQ(mixer_.playingChannels(), before + 3);
  mixer_.StopLoop(&boost);
  EXPECT_FALSE(mixer_.IsLooping(&boost));
  EXPECT_TRUE(mixer_.IsLooping(&music));
  EXPECT_EQ(mixer_.playingChannels(), before + 2);
  mixer_.StopLoop(&music);
}

// Clips are handed to the mixer already in the device's format: every sample is the clip's own
// (SDL converts through floats, so within one step), on every channel, none lost or added.
TEST_F(MixerTest, AClipPlaysItsOwnSamplesInTheDevicesFormat) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
  mixer_.PlayOneShot({"coin"}, 1.0f);
  const Mix_Chunk* chunk = nullptr;
  for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
    if (Mix_Playing(channel)) chunk = Mix_GetChunk(channel);
  ASSERT_NE(chunk, nullptr);
  std::vector<int16_t> clip = SynthesizeClip("coin", kAudioSampleRate);
  size_t frameBytes = static_cast<size_t>(channels) * SDL_AUDIO_BITSIZE(format) / 8;
  ASSERT_EQ(chunk->alen % frameBytes, 0u);
  EXPECT_NEAR(double(chunk->alen / frameBytes), double(clip.size()) * rate / kAudioSampleRate, 4);
  if (rate != kAudioSampleRate || format != AUDIO_S16SYS) return;  // resampled: lengths only
  const auto* frames = reinterpret_cast<const int16_t*>(chunk->abuf);
  for (size_t i = 0; i < clip.size(); ++i)
    for (int c = 0; c < channels; ++c)
      ASSERT_NEAR(frames[i * channels + c], clip[i], 1) << "sample " << i << ", channel " << c;
}

// While paused nothing is heard: one-shots asked for then are dropped (held, they would sound
// all at once on resume and fill every channel); loops hold where they are and go on.
TEST_F(MixerTest, PauseDropsNewOneShotsAndHoldsLoops) {
  int music = 0, boost = 0;
  mixer_.StartLoop(&music, {"music"}, 0.5f);
  mixer_.SetPaused(true);
  EXPECT_TRUE(mixer_.paused());
  for (int i = 0; i < 40; ++i) mixer_.PlayOneShot({"coin"}, 1.0f);
  EXPECT_EQ(Mix_Playing(-1), 1) << "one-shots took channels while paused";
  mixer_.StartLoop(&boost, {"boost"}, 1.0f);  // a loop started while paused waits for the resume
  EXPECT_TRUE(mixer_.IsLooping(&boost));
  EXPECT_EQ(Mix_Paused(-1), 2);
  mixer_.SetPaused(false);
  EXPECT_FALSE(mixer_.paused());
  EXPECT_EQ(Mix_Paused(-1), 0);
  EXPECT_EQ(Mix_Playing(-1), 2);
  mixer_.PlayOneShot({"coin"}, 1.0f);
  EXPECT_EQ(Mix_Playing(-1), 3);
  mixer_.StopLoop(&music);
  mixer_.StopLoop(&boost);
}

TEST(SilentMixerTest, WorksWithoutADevice) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, with no audio started
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        AudioMixer mixer;
        int source = 0;
        mixer.PlayOneShot({"coin"}, 1.0f);
        mixer.StartLoop(&source, {"music"}, 0.5f);
        mixer.SetLoopVolume(&source, 0.2f);
        bool looping = mixer.IsLooping(&source);
        mixer.StopLoop(&source);
        mixer.SetPaused(true);
        bool ok = !mixer.hasDevice() && looping && !mixer.IsLooping(&source) && mixer.paused() &&
                  mixer.playingChannels() == 0 && mixer.oneShotsPlayed() == 1;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Looking for a device through ALSA on a machine without a sound card: what reaches the
// terminal is the game's own "no sound" line, none of ALSA's "ALSA lib ..." errors. (Where a card
// exists ALSA has nothing to complain about, and the check holds as well.)
TEST(SilentMixerTest, AlsaPrintsNothingOfItsOwn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        AudioMixer mixer;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("ALSA lib")));
}

}  // namespace
}  // namespace tw::desktop
