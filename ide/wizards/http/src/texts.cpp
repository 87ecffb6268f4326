// The shared text services of the HTTP wizard: copying, quoting, the HTML
// and script escapes, the GIF conversion of pictures, the byte array and
// the list of httpd instruments.
#include <cstdio>
#include <cstring>
#include <string>

#include "dv_pict/imageview.h"
#include "qk_wiz/requests.h"
#include "qkw_http/texts.h"
#include "rtbase/path.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qkw_http {

namespace {

// The picture format the pages use.
constexpr const char* kGifExtension = "gif";
// Messages of the image view, not shown by the wizard.
constexpr DWORD kViewMessageHigh = 255;
// The first block of the byte array and its growth step.
constexpr DWORD kByteArrayStep = 32;

struct TReplacement {
  char Character;
  const char* Text;
};

// Applied in one pass: no replacement holds a character of a later entry,
// so the result is that of applying the entries one after another.
constexpr TReplacement kHtmlEscapes[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {' ', "&nbsp;"}, {'"', "&quot;"}, {'\'', "&#39;"},
};

constexpr TReplacement kScriptEscapes[] = {
    {'\\', "\\\\"}, {';', "\\;"}, {'"', "\\\""}, {'\'', "\\'"}, {'!', "\\!"},
    {'@', "\\@"},   {'<', "\\<"}, {'>', "\\>"},  {'#', "\\#"},
};

// Characters below the blank in a script string become \xNN.
constexpr unsigned char kFirstPrintable = 0x20;

void Put(DWORD high, char* text, const std::string& value) {
  rtbase::StrAssign(high, text, DWORD(value.size()), value.c_str());
}

// A replacement that no longer fits is dropped whole, so a cut text never
// ends in half a reference or in a lone backslash that would take the
// closing quote.
void Append(std::string& out, std::size_t capacity, const std::string& piece, bool& full) {
  if (full) return;
  if (out.size() + piece.size() > capacity) {
    full = true;
    return;
  }
  out += piece;
}

template <std::size_t N>
const char* Lookup(const TReplacement (&table)[N], char c) {
  for (const TReplacement& r : table)
    if (r.Character == c) return r.Text;
  return nullptr;
}

void Escape(DWORD high, char* text, bool html, bool blanks) {
  const std::string in = TextOf(high, text);
  std::string out;
  bool full = false;
  for (char c : in) {
    const char* r = html ? Lookup(kHtmlEscapes, c) : Lookup(kScriptEscapes, c);
    if (html && c == ' ' && !blanks) r = nullptr;
    if (r != nullptr) {
      Append(out, std::size_t(high) + 1, r, full);
    } else if (!html && static_cast<unsigned char>(c) < kFirstPrintable) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      Append(out, std::size_t(high) + 1, hex, full);
    } else {
      Append(out, std::size_t(high) + 1, std::string(1, c), full);
    }
  }
  Put(high, text, out);
}

// Zeroed storage: bytes never set read 0.
BYTE* Allocate(std::size_t size) {
  void* p = nullptr;
  rtbase::StorageAllocate(p, size);
  std::memset(p, 0, size);
  return static_cast<BYTE*>(p);
}

void Release(BYTE* data) {
  void* p = data;
  rtbase::StorageFree(p);
}

}  // namespace

std::string TextOf(DWORD high, const char* text) {
  return text != nullptr ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

void CopyText(DWORD sourceHigh, const char* source, DWORD targetHigh, char* target) {
  rtbase::StrAssign(targetHigh, target, sourceHigh, source);
}

void AppendOrDefault(DWORD high, char* target, const char* value, const char* defaultValue) {
  const char* v = value != nullptr && *value != '\0' ? value : defaultValue;
  if (v == nullptr) return;
  rtbase::StrAppend(high, target, DWORD(std::strlen(v)), v);
}

void QuoteText(DWORD high, char* text) { Put(high, text, std::string("'") + TextOf(high, text) + "'"); }

void EscapeHTML(DWORD high, char* text) { Escape(high, text, true, true); }

void EscapeScript(DWORD high, char* text) { Escape(high, text, false, false); }

void EscapeScriptInAttribute(DWORD high, char* text) {
  EscapeScript(high, text);
  EscapeHTML(high, text);
}

void EscapeFileName(DWORD high, char* text) { Escape(high, text, true, false); }

BOOLEAN ConvertImageToGif(FIOR::CRed2A* red, const char* targetDir, DWORD high, char* name, std::int32_t& width,
                          std::int32_t& height) {
  if (red == nullptr) return 0;
  char found[FIOR::kRedPathHigh + 1] = {};
  if (!red->GetFullPath(rtbase::StrLength(high, name), name, FIOR::kRedPathHigh, found)) return 0;
  char message[kViewMessageHigh + 1] = {};
  auto* view = new dv_pict::CImageView;
  view->Init();
  bool converted = view->Open(FIOR::kRedPathHigh, found, kViewMessageHigh, message);
  if (converted) {
    std::int32_t w = 0, h = 0;
    view->GetOriginalSize(w, h);
    // The file lands in the target folder under its own name: a name with
    // a folder (absolute or "..") never writes outside it.
    char folder[FIOR::kRedPathHigh + 1] = {};
    char file[FIOR::kRedPathHigh + 1] = {};
    rtbase::PathSplitName(high, name, FIOR::kRedPathHigh, folder, FIOR::kRedPathHigh, file);
    rtbase::PathSetExt(FIOR::kRedPathHigh, file, DWORD(std::strlen(kGifExtension)), kGifExtension);
    char target[FIOR::kRedPathHigh + 1] = {};
    const char* dir = targetDir != nullptr ? targetDir : "";
    rtbase::RedJoinPath(FIOR::kRedPathHigh, target, DWORD(std::strlen(dir)), dir, FIOR::kRedPathHigh, file);
    // A picture that could not be written keeps its name: the markup then
    // names the file the engineer gave, never a GIF that is not there.
    converted = view->Save(FIOR::kRedPathHigh, target, kViewMessageHigh, message);
    if (converted) {
      rtbase::StrAssign(high, name, FIOR::kRedPathHigh, file);
      width = w;
      height = h;
    }
  }
  view->Done();
  delete view;
  return converted ? 1 : 0;
}

void CByteArray::Clear() {
  Data = nullptr;
  High = 0;
}

void CByteArray::Set(DWORD index, BYTE value) {
  if (High == 0) {
    Data = Allocate(kByteArrayStep + 1);
    High = kByteArrayStep;
  }
  if (index > High) {
    const DWORD high = index - index % kByteArrayStep + kByteArrayStep;
    BYTE* grown = Allocate(high + 1);
    std::memcpy(grown, Data, High + 1);
    Release(Data);
    Data = grown;
    High = high;
  }
  Data[index] = value;
}

BYTE CByteArray::Get(DWORD index) const {
  return Data != nullptr && index <= High ? Data[index] : 0;
}

void CByteArray::Free() {
  if (Data != nullptr) Release(Data);
  Clear();
}

CHttpdInstrumentList::~CHttpdInstrumentList() { DeleteElements<CHttpdInstrumentElem>(*this); }

void CHttpdInstrumentList::MarkForDeletion(DWORD position) {
  if (position == 0) return;
  DWORD at = 1;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next, ++at) {
    if (at == position) {
      static_cast<CHttpdInstrumentElem*>(e)->Marked = 1;
      return;
    }
  }
}

void CHttpdInstrumentList::DeleteMarked() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    auto* h = static_cast<CHttpdInstrumentElem*>(e);
    if (h->Marked) qk_wiz::DeleteInstrument(h->Instrument);
  }
}

}  // namespace qkw_http
