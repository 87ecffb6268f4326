// Pasting a panel with 200 instruments into panel.qk as the graphics
// editor pastes (flags 66: names reserved, each instrument marked and
// announced, the top one placed under the panel main), against the
// compiler reading the same text instrument by instrument (reading and
// registering only, no naming and placing). Each round pastes a panel of
// its own name, so the rounds add up in one compiled application.
#include <benchmark/benchmark.h>

#include <string>

#include "dv_note/textview.h"
#include "ide_host.h"
#include "qk_comp/buffers.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/textbuffer.h"
#include "qk_serv/instrument_manager.h"
#include "qke_com/instrument_services.h"
#include "ratio.h"
#include "views/vdata.h"

namespace instrument_paste_bench {

using qk::DWORD;
using qk_vinst::CInstrument;

constexpr int kInstruments = 200;
constexpr DWORD kPasteReading = qk_comp::rfTimerClasses | qk_comp::rfOtherClasses | qk_comp::rfRegister |
                                qk_comp::rfFinalize | qk_comp::rfStrict;  // 31

// The window with panel.qk compiled for editing, and a text view.
struct TBench {
  ide_test::CIDEHost& host = ide_test::SharedHost();
  qk_comp::CCompiler* compiler = host.IDE->Compiler;
  CInstrument* main = nullptr;
  dv_note::CTextView* view = nullptr;
  int round = 0;
  std::string source;
  qk_comp::CLinkBuffer buffer;

  TBench() {
    source = ide_test::ReadFile(ide_test::FixturePath("panel.qk"));
    buffer.Init(source.data(), DWORD(source.size()));
    DWORD flags = 0;
    CInstrument* root = qk_main::PInstrumentManager->MakeInstrument(
        qk_main::PInstrumentManager->GetClassHandle(5, "panel"), compiler, flags);
    w32::SetEvent(qk_main::PProjectManager->ContinueEvent);
    qk_vinst::TErrorRecord error;
    if (!compiler->CompileData(error, qk_comp::kModeFullEdit, &buffer, root) || !compiler->CompileCode(error))
      std::abort();
    w32::ResetEvent(qk_main::PProjectManager->ContinueEvent);
    compiler->PanelTree.SearchIdInstrument(63, "main", main);
    view = dynamic_cast<dv_note::CTextView*>(dv_note::InitDataView());
  }
  // A panel of the round's name holding the instruments.
  void Fill() {
    const std::string panel = "bench_panel_" + std::to_string(++round);
    std::string text = "panel " + panel + ";\r\n  clipboard_root = true;\r\n  owner = main;\r\n"
                       "  position = 0, 0, 300, 200;\r\nend_panel;\r\n";
    for (int i = 0; i < kInstruments; ++i)
      text += "label l" + std::to_string(i) + ";\r\n  owner = " + panel + ";\r\n  position = " + std::to_string(i % 30) +
              ", " + std::to_string(i / 30) + ";\r\n  text = 'x';\r\nend_label;\r\n";
    view->Clear();
    view->InsertText(text.data(), DWORD(text.size()));
  }
};

TBench& Bench() {
  static TBench bench;
  return bench;
}

void Paste() {
  TBench& b = Bench();
  b.Fill();
  CInstrument* out = nullptr;
  qk_vinst::TErrorRecord error;
  const bool ok = b.host.IDE->InstrumentServices->PasteInstruments(b.view, qke_com::kPasteGraphics, false, nullptr,
                                                                   -1, b.main, 0, 0, false, true, false, true, out,
                                                                   error);
  qkbench::Keep(ok);
}

void CompilerRead() {
  TBench& b = Bench();
  b.Fill();
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  b.compiler->GetSourceBuffer(qk_expr::kTextBufferId, buffer);
  static_cast<qk_comp::CTextBuffer*>(buffer)->Init(b.view);
  b.compiler->StartCompileText(buffer, false, nullptr);
  for (;;) {
    vtape::TToken token;
    char message[qk_vinst::kErrorTextHigh + 1] = {};
    if (!b.compiler->ReadUnprotectedToken(sizeof message - 1, message, token, true) || token.Kind == vtape::tkEnd)
      break;
    CInstrument* i = nullptr;
    qk_vinst::TErrorRecord error;
    if (!b.compiler->ReadInstrument(error, kPasteReading, 0, i) || i == nullptr) break;
    qkbench::Keep(i);
  }
  b.compiler->StopCompileText();
}

QK_RATIO("paste_vs_compiler_read", Paste, CompilerRead);

}  // namespace instrument_paste_bench
