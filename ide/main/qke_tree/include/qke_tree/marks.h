// The tree editor's marks (namespace qke_tree): which panels the engineer
// hid and which instruments he locked in the visibility tree, kept in a
// list by instrument name (after reading the marks file, after closing the
// application, before the source is written) or by visibility element
// (while the engineer works in the trees), and stored beside the
// application in its marks file: the application's path with the
// extension "IDE", a text settings file with the sections "hidden panels"
// (empty, first) and "marked instruments" ("count", then "hidden_N" or
// "locked_N" for N = 0, 1, 2 ... in list order). The tree editor's own
// settings section "tree editor" holds its three option sets.
//
// The marks file is text anyone can edit: reading takes at most 79
// characters of a value and keeps 63 of a name, stops at the first N that
// is missing, and a "count" of 0 (or one that is no number) restores
// nothing; names no instrument bears are dropped when the list goes into
// element form.
//
// Ownership: the list owns its marks (storage-service elements); a mark's
// element is the visibility tree's. Threads: the GUI thread. Errors: a
// file that cannot be read leaves the list empty; one that cannot be
// written answers FALSE.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qk/types.h"
#include "qke_tree/settings.h"
#include "utilkit/list.h"

namespace qk_tool {
class CIDERegistryScanner;
}
namespace vscan {
class CTextScanner;
}

namespace qke_tree {

using qk::DWORD;

class CInstrumentTreeElem;

// The kinds of a mark and the list's forms.
enum : std::int32_t { mkNone = 0, mkHidden = 1, mkLocked = 2 };
enum : std::int32_t { fmNone = 0, fmName = 1, fmElement = 2 };
// The highest index of a mark's name and of a value read from the file.
inline constexpr DWORD kMarkNameHigh = 63;
inline constexpr DWORD kMarkValueHigh = 79;
// The marks file's extension, sections and keys.
inline constexpr char kMarksExtension[] = "IDE";
inline constexpr char kHiddenPanelsSection[] = "hidden panels";
inline constexpr char kMarkedSection[] = "marked instruments";
inline constexpr char kCountKey[] = "count";
inline constexpr char kHiddenPrefix[] = "hidden_";
inline constexpr char kLockedPrefix[] = "locked_";
// The tree editor's section of the environment's settings and its keys.
inline constexpr char kTreeEditorSection[] = "tree editor";
inline constexpr char kVisualSelectionKey[] = "visual tree selection";
inline constexpr char kTimingSelectionKey[] = "timing tree selection";
inline constexpr char kOpeningKey[] = "opening";

class CMarkedInstrument : public vlist::CListElem {
 public:
  std::int32_t Kind = mkNone;
  CInstrumentTreeElem* Element = nullptr;
  char Name[kMarkNameHigh + 1] = {};
};

// The marks file of an application: its path with the extension "IDE"
// (added when it has none).
std::string MarksFilePath(const std::string& applicationPath);

class CMarksList {
 public:
  // The visibility element of an instrument bearing the name (the last
  // one found), or null.
  using TElementLookup = std::function<CInstrumentTreeElem*(const char* name)>;

  CMarksList() = default;
  ~CMarksList();
  CMarksList(const CMarksList&) = delete;
  CMarksList& operator=(const CMarksList&) = delete;

  void Clear();
  DWORD Count() const { return List.count; }
  // Appends a mark by name (cut to 63 characters) or by element.
  void AddName(std::int32_t kind, const char* name);
  void AddElement(std::int32_t kind, CInstrumentTreeElem* element);

  // Empties the list, sets it to name form and reads the marks of the
  // scanner's "marked instruments" section (see above).
  void Read(vscan::CTextScanner& file);
  // Writes "count" and the marks, in name form, into the scanner's
  // "marked instruments" section (emptied first; made when missing).
  // FALSE when the section can be neither selected nor made.
  bool Write(vscan::CTextScanner& file);
  // The marks file of the application: read (a missing file: an empty
  // list) and written anew.
  void ReadFile(const std::string& applicationPath);
  bool WriteFile(const std::string& applicationPath);

  // Each mark's name becomes its element's instrument's name.
  void IntoNameForm();
  // Each mark takes the element lookup gives for its name; marks whose
  // name no instrument bears are dropped. Nothing when in element form.
  void IntoElementForm(const TElementLookup& lookup);
  // Into element form, then the hidden marks of the element (the locked
  // marks whose element's text is the element's) are removed.
  void DropHidden(CInstrumentTreeElem* element, const TElementLookup& lookup);
  void DropLocked(CInstrumentTreeElem* element, const TElementLookup& lookup);

  // The marks in order, kind and name, for callers that read the list.
  template <typename F>
  void ForEach(F&& f) const {
    for (vlist::CListElem* e = List.first; e != nullptr; e = e->next) f(*static_cast<const CMarkedInstrument*>(e));
  }
  template <typename F>
  void ForEach(F&& f) {
    for (vlist::CListElem* e = List.first; e != nullptr; e = e->next) f(*static_cast<CMarkedInstrument*>(e));
  }

  vlist::CList List;
  std::int32_t Form = fmNone;

 private:
  void RemoveIf(const std::function<bool(const CMarkedInstrument&)>& drop);
};

// The tree editor's section of the environment's settings: the three sets
// read into (written from) the record; a null scanner, or a section that
// cannot be selected, does nothing.
void ReadTreeSettings(qk_tool::CIDERegistryScanner* scanner, TTreeSettings& settings);
void WriteTreeSettings(qk_tool::CIDERegistryScanner* scanner, const TTreeSettings& settings);

}  // namespace qke_tree
