// The window's commands on the visual page and what it keeps of its
// components: printing (the source text on the text page, the panel the
// layout editor works in on the visual page), the search command opening
// the instrument search on the visual page, the status line's DataView
// count boxes following a selected panel that shows a DataView and a click
// on the x box reaching the layout editor, the hidden palette window made
// at the start whose never-applied state is not saved over the stored
// record, and the busy box the managers' re-initialisation leaves closed.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "layout_fixture.h"
#include "pdf_text.h"
#include "qk/cp1250.h"
#include "qk_serv/busy.h"
#include "qke_com/commands.h"
#include "qke_com/status_line.h"
#include "qke_dlg/find_instrument.h"
#include "qke_pal/palette_window.h"
#include "views/vdata.h"

namespace visual_commands_tests {

using layout_tests::LayoutEditor;
using qk_vinst::CInstrument;

namespace fs = std::filesystem;

// A CP1250 text of the system as UTF-8, as pdfinfo prints texts.
std::string Utf8Of(const char* cp1250) {
  QString s;
  for (const char* p = cp1250; *p != '\0'; ++p) s.append(QChar(qk::Cp1250ToUnicode(static_cast<unsigned char>(*p))));
  return s.toStdString();
}

// A line of what pdfinfo tells of a PDF ("Pages", "Page size", ...).
std::string PdfInfo(const std::string& path, const std::string& key) {
  const std::string cmd = "pdfinfo '" + path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return {};
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string l(line);
    if (l.rfind(key + ":", 0) != 0) continue;
    l = l.substr(key.size() + 1);
    l.erase(0, l.find_first_not_of(' '));
    while (!l.empty() && (l.back() == '\n' || l.back() == ' ')) l.pop_back();
    return l;
  }
  return {};
}

class Printing : public LayoutEditor {
 protected:
  Printing() { fixture = "panel.qk"; }
  void TearDown() override {
    ::unsetenv("QK_PRINT_FILE");
    LayoutEditor::TearDown();
  }
  // The command through the window, the job written to a file of its own;
  // the file's text (empty when nothing was printed).
  std::string Print(qk::DWORD command, const std::string& name) {
    const std::string pdf = (host.WorkDir / (name + ".pdf")).string();
    ::setenv("QK_PRINT_FILE", pdf.c_str(), 1);
    host.PageCommand(command);
    last_ = pdf;
    return fs::exists(pdf) ? PdfText(pdf) : std::string();
  }
  std::string last_;
};

TEST_F(Printing, TheVisualPagePrintsThePanelOfTheSelectionAndTheTextPageItsSource) {
  const std::string title = "Hladina v nádrži";
  CInstrument* main = Named("main");
  CInstrument* label = Named("title");
  CInstrument* pump = Named("pump_switch");
  ASSERT_TRUE(main && label && pump);
  // A titled window (the fixture's source came in without the file services).
  ide->UpdateTitle("/tmp/Nádrž.qk"_cz, false);
  ASSERT_NE('\0', ide->WindowTitle[0]);
  struct TCase {
    const char* Name;
    CInstrument* Selected;  // null: nothing selected
    qk::DWORD Command;
    bool HasTitle;          // the main panel's label is on the page
  } cases[] = {
      {"nothing", nullptr, qke_com::cmFilePrint, true},
      {"main", main, qke_com::cmFilePrint, true},
      {"label", label, qke_com::cmPrintPanel, true},
      {"switch", pump, qke_com::cmPrintPanel, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    editor->MarkInstrument(c.Selected, c.Selected != nullptr ? qke_lay::mfLayout : qke_lay::mfLayout | qke_lay::mfClear);
    ASSERT_EQ(c.Selected != nullptr ? 1u : 0u, editor->Frame->Count());
    ASSERT_EQ(c.Selected, editor->Frame->OnlySelected());
    const std::string text = Print(c.Command, c.Name);
    ASSERT_TRUE(fs::exists(last_));
    EXPECT_EQ("1", PdfInfo(last_, "Pages"));
    // The document is titled as the window is.
    EXPECT_EQ(Utf8Of(ide->WindowTitle), PdfInfo(last_, "Title"));
    EXPECT_EQ(c.HasTitle, text.find(title) != std::string::npos) << text;
    // The source is not what the visual page prints.
    EXPECT_EQ(std::string::npos, text.find("end_instrument"));
  }
  // The selection and the source stay as they were.
  EXPECT_EQ(pump, editor->Frame->OnlySelected());
  // The text page prints the source's text.
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  ASSERT_TRUE(ide->TextMode());
  const std::string source = Print(qke_com::cmFilePrint, "source");
  EXPECT_NE(std::string::npos, source.find("end_instrument")) << source;
}

// A source line wider than the page goes on across the pages to the
// right: its every character is printed, once and in its order.
TEST_F(Printing, TheTextPagePrintsEveryCharacterOfALongLine) {
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  ASSERT_TRUE(ide->TextMode());
  ASSERT_NE(nullptr, ide->SourceView);
  std::string marks;
  for (int i = 1; i <= 150; ++i) marks += "<" + std::to_string(1000 + i) + ">";
  const std::string line = "(* " + marks + " *)\r\n";
  ide->SourceView->SetLineIndex(0, 0);
  ASSERT_TRUE(ide->SourceView->InsertText(line.data(), qk::DWORD(line.size())));
  Print(qke_com::cmFilePrint, "long_line");
  ASSERT_TRUE(fs::exists(last_));
  // The line's pieces (words of the marks' characters alone), page after
  // page and left to right.
  std::vector<TPdfWord> pieces;
  for (const TPdfWord& w : PdfWords(last_).Words)
    if (w.Text.find_first_not_of("<>0123456789") == std::string::npos && w.Text.find_first_of("0123456789") != std::string::npos)
      pieces.push_back(w);
  std::stable_sort(pieces.begin(), pieces.end(), [](const TPdfWord& a, const TPdfWord& b) {
    return a.Page != b.Page ? a.Page < b.Page : a.XMin < b.XMin;
  });
  std::string printed;
  for (const TPdfWord& w : pieces) printed += w.Text;
  EXPECT_EQ(marks, printed);
}

TEST_F(Printing, TheSearchCommandOpensTheInstrumentSearchOnTheVisualPage) {
  ide->FindSettings.LastVisited = Named("title");
  const auto disabled = [&](qk::DWORD command) {
    for (const qke_com::TCommandState& c : ide->CommandStates)
      if (c.Command == command) return c.Disabled;
    return false;
  };
  ide->Disable(qke_com::edVisual, 0, qke_com::cmFindAgain);
  ASSERT_TRUE(disabled(qke_com::cmFindAgain));
  bool opened = false;
  vtest::RunWithSteps<qke_dlg::CFindInstrumentDialog>([&] { host.PageCommand(qke_com::cmFind); },
                                                       {[&](qke_dlg::CFindInstrumentDialog& d) {
                                                          opened = true;
                                                          vtest::ClickOn(d, d.CancelButton);
                                                        }},
                                                       ide->Owner);
  EXPECT_TRUE(opened);
  // Find starts over; Find next is offered from then on.
  EXPECT_EQ(nullptr, ide->FindSettings.LastVisited);
  EXPECT_FALSE(disabled(qke_com::cmFindAgain));
}

// An application whose panel shows a picture (120 x 80) through the image
// DataView, and a second panel without one.
class DataViewBoxes : public LayoutEditor {
 protected:
  DataViewBoxes() {
    host.TestPlugins = {"dv_pict.so"};
    QImage picture(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x) picture.setPixel(x, y, x < 60 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    const fs::path png = folder_ / "bands.png";
    picture.save(QString::fromStdString(png.string()), "PNG");
    fixture = (folder_ / "picture.qk").string();
    ide_test::WriteFile(fixture,
                        "instrument\n"
                        "  panel plan;\n"
                        "    owner = background;\n"
                        "    position = 0, 0, 120, 80;\n"
                        "    dv_file = '" + png.string() + "';\n"
                        "  end_panel;\n"
                        "  panel plain;\n"
                        "    owner = background;\n"
                        "    position = 200, 0, 100, 80;\n"
                        "    colors; color = white; end_colors;\n"
                        "  end_panel;\n"
                        "end_instrument;\n");
  }
  void SetUp() override {
    LayoutEditor::SetUp();
    if (HasFatalFailure()) return;
    // The image DataView of the run directory listed (the folder the
    // registry listed before is listed again at the end), and the
    // application opened again to show the picture.
    vdata::Init_();
    if (!vdata::DataViewBase->Elements().empty())
      listed_ = fs::path(vdata::DataViewBase->Elements().front()->Path).parent_path().string();
    vdata::DataViewBase->Scan(host.RunDir.string());
    host.OpenThroughDialog(file);
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
    host.Settle();
    ASSERT_NE(nullptr, editor->WorkArea);
    line = ide->StatusLine;
    ASSERT_NE(nullptr, line);
  }
  void TearDown() override {
    LayoutEditor::TearDown();
    vdata::DataViewBase->Scan(listed_);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  bool BoxesShown() const { return line->XBox->IsVisible() && line->YBox->IsVisible() && line->XLabel->IsVisible(); }
  qke_com::CEditorStatusView* line = nullptr;

 private:
  fs::path folder_ = ide_test::NewTempFolder("dataview");
  std::string listed_ = (folder_ / "none").string();
};

TEST_F(DataViewBoxes, APanelShowingADataViewSetsItsPageThroughTheXBoxsArrow) {
  CInstrument* plan = Named("plan");
  CInstrument* plain = Named("plain");
  ASSERT_TRUE(plan && plain);
  vdata::CDataView* page = qke_com::SingleDataViewOf(plan);
  ASSERT_NE(nullptr, page) << "the image DataView shows the picture";
  EXPECT_EQ(nullptr, qke_com::SingleDataViewOf(plain));
  ASSERT_GT(page->LogDim.x, 1);

  // The panel without a DataView hides the boxes; the one with it shows
  // them with its position and counts.
  // (Clicks away from the frame's move box in the middle.)
  Click(225, 20);
  ASSERT_EQ(plain, editor->Frame->OnlySelected());
  EXPECT_FALSE(line->XBox->IsVisible() || line->YBox->IsVisible());
  host.PageCommand(qke_com::cmDeselect);
  Click(30, 20);
  ASSERT_EQ(plan, editor->Frame->OnlySelected());
  ASSERT_TRUE(BoxesShown());
  EXPECT_FALSE(line->XBox->IsDisabled());
  EXPECT_EQ(page->LogDim.x - 1, line->XBox->Max);
  EXPECT_EQ(page->LogDim.y - 1, line->YBox->Max);
  EXPECT_EQ(page->LogPos.x, line->XBox->GetValue());

  // A real press on the upper arrow of the x box, through the window.
  const vdata::TLogCoord before = page->LogPos;
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(line->XBox->PosInTop(x, y));
  const std::int32_t ax = x + line->XBox->Rect.w - vcont::CCountBox::kArrowWidth / 2, ay = y + 2;
  vtest::MousePress(ide, ax, ay, vcore::mbLeft, 0);
  vtest::MouseRelease(ide, ax, ay, vcore::mbLeft, 0);
  host.Settle();
  EXPECT_EQ(before.x + 1, line->XBox->GetValue());
  EXPECT_EQ(before.x + 1, page->LogPos.x) << "the layout editor took 3082";
  EXPECT_EQ(before.y, page->LogPos.y);
  // The selection stays the panel's.
  EXPECT_EQ(plan, editor->Frame->OnlySelected());

  // A command without the panel selected changes no DataView.
  host.PageCommand(qke_com::cmDeselect);
  Click(225, 20);
  const vdata::TLogCoord kept = page->LogPos;
  host.PageCommand(qke_com::cmDataViewX);
  EXPECT_EQ(kept, page->LogPos);
  EXPECT_FALSE(line->XBox->IsVisible());
}

// What the busy box was told, in order.
class CBusyRecorder : public qk_serv::IBusyDisplay {
 public:
  std::vector<std::string> Calls;
  CBusyRecorder() : previous_(qk_serv::GetBusyDisplay()) { qk_serv::SetBusyDisplay(this); }
  ~CBusyRecorder() override { qk_serv::SetBusyDisplay(previous_); }
  void Show(const char*, const char*) override { Calls.push_back("show"); }
  void SetText(const char*) override {}
  void SetText2(const char*) override {}
  void Close() override { Calls.push_back("close"); }

 private:
  qk_serv::IBusyDisplay* previous_;
};

TEST(Components, TheReinitialisedManagersLeaveNoBusyBoxOpen) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I")) << host.Error;
  CBusyRecorder busy;
  // A box left open before the drivers are scanned again (the driver
  // manager's scan shows none of its own).
  qk_serv::MakeBusyInfo("", "x");
  host.IDE->ReinitializeManagers(false, true);
  host.Settle();
  ASSERT_FALSE(busy.Calls.empty());
  EXPECT_EQ("close", busy.Calls.back()) << ::testing::PrintToString(busy.Calls);
}

TEST(Components, ThePaletteWindowIsMadeHiddenAndItsStoredPlaceSurvivesUntilShown) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I")) << host.Error;
  qke_main::CmainIDE* ide = host.IDE;
  auto* window = dynamic_cast<qke_pal::CPaletteWindow*>(ide->PaletteWindow);
  ASSERT_NE(nullptr, window) << "InitApp makes the palette window";
  EXPECT_EQ(nullptr, window->Owner) << "not shown";
  EXPECT_EQ(0u, ide->State & qke_com::stPaletteShown);

  // The stored place, never applied to the hidden window, is neither
  // saved over by the settings nor by a rescan of the libraries.
  qke_main::TPaletteSettings& record = ide->Settings.Palette;
  record.Rect.Init(30, 40, 420, 330);
  ide->Unload();
  EXPECT_EQ(30, record.Rect.x);
  EXPECT_EQ(420, record.Rect.width);
  ide->PostCommand(qke_com::cmReconfigureInstruments, 0);
  host.Settle();
  auto* again = dynamic_cast<qke_pal::CPaletteWindow*>(ide->PaletteWindow);
  ASSERT_NE(nullptr, again) << "the rescan makes the palette window again";
  EXPECT_EQ(nullptr, again->Owner);
  EXPECT_EQ(0u, ide->State & qke_com::stPaletteShown);
  EXPECT_EQ(30, record.Rect.x);

  // Shown, it takes the place; moved and hidden, the rescan keeps the new
  // place and the window stays hidden.
  view::CEventHandler::Send(ide, vcore::evCommand, qke_com::cmPalette);
  host.Settle();
  ASSERT_TRUE(again->IsVisible());
  EXPECT_EQ(qk_main::PBackground, again->Owner);
  EXPECT_EQ((std::vector<std::int32_t>{30, 40, 420, 330}),
            (std::vector<std::int32_t>{again->Rect.x, again->Rect.y, again->Rect.w, again->Rect.h}));
  again->NewRect(vcore::TRect{60, 70, 420, 330});
  view::CEventHandler::Send(ide, vcore::evCommand, qke_com::cmPalette);
  host.Settle();
  ASSERT_EQ(nullptr, again->Owner);
  ide->PostCommand(qke_com::cmReconfigureInstruments, 0);
  host.Settle();
  auto* third = dynamic_cast<qke_pal::CPaletteWindow*>(ide->PaletteWindow);
  ASSERT_NE(nullptr, third);
  EXPECT_EQ(nullptr, third->Owner);
  EXPECT_EQ(60, record.Rect.x);
  EXPECT_EQ((std::vector<std::int32_t>{60, 70}), (std::vector<std::int32_t>{third->Rect.x, third->Rect.y}));
}

}  // namespace visual_commands_tests
