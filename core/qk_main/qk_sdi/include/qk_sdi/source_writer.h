// The inspector's source writer: an instrument that poses as the edited
// instrument towards the compiler, so that the compiler's ordinary
// instrument writing (the heading, then the instrument's WriteSelf) writes
// the body from the inspector's data: the local data frame, the tree of
// parameter cells and the procedure entries. While it writes it records
// where each part lies, in the cells' marks, the entries' marks and the
// inspector's source marks, so that compile messages can be mapped back.
// With the copy-editor flag it writes the source page's editor text
// unchanged instead. Lines of cells, procedures and the editor are written
// whole, however long (an apply rewrites the instrument from them).
//
// Ownership: the writer owns nothing it is given (the cells, the frame,
// the entries, the marks and the editor are the inspector's); its Done
// forgets them before the instrument's own Done runs. Threads: the GUI
// thread. Errors: WriteSelf answers false with the message when a local
// section has no keyword; the text itself is the compiler's to check.
#pragma once

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CStackFrame;
}
namespace qk_sdiv {
class CVIEditor;
}

namespace qk_sdi {

using qk::DWORD;

class CSourceMarks;
class CSyntaxListElem;

// The local data elements' text flags, and the flag added with the
// compiler's option bit 25.
inline constexpr DWORD kLocalTextFlags = 0x400008;
inline constexpr DWORD kLocalTextModeFlag = 0x10;
inline constexpr DWORD kCompilerOutsideMode = 1u << 25;
inline constexpr DWORD kSectionTextFlag = 0x40000;
// The attribute bit of a property written even without a value.
inline constexpr std::uint64_t abAlwaysWritten = std::uint64_t(1) << 25;
// The capacity of a local data line.
inline constexpr DWORD kWriterLineHigh = 4095;

class CInspectorSourceWriter : public qk_vinst::CInstrument {
 public:
  void Init(qk_comp::CCompiler* engine, DWORD nameHigh, const char* name, qk::INT classId, vlist::CBList* parameters,
            qk_expr::CStackFrame* frame, vlist::CBList* procedures, CSourceMarks* marks, qk_sdiv::CVIEditor* editor,
            bool copyEditor);
  void Done() override;
  void WriteLine(DWORD high, const char* text) override;
  bool WriteSelf(DWORD high, char* err, DWORD flags) override;

  qk_comp::CCompiler* PEngine = nullptr;
  DWORD Indentation = 0;
  vlist::CBList* PParameters = nullptr;  // the whole tree, the class keyword cell first
  qk_expr::CStackFrame* PFrame = nullptr;
  vlist::CBList* PProcedures = nullptr;
  CSourceMarks* PMarks = nullptr;
  qk_sdiv::CVIEditor* PEditor = nullptr;
  bool CopyEditor = false;

 private:
  DWORD Offset();
  bool HumanReadable();
  void CopyEditorText();
  bool WriteLocalData(DWORD high, char* err);
  void WriteTopLevel();
  void WriteParameters(vlist::CBList* list);
  void WriteParameter(CSyntaxListElem* cell);
  void WriteProcedures();
  void WriteProcedureBlock(const char* text, DWORD length);
  // The text of a string cell as the source writes it.
  std::string StringText(const std::string& text);
};

}  // namespace qk_sdi
