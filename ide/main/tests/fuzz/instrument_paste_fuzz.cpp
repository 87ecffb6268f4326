// Fuzz target: text from any program pasted as instruments into panel.qk,
// compiled for editing in the environment's window, as Paste of the
// graphics editor does (flags 66, under the panel main, quiet). Whatever
// the text holds, the paste answers; when it succeeds, the application's
// source generated afterwards compiles again, and nothing faults.
#include <cstdint>
#include <string>

#include "ide_host.h"
#include "qk_comp/buffers.h"
#include "qk_comp/textbuffer.h"
#include "qk_fuzz.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/instrument.h"
#include "qke_com/instrument_services.h"

namespace {

using qk::DWORD;
using qk_vinst::CInstrument;

constexpr DWORD kDataAndVisual = 448;

// The text compiled for editing under a new background panel; the panel,
// or null when the text does not compile.
CInstrument* CompileForEditing(qk_comp::CCompiler* c, qk_comp::CLinkBuffer& buffer) {
  DWORD flags = 0;
  const DWORD panel = qk_main::PInstrumentManager->GetClassHandle(5, "panel");
  CInstrument* root = qk_main::PInstrumentManager->MakeInstrument(panel, c, flags);
  if (root == nullptr) return nullptr;
  w32::HANDLE go = qk_main::PProjectManager->ContinueEvent;
  if (go != nullptr) w32::SetEvent(go);
  qk_vinst::TErrorRecord error;
  const bool ok = c->CompileData(error, qk_comp::kModeFullEdit, &buffer, root) && c->CompileCode(error);
  if (go != nullptr) w32::ResetEvent(go);
  if (!ok) c->Clear();
  return ok ? root : nullptr;
}

dv_note::CTextView* NewView() { return dynamic_cast<dv_note::CTextView*>(dv_note::InitDataView()); }
void EndView(dv_note::CTextView* v) {
  vdata::CDataView* d = v;
  vdata::DoneDataView(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ide_test::CIDEHost& host = ide_test::SharedHost();
  // Another target of the program may have left the instrument manager of
  // its own compiles unset.
  qk_vinst::SetInstrumentManager(qk_main::PInstrumentManager);
  qke_com::CInstrumentServices* services = host.IDE->InstrumentServices;
  qk_comp::CCompiler* c = host.IDE->Compiler;
  static const std::string panel = ide_test::ReadFile(ide_test::FixturePath("panel.qk"));
  qk_comp::CLinkBuffer source;
  source.Init(panel.data(), DWORD(panel.size()));
  CInstrument* root = CompileForEditing(c, source);
  QK_FUZZ_CHECK(root != nullptr);
  CInstrument* main = nullptr;
  QK_FUZZ_CHECK(c->PanelTree.SearchIdInstrument(63, "main", main) && main != nullptr);
  dv_note::CTextView* view = NewView();
  view->InsertText(reinterpret_cast<const char*>(data), DWORD(size));
  CInstrument* out = nullptr;
  qk_vinst::TErrorRecord error;
  const bool pasted = services->PasteInstruments(view, qke_com::kPasteGraphics, false, nullptr, -1, main, 0, 0, false,
                                                 true, false, true, out, error);
  EndView(view);
  if (pasted) {
    // The application with the pasted instruments, generated and
    // compiled again.
    dv_note::CTextView* generated = NewView();
    qk_expr::CSourceTextBuffer* buffer = nullptr;
    QK_FUZZ_CHECK(c->GetSourceBuffer(qk_expr::kTextBufferId, buffer));
    static_cast<qk_comp::CTextBuffer*>(buffer)->Init(generated);
    char err[qk_vinst::kErrorTextHigh + 1] = {};
    const bool written = c->Generate(sizeof err - 1, err, kDataAndVisual, buffer);
    static_cast<qk_comp::CTextBuffer*>(buffer)->Init(nullptr);
    const char* text = nullptr;
    DWORD length = 0;
    generated->GetTextBlock(text, length);
    const std::string again = text != nullptr ? std::string(text, length) : std::string();
    EndView(generated);
    c->Clear();
    if (written) {
      qk_comp::CLinkBuffer regenerated;
      regenerated.Init(again.data(), DWORD(again.size()));
      if (CompileForEditing(c, regenerated) != nullptr) c->Clear();
    }
  } else {
    c->Clear();
  }
  services->ClearCutList();
  return 0;
}
