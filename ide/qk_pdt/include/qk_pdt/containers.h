// Small containers of the definition model: the growable pointer array,
// the list entries that hold texts, options and the sections of a
// parameter file, and the record of one open cell editor.
//
// Ownership: CPtrArray owns its block of slots, not what they point to.
// Entries are list elements allocated with utilkit::StorageNew, so a list
// of them is released with DisposeList. A CCellEditContext does not own its
// editor: the item that created the editor destroys it when the edit is
// accepted. Threads: the window thread only. Errors: none; a failed
// allocation ends the process (storage service).
#pragma once
#include "qk_pdt/value.h"
#include "utilkit/list.h"

namespace vcont {
class CIntegerCountBox;
class CEditBox;
class CComboBox;
}  // namespace vcont

namespace qk_pdt {

class CDefNode;

// Slots 0..high of pointers, zeroed when made. high is kNoNumber while no
// block exists. The first Put makes 256 slots; beyond high the array grows
// to the next multiple of 255 above the index, plus 255.
class CPtrArray {
 public:
  void** data = nullptr;
  DWORD high = kNoNumber;

  CPtrArray() = default;
  CPtrArray(const CPtrArray&) = delete;
  CPtrArray& operator=(const CPtrArray&) = delete;
  ~CPtrArray() { Dispose(); }
  void Put(DWORD index, void* pointer);
  // Null when no block exists or index > high; never grows.
  void* Get(DWORD index) const;
  void Dispose();
};

class CTextEntry : public vlist::CListElem {
 public:
  char text[kTextHigh + 1] = {};
  CTextEntry() = default;
  CTextEntry(DWORD high, const char* t);
};

class CTextPairEntry : public vlist::CListElem {
 public:
  char first[kTextHigh + 1] = {};
  char second[kTextHigh + 1] = {};
};

// A text with a number: an option with its value, or a mapping of a value
// text to a channel type or direction keyword.
class COptionEntry : public vlist::CListElem {
 public:
  char text[kTextHigh + 1] = {};
  DWORD number = 0;
  COptionEntry() = default;
  COptionEntry(DWORD high, const char* t, DWORD n);
};

class CParSectionEntry : public vlist::CListElem {
 public:
  char name[kTextHigh + 1] = {};
  DWORD handle = 0;  // the scanner's section handle
  DWORD line = 0;    // the line of the section header
};

// Editor kinds of a cell edit context.
inline constexpr DWORD ekEditBox = 1;
inline constexpr DWORD ekCountBox = 2;
inline constexpr DWORD ekComboBox = 3;

class CCellEditContext {
 public:
  void* item = nullptr;  // the object that created the editor
  CDefNode* nodeA = nullptr;
  CDefNode* nodeB = nullptr;
  DWORD editorKind = 0;
  vcont::CIntegerCountBox* countBox = nullptr;
  vcont::CEditBox* editBox = nullptr;
  vcont::CComboBox* comboBox = nullptr;

  void SetNodes(CDefNode* a, CDefNode* b);
  // nodeA's Lock, then nodeB's; LeaveScopes unlocks B, then A.
  void EnterScopes();
  void LeaveScopes();
};

// Deep copy of a list of option entries (new entries, same text and
// number), and release of one; a null list stays null.
vlist::CList* CopyOptionList(vlist::CList* list);
void DisposeOptionList(vlist::CList*& list);

}  // namespace qk_pdt
