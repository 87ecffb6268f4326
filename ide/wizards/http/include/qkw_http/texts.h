// The small services of the HTTP wizard that the page writer, the
// converters and the wizard frame share: copying and quoting texts, the
// escapes for HTML and for single-quoted script strings, the conversion of
// an application's picture into a GIF file of the target folder, a
// growable byte array, and the list of the application's httpd
// instruments that the port check builds.
//
// Texts are bounded strings (highest index and characters, code page
// 1250); every operation that lengthens a text cuts it at its capacity.
//
// The HTML escape writes references for "&", "<", ">", both quotes and
// the blank, so no text of the application can end an attribute or a tag.
// The script escape puts a backslash before the characters the server's
// and the browser's script readers treat specially, a double quote
// included, and writes a control character as \xNN, so no text can end a
// script string or the script.
//
// Ownership: CByteArray owns its storage (Free releases it, the destructor
// too); CHttpdInstrumentList owns its elements (released with the list),
// not their instruments. Threads: the GUI thread, inside the wizard's run.
// Errors: only ConvertImageToGif reports one, as its result.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "rtbase/redir.h"
#include "utilkit/list.h"
#include "views/vgr.h"

namespace qk_vinst {
class CInstrument;
}

namespace qkw_http {

using qk::BOOLEAN;
using qk::BYTE;
using qk::DWORD;

// The text of a bounded string (empty for null).
std::string TextOf(DWORD high, const char* text);
// Plain copy of the source's text, cut to the target's capacity.
void CopyText(DWORD sourceHigh, const char* source, DWORD targetHigh, char* target);
// Appends the value, or the default when the value is empty.
void AppendOrDefault(DWORD high, char* target, const char* value, const char* defaultValue);
// Puts an apostrophe before and after the text.
void QuoteText(DWORD high, char* text);
// The text made safe for HTML content and attribute values.
void EscapeHTML(DWORD high, char* text);
// The text made safe inside a single-quoted script string.
void EscapeScript(DWORD high, char* text);
// The text made safe for a script string inside an attribute: the script
// escape, then the HTML escape.
void EscapeScriptInAttribute(DWORD high, char* text);
// A file name made safe for an SRC or HREF attribute: the HTML escape
// without the blank rule (a blank of a file name stays a blank).
void EscapeFileName(DWORD high, char* text);

// Finds the picture through the application's directories (red), opens
// it, reads its size and saves it as a GIF into targetDir under the
// picture's own file name with the extension "gif". On success name holds
// that file name (no folder), width and height the picture's size; on
// failure (not found, not readable, not written) FALSE and nothing is
// changed.
BOOLEAN ConvertImageToGif(FIOR::CRed2A* red, const char* targetDir, DWORD high, char* name, std::int32_t& width,
                          std::int32_t& height);

// Bytes by index, growing in steps of 32; unset bytes read 0.
class CByteArray {
 public:
  BYTE* Data = nullptr;
  DWORD High = 0;  // highest valid index; 0 while there is no storage

  CByteArray() = default;
  ~CByteArray() { Free(); }
  CByteArray(const CByteArray&) = delete;
  CByteArray& operator=(const CByteArray&) = delete;

  // Forgets the storage without releasing it (as after construction).
  void Clear();
  void Set(DWORD index, BYTE value);
  BYTE Get(DWORD index) const;
  void Free();
};

// Deletes every element of the list (each a T allocated with new; the
// list elements have no virtual destructor) and empties it.
template <typename T>
void DeleteElements(vlist::CList& list) {
  vlist::CListElem* e = list.first;
  while (e != nullptr) {
    vlist::CListElem* next = e->next;
    delete static_cast<T*>(e);
    e = next;
  }
  list.Reset();
}

class CHttpdInstrumentElem final : public vlist::CListElem {
 public:
  qk_vinst::CInstrument* Instrument = nullptr;
  DWORD Port = 0;
  BYTE Marked = 0;  // the engineer chose to delete the instrument
};

class CHttpdInstrumentList : public vlist::CList {
 public:
  vgr::TIcon Icon = nullptr;

  CHttpdInstrumentList() = default;
  ~CHttpdInstrumentList() override;

  // Marks the element at position (from 1); 0 or beyond the end: nothing.
  void MarkForDeletion(DWORD position);
  // Deletes every marked instrument from the application through the
  // environment; the elements stay in the list.
  void DeleteMarked();
};

}  // namespace qkw_http
