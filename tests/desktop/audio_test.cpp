// Synthesised clips and the mixer that plays them.
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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

// What the device hears: the voices added together, both sides alike.
class VoiceMixTest : public ::testing::Test {
 protected:
  static std::shared_ptr<ClipSamples> Clip(std::vector<int16_t> mono, bool ready = true) {
    auto clip = std::make_shared<ClipSamples>();
    clip->mono = std::move(mono);
    clip->ready = ready;
    return clip;
  }
  // The left side of `frames` mixed frames, after checking the right side matches it.
  std::vector<int> Left(int frames) {
    std::vector<int16_t> stereo(2 * static_cast<size_t>(frames), 12345);
    mix_.Mix(stereo.data(), frames);
    std::vector<int> left;
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
      left.push_back(stereo[2 * i]);
    }
    return left;
  }
  VoiceMix mix_;
};

TEST_F(VoiceMixTest, AClipPlaysItsOwnSamplesAtItsVolumeThenFreesItsVoice) {
  std::vector<int16_t> coin = SynthesizeClip("coin", kAudioSampleRate);
  mix_.Start(Clip(coin), 0.5f, false);
  std::vector<int> heard = Left(static_cast<int>(coin.size()) + 10);
  for (size_t i = 0; i < coin.size(); ++i)
    ASSERT_NEAR(heard[i], 0.5 * coin[i], 0.5) << "sample " << i;
  EXPECT_THAT(std::vector<int>(heard.end() - 10, heard.end()), ::testing::Each(0));
  EXPECT_EQ(mix_.active(), 0);
}

TEST_F(VoiceMixTest, VoicesAddUpAndTheSumIsClippedToSixteenBits) {
  mix_.Start(Clip({1000, -1000, 30000, -30000}), 1.0f, false);
  mix_.Start(Clip({200, 200, 30000, -30000}), 0.5f, false);
  EXPECT_THAT(Left(4), ::testing::ElementsAre(1100, -900, 32767, -32768));
}

TEST_F(VoiceMixTest, ALoopStartsAgainFromItsBeginningAndKeepsItsVoice) {
  int voice = mix_.Start(Clip({1, 2, 3}), 1.0f, true);
  EXPECT_THAT(Left(7), ::testing::ElementsAre(1, 2, 3, 1, 2, 3, 1));
  mix_.SetVolume(voice, 2.0f);  // a volume above full plays at full
  EXPECT_THAT(Left(2), ::testing::ElementsAre(2, 3));
  mix_.Stop(voice);
  EXPECT_THAT(Left(2), ::testing::ElementsAre(0, 0));
  EXPECT_EQ(mix_.active(), 0);
}

// A clip still being made when it is played: its voice waits silently at its start, and the
// clip sounds whole once it is ready.
TEST_F(VoiceMixTest, AVoiceWaitsForItsClipAndThenPlaysItFromItsStart) {
  auto clip = Clip({}, false);
  mix_.Start(clip, 1.0f, false);
  EXPECT_THAT(Left(3), ::testing::ElementsAre(0, 0, 0));
  EXPECT_EQ(mix_.active(), 1);
  clip->mono = {7, 8, 9};
  clip->ready = true;
  EXPECT_THAT(Left(4), ::testing::ElementsAre(7, 8, 9, 0));
}

TEST_F(VoiceMixTest, PausedTheOutputIsSilentAndEveryVoiceHoldsWhereItIs) {
  mix_.Start(Clip({1, 2, 3, 4}), 1.0f, true);
  EXPECT_THAT(Left(2), ::testing::ElementsAre(1, 2));
  mix_.SetPaused(true);
  EXPECT_THAT(Left(3), ::testing::ElementsAre(0, 0, 0));
  mix_.SetPaused(false);
  EXPECT_THAT(Left(3), ::testing::ElementsAre(3, 4, 1));
}

TEST_F(VoiceMixTest, WithEveryVoiceBusyANewSoundIsDropped) {
  for (int i = 0; i < VoiceMix::kVoices; ++i)
    EXPECT_NE(mix_.Start(Clip({1}), 1.0f, true), VoiceMix::kNoVoice);
  EXPECT_EQ(mix_.Start(Clip({1}), 1.0f, false), VoiceMix::kNoVoice);
  EXPECT_EQ(mix_.active(), VoiceMix::kVoices);
  mix_.Stop(3);
  EXPECT_EQ(mix_.Start(Clip({1}), 1.0f, false), 3) << "a freed voice is taken again";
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

// While paused nothing is heard: one-shots asked for then are dropped (held, they would sound
// all at once on resume and fill every channel); loops hold where they are and go on.
TEST_F(MixerTest, PauseDropsNewOneShotsAndHoldsLoops) {
  int music = 0, boost = 0;
  mixer_.StartLoop(&music, {"music"}, 0.5f);
  mixer_.SetPaused(true);
  EXPECT_TRUE(mixer_.paused());
  for (int i = 0; i < 40; ++i) mixer_.PlayOneShot({"coin"}, 1.0f);
  EXPECT_EQ(mixer_.playingChannels(), 1) << "one-shots took channels while paused";
  mixer_.StartLoop(&boost, {"boost"}, 1.0f);  // a loop started while paused waits for the resume
  EXPECT_TRUE(mixer_.IsLooping(&boost));
  EXPECT_EQ(mixer_.playingChannels(), 2);
  mixer_.SetPaused(false);
  EXPECT_FALSE(mixer_.paused());
  EXPECT_EQ(mixer_.playingChannels(), 2);
  mixer_.PlayOneShot({"coin"}, 1.0f);
  EXPECT_EQ(mixer_.playingChannels(), 3);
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

// Where the first sound starts: the clip's own first sample may be exactly 0.
size_t FirstSounding(const std::vector<int16_t>& s) {
  return std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; }) - s.begin();
}

// Plays a coin at half volume on SDL's disk driver, which writes the device's output to `file`
// in real time, as a sound card plays it. 0 when the file holds the whole coin at that volume
// on both sides; otherwise what went wrong, as a number.
int PlayACoinOntoTheDisk(const std::string& file) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  const std::vector<int16_t> coin = SynthesizeClip("coin", kAudioSampleRate);
  {
    AudioMixer mixer;
    if (!mixer.hasDevice()) return 3;
    mixer.PlayOneShot({"coin"}, 0.5f);  // asked for before the clip is made
    mixer.FinishMakingClips();
    // The disk driver plays in real time: from the clip's making on, wait for its length and a
    // quarter of a second more (at most 5 s).
    auto written = [&file] {
      std::error_code ec;
      std::uintmax_t size = std::filesystem::file_size(file, ec);
      return ec ? std::uintmax_t{0} : size;
    };
    const std::uintmax_t enough = written() + 4 * (coin.size() + kAudioSampleRate / 4);
    for (int i = 0; i < 500 && written() < enough; ++i) SDL_Delay(10);
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<int16_t> heard;
  int16_t frame[2];
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
    if (frame[0] != frame[1]) return 4;
    heard.push_back(frame[0]);
  }
  std::remove(file.c_str());
  const size_t from = FirstSounding(heard);
  const size_t clipFrom = FirstSounding(coin);
  if (heard.size() - from < coin.size() - clipFrom) return 5;
  for (size_t i = clipFrom; i < coin.size(); ++i)
    if (std::abs(heard[from + i - clipFrom] - 0.5 * coin[i]) > 0.5) return 6;
  return 0;
}

// What reaches the sound card: a one-shot asked for before its clip is made is heard whole.
TEST(MixerOutputTest, AOneShotReachesTheDeviceWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, with no audio started
  const std::string file = ::testing::TempDir() + "tw_device_output_" + std::to_string(getpid());
  EXPECT_EXIT(std::exit(PlayACoinOntoTheDisk(file)), ::testing::ExitedWithCode(0), "");
}

// The window's mixer claims the sound card only once something is to be heard: a session that
// plays nothing leaves it alone, and a pause asked for before then holds from the device's
// first buffer (the disk driver writes what the device plays).
int PlayAPausedLoopOntoTheDisk(const std::string& file) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    AudioMixer mixer(AudioMixer::DeviceOpening::AtFirstSound);
    if (mixer.hasDevice() || SDL_WasInit(SDL_INIT_AUDIO)) return 3;
    mixer.SetPaused(true);
    mixer.PlayOneShot({"coin"}, 1.0f);  // dropped by the pause: nothing to play yet
    if (mixer.hasDevice()) return 4;
    int music = 0;
    mixer.StartLoop(&music, {"music"}, 1.0f);
    if (!mixer.hasDevice() || mixer.playingChannels() != 1) return 5;
    mixer.FinishMakingClips();
    // A quarter of a second of the device's output once the music is made (at most 5 s).
    auto written = [&file] {
      std::error_code ec;
      std::uintmax_t size = std::filesystem::file_size(file, ec);
      return ec ? std::uintmax_t{0} : size;
    };
    const std::uintmax_t enough = written() + 4 * (kAudioSampleRate / 4);
    for (int i = 0; i < 500 && written() < enough; ++i) SDL_Delay(10);
    if (written() < enough) return 6;
  }
  std::ifstream in(file, std::ios::binary);
  int16_t sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
    if (sample != 0) return 7;
  std::remove(file.c_str());
  return 0;
}

TEST(MixerOutputTest, TheDeviceIsTakenAtTheFirstSoundAndAnEarlierPauseHolds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string file = ::testing::TempDir() + "tw_paused_output_" + std::to_string(getpid());
  EXPECT_EXIT(std::exit(PlayAPausedLoopOntoTheDisk(file)), ::testing::ExitedWithCode(0), "");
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
