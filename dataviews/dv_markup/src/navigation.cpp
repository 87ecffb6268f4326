// The viewer's navigation: the base URL of the shown document, following a
// URL (a jump in the document or another local file), the jump that waits
// for the compiler, and the back and history lists.
#include <cstring>

#include "dv_markup/viewer.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"

namespace dv_markup {

using namespace dv_markupb;

namespace {
constexpr char kFileScheme[] = "FILE:\\\\\\";
// The beep of a URL the viewer does not follow or a missing label.
constexpr std::uint32_t kBeepKind = 0;
// The message buffer of the loads AccessURL starts.
constexpr std::uint32_t kMessageHigh = 31;
constexpr std::uint32_t kNoLimit = 0x7FFFFFFF;

DWORD High(const std::array<char, 512>& a) { return static_cast<DWORD>(a.size() - 1); }

// Puts e at the front of list.
void PushFront(vlist::CList& list, vlist::CListElem* e) {
  list.current = list.first;
  list.Insert(e);
}
// Takes the first element off list and frees it; false when there is none.
bool PopFront(vlist::CList& list) {
  vlist::CListElem* e = list.first;
  if (!e) return false;
  list.Locate(e);
  list.Remove();
  void* p = e;
  rtbase::StorageFree(p);
  return true;
}
}  // namespace

void CHTMLViewer::MakeBaseURL(DWORD, char*) {
  rtbase::StrConcat(High(DocumentURL), DocumentURL.data(), static_cast<DWORD>(std::strlen(kFileScheme)), kFileScheme,
                    vdata::kFileNameHigh, FileName);
  NormalizeURL(High(DocumentURL), DocumentURL.data());
  // Links to the shown document appear visited.
  const DWORD n = static_cast<DWORD>(std::strlen(DocumentURL.data()));
  CAnchorLabelTreeElem* target = AppendLabelElem(n, DocumentURL.data(), true);
  target->Visited = 1;
  target->LabelOffset = kNoOffset;
  MarkVisited(AppendLabelElem(n, DocumentURL.data(), false));
}

bool CHTMLViewer::AccessURL(DWORD high, const char* in, bool addToBack, bool& failed) {
  failed = false;
  TStr511_ url{};
  rtbase::StrAssign(kURLHigh, url.data(), high, in);
  DelayedLabel.fill(0);
  DelayedURLPending = 0;
  ExpandURL(High(DocumentURL), DocumentURL.data(), kURLHigh, url.data());
  LastURL = url;
  if (!FileURL(kURLHigh, url.data())) {
    // Only local files are followed: no connection is ever opened.
    vcore::MessageBeep(kBeepKind);
    return true;
  }
  TStr511_ scheme{}, host{}, path{};
  SplitURL(kURLHigh, url.data(), kURLHigh, scheme.data(), kURLHigh, host.data(), kURLHigh, path.data());
  NormalizePath(kURLHigh, path.data(), true);
  const int hash = rtbase::StrFindLastChar(kURLHigh, path.data(), '#');
  if (hash >= 0) path[static_cast<std::size_t>(hash)] = '\0';
  // A back entry only when a document is shown.
  const bool shown = FileName[0] != '\0';
  if (rtbase::StrCompare(kURLHigh, path.data(), vdata::kFileNameHigh, FileName) == 0) {
    if (addToBack) AddToBack(High(DocumentURL), DocumentURL.data(), LogPos);
    CAnchorLabelTreeElem key;
    rtbase::StrAssign(key.URL.size() - 1, key.URL.data(), kURLHigh, url.data());
    vtree::CAVLTreeElem* found = nullptr;
    if (Labels.Find(&key, found) && found) {
      auto* label = static_cast<CAnchorLabelTreeElem*>(found);
      vdata::TLogCoord pos{0, 0};
      if (label->LabelOffset == kNoOffset || label->LabelOffset == 0 ||
          !GetTextOffset2LogPos(label->LabelOffset - 1, 0, pos))
        pos = {0, 0};
      SetNewLogPos(pos);
      return true;
    }
    if (State == stCompiling) {
      DelayedLabel = url;
      DelayedURLPending = 1;
    } else if (RecompileOnLabel) {
      InitCompile(true);
      DelayedLabel = url;
      DelayedURLPending = 1;
    } else {
      vcore::MessageBeep(kBeepKind);
    }
    return false;
  }
  if (addToBack && shown) AddToBack(High(DocumentURL), DocumentURL.data(), LogPos);
  if (Compiler) DoneCompile(true);
  DirectOpen = 1;
  char message[kMessageHigh + 1] = {};
  if (!Open(static_cast<std::uint32_t>(std::strlen(path.data())), path.data(), kMessageHigh, message)) {
    DirectOpen = 0;
    failed = true;
    if (addToBack && shown) RemoveFromBack();
    CommandEnabling = (CommandEnabling & ~ceStop) | ceSource | ceReload;
  } else if (FragmentURL(kURLHigh, url.data())) {
    DelayedLabel = url;
    DelayedURLPending = 1;
  }
  return false;
}

void CHTMLViewer::AccessDelayedURL() {
  DelayedPending = 0;
  if (!DelayedIsPosition) {
    TStr511_ label = DelayedLabel;
    bool failed = false;
    AccessURL(kURLHigh, label.data(), true, failed);
    return;
  }
  vdata::TLogCoord pos;
  if (GetTextOffset2LogPos(DelayedOffset, DelayedDelta, pos)) SetNewLogPos(pos);
}

void CHTMLViewer::AddToBack(DWORD high, const char* url, vdata::TLogCoord pos) {
  std::uint32_t offset = 0, beyond = 0;
  std::int32_t delta = 0;
  GetPosY2TextOffset(false, pos.y * UnitY, kNoLimit, 0, offset, delta, beyond);
  for (vlist::CList* list : {&BackList, &HistoryList}) {
    auto* e = utilkit::StorageNew<CBackListElem>();
    e->TopOffset = offset;
    e->TopDelta = delta;
    rtbase::StrAssign(e->EntryURL.size() - 1, e->EntryURL.data(), high, url);
    rtbase::StrAssign(e->EntryTitle.size() - 1, e->EntryTitle.data(), kTitleHigh, Title.data());
    PushFront(*list, e);
  }
  CommandEnabling |= ceBack | ceHistory;
}

void CHTMLViewer::RemoveFromBack() {
  PopFront(BackList);
  if (BackList.IsEmpty()) CommandEnabling &= ~ceBack;
  else CommandEnabling |= ceBack | ceHistory;
  PopFront(HistoryList);
  if (HistoryList.IsEmpty()) CommandEnabling &= ~ceHistory;
}

}  // namespace dv_markup
