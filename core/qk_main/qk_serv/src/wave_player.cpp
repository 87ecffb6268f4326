// The core's wave player: wave files found through the redirection.
#include "qk_serv/wave_player.h"

#include "qk_comp/redirection.h"

namespace qk_serv {

bool CDWWavePlayer::PlayWaveFile(qk::DWORD nameHigh, const char* name, qk_comp::CQKRed* redirection) {
  redirection_ = redirection;
  const std::uint32_t status = vsound::CWavePlayer::PlayWaveFile(nameHigh, name);
  redirection_ = nullptr;
  return status == vsound::kWaveOk;
}

bool CDWWavePlayer::GetFullPath(std::uint32_t nameHigh, const char* name, std::uint32_t high, char* path) {
  if (redirection_ == nullptr) return vsound::CWavePlayer::GetFullPath(nameHigh, name, high, path);
  return redirection_->GetFullPath(nameHigh, name, high, path) != 0;
}

CDWWavePlayer* CoreWavePlayer() {
  static CDWWavePlayer player;
  return &player;
}

}  // namespace qk_serv

namespace qk_main {

qk_serv::CDWWavePlayer* WavePlayer = nullptr;

}  // namespace qk_main
