// The core's wave player as procedures reach it: the `sound` statement
// plays a wave file through the player the runtime services install.
//
// Ownership: the installed player belongs to whoever installed it and must
// outlive its use; null means none (a sound is then not played).
// Threads: GUI thread. Errors: PlayWaveFile answers false when the file
// cannot be played; procedures ignore the answer.
#pragma once

#include "qk/types.h"

namespace qk_comp {
class CQKRed;
}

namespace qk_serv {

class CDWWavePlayer {
 public:
  virtual ~CDWWavePlayer() = default;
  // Plays the named file (found through the redirection when one is given).
  virtual bool PlayWaveFile(qk::DWORD nameHigh, const char* name, qk_comp::CQKRed* redirection) = 0;
  // The player's status: 0 while it plays nothing.
  virtual qk::DWORD GetPlayerStatus() { return 0; }
};

}  // namespace qk_serv

namespace qk_main {

// The player in use (null: none).
extern qk_serv::CDWWavePlayer* WavePlayer;

}  // namespace qk_main
