// The instrument inspector's two passes over a whole instrument, beside the
// instrument's own source writing (the compiler's WriteInstrumentToBuffer
// of the instrument itself), on probes of the editors' test host:
//  - the inspector's source writer turning the cells of a probe with 1,000
//    list items back into source (every apply rewrites the whole
//    instrument): ratio inspector_writer_vs_instrument_writer;
//  - collecting the description of a probe with 10,000 list items into
//    cells, with the busy window refreshed on every rule: ratio
//    inspector_collect_vs_source_write.
// Both writers' texts are checked once to compile to instruments that
// describe themselves alike.
//
// A program of its own: the host starts the core once for the process, as
// the editors' test programs do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "edit_host.h"
#include "pane_probe.h"
#include "qk_comp/compiler.h"
#include "qk_expr/source_buffer.h"
#include "qk_iprc/proc_entries.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/local_data.h"
#include "qk_sdi/source_marks.h"
#include "qk_sdi/source_writer.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/description.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "ratio.h"

namespace {

constexpr int kWriterItems = 1000;
constexpr int kCollectItems = 10000;
constexpr qk::DWORD kReadFlags = qk_edit_host::kCopyReadingFlags;
constexpr qk::DWORD kErrorHigh = 255;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_inspector: %s\n", why.c_str());
  std::exit(1);
}

std::string Dump(qk_vinst::CInstrument* i) { return qk_sdi::DumpDescription(i); }

qk_vinst::CInstrument* ReadProbe(qk_comp::CCompiler* c, int items) {
  qk_vinst::CInstrument* read = qk_edit_host::ReadListProbe(c, items);
  if (!read) Fail("the probe does not compile");
  return read;
}

struct TInspectorBench {
  qk_edit_host::CEditorsIDE ide;
  qk_edit_host::CEditHost host{&ide, qk_edit_host::EditorsSetup()};
  qk_comp::CCompiler* compiler = nullptr;
  qk_vinst::CInstrument* writerProbe = nullptr;
  qk_vinst::CInstrument* collectProbe = nullptr;
  vlist::CBList* tree = nullptr;
  qk_expr::CStackFrame* frame = nullptr;
  vlist::CBList procedures;
  qk_sdi::CSourceMarks marks;

  TInspectorBench() {
    if (!host.Start() || !host.Compile(qk_edit_host::EditorsFixture())) Fail(host.Error);
    compiler = host.Compiler();
    writerProbe = ReadProbe(compiler, kWriterItems);
    collectProbe = ReadProbe(compiler, kCollectItems);
    qk_sdi::CSyntaxTreeBuilder builder;
    tree = builder.Collect(writerProbe);
    frame = qk_sdi::ReadLocalData(writerProbe);
    qk_iprc::CEditorProcEnum e;
    e.Init(writerProbe, &procedures);
    writerProbe->DescribeProcedures(qk_sdi::kInspectorProcedureFlags, &e);
    Check();
  }

  // The text of the last write into the compiler's read-write buffer.
  static std::string Text(qk_expr::CSourceTextBuffer* buffer) {
    std::string text(buffer->Size(), '\0');
    buffer->GetSourceText(0, buffer->Size(), text.data());
    return text;
  }
  qk_expr::CSourceTextBuffer* WriteInspector() {
    qk_sdi::CInspectorSourceWriter writer;
    writer.Init(compiler, 63, writerProbe->Name.Text, writerProbe->ClassHandle, tree, frame, &procedures, &marks,
                nullptr, false);
    qk_expr::CSourceTextBuffer* buffer = nullptr;
    char err[kErrorHigh + 1] = "";
    const bool ok = compiler->WriteInstrumentToBuffer(kErrorHigh, err, buffer, true, &writer, 0);
    writer.Done();
    if (!ok) Fail(std::string("the inspector's writer failed: ") + err);
    return buffer;
  }
  qk_expr::CSourceTextBuffer* WriteInstrument(qk_vinst::CInstrument* i) {
    qk_expr::CSourceTextBuffer* buffer = nullptr;
    char err[kErrorHigh + 1] = "";
    if (!compiler->WriteInstrumentToBuffer(kErrorHigh, err, buffer, true, i, 0))
      Fail(std::string("the instrument's writer failed: ") + err);
    return buffer;
  }
  // Both texts compile to instruments that describe themselves as the probe.
  void Check() {
    const std::string want = Dump(writerProbe);
    for (bool inspector : {true, false}) {
      qk_expr::CSourceTextBuffer* buffer = inspector ? WriteInspector() : WriteInstrument(writerProbe);
      qk_vinst::TErrorRecord error;
      qk_vinst::CInstrument* copy = nullptr;
      if (!compiler->ReadInstrumentFromBuffer(error, buffer, true, kReadFlags, 0, copy) || !copy)
        Fail(std::string("a written text does not compile: ") + error.Message);
      if (Dump(copy) != want) Fail(inspector ? "the inspector's text describes another probe" : "the instrument's text describes another probe");
      qk_vinst::DestroyInstrument(copy);
    }
  }
};

TInspectorBench& Bench() {
  // Kept to the end of the process: the core it started ends with it.
  static TInspectorBench* bench = new TInspectorBench;
  return *bench;
}

void InspectorWrite() { qkbench::Keep(Bench().WriteInspector()->Size()); }
void InstrumentWrite() { qkbench::Keep(Bench().WriteInstrument(Bench().writerProbe)->Size()); }
void InspectorCollect() {
  qk_sdi::CSyntaxTreeBuilder builder;
  vlist::CBList* tree = builder.Collect(Bench().collectProbe);
  qkbench::Keep(tree->count);
  qk_sdi::DisposeTree(tree);
}
void CollectProbeWrite() { qkbench::Keep(Bench().WriteInstrument(Bench().collectProbe)->Size()); }

void BM_InspectorWriter(benchmark::State& state) {
  for (auto _ : state) InspectorWrite();
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kWriterItems);
}
BENCHMARK(BM_InspectorWriter)->Unit(benchmark::kMillisecond);

void BM_InstrumentWriter(benchmark::State& state) {
  for (auto _ : state) InstrumentWrite();
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kWriterItems);
}
BENCHMARK(BM_InstrumentWriter)->Unit(benchmark::kMillisecond);

void BM_InspectorCollect(benchmark::State& state) {
  for (auto _ : state) InspectorCollect();
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kCollectItems);
}
BENCHMARK(BM_InspectorCollect)->Unit(benchmark::kMillisecond);

QK_RATIO("inspector_writer_vs_instrument_writer", InspectorWrite, InstrumentWrite);
QK_RATIO("inspector_collect_vs_source_write", InspectorCollect, CollectProbeWrite);

}  // namespace
