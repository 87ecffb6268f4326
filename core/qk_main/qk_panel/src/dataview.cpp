// The panel's DataView background: after reading, the document the section
// names is found (through the file-name redirection), its DataView type
// chosen (the given id or the file's extension among the registered
// types), the DataView created over the panel (in a data container when
// asked) and the document opened. The container's scrolling moves the
// subordinates when they follow the scroll bars; activations set the
// DataView's page and logical position from their expressions; the
// DataView procedures swap, open, scroll, page and play it. An image
// background while no image view is installed shows the plain background
// with a warning.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/redirection.h"
#include "qk_err/record.h"
#include "qk_expr/convert.h"
#include "qk_main/core.h"
#include "qk_panel/messages.h"
#include "qk_panel/panel.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument_window.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "views/vdata.h"

namespace qk_panel {

namespace {

// The type id of the image view, and the extensions only it opens.
constexpr vdata::TStr3_ kImageId = {'.', 'I', 'M', 'G'};
constexpr const char* kImageExtensions[] = {".BMP", ".PCX", ".GIF", ".TIF", ".JPG", ".PNG", ".TGA", ".ICO"};
// Characters that make a file name one the redirection leaves alone (a
// drive, or a directory part in either spelling).
constexpr char kPathMarks[] = ":\\/";

// Cuts text to the id's size; a shorter text leaves NilId's characters in the rest. The case is
// kept, so ".img" does not equal kImageId.
vdata::TStr3_ IdOf(std::string_view text) {
  vdata::TStr3_ id = vdata::NilId;
  std::copy_n(text.begin(), std::min(text.size(), id.size()), id.begin());
  return id;
}

// The extension of a file name from its last ".", in upper case ("" none).
std::string UpperExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A separator after the last dot means the dot belongs to a directory: "docs.v2/readme" has no
  // extension, while "docs/a.b.txt" gives ".TXT".
  if (dot == std::string_view::npos || name.find_first_of(kPathMarks, dot) != std::string_view::npos) return "";
  std::string ext(name.substr(dot));
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

bool IsImageExtension(std::string_view ext) {
  return std::find(std::begin(kImageExtensions), std::end(kImageExtensions), ext) != std::end(kImageExtensions);
}

}  // namespace

// Leaves in path the redirected full path, or else the name as given: an empty name stays empty,
// and a name with a drive or directory part, a missing PRed or a failed search keeps the plain
// copy. A filled path does not tell that the file exists; AttachDataView checks that itself.
void CPanel::ResolveDataViewFile(const char* name, char (&path)[kPanelFileHigh + 1]) {
  rtbase::StrAssign(kPanelFileHigh, path, kPanelFileHigh, name);
  char found[kPanelFileHigh + 1] = "";
  if (path[0] && !std::strpbrk(path, kPathMarks) && PRed && PRed->GetFullPath(kPanelFileHigh, path, kPanelFileHigh, found))
    rtbase::StrAssign(kPanelFileHigh, path, kPanelFileHigh, found);
}

// Puts fresh in the place of the current DataView and takes it over. A null fresh changes nothing,
// so a failed creation can be passed in directly, as DVNewType does. No document is opened here,
// and SetEditable is left to the caller.
void CPanel::SwapDataView(vdata::CDataView* fresh) {
  if (!fresh) return;
  const vcore::TRect rect = DataView ? DataView->Rect : vcore::TRect{0, 0, Rect.w, Rect.h};
  fresh->Init(rect);
  fresh->SetEmbedded(true);
  fresh->DVOptions |= vdata::dvoPanelBackground;
  vcore::TEvent attached{vcore::evBroadcast, vdata::cmDocumentAttached};
  fresh->ReceiveEvent(&attached);
  if (Container) {
    // The subordinates are taken out last to first and put back, each
    // first, in the order they came out: they keep their order in front
    // of the new DataView.
    std::vector<view::CView*> taken;
    const auto& children = Container->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (SubordinateOfView(*it)) taken.push_back(*it);
    for (view::CView* v : taken) Container->Forget(v);
    Container->ChangeDataView(fresh, true);
    DataView = fresh;
    // LastPos must start at the new view's position: Notify measures its shift from it, and a
    // position left from the old document would move the subordinates on the next notification.
    Container->LastPos = DataView->LogPos;
    // With children A, B, C, taken holds C, B, A; putting each one first gives C, then B, C, then
    // A, B, C.
    for (view::CView* v : taken) Container->RegisterFirst(v);
    Container->InvalidateView();
    return;
  }
  DropDataView();
  DataView = fresh;
  Register(DataView);
  if (IsVisible()) DataView->Show();
  InvalidateView();
}

// Gives the instrument a child view stands for: the child itself when flagged ofInstrument, which
// is what permits the static_cast, or the one inside an instrument window. Null marks other views,
// which is how callers pass over them when they walk the container's children.
qk_vinst::CInstrument* CPanel::SubordinateOfView(view::CView* child) {
  if (!child) return nullptr;
  if (child->Options & view::ofInstrument) return static_cast<qk_vinst::CInstrument*>(child);
  if (auto* window = dynamic_cast<qk_vinst::CInstrumentWindow*>(child)) return window->PInstrument;
  return nullptr;
}

view::CNodeView* CPanel::SubordinateOwner() {
  if (Container) return Container;
  return this;
}

// A null pointer keeps that coordinate: from 5, 10 with x 8 and y null the view goes to 8, 10. An
// unchanged position returns early without a repaint. If CalcPtDiff can express the move, the
// picture is shifted, otherwise the whole view is redrawn.
void CPanel::SetDataViewPos(const INT* x, const INT* y) {
  if (!DataView || !(DataView->GetCapabilities() & vdata::dcLogPos)) return;
  const vdata::TLogCoord old = DataView->LogPos;
  const vdata::TLogCoord pos{x ? *x : old.x, y ? *y : old.y};
  if (pos == old) return;
  DataView->NewLogPos(pos);
  INT dx = 0, dy = 0;
  if (DataView->CalcPtDiff(old, pos, dx, dy))
    DataView->ShiftView(dx, dy);
  else
    DataView->InvalidateView();
}

// Values of number expressions are truncated towards zero; one that gives
// no number sets nothing.
namespace {
// Returns false and leaves out untouched for a missing expression or a result outside the range.
// The bounds are exclusive and one beyond INT at each end because the fraction is cut off
// afterwards: 2147483647.9 still gives 2147483647. A NaN fails both comparisons, so the cast,
// undefined for such values, is not reached.
bool TruncatedValue(qk_vinst::CInstrument& panel, qk_expr::TExprTreeRecord* tree, INT& out) {
  if (!tree) return false;
  qk_def::TValue v{};
  panel.EvaluateExpression(tree, qk_def::vtLongReal, v);
  const bool ok = v.Type == qk_def::vtLongReal && v.LongReal > -2147483649.0 && v.LongReal < 2147483648.0;
  if (ok) out = INT(v.LongReal);
  qk_def::DoneValue(&v);
  return ok;
}
}  // namespace

void CPanel::DataViewAction() {
  if (!DataView) return;
  const DWORD caps = DataView->GetCapabilities();
  INT page = 0;
  if ((caps & vdata::dcPages) && TruncatedValue(*this, PageExpr, page)) {
    DataView->SetPage(DWORD(page));
    InvalidateView();
  }
  if (caps & vdata::dcLogPos) {
    INT x = 0, y = 0;
    // Both expressions are evaluated before the move, so x and y change in one step; a coordinate
    // without a number is passed as null and keeps its value.
    const bool hasX = TruncatedValue(*this, LogPosXExpr, x);
    const bool hasY = TruncatedValue(*this, LogPosYExpr, y);
    if (hasX || hasY) SetDataViewPos(hasX ? &x : nullptr, hasY ? &y : nullptr);
  }
}

// Moves the subordinates by dx, dy and adds the shift to ScrollX and ScrollY. The sums stay as
// they are when the flag is off, there is no container or both shifts are zero.
void CPanel::FollowScroll(INT dx, INT dy) {
  if (!Flags[pfFollowScrollbars] || !Container || (dx == 0 && dy == 0)) return;
  ScrollX += dx;
  ScrollY += dy;
  std::vector<view::CView*> views;
  for (view::CView* v : Container->Children())
    if (SubordinateOfView(v)) views.push_back(v);
  for (view::CView* v : views) v->MoveView(v->Rect.x + dx, v->Rect.y + dy);
}

// The cursor is the index of the next child to look at. Starting from 0 with children DataView, A,
// B, the first call skips the DataView, returns A and sets 2; the second returns B and sets
// kEnumerationEnd; the third returns false. The index holds as long as the children do not change
// between calls.
bool CPanel::IEnumerate(DWORD& cursor, CInstrument*& instrument) {
  if (!Container) return CInstrument::IEnumerate(cursor, instrument);
  const auto& children = Container->Children();
  if (cursor == qk_vinst::kEnumerationEnd) return false;
  for (std::size_t i = cursor; i < children.size(); ++i) {
    if (CInstrument* found = SubordinateOfView(children[i])) {
      instrument = found;
      cursor = i + 1 < children.size() ? DWORD(i + 1) : qk_vinst::kEnumerationEnd;
      return true;
    }
  }
  return false;
}

void CPanel::SetSelect(bool on) {
  if (on && DataView) {
    vcore::TEvent selected{vcore::evCommand, vdata::cmViewSelected};
    DataView->ReceiveEvent(&selected);
  }
  CInstrument::SetSelect(on);
}

// --- The data container ------------------------------------------------------------------------

void CPanelDataContainer::ReceiveEvent(vcore::TEvent* event) {
  vdata::CDataView* view = DataView();
  // Past this test view is set, and Notify relies on that, since it uses DataView() without a
  // check.
  if (!event || event->Kind != vcore::evBroadcast || !view) {
    vdata::CDataContainer::ReceiveEvent(event);
    return;
  }
  const std::uint32_t code = event->Code;
  const bool horizontal = code == vdata::cmScrollToX || code == vdata::cmTrackToX;
  const bool vertical = code == vdata::cmScrollToY || code == vdata::cmTrackToY;
  if (horizontal || vertical) {
    const bool tracking = code == vdata::cmTrackToX || code == vdata::cmTrackToY;
    // Without TrackMode a tracking event goes straight to the DataView: LogPos is not set here,
    // the subordinates are not moved and the event is not stopped.
    if (tracking && !TrackMode) {
      view->ReceiveEvent(event);
      return;
    }
    const vdata::TLogCoord before = view->LogPos;
    if (view->GetCapabilities() & vdata::dcLogPos) {
      vdata::TLogCoord pos = before;
      (horizontal ? pos.x : pos.y) = static_cast<std::int32_t>(event->Info);
      view->NewLogPos(pos);
    }
    StopEvent(event);
    Notify(true, before);
    return;
  }
  if (code == vdata::cmUpdateScrollBars) {
    DataViewChanged();
    StopEvent(event);
    Notify(false, view->LogPos);
    return;
  }
  vdata::CDataContainer::ReceiveEvent(event);
}

// Works with two starting points: the shift for the panel runs from LastPos, the last position
// reported, while the repaint runs from before, the position at the start of this event. A move
// made elsewhere is thus still caught up for the subordinates.
void CPanelDataContainer::Notify(bool scrolled, const vdata::TLogCoord& before) {
  vdata::CDataView* view = DataView();
  const vdata::TLogCoord now = view->LogPos;
  std::int32_t unitX = 0, unitY = 0;
  // The shift of one logical step serves as the unit: if it is -8, a move from 3 to 5 gives -16. A
  // view that cannot tell it gets 0, so the panel hears of no shift.
  if (!view->CalcPtDiff(vdata::TLogCoord{0, 0}, vdata::TLogCoord{1, 1}, unitX, unitY)) unitX = unitY = 0;
  const std::int64_t shiftX = std::int64_t{unitX} * (std::int64_t{now.x} - LastPos.x);
  const std::int64_t shiftY = std::int64_t{unitY} * (std::int64_t{now.y} - LastPos.y);
  // Updated before the event is sent, so that a notification raised while the panel handles it
  // does not count the same shift twice.
  LastPos = now;
  if (Owner && (shiftX != 0 || shiftY != 0)) {
    vcore::TEvent shift{vcore::evBroadcast, cmPanelScrollShift};
    // Info carries a negative shift as its unsigned bit pattern: -16 becomes 4294967280, and the
    // receiver has to cast it back to a signed value.
    shift.Info = static_cast<std::uint32_t>(static_cast<std::int32_t>(shiftX));
    shift.Y = static_cast<std::int32_t>(shiftY);
    Owner->ReceiveEvent(&shift);
  }
  if (!scrolled || before == now) return;
  std::int32_t dx = 0, dy = 0;
  // FullRepaint forces one complete redraw and is cleared by it; it is tested first, so CalcPtDiff
  // is then not asked.
  if (FullRepaint || !view->CalcPtDiff(before, now, dx, dy)) {
    FullRepaint = false;
    view->InvalidateView();
  } else {
    view->ShiftView(dx, dy);
  }
}

// Every path returns true, also when there is no DataView or argument. Position, page and play
// procedures are finished in the first switch; those taking a file name or type, and DVClear, go
// on to the second.
bool CPanel::InvokeDataView(DWORD methodId, qk_def::TValue* arguments) {
  // Every DataView procedure needs a DataView; those taking a file name
  // need their argument.
  if (!DataView) return true;
  const DWORD caps = DataView->GetCapabilities();
  switch (methodId) {
    case prDVSetPos:
      if (arguments && (caps & vdata::dcLogPos)) {
        const INT x = INT(qk_expr::ValueToLongReal(arguments[0]));
        const INT y = INT(qk_expr::ValueToLongReal(arguments[1]));
        SetDataViewPos(&x, &y);
      }
      return true;
    case prDVSetPage:
      if (arguments && (caps & vdata::dcPages)) {
        DataView->SetPage(DWORD(INT(qk_expr::ValueToLongReal(arguments[0]))));
        DataView->InvalidateView();
      }
      return true;
    case prDVGetPos:
      if (arguments) {
        const bool has = caps & vdata::dcLogPos;
        qk_expr::AssignValueLongRealEx(&arguments[0], has ? DataView->LogPos.x : 0, this);
        qk_expr::AssignValueLongRealEx(&arguments[1], has ? DataView->LogPos.y : 0, this);
      }
      return true;
    case prDVGetPage:
      if (arguments)
        qk_expr::AssignValueLongRealEx(&arguments[0], (caps & vdata::dcPages) ? double(DataView->GetPage()) : 0, this);
      return true;
    case prDVPlay:
    case prDVPlayRepeat:
    case prDVStop:
      if (caps & vdata::dcPlay)
        DataView->Play(methodId == prDVPlay ? vdata::pmPlayOnce : methodId == prDVPlayRepeat ? vdata::pmPlayRepeat
                                                                                            : vdata::pmStop);
      return true;
    default:
      break;
  }
  char text[kPanelFileHigh + 1] = "";
  if (methodId != prDVClear) {
    if (!arguments) return true;
    qk_expr::ValueToString(arguments[0], kPanelFileHigh, text);
  }
  char path[kPanelFileHigh + 1] = "";
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  switch (methodId) {
    case prDVNewFile: {
      if (!text[0]) break;
      DataView->NewLogPos(vdata::TLogCoord{});
      // DataViewFile keeps the name as given, not the resolved path, so that SetVisible sends it
      // through the redirection anew. DVOpen leaves this field alone, so a panel loading on show
      // goes back to the name stored here.
      rtbase::StrAssign(kPanelFileHigh, DataViewFile, kPanelFileHigh, text);
      ResolveDataViewFile(text, path);
      // A stated type binds the panel: the present DataView opens the file itself. Without one the
      // registry chooses a DataView for the file, and if it returns none the old one stays.
      if (!GetDataViewId().empty()) {
        if (DataView->Open(kPanelFileHigh, path, sizeof err - 1, err)) DataView->InvalidateView();
        break;
      }
      vdata::CDataView* fresh =
          vdata::DataViewBase ? vdata::DataViewBase->InitDataViewFile(kPanelFileHigh, path, sizeof err - 1, err) : nullptr;
      if (!fresh) break;
      SwapDataView(fresh);
      DataView->SetEditable(false);
      break;
    }
    case prDVNewType: {
      if (!text[0]) break;
      std::string id = text;
      if (id[0] != '.') id.insert(id.begin(), '.');
      // Cleared first so that a shorter id leaves nothing of the previous one behind it. From now
      // on GetDataViewId is not empty, so DVNewFile will reuse the DataView instead of choosing
      // one by file.
      std::memset(DataViewId, 0, sizeof DataViewId);
      std::memcpy(DataViewId, id.data(), std::min(id.size(), sizeof DataViewId));
      const vdata::TStr3_ wanted = IdOf(GetDataViewId());
      if (wanted == DataView->GetDataId() || !vdata::DataViewBase) break;
      SwapDataView(vdata::DataViewBase->InitDataView(wanted));
      break;
    }
    case prDVOpen:
      ResolveDataViewFile(text, path);
      if (DataView->Open(kPanelFileHigh, path, sizeof err - 1, err)) DataView->InvalidateView();
      break;
    case prDVClear:
      DataView->Clear();
      DataView->InvalidateView();
      break;
    case prDVSave:
      ResolveDataViewFile(text, path);
      DataView->Save(kPanelFileHigh, path, sizeof err - 1, err);
      break;
    default:
      break;
  }
  return true;
}

void CPanel::SetVisible(bool on) {
  // The document is loaded before the base makes the panel visible and cleared before the base
  // hides it; AttachDataView leaves the opening to this method when the flag is set.
  if (DataView && Flags[pfLoadOnShow]) {
    if (on) {
      char path[kPanelFileHigh + 1] = "";
      char err[qk_vinst::kErrorTextHigh + 1] = "";
      ResolveDataViewFile(DataViewFile, path);
      if (path[0]) DataView->Open(kPanelFileHigh, path, sizeof err - 1, err);
      DataView->SetEditable(false);
    } else {
      DataView->Clear();
    }
  }
  CInstrument::SetVisible(on);
}

void CPanel::DropDataView() {
  if (Container) {
    // The subordinates go back to the panel in their order (a container
    // ends the views it holds); the container lets go of the DataView as
    // it ends.
    CPanelDataContainer* container = Container;
    Container = nullptr;
    std::vector<view::CView*> subordinates;
    for (view::CView* v : container->Children())
      if (SubordinateOfView(v)) subordinates.push_back(v);
    for (view::CView* v : subordinates) Register(v);
    // The container is taken off the panel before it is ended and deleted, so the panel keeps no
    // pointer to a freed view.
    if (container->Owner) Forget(container);
    container->Done();
    delete container;
  }
  if (!DataView) return;
  if (DataView->Owner) DataView->Owner->Forget(DataView);
  vdata::DoneDataView(DataView);
}

void CPanel::AttachDataView() {
  const std::string_view givenId = GetDataViewId();
  if (!DataViewFile[0] && givenId.empty()) return;
  vdata::Init_();
  vdata::CDataViewBase* registry = vdata::DataViewBase;
  // A negative position means there is none for that parameter, and the error is placed at the
  // other one. With dvIdPos_ -1 and dvFilePos_ 120 both come out as 120.
  const INT idPos = dvIdPos_ >= 0 ? dvIdPos_ : dvFilePos_;
  const INT filePos = dvFilePos_ >= 0 ? dvFilePos_ : dvIdPos_;

  // The document: a bare name is sought through the redirection.
  char path[kPanelFileHigh + 1] = "";
  ResolveDataViewFile(DataViewFile, path);
  if (path[0]) {
    // The redirection answers in the system's form (backslashes): the
    // file functions map it.
    if (!rtbase::FileExists(rtbase::StrLength(kPanelFileHigh, path), path)) {
      AddCompileError(filePos, qk_err::High(qk_panel_::_Bad_dataview_file), qk_panel_::_Bad_dataview_file);
      return;
    }
  }

  // The type: the given id, else the first registered type opening the
  // file's extension.
  vdata::TStr3_ id = vdata::NilId;
  const std::string ext = UpperExtension(path);
  // A given id wins over the extension and is not checked against it. Otherwise the order of
  // registration decides between types that open the same extension, and an extension whose length
  // differs from the id's size matches none.
  if (!givenId.empty()) {
    id = IdOf(givenId);
  } else if (registry) {
    for (const auto& elem : registry->Elements())
      if (ext.size() == id.size() && elem->OpensId(IdOf(ext))) {
        id = elem->DataId;
        break;
      }
  }
  const bool imageWanted = id == kImageId || (id == vdata::NilId && IsImageExtension(ext));
  if (imageWanted && !(registry && registry->DataViewExists(kImageId))) {
    // Until an image view is installed, the panel keeps its plain background.
    AddCompileWarning(qk_err::High(qk_panel_::_No_image_view), qk_panel_::_No_image_view);
    return;
  }
  if (id == vdata::NilId) {
    AddCompileError(filePos, qk_err::High(qk_panel_::_No_dataview_for_file), qk_panel_::_No_dataview_for_file);
    return;
  }
  if (!registry || !registry->DataViewExists(id)) {
    AddCompileError(idPos, qk_err::High(qk_panel_::_Cannot_create_dataview), qk_panel_::_Cannot_create_dataview);
    return;
  }

  DataView = registry->InitDataView(id);
  if (!DataView) {
    AddCompileError(idPos, qk_err::High(qk_panel_::_Cannot_create_dataview), qk_panel_::_Cannot_create_dataview);
    return;
  }
  const vcore::TRect area{0, 0, Rect.w, Rect.h};
  DataView->Init(area);
  vcore::TEvent attached{vcore::evBroadcast, vdata::cmDocumentAttached};
  DataView->ReceiveEvent(&attached);
  DataView->NewLogPos(vdata::TLogCoord{});
  DataView->SetEditable(false);
  DataView->SetEmbedded(true);
  DataView->DVOptions |= vdata::dvoPanelBackground;
  if (Flags[pfContainer]) {
    // The container paints with a context of its own; the panel's fills
    // with the panel colour.
    Container = new CPanelDataContainer;
    Container->DisableControls = Flags[pfDisableControls] != 0;
    Container->DisableScrollbars = Flags[pfDisableScrollbars] != 0;
    Register(Container);
    // The DataView is handed to the container here instead of being registered with the panel.
    // LastPos is read after Init, so the first Notify starts from the position the view has by
    // then.
    Container->Init(area, DataView);
    Container->LastPos = DataView->LogPos;
    Container->MakeOwnContext(GCKind);
    MakeOwnContext(GCKind)->PaperColor = Color;
  } else {
    Register(DataView);
  }
  if (Flags[pfDitherBitmaps] && id == kImageId) {
    vcore::TEvent dither{vcore::evBroadcast, vdata::cmDitherBitmaps};
    DataView->ReceiveEvent(&dither);
  }
  if (qk_main::TidyBitmaps) {
    vcore::TEvent tidy{vcore::evBroadcast, vdata::cmTidyBitmaps};
    DataView->ReceiveEvent(&tidy);
  }

  // A compile in full edit mode creates the DataView but does not open the document.
  const bool checkingOnly = PCompiler && (PCompiler->Flags & qk_comp::kModeFullEdit);
  if (!path[0] || checkingOnly || Flags[pfLoadOnShow]) return;
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  if (DataView->Open(kPanelFileHigh, path, sizeof err - 1, err)) return;
  if (err[0]) AddCompileError(filePos, sizeof err - 1, err);
  else AddCompileError(filePos, qk_err::High(qk_panel_::_Bad_dataview_file), qk_panel_::_Bad_dataview_file);
}

}  // namespace qk_panel
