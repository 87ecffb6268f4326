// Whether a data section, a data element or a driver of the identifier
// tree holds every mandatory attribute and only valid values (the
// inspector's completeness pass and the editors' checks).
//
// Each check tells a receiver (the inspector) the result: notification
// 13404 with the object and its kind of incompleteness (3 a mandatory
// value is missing, 4 a value is invalid), or 13405 with the object when
// it is complete. Without a receiver nothing is sent. A null object is
// complete.
//
// Threads: the GUI thread. Errors: none beyond the answer.
#pragma once

#include "views/vview.h"

namespace qk_expr {
class CDataElement;
class CDataElementSection;
}
namespace qk_data {
class CDriversTreeElem;
}

namespace qk_dide {

// The describe purposes of the checks.
inline constexpr unsigned kSectionCheckPurpose = 0x10C0FE0;
inline constexpr unsigned kElementCheckPurpose = 0x1080FE0;

// Incomplete when an attribute is described as required and not given
// (bits 9 and 25 of its description) or as invalid (bit 27).
bool IsSectionComplete(qk_expr::CDataElementSection* section, view::CEventHandler* receiver);
bool IsElementComplete(qk_expr::CDataElement* element, view::CEventHandler* receiver);

}  // namespace qk_dide

namespace qk_didrv {

// Complete when the driver's file, map file and parameter file are named.
bool IsDriverComplete(qk_data::CDriversTreeElem* driver, view::CEventHandler* receiver);

}  // namespace qk_didrv
