// The wave player over wave files the test writes (headless: a timed
// play): its status while a sound plays, stopping, replacing, and files it
// cannot play.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "qk_serv/wave_player.h"
#include "testkit/time_scale.h"
#include "wave_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

using wavetest::WaveBytes;

bool WaveWaitIdle(vsound::CWavePlayer& p, std::chrono::milliseconds bound) {
  const auto end = Clock::now() + testkit::Scaled(bound);
  while (p.GetPlayerStatus() != vsound::kPlayerIdle) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class WavePlayerTest : public ::testing::Test {
 protected:
  std::string dir;
  qk_serv::CDWWavePlayer player;

  void SetUp() override {
    char tmpl[] = "/tmp/qk_wave_XXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    player.StopWave();
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& d) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    return path;
  }
  bool Play(const std::string& path) { return player.PlayWaveFile(qk::DWORD(path.size()), path.c_str(), nullptr); }
};

TEST_F(WavePlayerTest, StatusIsBusyForTheSoundsLengthThenIdle) {
  const std::string path = Write("a.wav", WaveBytes(300));
  const auto start = Clock::now();
  ASSERT_TRUE(Play(path));
  EXPECT_EQ(player.GetPlayerStatus(), vsound::kPlayerPlaying);
  ASSERT_TRUE(WaveWaitIdle(player, std::chrono::seconds(20)));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(WavePlayerTest, StopWaveEndsTheSoundAndStopOnPlayReplacesIt) {
  const std::string longer = Write("long.wav", WaveBytes(20000));
  ASSERT_TRUE(Play(longer));
  const auto start = Clock::now();
  player.StopWave();
  EXPECT_EQ(player.GetPlayerStatus(), vsound::kPlayerIdle);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));

  // With stop-on-play (the default) a second sound replaces the first.
  ASSERT_TRUE(Play(longer));
  const std::string shorter = Write("short.wav", WaveBytes(100));
  ASSERT_TRUE(Play(shorter));
  ASSERT_TRUE(WaveWaitIdle(player, std::chrono::seconds(10)));  // the 20 s sound ended with it

  player.SetStopOnPlay(false);
  ASSERT_TRUE(Play(longer));
  EXPECT_EQ(player.vsound::CWavePlayer::PlayWaveFile(std::uint32_t(shorter.size()), shorter.c_str()),
            vsound::kWaveBusy);
  EXPECT_EQ(player.GetPlayerStatus(), vsound::kPlayerPlaying);
}

TEST_F(WavePlayerTest, FilesItCannotPlayGiveAStatusAndPlayNothing) {
  std::vector<std::uint8_t> cut = WaveBytes(300);
  cut.resize(cut.size() / 2);  // the data chunk runs past the end
  std::vector<std::uint8_t> shortHeader = WaveBytes(300);
  shortHeader.resize(20);
  const std::vector<std::uint8_t> noise = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E', 'f'};
  struct TCase {
    std::string Path;
    std::uint32_t Status;
  };
  for (const TCase& c : {TCase{Write("cut.wav", cut), vsound::kWaveBadFormat},
                         TCase{Write("float.wav", WaveBytes(300, 3)), vsound::kWaveBadFormat},
                         TCase{Write("head.wav", shortHeader), vsound::kWaveBadFormat},
                         TCase{Write("noise.wav", noise), vsound::kWaveBadFormat},
                         TCase{dir + "/missing.wav", vsound::kWaveNotFound}}) {
    EXPECT_EQ(player.vsound::CWavePlayer::PlayWaveFile(std::uint32_t(c.Path.size()), c.Path.c_str()), c.Status)
        << c.Path;
    EXPECT_FALSE(Play(c.Path));
    EXPECT_EQ(player.GetPlayerStatus(), vsound::kPlayerIdle);
  }
}

}  // namespace
