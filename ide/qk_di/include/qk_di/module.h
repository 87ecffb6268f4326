// The run-once initialisers of the data inspectors' modules: qk_dicom (the
// vocabulary, value texts, settings, errors, editor contract and tree
// viewer) and qk_di (the inspector). Each first call starts the modules it
// builds on; later calls return at once.
//
// Threads: the GUI thread.
#pragma once

namespace qk_dicom {
void Init_();
}

namespace qk_di {
void Init_();
}
