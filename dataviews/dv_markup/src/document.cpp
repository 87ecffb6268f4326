// The viewer's documents: opening HTML files and plain pictures, saving,
// streams, the record a container embeds, copying another viewer's
// document, clearing, the open masks, the window title, and the DataViews
// a page embeds.
#include <cstring>
#include <filesystem>
#include <string>

#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "dv_note/textview.h"
#include "dv_pict/imageview.h"
#include "rtbase/case.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "views/vwin.h"
#include "w32/path.h"

namespace dv_markup {

using namespace dv_markupb;

namespace {
// An extension is at most this many characters after its ".".
constexpr std::uint32_t kExtensionChars = 3;
constexpr char kDefaultExtension[] = ".HTM";
// The title flags of the viewer's window title.
constexpr std::uint32_t kTitleFlags = vwin::tfNameFirst;
constexpr std::uint32_t kTitleFlags2 = 0;
constexpr std::uint32_t kWindowTitleHigh = 259;
// The open masks with their descriptions.
struct TOpenRow {
  const char* mask;
  const char* description;
};
const char* const kHtmlMask = ".HTM;.HTML";
const TOpenRow kOpenRows[] = {{".JPG;.JPEG", "JPEG image format (.jpg;.jpeg)"},
                              {".GIF", "Compuserve image format (.gif)"},
                              {".XBM", "X-bitmap icon (.xbm)"}};
constexpr char kHtmlMaskNote[] = " (.htm;.html)";
// The DataView type a page never embeds.
constexpr vdata::TStr3_ kSkippedDataId = {'.', 'Z', 'E', 'B'};

DWORD High(const char* s) { return static_cast<DWORD>(std::strlen(s)); }

void Put(std::uint32_t high, char* out, const std::string& text) {
  if (!out) return;
  const std::size_t n = std::min<std::size_t>(text.size(), high);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Only a regular file is opened: a device or pipe would block the GUI
// thread or never end.
bool RegularFile(const char* path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(w32::MapPathA(path), ec);
}

bool ReadAll(vstream::CStream* s, void* buf, std::uint32_t n) { return s->RdBin(n, buf, n) == n; }
bool WriteAll(vstream::CStream* s, const void* buf, std::uint32_t n) { return s->WrBin(n, buf, n) == n; }
}  // namespace

// --- Opening --------------------------------------------------------------------------------------

bool CHTMLViewer::Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  if (err) Put(errHigh, err, "");
  if (!name) return false;
  if (!DirectOpen) {
    // A file chosen by the user: made absolute, then followed as a URL.
    TStr511_ url{};
    rtbase::StrAssign(kURLHigh, url.data(), high, name);
    TStr511_ fragment{};
    const int hash = rtbase::StrFindLastChar(kURLHigh, url.data(), '#');
    if (hash >= 0) {
      rtbase::StrExtract(kURLHigh, fragment.data(), kURLHigh, url.data(), static_cast<DWORD>(hash), 0xFFFFFFFF);
      url[static_cast<std::size_t>(hash)] = '\0';
    }
    TStr511_ full{};
    rtbase::RedFullPath(kURLHigh, url.data(), kURLHigh, full.data());
    rtbase::StrAppend(kURLHigh, full.data(), kURLHigh, fragment.data());
    MakeBaseURL(0, nullptr);
    bool failed = false;
    AccessURL(kURLHigh, full.data(), true, failed);
    return !failed;
  }
  DirectOpen = 0;
  TStr259_ path{};
  rtbase::StrAssign(vdata::kFileNameHigh, path.data(), high, name);
  if (rtbase::StrFindChar(vdata::kFileNameHigh, path.data(), '.') < 0)
    rtbase::StrAppend(vdata::kFileNameHigh, path.data(), High(kDefaultExtension), kDefaultExtension);
  const DWORD len = rtbase::StrLength(vdata::kFileNameHigh, path.data());
  const int dot = rtbase::StrFindLastChar(vdata::kFileNameHigh, path.data(), '.');
  bool image = false;
  if (dot >= 0 && len - static_cast<DWORD>(dot) <= kExtensionChars + 1 && ImageView) {
    TStr259_ id{};
    rtbase::StrExtract(vdata::kFileNameHigh, id.data(), vdata::kFileNameHigh, path.data(), static_cast<DWORD>(dot),
                       0xFFFFFFFF);
    rtbase::StrUpper(vdata::kFileNameHigh, id.data());
    image = ImageView->AbleOpen(High(id.data()), id.data());
  }
  bool ok = false;
  if (!image) {
    if (ImageView) {
      ImageView->SetDisable(true);
      Forget(ImageView);
    }
    if (ImageMode) {
      FitLogDim(Rect.w, Rect.h);
      ImageMode = 0;
    }
    DVOptions &= ~kImageDocumentOption;
    if (!RegularFile(path.data())) return false;
    ok = SourceView->Open(len, path.data(), errHigh, err);
  } else {
    DVOptions |= kImageDocumentOption;
    ImageView->SetDisable(false);
    RegisterFirst(ImageView);
    view::CEventHandler::Send(ImageView, vcore::evBroadcast, dv_pict::cmFlag0On);
    view::CEventHandler::Send(ImageView, vcore::evBroadcast, dv_pict::cmBusyCursorOff);
    ok = RegularFile(path.data()) && ImageView->Open(len, path.data(), errHigh, err);
    if (!ok) {
      ImageView->SetDisable(true);
      Forget(ImageView);
    } else {
      NewLogPos({0, 0});
      ImageMode = 1;
      std::int32_t w = 0, h = 0;
      ImageView->GetOriginalSize(w, h);
      ImageView->NewRect({MarginX, MarginY, w, h});
      ImageView->Show();
      FitLogDim(w + 2 * MarginX, h + 2 * MarginY);
      InvalidateView();
    }
  }
  if (!ok) return false;
  SetFileNames(path.data());
  CreateTitle();
  InitCompile(true);
  return true;
}

bool CHTMLViewer::Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  if (!SourceView->Save(high, name, errHigh, err)) return false;
  SetFileNames(name);
  CreateTitle();
  return true;
}

bool CHTMLViewer::OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) {
  if (!SourceView->OpenStream(stream, errHigh, err)) return false;
  InitCompile(true);
  return true;
}

bool CHTMLViewer::SaveStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) {
  return SourceView->SaveStream(stream, errHigh, err);
}

void CHTMLViewer::SetSaved(bool) { Saved = true; }

bool CHTMLViewer::DataSaved() { return true; }

bool CHTMLViewer::AbleOpen(std::uint32_t high, const char* id) {
  return id && rtbase::StrCompare(high, id, vdata::kIdHigh, HTMLId.data()) == 0;
}

bool CHTMLViewer::DataEmpty() { return SourceView->DataEmpty(); }

void CHTMLViewer::GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  if (!id) return;
  const std::string current = std::string(id, strnlen(id, high + 1));
  if (current.empty()) {
    Put(high, id, kHtmlMask);
    Put(descHigh, desc, std::string(dv_markup_::sHTMLViewer) + kHtmlMaskNote);
    return;
  }
  const char* previous = kHtmlMask;
  for (const TOpenRow& row : kOpenRows) {
    if (current == previous) {
      Put(high, id, row.mask);
      Put(descHigh, desc, row.description);
      return;
    }
    previous = row.mask;
  }
  if (current == previous) {
    std::memset(id, 0, std::min<std::size_t>(high + 1, vdata::NilId.size()));
    Put(descHigh, desc, "");
  }
}

// --- The embedded record ------------------------------------------------------------------------------

std::uint32_t CHTMLViewer::DocSize() { return SourceView->DocSize() + kDocHeaderSize; }

bool CHTMLViewer::SaveDoc(vstream::CStream* stream) {
  if (!stream) return false;
  std::uint8_t head[kDocHeaderSize];
  std::memcpy(head, HTMLId.data(), HTMLId.size());
  WriteU32(head + 4, kDocVersion);
  TSettingsRecord settings;
  WriteSettings(Settings, settings);
  std::memcpy(head + 8, settings.data(), settings.size());
  std::uint32_t offset = 0, beyond = 0;
  std::int32_t delta = 0;
  GetPosY2TextOffset(false, LogPos.y * UnitY, 0x7FFFFFFF, 0, offset, delta, beyond);
  WriteU32(head + 8 + kSettingsSize, offset);
  WriteU32(head + 12 + kSettingsSize, static_cast<std::uint32_t>(delta));
  if (!WriteAll(stream, head, sizeof head)) return false;
  return SourceView->SaveDoc(stream);
}

bool CHTMLViewer::OpenDoc(vstream::CStream* stream) {
  if (!stream) return false;
  std::uint8_t id[4];
  if (!ReadAll(stream, id, sizeof id) || std::memcmp(id, HTMLId.data(), sizeof id) != 0) return false;
  std::uint8_t word[4];
  if (!ReadAll(stream, word, sizeof word)) return false;  // the version, not used
  TSettingsRecord settings;
  if (!ReadAll(stream, settings.data(), kSettingsSize)) return false;
  // The record comes from a file: ReadSettings ends the wallpaper string.
  // A record refused later leaves the settings in force as they were.
  THTMLSettings read = Settings;
  ReadSettings(settings, read);
  std::uint8_t pos[8];
  if (!ReadAll(stream, pos, sizeof pos)) return false;
  if (!SourceView->OpenDoc(stream)) return false;
  // The source's own scroll position comes from the record too and is
  // never shown: it goes back to the origin, so that nothing computes with
  // a position the record made up.
  SourceView->NewLogPos(vdata::TLogCoord{0, 0});
  Settings = read;
  InitCompile(true);
  DelayedPending = 1;
  DelayedIsPosition = 1;
  DelayedOffset = ReadU32(pos);
  DelayedDelta = static_cast<std::int32_t>(ReadU32(pos + 4));
  return true;
}

// --- Copying and clearing -----------------------------------------------------------------------------

void CHTMLViewer::CopyData(vdata::CDataView* source) {
  if (!source || !source->DataCompatible(HTMLId)) return;
  auto* other = dynamic_cast<CHTMLViewer*>(source);
  if (!other || other == this) return;
  Clear();
  SourceView->CopyData(other->SourceView);
  std::memcpy(SourceView->FileName, other->SourceView->FileName, sizeof FileName);
  std::memcpy(SourceView->FileName2, other->SourceView->FileName2, sizeof FileName2);
  std::memcpy(FileName, other->FileName, sizeof FileName);
  std::memcpy(FileName2, other->FileName2, sizeof FileName2);
  UnitX = other->UnitX;
  UnitY = other->UnitY;
  LoadDataViews = other->LoadDataViews;
  DocumentURL = other->DocumentURL;
  Settings = other->Settings;
  Title = other->Title;
  InitCompile(false);
  std::uint32_t offset = 0, beyond = 0;
  std::int32_t delta = 0;
  other->GetPosY2TextOffset(false, other->LogPos.y * other->UnitY, 0x7FFFFFFF, 0, offset, delta, beyond);
  DelayedPending = 1;
  DelayedIsPosition = 1;
  DelayedOffset = offset;
  DelayedDelta = delta;
}

void CHTMLViewer::Clear() {
  FileName[0] = FileName2[0] = '\0';
  SourceView->Clear();
  SetWinTitle(dv_markup_::sHTMLViewer);
  if (State == stCompiling) DoneCompile(true);
  DeallocateStructures(true);
}

void CHTMLViewer::CreateTitle() {
  char title[kWindowTitleHigh + 1] = {};
  vwin::CreateTitleString2(kTitleFlags, kTitleFlags2, dv_markup_::sHTMLViewer, Title.data(), kWindowTitleHigh, title);
  SetWinTitle(title);
}

// --- Embedded DataViews ----------------------------------------------------------------------------------

vdata::CDataView* CHTMLViewer::InitDataView(const vdata::TStr3_& in) {
  vdata::TStr3_ id = in;
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (id == vdata::NilId || !vdata::DataViewBase) return nullptr;
  // The first library, in the registry's order, whose type is the id or
  // which opens it. The viewer's own library makes pages only (its
  // pictures are the image DataView's); LoadElementAt stops a page that
  // would hold itself.
  for (const auto& e : vdata::DataViewBase->Elements()) {
    if (vdata::SameId(e->DataId, kSkippedDataId)) continue;
    if (vdata::SameId(e->DataId, HTMLId) && !vdata::SameId(id, HTMLId)) continue;
    if (vdata::SameId(e->DataId, id) || e->OpensId(id)) return vdata::DataViewBase->LoadInitDataView(e.get());
  }
  return nullptr;
}

}  // namespace dv_markup
