// The core's wave player in use.
#include "qk_serv/wave_player.h"

namespace qk_main {

qk_serv::CDWWavePlayer* WavePlayer = nullptr;

}  // namespace qk_main
