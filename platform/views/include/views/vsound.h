// The wave player: PCM wave files played one at a time on a thread of the
// player, through the sound device when there is one. Without a device
// (headless, in CI) the sound is played as a timed silence of the same
// length, so that the status, stopping and replacing behave the same.
//
// A file is read whole (at most kMaxWaveFile bytes) and its RIFF chunks are
// read within its size: a file that is not RIFF/WAVE, holds no PCM format
// chunk, or whose data chunk runs past the end is refused.
//
// Threads: the operations are for one thread (the GUI thread); the play
// runs on the player's own thread, which StopWave and the destructor end
// and join. Errors: PlayWaveFile answers a status code (kWaveOk when the
// sound started).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vsound {

// Results of PlayWaveFile.
inline constexpr std::uint32_t kWaveOk = 0;
inline constexpr std::uint32_t kWaveNotFound = 2;     // the file cannot be read
inline constexpr std::uint32_t kWaveBadFormat = 11;   // not a PCM wave file the player knows
inline constexpr std::uint32_t kWaveBusy = 170;       // a sound plays and stop-on-play is off
// The player's status (GetPlayerStatus).
inline constexpr std::uint32_t kPlayerIdle = 0;
inline constexpr std::uint32_t kPlayerPlaying = 1;
inline constexpr std::size_t kMaxWaveFile = 64u << 20;

// The format of a PCM wave file and where its samples lie.
struct TWaveFormat {
  std::uint16_t Channels = 0;
  std::uint32_t SampleRate = 0;
  std::uint16_t BlockAlign = 0;
  std::uint16_t BitsPerSample = 0;
  std::size_t DataOffset = 0;
  std::size_t DataBytes = 0;
  // The sound's length in milliseconds.
  std::uint64_t DurationMs() const;
};
// Reads the RIFF header of a wave file's bytes; false when it is not a PCM
// wave file or a chunk runs past the end.
bool ParseWave(const std::vector<std::uint8_t>& file, TWaveFormat& format);

class CWavePlayer {
 public:
  CWavePlayer() = default;
  CWavePlayer(const CWavePlayer&) = delete;
  CWavePlayer& operator=(const CWavePlayer&) = delete;
  // Stops the sound that plays.
  virtual ~CWavePlayer();

  // Plays the file found through GetFullPath; with stop-on-play a sound
  // that plays is stopped first, else the call answers kWaveBusy.
  virtual std::uint32_t PlayWaveFile(std::uint32_t nameHigh, const char* name);
  // Ends the sound that plays (nothing when none does).
  virtual void StopWave();
  // The path of a wave file's name: here the name itself.
  virtual bool GetFullPath(std::uint32_t nameHigh, const char* name, std::uint32_t high, char* path);
  virtual void SetStopOnPlay(bool stop) { stopOnPlay_ = stop; }
  // kPlayerPlaying while a sound plays, else kPlayerIdle.
  virtual std::uint32_t GetPlayerStatus() { return playing_.load() ? kPlayerPlaying : kPlayerIdle; }

 private:
  bool stopOnPlay_ = true;
  std::atomic<bool> playing_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;  // guarded by mutex_
  std::thread thread_;

  void Play(std::vector<std::uint8_t> file, TWaveFormat format);
  // Through the sound device; false when there is none.
  bool PlayOnDevice(const std::vector<std::uint8_t>& file, const TWaveFormat& format);
  void PlaySilence(const TWaveFormat& format);
};

}  // namespace vsound
