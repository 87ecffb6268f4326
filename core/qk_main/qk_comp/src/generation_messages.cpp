// Texts of source generation and of the instrument text round trip.
#include "qk_comp/generation_messages.h"

namespace qk_comp_ {

QK_RECORD(_Generating_source_text, "Generování zdrojového textu");
QK_RECORD(_Compiler_internal_error, "Vnitřní chyba překladače");

}  // namespace qk_comp_
