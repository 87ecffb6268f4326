// The viewers' data groups: the source block data_group (group_name, title
// and item / data_element_list entry blocks), the settings form
// ("data_group = NAME", one "item = ..." line per entry, "end_data_group";
// an empty name written "--NONAME--"), the expansion of mask entries into
// one entry per matching scalar element when the viewer starts, and the
// group argument of procedures.
//
// Settings item value: name (with "[index]" for an array element), axis
// name, line width, "#" and the colour in hexadecimal, value mask and
// description, joined by ", ".
//
// Ownership: the list owns its groups, a group its entries. Threads: GUI
// thread. Errors: the source reader answers false with the message of the
// failing value reader; the settings readers never fail (an index out of
// range is logged and its line skipped).
#pragma once

#include "qk/types.h"
#include "vchart/groups.h"

namespace qk_def {
struct TValue;
}
namespace qk_expr {
class CExpressionEngine;
}
namespace qk_vinst {
class CInstrument;
}
namespace vchtool {
class CSettingsFile;
}

namespace vi_dlg {

using qk::DWORD;
using qk::INT;

// The group number of no group.
inline constexpr INT kNoGroup = -1;

class CViewerGroup : public vchart::CDataGroup {
 public:
  void WriteSettings(qk_expr::CExpressionEngine* engine, vchtool::CSettingsFile& file, DWORD indent) const;
  // The lines after the opening line, up to "end_data_group": the entries
  // of the file replace those of the source.
  void ReadSettings(qk_vinst::CInstrument* in, qk_expr::CExpressionEngine* engine, vchtool::CSettingsFile& file);
};

class CViewerGroupList : public vchart::CGroupList {
 public:
  void WriteSettings(qk_expr::CExpressionEngine* engine, vchtool::CSettingsFile& file, DWORD indent) const;
  // The group of that name ("--NONAME--": the unnamed one), made at the
  // end when absent, reads its block.
  void ReadGroupSettings(qk_vinst::CInstrument* in, qk_expr::CExpressionEngine* engine, vchtool::CSettingsFile& file,
                         const char* name);
  void ExpandAllGroupMasks(qk_vinst::CInstrument* in, qk_expr::CExpressionEngine* engine);
  void ExpandGroupMasks(qk_vinst::CInstrument* in, qk_expr::CExpressionEngine* engine, DWORD number);
  // A group name (text, trimmed) or a number from 1 to the count; else -1.
  INT GroupFromValue(const qk_def::TValue& value);
};

// One data_group block up to its end keyword into the group.
bool ReadDataGroupBlock(qk_vinst::CInstrument* in, const char* endKeyword, CViewerGroup& group, DWORD errHigh,
                        char* err);
// The same with a viewer's own reader of the item and data_element_list
// blocks (the block start already read; the end keyword given).
using TItemBlockReader = bool (*)(qk_vinst::CInstrument* in, DWORD endHigh, const char* endKeyword,
                                  vchart::CGroupItemList& list, DWORD errHigh, char* err);
bool ReadDataGroupBlock(qk_vinst::CInstrument* in, const char* endKeyword, CViewerGroup& group, DWORD errHigh,
                        char* err, TItemBlockReader items);

// An automatic colour (-1) becomes the element's own colour, else 0xFF0000.
void ResolveItemColour(qk_expr::CExpressionEngine* engine, const char* name, std::int32_t& colour);

// The entry value of a settings item line, and its reading into the
// fields; FALSE when the index is out of the element's bounds.
void ItemToText(qk_expr::CExpressionEngine* engine, const vchart::CGroupItem& item, DWORD high, char* text);

}  // namespace vi_dlg
