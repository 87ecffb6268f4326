// Components of a library in real applications: an item stored from a
// compiled draw instrument (drawing, local data, tables and a procedure)
// and saved as a library file; an application whose draw instruments name
// it by "embedded_content" compiled by the real compiler and run in the
// kernel (the component's procedure called from a sequencer, its picture
// against its golden, a procedure the instrument has already kept); and
// the compile failures of a wrong identifier, a text that is no
// identifier and a missing library, without a message box.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "draw_host_suite.h"
#include "drawlib/library.h"
#include "frame_fixtures.h"
#include "golden_files.h"
#include "qk_proc/parameters.h"
#include "section_compiler.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;

class DrawLibrary : public vi_cnvs_test::CDrawHostSuite {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    StartHost({"vi_cnvs.so"});
    dir_ = vi_basic_test::NewTempFolder("draw_library");
  }
  void TearDown() override {
    TearDownTestSuite();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The library pumps.ldr made from the source fixture's instrument: its
  // drawing, its data and its procedure Bump; the item's identifier text.
  std::string MakeLibrary() {
    vi_basic_test::CSectionCompiler c;
    const std::string source = vi_basic_test::ReadFile(vi_basic_test::FixturePath("draw_library_source.qk"));
    if (!c.Compile(source, true) || !c.Errors.empty()) {
      ADD_FAILURE() << c.FirstMessage();
      return "";
    }
    auto* src = dynamic_cast<vi_cnvs::CDraw*>(c.Instrument("src"));
    if (!src) return "";
    auto* view = new vi_cnvso::CDrawingView;
    view->Width = src->DrawWidth;
    view->Height = src->DrawHeight;
    view->Paper = src->Background;
    for (vlist::CBListElem* e = src->Objects.first; e; e = e->next)
      view->Objects.Append(static_cast<vi_cnvso::CDrawObject*>(e)->Clone());
    std::vector<qk_proc::CProcedureListElem*> selected;
    for (vlist::CListElem* e = src->Procedures.first; e; e = e->next) {
      auto* p = static_cast<qk_proc::CProcedureListElem*>(e);
      if (std::strncmp(p->Decoration, "Bump#", 5) == 0) selected.push_back(p);
    }
    EXPECT_EQ(selected.size(), 1u);
    drawlib::CLibrary library;
    const std::string path = (dir_ / "pumps.ldr").string();
    library.SetPath(DWORD(path.size()), path.c_str());
    library.SetTitle(8, "Čerpadla"_cz);
    library.StoreItem(view, src, -1, &selected, true, 4, "Pump", 6, "A pump");
    char message[512] = "";
    EXPECT_TRUE(library.Save(sizeof message - 1, message)) << message;
    if (!library.Items || library.Items->IsEmpty()) return "";
    auto* item = static_cast<drawlib::CLibraryItem*>(library.Items->first);
    EXPECT_NE(std::string(item->LocalData.begin(), item->LocalData.end()).find("hits"), std::string::npos);
    EXPECT_FALSE(item->Tables.empty());
    EXPECT_EQ(item->Procedures.count, 1u);
    char text[drawlib::kUuidTextHigh + 1] = "";
    drawlib::CLibrary::UuidToText(item->Identifier, drawlib::kUuidTextHigh, text);
    return text;
  }
  // The library MakeLibrary saved, read back into library; its first item.
  drawlib::CLibraryItem* LoadLibrary(drawlib::CLibrary& library) {
    const std::string path = (dir_ / "pumps.ldr").string();
    library.SetPath(DWORD(path.size()), path.c_str());
    if (!library.Load() || !library.Items || library.Items->IsEmpty()) return nullptr;
    return static_cast<drawlib::CLibraryItem*>(library.Items->first);
  }
  // A panel with draw d (its extra lines before end_draw) compiled by c.
  vi_cnvs::CDraw* CompileDraw(vi_basic_test::CSectionCompiler& c, const std::string& inside = "") {
    const std::string app =
        "instrument\n  panel scene;\n    owner = background;\n    position = 0, 0, 240, 110;\n  end_panel;\n"
        "  draw d;\n    owner = scene;\n    position = 10, 10, 100, 80;\n" +
        inside + "  end_draw;\nend_instrument;\n";
    EXPECT_TRUE(c.Compile(app, true) && c.Errors.empty()) << c.FirstMessage();
    return dynamic_cast<vi_cnvs::CDraw*>(c.Instrument("d"));
  }

  fs::path dir_;
  vtest::CFixedClock clock_;
};

TEST_F(DrawLibrary, AnApplicationRunsItsComponentsFromTheLibrary) {
  clock_.At(2026, 3, 14, 9, 30);
  const std::string uuid = MakeLibrary();
  ASSERT_EQ(uuid.size(), 36u);
  std::string text = vi_basic_test::ReadFile(vi_basic_test::FixturePath("draw_library_run.qk"));
  for (std::size_t at = text.find("@UUID@"); at != std::string::npos; at = text.find("@UUID@"))
    text.replace(at, 6, uuid);
  const fs::path app = dir_ / "draw_library_run.qk";
  std::ofstream(app, std::ios::binary) << w32::Utf8ToCp1250(text);
  std::string error;
  ASSERT_TRUE(vi_frame_test::RunUntilEnd(*Host(), app.string(), error)) << error << Host()->Error;
  const std::vector<std::string>& lines = Host()->DebugLines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "bump 1"), 1) << testing::PrintToString(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "own"), 1) << testing::PrintToString(lines);
  qk_vinst::CInstrument* scene = Host()->TopInstrument("scene");
  ASSERT_NE(scene, nullptr);
  auto* d1 = dynamic_cast<vi_cnvs::CDraw*>(vi_basic_test::FindInstrument(scene, "d1"));
  ASSERT_NE(d1, nullptr);
  EXPECT_EQ(d1->Objects.count, 3u);
  ASSERT_NE(d1->ExpressionEntries, nullptr);
  EXPECT_EQ(d1->ExpressionEntries->count, 1u);
  // The instrument keeps the place and size of its own source.
  EXPECT_EQ(d1->Rect.w, 100);
  EXPECT_EQ(d1->Rect.h, 80);
  // The run has ended its start-up; the picture paints what is pending.
  ExpectGolden("draw_library_run", vtest::WindowImage(scene));
}

TEST_F(DrawLibrary, WrongReferencesFailTheCompileWithoutABox) {
  const std::string uuid = MakeLibrary();
  ASSERT_EQ(uuid.size(), 36u);
  const std::string lib = (dir_ / "pumps.ldr").string();
  // A component whose procedure does not compile.
  const std::string broken = (dir_ / "broken.ldr").string();
  std::string brokenId;
  {
    drawlib::CLibrary b;
    b.SetPath(DWORD(broken.size()), broken.c_str());
    b.Items = new vlist::CList;
    auto* item = new drawlib::CLibraryItem;
    const std::uint8_t empty[] = {10, 0, 0, 0, 10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xF0, 0x00, 0xAA, 0xFE};
    item->Drawing.assign(empty, empty + sizeof empty);
    drawlib::CLibrary::NewUuid(item->Identifier);
    const std::string procedure = "procedure Broken();\r\nbegin\r\n  nowhere = 1\r\nend_procedure;\r\n";
    item->AddProcedure("Broken#", procedure.data(), DWORD(procedure.size()));
    b.Items->Append(item);
    char id[drawlib::kUuidTextHigh + 1] = "";
    drawlib::CLibrary::UuidToText(item->Identifier, drawlib::kUuidTextHigh, id);
    brokenId = id;
    char message[512] = "";
    ASSERT_TRUE(b.Save(sizeof message - 1, message)) << message;
  }
  std::string other = uuid;
  other[0] = other[0] == '0' ? '1' : '0';
  const struct {
    std::string file, id, message;
  } cases[] = {
      {lib, other, "Kresba nebyla v knihovně nalezena."},
      {lib, "not-a-uuid", "Neplatný nebo poškozený soubor knihovny."},
      {(dir_ / "missing.ldr").string(), uuid, "Neplatný nebo poškozený soubor knihovny."},
      {broken, brokenId, "Chyba při čtení procedury. Procedura:  Broken. Procedura nebude zařazena do přístroje."},
      {lib, uuid, ""},
  };
  for (const auto& k : cases) {
    const std::string app =
        "instrument\n  panel scene;\n    owner = background;\n    position = 0, 0, 240, 110;\n  end_panel;\n"
        "  draw d;\n    owner = scene;\n    position = 10, 10, 200, 100;\n"
        "    var\n      hits : integer;\n    end_var;\n"
        "    embedded_content = '" + k.file + "', '" + k.id + "';\n  end_draw;\nend_instrument;\n";
    vi_basic_test::CSectionCompiler c;
    testing::internal::CaptureStderr();
    const bool ok = c.Compile(app, true);
    const std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.find("[Chyba]"), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("[Upozornění]"), std::string::npos) << boxes;
    if (k.message.empty()) {
      EXPECT_TRUE(ok && c.Errors.empty()) << c.FirstMessage();
      auto* d = dynamic_cast<vi_cnvs::CDraw*>(c.Instrument("d"));
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->Objects.count, 3u);
      EXPECT_EQ(d->Procedures.count, 1u);
      // The item's drawing of 100 x 80 is zoomed into the rectangle the
      // section gave.
      EXPECT_EQ(d->Zoomable, 1);
      EXPECT_EQ(d->DrawWidth, 100);
      EXPECT_EQ(d->DrawHeight, 80);
      EXPECT_EQ(d->Rect.w, 200);
      EXPECT_EQ(d->Rect.h, 100);
      EXPECT_FLOAT_EQ(d->ZoomX, 2.0f);
      EXPECT_FLOAT_EQ(d->ZoomY, 1.25f);
      continue;
    }
    EXPECT_FALSE(ok && c.Errors.empty()) << k.id;
    std::string all;
    for (const std::string& e : c.Errors) all += e + "|";
    all += w32::Cp1250ToUtf8(c.Error.Message);
    EXPECT_NE(all.find(k.message), std::string::npos) << k.id << ": " << all;
  }
}

// An item without local data still brings its expression table; a
// drawing cut inside its last object brings the objects before it and
// the instrument keeps running.
TEST_F(DrawLibrary, AnItemWithoutLocalDataMergesItsTablesAndACutDrawingKeepsWhatItHolds) {
  ASSERT_EQ(MakeLibrary().size(), 36u);
  drawlib::CLibrary library;
  drawlib::CLibraryItem* item = LoadLibrary(library);
  ASSERT_NE(item, nullptr);
  ASSERT_FALSE(item->Tables.empty());
  vi_basic_test::CSectionCompiler c;
  vi_cnvs::CDraw* d = CompileDraw(c);
  ASSERT_NE(d, nullptr);
  item->LocalData.clear();
  item->MergeDataInto(d, nullptr, false);
  ASSERT_NE(d->ExpressionEntries, nullptr);
  EXPECT_EQ(d->ExpressionEntries->count, 1u);

  item->LoadDrawingInto(d);
  const DWORD whole = d->Objects.count;
  ASSERT_GE(whole, 2u);
  // The end mark and two bytes of the last object gone.
  item->Drawing.resize(item->Drawing.size() - 6);
  item->LoadDrawingInto(d);
  EXPECT_EQ(d->Objects.count, whole - 1);
  EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
}

TEST_F(DrawLibrary, MergingAsksBeforeReplacingAndKeepsLocalDataOutOfAReferencingInstrument) {
  ASSERT_EQ(MakeLibrary().size(), 36u);
  drawlib::CLibrary library;
  drawlib::CLibraryItem* item = LoadLibrary(library);
  ASSERT_NE(item, nullptr);
  vi_basic_test::CSectionCompiler c;
  vi_cnvs::CDraw* d = CompileDraw(c, "    procedure Bump();\n    begin\n    end_procedure;\n");
  ASSERT_NE(d, nullptr);
  auto bump = [&] {
    return d->Procedures.first ? static_cast<qk_proc::CProcedureListElem*>(d->Procedures.first)->Procedure : nullptr;
  };
  qk_proc::CProcedure* own = bump();
  ASSERT_NE(own, nullptr);
  // Local data: tested but not added while bit 7 is set.
  auto localOf = [&] {
    drawlib::CLibraryItem probe;
    probe.TakeFromInstrument(d);
    return std::string(probe.LocalData.begin(), probe.LocalData.end());
  };
  d->ContentFlags |= vi_cnvs::kContentLoaded;
  item->MergeDataInto(d, nullptr, false);
  EXPECT_EQ(localOf().find("hits"), std::string::npos) << localOf();
  d->ContentFlags &= ~vi_cnvs::kContentLoaded;
  item->MergeDataInto(d, nullptr, false);
  EXPECT_NE(localOf().find("hits"), std::string::npos) << localOf();
  // Not interactive: the instrument's procedure stays, nobody is asked.
  testing::internal::CaptureStderr();
  item->MergeProceduresInto(d, nullptr, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Procedura"), std::string::npos);
  EXPECT_EQ(bump(), own);
  // Asked: No keeps it, Yes replaces it.
  ::setenv("QK_MSGBOX_ANSWERS", "no", 1);
  testing::internal::CaptureStderr();
  item->MergeProceduresInto(d, d, true);
  const std::string asked = testing::internal::GetCapturedStderr();
  EXPECT_NE(asked.find("Procedura stejného jména již existuje."), std::string::npos) << asked;
  EXPECT_NE(asked.find("Procedura:  Bump()"), std::string::npos) << asked;
  EXPECT_EQ(bump(), own);
  ::setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  testing::internal::CaptureStderr();
  item->MergeProceduresInto(d, d, true);
  testing::internal::GetCapturedStderr();
  ::unsetenv("QK_MSGBOX_ANSWERS");
  EXPECT_EQ(d->Procedures.count, 1u);
  EXPECT_NE(bump(), nullptr);
  EXPECT_NE(bump(), own);
  // The stored text begins with the plain name; the item keeps the
  // decorated one.
  const auto* stored = static_cast<drawlib::CItemProcedure*>(item->Procedures.first);
  EXPECT_EQ(std::string(stored->Name).rfind("Bump#", 0), 0u);
  const std::string storedText(stored->Text.begin(), stored->Text.end());
  EXPECT_EQ(storedText.rfind("procedure Bump", 0), 0u) << storedText;
  EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
}

}  // namespace
