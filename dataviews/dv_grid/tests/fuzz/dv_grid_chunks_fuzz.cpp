// Fuzz target: the chunk readers of the table engine over any bytes. The
// first byte chooses the chunk (".FNB", ".FON", "t029", "t004", "t005",
// "t002", "t006", "t008", "t011" with its inner chunks, "t001" with "t021"
// frames of pictures and of unknown types) and the
// second the file version; the rest is the chunk after its identifier,
// read once from memory and once from a protected file through the
// deciphering table file stream. Every reader ends with its answer, never
// reads past the stream, and leaves its object within its bounds.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/areas.h"
#include "dv_grid/bfstream.h"
#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/fonts.h"
#include "dv_grid/frames.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/layerparams.h"
#include "dv_grid/layers.h"
#include "dv_grid/styles.h"
#include "dv_grid/numbers.h"
#include "qk_fuzz.h"
#include "rtbase/file.h"
#include "views/vdata.h"

namespace {

constexpr std::uint32_t kVersions[] = {0x00030000, 0x00030001, 0x00030003, 0x00030004,
                                       0x00030010, 0x00030020, 0x10030020, 0x10030003};
constexpr std::uint32_t kPlainHeader = 16;
constexpr std::uint32_t kCapacity = 256;

// The DataView libraries of the run directory (the image DataView among
// them) when the program knows it; otherwise every frame type is unknown.
vdata::CDataViewBase* Registry() {
  static vdata::CDataViewBase registry;
#ifdef QK_RUN_DIR
  static const bool scanned = (registry.Scan(QK_RUN_DIR), true);
  (void)scanned;
#endif
  return &registry;
}

// "t001" (from its identifier on, so that stored ends are positions of
// these bytes) and, when it follows, "t021".
void ReadFrames(sw_dlg::CBMemoryStream& s, std::uint32_t version, sw_dlg2::CFrameList& frames) {
  char id[4];
  if (s.RdBin(4, id, 4) != 4) return;
  QK_FUZZ_CHECK(frames.OpenDoc(s, nullptr, nullptr, version));
  if (s.RdBin(4, id, 4) == 4 && std::memcmp(id, gr_const::cDVStatusId.data(), 4) == 0)
    QK_FUZZ_CHECK(frames.OpenDoc2(s, nullptr, nullptr));
  for (const auto& f : frames.Elements()) {
    QK_FUZZ_CHECK(f->layer >= 1 && f->layer <= 64);
    QK_FUZZ_CHECK(f->DataView() != nullptr);
  }
}

void ReadChunk(sw_dlg::CBMemoryStream& s, std::uint8_t which, std::uint32_t version) {
  const std::uint32_t size = s.Size();
  switch (which % 10) {
    case 0: {
      gr_dta::CNumberList list;
      list.Init();
      list.OpenDoc(s, version);
      for (std::uint32_t g = 0; g < gr_dta::kGroups; ++g) {
        QK_FUZZ_CHECK(list.Group(g)->userCount <= gr_dta::kMaxUserFormats);
        QK_FUZZ_CHECK(list.Group(g)->entries[0] != nullptr);
        for (const gr_dta::TNumberListElem* e : list.Group(g)->entries)
          if (e) QK_FUZZ_CHECK(std::strlen(e->positive) <= gr_dta::kPatternHigh);
      }
      char out[256];
      list.NumberToStr(1.5, 0x0302, 255, out);
      break;
    }
    case 1: {
      gr_dta::CFontList list;
      list.OpenDoc(s, version);
      QK_FUZZ_CHECK(list.Default() != nullptr && list.Default()->handle == 0);
      QK_FUZZ_CHECK(list.GetLastHandle() <= gr_dta::kMaxFontHandle);
      std::uint32_t count = 0;
      list.DocSize(count, false);
      QK_FUZZ_CHECK(count <= list.CountFonts());
      break;
    }
    case 2: {
      sw_dlg::CTableAreaList list;
      if (list.OpenDoc(s, version)) QK_FUZZ_CHECK(list.DocSize() <= size + 8);
      break;
    }
    case 4: {
      // What reads is saved and reads back the same.
      sw_dta::CLayerList layers;
      if (!layers.OpenDoc(s, version)) break;
      QK_FUZZ_CHECK(layers.GetLastIndex() >= 1 && layers.GetLastIndex() <= 64);
      sw_dlg::CBMemoryStream saved;
      QK_FUZZ_CHECK(layers.SaveDoc(saved));
      saved.Seek(4);
      sw_dta::CLayerList again;
      QK_FUZZ_CHECK(again.OpenDoc(saved, gr_const::kDocVersion));
      QK_FUZZ_CHECK(again.GetLastIndex() == layers.GetLastIndex());
      for (std::int32_t k = 1; k <= layers.GetLastIndex(); ++k) {
        char a[32], b[32];
        layers.GetUsrName(k, 31, a);
        again.GetUsrName(k, 31, b);
        QK_FUZZ_CHECK(std::strcmp(a, b) == 0);
      }
      break;
    }
    case 5: {
      // What reads is saved and reads back the same.
      sw_dta::CStyleList styles;
      styles.Init(nullptr);
      if (!styles.OpenDoc(s, version)) break;
      sw_dlg::CBMemoryStream saved;
      QK_FUZZ_CHECK(styles.SaveDoc(saved, nullptr));
      QK_FUZZ_CHECK(saved.Size() == styles.DocSize());
      saved.Seek(4);
      sw_dta::CStyleList again;
      again.Init(nullptr);
      QK_FUZZ_CHECK(again.OpenDoc(saved, gr_const::kDocVersion));
      QK_FUZZ_CHECK(again.CountStyles() == styles.CountStyles());
      sw_dlg::CBMemoryStream twice;
      QK_FUZZ_CHECK(again.SaveDoc(twice, nullptr));
      QK_FUZZ_CHECK(twice.Size() == saved.Size() && std::memcmp(twice.Data(), saved.Data(), saved.Size()) == 0);
      break;
    }
    case 6: {
      // What reads is saved and reads back the same.
      sw_dta::CLayerList layers;
      while (layers.GetLastIndex() < 3) layers.AppendLayer(0, "");
      sw_dlg::CLayerParams params;
      params.Init(&layers);
      if (!params.OpenDoc(s, version)) break;
      sw_dlg::CBMemoryStream saved;
      QK_FUZZ_CHECK(params.SaveDoc(saved));
      QK_FUZZ_CHECK(saved.Size() == params.DocSize());
      saved.Seek(4);
      sw_dlg::CLayerParams again;
      again.Init(&layers);
      QK_FUZZ_CHECK(again.OpenDoc(saved, gr_const::kDocVersion));
      sw_dlg::CBMemoryStream twice;
      QK_FUZZ_CHECK(again.SaveDoc(twice));
      QK_FUZZ_CHECK(twice.Size() == saved.Size() && std::memcmp(twice.Data(), saved.Data(), saved.Size()) == 0);
      break;
    }
    case 7: {
      // What reads is saved and reads back the same, in a fresh storage.
      sw_dta::CLayerList layers;
      while (layers.GetLastIndex() < 3) layers.AppendLayer(0, "");
      sw_dta::CDataTable table;
      table.Init(nullptr, 8192, 256);
      table.layerList = &layers;
      if (table.OpenDoc(s, version)) {
        QK_FUZZ_CHECK(table.ansiText == 1);
        sw_dlg::CBMemoryStream saved;
        QK_FUZZ_CHECK(table.SaveDoc(saved));
        QK_FUZZ_CHECK(saved.Size() == table.DocSize());
        saved.Seek(4);
        sw_dta::CDataTable again;
        again.Init(nullptr, 8192, 256);
        again.layerList = &layers;
        QK_FUZZ_CHECK(again.OpenDoc(saved, gr_const::kDocVersion));
        sw_dlg::CBMemoryStream twice;
        QK_FUZZ_CHECK(again.SaveDoc(twice));
        QK_FUZZ_CHECK(twice.Size() == saved.Size() && std::memcmp(twice.Data(), saved.Data(), saved.Size()) == 0);
        // Every stored cell reads.
        for (std::int32_t k = 1; k <= 3; ++k) {
          again.SeekLayer(k);
          if (again.SeekFirstRow()) do {
              if (again.SeekFirstCol()) do
                  QK_FUZZ_CHECK(again.ReadElem(again.GetActualRow(), again.GetActualCol()));
                while (again.SkipCol());
            } while (again.SeekNextRow());
        }
        again.Done();
      }
      table.Done();
      break;
    }
    case 8: {
      // The formula engine's payload: what reads is saved and reads back
      // the same; the formulas parse on the sheet.
      sw_dta::CLayerList layers;
      while (layers.GetLastIndex() < 3) layers.AppendLayer(0, "");
      sw_dta::CDataTable table;
      table.Init(nullptr, 8192, 256);
      table.layerList = &layers;
      sw_expr::CTableExprEngine engine;
      engine.Init(&table, &layers, nullptr, nullptr);
      if (engine.OpenDoc(s, version)) {
        sw_dlg::CBMemoryStream saved;
        QK_FUZZ_CHECK(engine.SaveDoc(saved) == 1);
        QK_FUZZ_CHECK(saved.Size() == engine.DocSize());
        saved.Seek(4);
        sw_expr::CTableExprEngine again;
        again.Init(&table, &layers, nullptr, nullptr);
        QK_FUZZ_CHECK(again.OpenDoc(saved, gr_const::kDocVersion) == 1);
        sw_dlg::CBMemoryStream twice;
        QK_FUZZ_CHECK(again.SaveDoc(twice) == 1);
        QK_FUZZ_CHECK(twice.Size() == saved.Size() && std::memcmp(twice.Data(), saved.Data(), saved.Size()) == 0);
        again.Done();
        engine.MakeExprList();
        for (vlist::CListElem* l = engine.exprList.first; l; l = l->next) {
          const auto* e = static_cast<sw_expr::CExprListElem2*>(l);
          QK_FUZZ_CHECK(e->layer >= 1 && e->layer <= 64 && e->row >= 0 && e->row <= 8191 && e->col >= 0 &&
                        e->col <= 255);
        }
      }
      engine.Done();
      table.Done();
      break;
    }
    case 9: {
      // What reads is saved and reads back the same.
      vdata::CDataViewBase* before = vdata::DataViewBase;
      vdata::DataViewBase = Registry();
      sw_dlg2::CFrameList frames;
      ReadFrames(s, version, frames);
      sw_dlg::CBMemoryStream saved;
      if (frames.SaveDoc(saved)) {
        saved.Seek(0);
        sw_dlg2::CFrameList again;
        ReadFrames(saved, gr_const::kDocVersion, again);
        QK_FUZZ_CHECK(again.Count() == frames.Count());
        sw_dlg::CBMemoryStream twice;
        QK_FUZZ_CHECK(again.SaveDoc(twice));
        QK_FUZZ_CHECK(twice.Size() == saved.Size() && std::memcmp(twice.Data(), saved.Data(), saved.Size()) == 0);
        again.Done();
      }
      frames.Done();
      vdata::DataViewBase = before;
      break;
    }
    default: {
      sw_dlg::CLogicalValue v;
      if (v.OpenDoc(s, version)) QK_FUZZ_CHECK(v.format <= sw_dlg::kLogicalCustom);
      QK_FUZZ_CHECK(std::strlen(v.trueText) <= 80 && std::strlen(v.falseText) <= 80);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qk_fuzz::Folder folder("dv_grid_chunks");
  if (size < 2) return 0;
  const std::uint8_t which = data[0];
  const std::uint32_t version = kVersions[data[1] % (sizeof kVersions / sizeof kVersions[0])];
  const std::uint8_t* chunk = data + 2;
  const std::uint32_t n = static_cast<std::uint32_t>(size - 2);

  sw_dlg::CBMemoryStream plain;
  plain.Init(chunk, n);
  ReadChunk(plain, which, version);
  QK_FUZZ_CHECK(plain.GetPos() <= plain.Size());

  // The same bytes as the body of a protected file.
  std::vector<std::uint8_t> file(kPlainHeader, 0x5A);
  file.insert(file.end(), chunk, chunk + n);
  const std::string path = folder.Write("chunk.tbw", file.data(), file.size());
  rtbase::HFILE h = rtbase::FileOpenRead(static_cast<qk::DWORD>(path.size()), path.c_str(), rtbase::FILE_SHARE_READ_);
  QK_FUZZ_CHECK(h != rtbase::INVALID_FILE);
  gr_dta::TCphHeader header;
  gr_dta::InitHeader(header);
  std::strcpy(header.openPassword, "heslo");
  header.enciphered = 1;
  QK_FUZZ_CHECK(gr_dta::InitKey(false, header));
  {
    sw_dlg::CBFileStream s;
    s.Init(h);
    s.SetStatus(sw_dlg::kStatusReadOnly);
    s.Resize(kCapacity);
    s.SetCphHeader(&header);
    s.SetOfs(kPlainHeader);
    s.Seek(kPlainHeader);
    ReadChunk(s, which, version);
    QK_FUZZ_CHECK(s.GetPos() <= s.Size() + kCapacity);
    s.Done();
  }
  gr_dta::DoneKey(header);
  rtbase::FileClose(h);
  return 0;
}
