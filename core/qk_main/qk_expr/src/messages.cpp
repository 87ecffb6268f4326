// The message records of the expression module.
#include "qk_expr/messages.h"

namespace qk_expr_ {

QK_RECORD(_Unknown_type, "Neznámý typ");
QK_RECORD(_Abstract_IdentifyDataElement, "Internal Error - abstract IdentifyDataElement called");
QK_RECORD(_Internal_RemapMethod, "Internal error: qk_expr.RemapMethod");
QK_RECORD(_Internal_Call, "Internal Error: qk_expr.Call");

}  // namespace qk_expr_
