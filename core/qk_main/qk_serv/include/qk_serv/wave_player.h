// The core's wave player: the `sound` statement and the application's
// procedures play wave files through it, found through the application's
// file-name redirection. The system variable "wave_player_busy" reads its
// status.
//
// Ownership: the installed player belongs to whoever installed it and must
// outlive its use; null means none (a sound is then not played). The core
// stops it first when it ends. Threads: GUI thread (the sound plays on the
// player's own thread). Errors: PlayWaveFile answers false when the file
// cannot be played; procedures ignore the answer.
#pragma once

#include "qk/types.h"
#include "views/vsound.h"

namespace qk_comp {
class CQKRed;
}

namespace qk_serv {

class CDWWavePlayer : public vsound::CWavePlayer {
 public:
  using vsound::CWavePlayer::PlayWaveFile;
  // Plays the named file, found through the redirection when one is given;
  // true when the sound started.
  virtual bool PlayWaveFile(qk::DWORD nameHigh, const char* name, qk_comp::CQKRed* redirection);
  // With a redirection its located full path, else the name itself.
  bool GetFullPath(std::uint32_t nameHigh, const char* name, std::uint32_t high, char* path) override;

 private:
  qk_comp::CQKRed* redirection_ = nullptr;  // for the play under way only
};

}  // namespace qk_serv

namespace qk_serv {

// The core's own player, made at first use and kept until the process
// ends; the core's start-up installs it as qk_main::WavePlayer.
CDWWavePlayer* CoreWavePlayer();

}  // namespace qk_serv

namespace qk_main {

// The player in use (null: none).
extern qk_serv::CDWWavePlayer* WavePlayer;

}  // namespace qk_main
