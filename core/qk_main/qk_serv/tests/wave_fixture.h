// Wave files for the tests of the wave player and of those who install it.
#pragma once

#include <cstdint>
#include <vector>

namespace wavetest {

// A mono 8-bit PCM wave of the length; formatTag 1 is PCM.
inline std::vector<std::uint8_t> WaveBytes(unsigned ms, std::uint16_t formatTag = 1) {
  const std::uint32_t rate = 8000, samples = rate * ms / 1000;
  std::vector<std::uint8_t> d;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(std::uint8_t(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    d.push_back(std::uint8_t(v));
    d.push_back(std::uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) d.push_back(std::uint8_t(t[i]));
  };
  tag("RIFF");
  put32(36 + samples);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(formatTag);
  put16(1);
  put32(rate);
  put32(rate);
  put16(1);
  put16(8);
  tag("data");
  put32(samples);
  d.insert(d.end(), samples, 128);
  return d;
}

}  // namespace wavetest
