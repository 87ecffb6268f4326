// The wave player: RIFF/WAVE reading, the play thread, the sound device
// (ALSA, when the build has it) and the timed silence without one.
#include "views/vsound.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>

#include "views/view.h"

#if defined(QK_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

namespace vsound {

namespace {

// Reads a PCM wave file into memory, checks it and plays it on a thread of its own. PlayWaveFile
// does the reading and parsing on the caller's thread, so errors in the file are returned
// directly, and then hands the bytes to Play. Play tries the sound device and otherwise waits out
// the duration in silence, so a sound takes its time either way. The threads share stop_, guarded
// by mutex_ and signalled through wake_, and playing_, which tells whether a sound is running.
constexpr std::uint16_t kFormatPCM = 1;
constexpr std::size_t kRiffHeader = 12;  // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeader = 8;  // id, size
constexpr std::size_t kFormatChunkBytes = 16;
constexpr std::uint16_t kMaxChannels = 8;
// Device writes, in frames, and how long the device may lag behind.
constexpr std::size_t kFramesPerWrite = 1024;
constexpr unsigned kDeviceLatencyUs = 200000;

// Little-endian and without a range check: the caller makes sure that four bytes exist at the
// offset.
std::uint32_t U32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
         std::uint32_t(d[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& d, std::size_t at) {
  return std::uint16_t(d[at] | d[at + 1] << 8);
}
bool Tag(const std::vector<std::uint8_t>& d, std::size_t at, const char* tag) {
  // The size is tested first because the unsigned subtraction would wrap on data shorter than a
  // tag.
  return d.size() >= 4 && at <= d.size() - 4 && std::memcmp(d.data() + at, tag, 4) == 0;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& data) {
  // Opened at the end, so that tellg gives the size and the limit is checked before memory is
  // taken.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || std::size_t(size) > kMaxWaveFile) return false;
  data.resize(std::size_t(size));
  in.seekg(0);
  return bool(in.read(reinterpret_cast<char*>(data.data()), size));
}

}  // namespace

// 88200 bytes at 44100 Hz with 4 bytes a frame are 88200 * 1000 / 176400 = 500 ms; an unset format
// gives 0 instead of a division by zero.
std::uint64_t TWaveFormat::DurationMs() const {
  const std::uint64_t bytesPerSecond = std::uint64_t(SampleRate) * BlockAlign;
  return bytesPerSecond == 0 ? 0 : std::uint64_t(DataBytes) * 1000 / bytesPerSecond;
}

// Walks the chunks until the data chunk, skipping unknown ones. On success DataOffset and
// DataBytes lie within the file, which the playing relies on.
bool ParseWave(const std::vector<std::uint8_t>& d, TWaveFormat& f) {
  f = TWaveFormat{};
  if (d.size() < kRiffHeader || !Tag(d, 0, "RIFF") || !Tag(d, 8, "WAVE")) return false;
  bool haveFormat = false;
  for (std::size_t at = kRiffHeader; d.size() - at >= kChunkHeader;) {
    const std::uint32_t size = U32(d, at + 4);
    const std::size_t body = at + kChunkHeader;
    // Compared by subtraction, which cannot overflow as an addition could; the loop condition
    // ensures body is not past the end.
    if (size > d.size() - body) return false;  // the chunk runs past the end
    if (Tag(d, at, "fmt ")) {
      if (size < kFormatChunkBytes || U16(d, body) != kFormatPCM) return false;
      f.Channels = U16(d, body + 2);
      f.SampleRate = U32(d, body + 4);
      f.BlockAlign = U16(d, body + 12);
      f.BitsPerSample = U16(d, body + 14);
      const bool bitsKnown = f.BitsPerSample == 8 || f.BitsPerSample == 16 || f.BitsPerSample == 24 ||
                             f.BitsPerSample == 32;
      // The block size must match the samples, such as 4 for 16-bit stereo. This also makes it
      // nonzero for the divisions further on.
      if (f.Channels == 0 || f.Channels > kMaxChannels || f.SampleRate == 0 || !bitsKnown ||
          f.BlockAlign != f.Channels * (f.BitsPerSample / 8))
        return false;
      haveFormat = true;
    } else if (Tag(d, at, "data")) {
      // The format has to come first, since BlockAlign is needed to cut the data.
      if (!haveFormat) return false;
      f.DataOffset = body;
      // An incomplete last frame is dropped: 10 bytes with blocks of 4 become 8.
      f.DataBytes = size - size % f.BlockAlign;
      return true;
    }
    at = body + size + (size & 1);  // chunks are padded to even sizes
    // The padding byte may be absent at the end of the file; going on would wrap the subtraction
    // in the loop condition.
    if (at > d.size()) break;
  }
  return false;
}

CWavePlayer::~CWavePlayer() { StopWave(); }

// Both high values are last indexes, not sizes: path needs room for high + 1 bytes, and a longer
// name is cut to leave space for the terminator. An empty name fails.
bool CWavePlayer::GetFullPath(std::uint32_t nameHigh, const char* name, std::uint32_t high, char* path) {
  if (name == nullptr || path == nullptr) return false;
  std::size_t n = 0;
  while (n <= nameHigh && name[n] != '\0') ++n;
  if (n > high) n = high;
  std::memcpy(path, name, n);
  path[n] = '\0';
  return n > 0;
}

std::uint32_t CWavePlayer::PlayWaveFile(std::uint32_t nameHigh, const char* name) {
  constexpr std::uint32_t kPathHigh = 4095;
  std::string path(kPathHigh + 1, '\0');
  if (!GetFullPath(nameHigh, name, kPathHigh, path.data())) return kWaveNotFound;
  path.resize(std::strlen(path.c_str()));
  std::vector<std::uint8_t> file;
  if (!ReadFile(path, file)) return kWaveNotFound;
  TWaveFormat format;
  if (!ParseWave(file, format)) return kWaveBadFormat;
  if (playing_.load() && !stopOnPlay_) return kWaveBusy;
  // Runs after the checks, so a bad file leaves the current sound playing. It is needed even when
  // the last sound ended by itself, as its thread is still to be joined and assigning over a
  // joinable std::thread ends the program.
  StopWave();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
  }
  // Set before the thread starts, or a very short sound could clear it first and leave it true.
  playing_ = true;
  thread_ = std::thread([this, f = std::move(file), format]() mutable { Play(std::move(f), format); });
  return kWaveOk;
}

void CWavePlayer::StopWave() {
  {
    // Changing the flag under the mutex keeps PlaySilence from missing the wake-up between its
    // test and its wait.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  playing_ = false;
}

void CWavePlayer::Play(std::vector<std::uint8_t> file, TWaveFormat format) {
  if (!PlayOnDevice(file, format)) PlaySilence(format);
  playing_ = false;
}

void CWavePlayer::PlaySilence(const TWaveFormat& format) {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(format.DurationMs()), [this] { return stop_; });
}

// Returns false when the device could not be opened or set up, so that Play falls back to silence.
// Once writing has begun the result is true, even if a write error cuts the sound short.
bool CWavePlayer::PlayOnDevice(const std::vector<std::uint8_t>& file, const TWaveFormat& format) {
#if defined(QK_HAVE_ALSA)
  if (view::IsHeadless()) return false;
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
  const snd_pcm_format_t sample = format.BitsPerSample == 8    ? SND_PCM_FORMAT_U8
                                  : format.BitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE
                                  : format.BitsPerSample == 24 ? SND_PCM_FORMAT_S24_3LE
                                                               : SND_PCM_FORMAT_S32_LE;
  if (snd_pcm_set_params(pcm, sample, SND_PCM_ACCESS_RW_INTERLEAVED, format.Channels, format.SampleRate, 1,
                         kDeviceLatencyUs) < 0) {
    snd_pcm_close(pcm);
    return false;
  }
  const std::size_t frames = format.DataBytes / format.BlockAlign;
  for (std::size_t done = 0; done < frames;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Tested before every write, so a stop takes effect within about one block of frames.
      if (stop_) break;
    }
    const std::size_t n = std::min(kFramesPerWrite, frames - done);
    snd_pcm_sframes_t written =
        snd_pcm_writei(pcm, file.data() + format.DataOffset + done * format.BlockAlign, snd_pcm_uframes_t(n));
    // A successful recovery returns 0, so done stays put and the same frames are written again.
    if (written < 0) written = snd_pcm_recover(pcm, int(written), 1);
    if (written < 0) break;
    done += std::size_t(written);
  }
  bool stopped = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped = stop_;
  }
  // A stop discards what the device still holds; a normal end waits until it has been played.
  if (stopped)
    snd_pcm_drop(pcm);
  else
    snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
  return true;
#else
  (void)file;
  (void)format;
  return false;
#endif
}

}  // namespace vsound
