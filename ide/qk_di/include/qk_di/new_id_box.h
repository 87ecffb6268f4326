// The new identifier dialog of the data inspector (namespace qk_dicom): a
// name for a new data section, or a name and the section of a new data
// element of one kind. A name may not begin with a digit, and the
// separators of cSeparatorsAndDelimiters (values.h) cannot be typed.
//
// Ownership: the dialog lives for one call; the buffers are the caller's.
// Threads: the GUI thread. Errors: Cancel, the window's close box and (in
// element mode without sections) an empty name answer FALSE.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_dicom {

using qk::DWORD;

// The dialog's window, for DoNewIdBox and for tests that drive it.
class CNewIdWindow : public vwin::CWindow {
 public:
  static constexpr std::int32_t kWidth = 350;
  static constexpr std::int32_t kSectionHeight = 110;
  static constexpr std::int32_t kElementHeight = 140;
  static constexpr std::uint32_t kProgramIcon = 100;
  static constexpr DWORD kNameHigh = 63;

  // sectionMode: a section's name only; otherwise the name and the section
  // of an element of the data element kind.
  CNewIdWindow(qk_comp::CCompiler* compiler, DWORD kind, bool sectionMode, const char* name);
  ~CNewIdWindow() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  vcont::CStaticText nameLabel, sectionLabel, hint;
  vcont::CEditBox nameBox;
  vcont::CComboBox sections;
  vcont::CButton ok, cancel;
  bool sectionMode;
  bool haveSections = false;
};

// Runs the dialog over the parent. On OK: the name (at most 63 characters,
// trimmed of blanks and tabs) into name; in element mode with sections the
// chosen section's line (from 1) into sectionNumber and its text into
// second; without sections second is emptied and sectionNumber 0.
bool DoNewIdBox(const vcore::TRect& rect, view::CNodeView* parent, qk_comp::CCompiler* compiler, DWORD kind,
                bool sectionMode, DWORD nameHigh, char* name, DWORD secondHigh, char* second, DWORD& sectionNumber);

}  // namespace qk_dicom
