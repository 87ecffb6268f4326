// The runtime texts of the core (namespace qk_msg_): names of things that
// messages and generated texts show, such as the Czech names of the data
// element kinds. Records follow the rules of qk_err/record.h.
#pragma once

#include "qk_err/record.h"

namespace qk_msg_ {

// Names of the data element kinds.
extern const char (&_CONST)[10];
extern const char (&_VAR)[9];
extern const char (&_STATIC)[18];
extern const char (&_CHANNEL)[6];
extern const char (&_EXPRESSION)[6];
extern const char (&_SCHEDULE)[15];
extern const char (&_ARCHIVE)[18];
extern const char (&_ALARM)[17];
extern const char (&_ARCHIVE_ALARM)[31];

// The display name of a section without a name.
extern const char (&_Unnamed)[13];

// Captions of the colour blocks in an instrument's description.
extern const char (&_Color_settings)[16];
extern const char (&_Blink_color_settings)[31];

// Texts the editors show: an empty choice, the offset of an element, and
// the captions of the instrument lists.
extern const char (&_NONE)[7];
extern const char (&_Offset)[7];
extern const char (&_InstrumentsClasses)[16];
extern const char (&_InstrumentsNames)[16];

}  // namespace qk_msg_
