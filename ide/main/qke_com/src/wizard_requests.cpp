// The window's answers to a running wizard's requests
// (CcomIDE::ProcessWizardRequest): the editor's mode, the compiler, the
// source file and the dialogs' folder, the progress-bar manager, opening a
// created file or taking a generated text, and the instrument requests.
//
// Every refusal is written into the record; nothing is shown to the user
// here. Requests that need an area the window does not have yet (the
// instrument services) are answered as not handled.
#include <cstring>

#include "dv_note/textview.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_messages.h"
#include "qk_comp/textbuffer.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_main/ide.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/instrument.h"
#include "qk_pal/palette_node.h"
#include "qke_com/editor_pane.h"
#include "qke_com/instrument_services.h"
#include "qk_tool/instrument_views.h"
#include "qk_wiz/requests.h"
#include "qke_com/com_ide.h"
#include "qke_com/inspector_host.h"
#include "qke_com/file_services.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "views/view.h"

#include "qk/cp1250.h"

using namespace qk::literals;

namespace qke_com {

namespace {

using qk_main::TWizardRequestData;

constexpr const char* kClassDoesNotExist = "IDE-W-01 Internal Error -- instrument class does not exist";
constexpr const char* kUnableInTextMode = "IDE-W-02 Internal Error -- unable to run in text mode";
constexpr const char* kCannotEnterGraphical = "Nelze přejít do grafického editoru"_cz;
constexpr const char* kUnknownClass = "Neznámá třída přístroje"_cz;
constexpr const char* kCannotCreateInstrument = "Nelze vytvořit nový přístroj"_cz;

// The results of InsertInstrument.
constexpr DWORD kInsertDone = 0;
constexpr DWORD kInsertNotGraphical = 0xE12014D2;
constexpr DWORD kInsertNameOfTimer = 0xE12014D3;
constexpr DWORD kInsertNameInTree = 0xE12014D4;

// The compiler's registration of an instrument a wizard made.
constexpr DWORD kRegisterNewInstrument = 0x10000;

template <std::size_t N>
void Put(char (&field)[N], const char* text) {
  rtbase::StrAssign(DWORD(N - 1), field, DWORD(std::strlen(text)), text);
}

// The trees of the compiler that the kinds of instrument (timers, panels,
// groups) are named in, in the order they are checked.
qk_comp::CInstrumentsIdTree* TreeOfKind(qk_comp::CCompiler& c, DWORD kind) {
  switch (kind) {
    case qk_vinst::ioTimer:
      return &c.TimerTree;
    case qk_vinst::ioPanel:
      return &c.PanelTree;
    case qk_vinst::ioGroup:
      return &c.GroupTree;
    default:
      return nullptr;
  }
}
constexpr DWORD kTreeKinds[] = {qk_vinst::ioTimer, qk_vinst::ioPanel, qk_vinst::ioGroup};

// The first kind of tree in which another instrument has the name, or 0.
DWORD NameInUse(qk_comp::CCompiler& c, qk_vinst::CInstrument& instrument) {
  const char* name = instrument.Name.Text;
  for (DWORD kind : kTreeKinds) {
    if (!(instrument.InstrumentOptions & kind)) continue;
    qk_comp::CInstrumentIdTreeElem* found = nullptr;
    if (TreeOfKind(c, kind)->SearchIdElement(qk_main::kWizardNameHigh, name, found) && found != nullptr &&
        found->Instrument != &instrument)
      return kind;
  }
  return 0;
}

}  // namespace

void CcomIDE::AnnounceNewInstrument(qk_vinst::CInstrument* instrument) {
  // An instrument placed on a shown owner appears at once.
  if (view::CView* v = qk_tool::GetViewFromInstr(instrument); v != nullptr && v->Owner != nullptr && v->Owner->IsShown()) {
    v->Show();
    v->InvalidateView();
  }
  const TNotifyPair pair{reinterpret_cast<std::uintptr_t>(instrument), kNewInstrumentPattern};
  Notify(ncInstrumentAdded, reinterpret_cast<std::uintptr_t>(&pair));
}

void CcomIDE::RestoreBarGraphManager() {
  if (EnvironmentBarGraphManager != nullptr) BarGraphManager = EnvironmentBarGraphManager;
}

bool CcomIDE::ProcessWizardRequest(TWizardRequestData* request) {
  if (request == nullptr) return false;
  auto& d = request->Data;
  switch (request->Code) {
    case qk_main::wrIDEInGraphicalMode:
      d.GraphicalMode.GraphicalMode = GraphicalMode() ? 1 : 0;
      return true;

    case qk_main::wrGetCurrentCompiler: {
      if (!GraphicalMode() || Compiler == nullptr) return false;
      qk_expr::CSourceTextBuffer* buffer = nullptr;
      if (Compiler->GetSourceBuffer(qk_main::sbText, buffer))
        if (auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer)) text->Init(SourceView);
      d.CurrentCompiler.Compiler = Compiler;
      return true;
    }

    case qk_main::wrGetCurrentFilePath:
      Put(d.Path.Path, SourceView != nullptr ? SourceView->FileName : "");
      return true;

    case qk_main::wrGetLastDirectory: {
      char mask[CFileServices::kPathHigh + 1] = {};
      if (FileServices != nullptr) FileServices->GetInitialPath(false, CFileServices::kPathHigh, mask);
      char dir[CFileServices::kPathHigh + 1] = {}, name[CFileServices::kPathHigh + 1] = {};
      rtbase::PathSplitName(DWORD(std::strlen(mask)), mask, CFileServices::kPathHigh, dir, CFileServices::kPathHigh,
                            name);
      Put(d.Path.Path, dir);
      return true;
    }

    case qk_main::wrSetUserBarGraphManager:
      // The environment's own manager is kept to be made current again.
      if (EnvironmentBarGraphManager == nullptr) {
        if (BarGraphManager == nullptr) CreateBarGraphManager();
        EnvironmentBarGraphManager = BarGraphManager;
      }
      BarGraphManager = d.BarGraph.Manager;
      return true;

    case qk_main::wrResetUserBarGraphManager:
      RestoreBarGraphManager();
      return true;

    case qk_main::wrFileWasCreated: {
      if (FileServices == nullptr) return false;
      d.FileCreated.Path[qk_main::kWizardPathHigh] = '\0';
      // The created file replaces the open application: the close question
      // is asked unless New asked it already (whatever the request's flag).
      const DWORD status = FileServices->OpenFile(0, this, Compiler, nullptr, d.FileCreated.Path);
      if (status == 0) return true;
      qk_err::GetErrorMessage(status, qk_main::kWizardMessageHigh, d.FileCreated.ErrorText);
      return false;
    }

    case qk_main::wrSetPTextView: {
      auto* view = static_cast<view::CView*>(d.TextView.TextView);
      auto* text = dynamic_cast<dv_note::CTextEngine*>(view);
      if (FileServices == nullptr || SourceView == nullptr || text == nullptr) return false;
      // The wizard's application replaces the open one: asked as above.
      return FileServices->ReplaceText(0, SourceView, text);
    }

    case qk_main::wrCheckCreateInstrument: {
      auto& c = d.CheckCreate;
      c.Names.ClassName[qk_main::kWizardNameHigh] = '\0';
      const DWORD handle = qk_main::PInstrumentManager != nullptr
                               ? qk_main::PInstrumentManager->GetClassHandle(qk_main::kWizardNameHigh,
                                                                             c.Names.ClassName)
                               : qk_serv::kNoClassHandle;
      if (handle == qk_serv::kNoClassHandle) {
        Put(c.Message, kClassDoesNotExist);
        c.Result = 0;
        return true;
      }
      // The name is not examined; the placement check answers.
      c.Names.Timer[qk_main::kWizardTimerHigh] = '\0';
      c.Names.Owner[qk_main::kWizardNameHigh] = '\0';
      c.Result = InstrumentServices != nullptr &&
                         InstrumentServices->CheckPlacement(qk_main::kWizardMessageHigh, c.Message, nullptr, handle,
                                                            qk_main::kWizardTimerHigh, c.Names.Timer,
                                                            qk_main::kWizardNameHigh, c.Names.Owner,
                                                            c.Names.TimerGiven != 0, c.Names.OwnerGiven != 0)
                     ? 1
                     : 0;
      return true;
    }

    case qk_main::wrCreateInstrument: {
      auto& c = d.Create;
      c.Names.ClassName[qk_main::kWizardNameHigh] = '\0';
      if (!GraphicalMode() || !BuildCodeRequest() || Compiler == nullptr) {
        Put(c.ErrorText, kCannotEnterGraphical);
        return false;
      }
      const DWORD handle = qk_main::PInstrumentManager != nullptr
                               ? qk_main::PInstrumentManager->GetClassHandle(qk_main::kWizardNameHigh,
                                                                             c.Names.ClassName)
                               : qk_serv::kNoClassHandle;
      if (handle == qk_serv::kNoClassHandle) {
        Put(c.ErrorText, kUnknownClass);
        return false;
      }
      qk_vinst::CInstrument* made =
          InstrumentServices != nullptr ? InstrumentServices->CreateInstrument(handle, false, false) : nullptr;
      if (made == nullptr) {
        Put(c.ErrorText, kCannotCreateInstrument);
        return false;
      }
      c.Names.Name[qk_main::kWizardNameHigh] = '\0';
      rtbase::StrAssign(qk_main::kWizardNameHigh, made->Name.Text, DWORD(std::strlen(c.Names.Name)), c.Names.Name);
      if (NameInUse(*Compiler, *made) != 0) {
        qk_vinst::DestroyInstrument(made);
        Put(c.ErrorText, qk_comp_::_Name_redefined);
        return false;
      }
      if (c.Names.OwnerGiven) {
        c.Names.Owner[qk_main::kWizardNameHigh] = '\0';
        rtbase::StrAssign(DWORD(sizeof made->OwnerName - 1), made->OwnerName, DWORD(std::strlen(c.Names.Owner)),
                          c.Names.Owner);
      }
      if (c.Names.TimerGiven) {
        c.Names.Timer[qk_main::kWizardTimerHigh] = '\0';
        char timerError[qk_vinst::kErrorTextHigh + 1] = {};
        made->TimerInfo.FromString(qk_vinst::kErrorTextHigh, timerError, c.Names.Timer, Compiler);
      }
      if (view::CView* v = qk_tool::GetViewFromInstr(made))
        v->NewRect(vcore::TRect{c.Position.x, c.Position.y, v->Rect.w, v->Rect.h});
      if (c.PaletteNode != nullptr &&
          !c.PaletteNode->FillInstrumentWithSelectedData(qk_main::kWizardCreateErrorHigh, c.ErrorText, made)) {
        qk_vinst::DestroyInstrument(made);
        return false;
      }
      qk_vinst::TErrorRecord error;
      qk_vinst::CInstrument* updated = nullptr;
      Compiler->UpdateInstrument(error, kRegisterNewInstrument, made, nullptr, updated, 0);
      // For the announcement only, "open with new instrument" takes the
      // request's choice.
      const DWORD savedOptions = EditorOptions;
      if (c.OpenInspector) EditorOptions |= eoOpenWithNew;
      else EditorOptions &= ~eoOpenWithNew;
      AnnounceNewInstrument(made);
      EditorOptions = (EditorOptions & ~eoOpenWithNew) | (savedOptions & eoOpenWithNew);
      return true;
    }

    case qk_main::wrCreateInstrumentFromText: {
      auto& t = d.FromText;
      if (!GraphicalMode() || !BuildCodeRequest()) {
        t.Error = qk_vinst::TErrorRecord{};
        Put(t.Error.Message, kUnableInTextMode);
        return false;
      }
      // The record's text is a text view holding application source; the
      // instrument services paste it quietly, the first pasted instrument
      // going back in the record.
      auto* view = static_cast<dv_note::CTextView*>(t.Text);
      qk_vinst::CInstrument* made = nullptr;
      const bool pasted = InstrumentServices != nullptr && view != nullptr &&
                          InstrumentServices->PasteInstruments(view, kPasteWizard, false, nullptr, -1, nullptr, 0, 0,
                                                               false, false, false, true, made, t.Error);
      t.Instrument = made;
      return pasted;
    }

    case qk_main::wrDeleteInstrument: {
      auto& i = d.Instrument;
      if (InstrumentServices != nullptr && i.Instrument != nullptr) InstrumentServices->DeleteInstrument(i.Instrument);
      i.Result = kInsertDone;
      return true;
    }

    case qk_main::wrInsertInstrument: {
      auto& i = d.Instrument;
      if (!GraphicalMode() || !BuildCodeRequest() || Compiler == nullptr || i.Instrument == nullptr) {
        i.Result = kInsertNotGraphical;
        return true;
      }
      const DWORD kind = NameInUse(*Compiler, *i.Instrument);
      if (kind != 0) {
        i.Result = kind == qk_vinst::ioTimer ? kInsertNameOfTimer : kInsertNameInTree;
        return true;
      }
      qk_vinst::TErrorRecord error;
      qk_vinst::CInstrument* updated = nullptr;
      Compiler->UpdateInstrument(error, kRegisterNewInstrument, i.Instrument, nullptr, updated, 0);
      AnnounceNewInstrument(i.Instrument);
      i.Result = kInsertDone;
      return true;
    }

    case qk_main::wrDataStructuresChanged:
      SetSaved(edStructures, false);
      // The data page shows the structures through the inspector host.
      if (GraphicalMode() && Tabs.GetSelected() == std::int32_t(pgData) - 1 && InspectorHost != nullptr)
        InspectorHost->InvalidateView();
      return true;

    default:
      // Loading, compiling and merging a library are not handled.
      return false;
  }
}

}  // namespace qke_com
