// The drawing editor's files and its transfer into a drawing library: the
// open, save and save-as commands on ".vdr" drawing files, and the
// selection (or the whole drawing) stored as a library component through
// the add-to-library window.
//
// A file is read into a drawing of its own first and replaces the edited
// one only when it was read whole; a save writes a temporary file beside
// the old one and renames it over the old one only when it was written.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "drawlib/item_views.h"
#include "qk/cp1250.h"
#include "qk_comp/redirection.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/group.h"
#include "vi_cnvso/stream_format.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vscroll.h"
#include "views/vstream.h"

namespace vi_cnvsi {

using vcore::TRect;
using vi_cnvso::CDrawSelection;

namespace {

const char* const kReadError = "Nelze načíst data"_cz;
const char* const kWriteError = "Nelze uložit data"_cz;
const char* const kQuestionTitle = "Otázka"_cz;
const char* const kNothingSelected = "Žádný objekt není vybrán."_cz;
const char* const kWholeDrawing = "Přejete si uložit do knihovny celou kresbu?"_cz;
const char* const kFileMask = "*.vdr";
// The record versions a drawing file may hold, newest first.
constexpr DWORD kFileVersions[] = {0x50000, 0x20000, 0x10000};
// The file dialogs' flag (kept for the framework).
inline constexpr std::uint32_t kFileDialogFlags = 1;

void FileError(view::CNodeView* owner, const char* text) {
  if (owner) vdlg::DoMessageBox(owner, kErrorBoxTitle, text, nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

// A temporary name in the folder of the file (a rename stays on its disk).
std::string TemporaryBeside(const std::string& path) {
  static unsigned serial = 0;
  char tail[48];
  std::snprintf(tail, sizeof tail, ".%ld.%u.tmp", long(::getpid()), ++serial);
  return path + tail;
}

}  // namespace

// --- Files ---------------------------------------------------------------------------------------

bool CDrawingEditor::OpenFile() {
  vstream::CFileStream stream;
  bool read = false;
  vi_cnvso::CDrawingView drawing;
  if (FileName[0] && stream.Open(FileName, vstream::CFileStream::omRead)) {
    vgr::SetStockMouse(vgr::smBusy);
    if (drawing.CheckHeader(&stream)) {
      const std::uint32_t start = stream.GetPos();
      for (DWORD version : kFileVersions) {
        stream.Seek(start);
        if (drawing.ReadDrawing(&stream, version)) {
          read = true;
          break;
        }
      }
    }
    vgr::SetStockMouse(vgr::smArrow);
    stream.Done();
  }
  if (!read) {
    drawing.Clear();
    drawing.Done();
    FileError(Owner, kReadError);
    return false;
  }
  Clear();
  Width = drawing.Width;
  Height = drawing.Height;
  Paper = drawing.Paper;
  Transparent = drawing.Transparent;
  while (drawing.Objects.first) {
    auto* o = static_cast<CDrawObject*>(drawing.Objects.first);
    drawing.Objects.Locate(o);
    drawing.Objects.Remove();
    Objects.Append(o);
    o->SetOwner(Instrument);
    if (o->Kind == vi_cnvso::kObjectGroup) o->Flags |= vi_cnvso::kObjectShown;
  }
  drawing.Done();
  // The objects come at zoom 1.0: they and the view take the view's zoom.
  CDrawingView::SetZoom(ZoomX, ZoomY);
  const INT w = ToScreen(Width, ZoomX), h = ToScreen(Height, ZoomY);
  NewRect(TRect{Rect.x, Rect.y, w, h});
  if (Scroller) {
    Scroller->SetExtent(w, h);
    Scroller->ScrollTo(0, 0);
    Scroller->InvalidateView();
  }
  SelectionChanged();
  InvalidateView();
  return true;
}

bool CDrawingEditor::SaveFile() {
  bool written = false;
  if (FileName[0]) {
    const std::string path = FileName;
    const std::string temporary = TemporaryBeside(path);
    vstream::CFileStream stream;
    if (stream.Open(temporary, vstream::CFileStream::omCreate)) {
      vgr::SetStockMouse(vgr::smBusy);
      written = WriteHeader(stream) && WriteDrawing(stream);
      vgr::SetStockMouse(vgr::smArrow);
      stream.Done();
      std::error_code ec;
      if (written) {
        std::filesystem::rename(temporary, path, ec);
        written = !ec;
      }
      if (!written) std::filesystem::remove(temporary, ec);
    }
  }
  if (!written) FileError(Owner, kWriteError);
  return written;
}

void CDrawingEditor::OpenCommand() {
  if (!Owner) return;
  char name[sizeof FileName] = "";
  std::strcpy(name, kFileMask);
  if (vdlg::GetInFileName(Owner, vmsg::_OpenTitle, sizeof name - 1, name, nullptr, kFileDialogFlags) != vdlg::cmOK)
    return;
  std::memcpy(FileName, name, sizeof FileName);
  OpenFile();
}

void CDrawingEditor::SaveCommand(bool ask) {
  if (ask || !FileName[0]) {
    if (!Owner) return;
    char name[sizeof FileName] = "";
    std::strcpy(name, kFileMask);
    const char* title = ask ? vmsg::_SaveAsTitle : vmsg_::_SaveTitle;
    if (vdlg::GetOutFileName(Owner, title, sizeof name - 1, name, nullptr, kFileDialogFlags) != vdlg::cmOK) return;
    std::memcpy(FileName, name, sizeof FileName);
  }
  SaveFile();
}

// --- Library transfer ----------------------------------------------------------------------------

void CDrawingEditor::LibraryCommand() {
  if (!Selection) {
    if (vdlg::DoMessageBox(Owner, kQuestionTitle, kNothingSelected, kWholeDrawing, nullptr, vdlg::mbYesNo,
                           vdlg::miQuestion) != vdlg::cmYes)
      return;
    InsertIntoLibrary(true);
    return;
  }
  InsertIntoLibrary(false);
}

void CDrawingEditor::InsertIntoLibrary(bool wholeDrawing) {
  auto* target = new vi_cnvso::CDrawingView;
  const bool selected = !wholeDrawing && Selection;
  TRect u{0, 0, 0, 0};
  const auto unite = [](TRect& a, const TRect& r) {
    const std::int64_t l = std::min<std::int64_t>(a.x, r.x), t = std::min<std::int64_t>(a.y, r.y);
    const std::int64_t rr = std::max<std::int64_t>(std::int64_t(a.x) + a.w, std::int64_t(r.x) + r.w);
    const std::int64_t b = std::max<std::int64_t>(std::int64_t(a.y) + a.h, std::int64_t(r.y) + r.h);
    a = TRect{INT(l), INT(t), INT(rr - l), INT(b - t)};
  };
  if (selected && !IsContainer(Selection)) {
    // One object: its copy at the origin.
    if (CDrawObject* c = Selection->Clone()) {
      target->Objects.Append(c);
      c->SetZoom(1.0f, 1.0f);
      c->CalcScreenCoords();
      c->SetOrigin({0, 0});
      c->CalcScreenCoords();
      c->GetPaintBounds(u);
    }
  } else {
    INT minX = INT_MAX, minY = INT_MAX;
    const auto take = [&](CDrawObject* o) {
      CDrawObject* c = o->Clone();
      if (!c) return;
      target->Objects.Append(c);
      c->SetZoom(1.0f, 1.0f);
      c->CalcScreenCoords();
      TRect r;
      c->GetPaintBounds(r);
      minX = std::min(minX, r.x);
      minY = std::min(minY, r.y);
      unite(u, r);
    };
    if (selected) {
      CDrawSelection* s = Container();
      CDrawObject* o = nullptr;
      for (bool ok = s->GetFirstMember(o); ok; ok = s->GetNextMember(o)) take(o);
    } else {
      for (vlist::CBListElem* e = Objects.first; e; e = e->next) take(static_cast<CDrawObject*>(e));
    }
    if (selected && !target->Objects.IsEmpty() && (minX != 0 || minY != 0)) {
      // The copies' common bounds start at the origin.
      u.w -= minX;
      u.h -= minY;
      for (vlist::CBListElem* e = target->Objects.first; e; e = e->next) {
        auto* c = static_cast<CDrawObject*>(e);
        c->MoveBy(-minX, -minY);
        c->CalcScreenCoords();
      }
    }
  }
  if (target->Objects.IsEmpty()) {
    target->Done();
    delete target;
    return;
  }
  auto* draw = dynamic_cast<vi_cnvs::CDraw*>(Instrument);
  target->Transparent = 1;
  if (draw) target->Paper = draw->Background;
  if (selected) {
    target->Width = u.w;
    target->Height = u.h;
  } else if (Instrument) {
    target->Width = Instrument->Rect.w;
    target->Height = Instrument->Rect.h;
  }
  target->NewRect(u);
  if (Owner && Instrument) {
    // The window takes the drawing over.
    drawlib::RunAddToLibrary(Owner, TRect{}, target, Instrument->PRed, wholeDrawing || !selected ? draw : nullptr);
    return;
  }
  target->Clear();
  target->Done();
  delete target;
}

}  // namespace vi_cnvsi
