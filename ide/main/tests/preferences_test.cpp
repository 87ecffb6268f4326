// The preferences dialog in the environment's test host: each page
// against its golden picture, and the write-back of OK (and nothing on
// Cancel) over the edge cases of the save period, the status-line and
// tab-row options, the first page, the grid and the tree selections, and
// the text page's colours and fonts, in its samples and in its sample
// source, with colours and fonts chosen through the dialog script.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "golden_files.h"
#include "texts_whole.h"
#include "ide_host.h"
#include "qk_di/inspector.h"
#include "qk_di/settings_page.h"
#include "qk_main/core.h"
#include "qk_main/ide_text_view.h"
#include "qk_tool/fonts.h"
#include "qk_tool/ide_settings.h"
#include "qke_dlg/options.h"
#include "qke_dlg/preferences.h"
#include "views/vcolor.h"
#include "views/vtab.h"
#include "views/vtest.h"

namespace preferences_tests {

using qke_dlg::CPreferencesTab;
using Box = vtab::CTabDialogBox;
namespace qc = qke_com;

// GoogleTest builds a new fixture object for each test, so each one starts its own host and a test
// may change the settings in memory without restoring them.
class Preferences : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.Start("/I")) << host.Error; }
  // Runs the dialog on a page while the steps act on its tab; the result.
  bool Run(std::int32_t page, std::vector<std::function<void(CPreferencesTab&)>> steps, bool ok = true) {
    // Stays false if the dialog never returns a result, so a test that expects OK fails then too.
    bool result = false;
    std::vector<std::function<void(Box&)>> boxSteps;
    // Wraps each step so that it gets the preferences tab instead of the box around it. The step
    // is captured by value because the wrapper is moved into RunWithSteps.
    for (auto& s : steps) boxSteps.push_back([s](Box& b) { s(*static_cast<CPreferencesTab*>(b.Tab)); });
    // The closing click is appended after the test's own steps, so those must leave the dialog
    // open.
    boxSteps.push_back([ok](Box& b) { vtest::ClickOn(b, ok ? b.OK : b.Cancel); });
    const std::size_t ran = vtest::RunWithSteps<Box>([&] { result = qke_dlg::ShowPreferences(host.IDE, page); },
                                                     std::move(boxSteps), host.IDE->Owner);
    // The test's steps plus the closing click must all have run: one step given means two ran.
    // This catches a dialog that closed early, where the values a step should have collected would
    // still be their initial ones.
    EXPECT_EQ(steps.size() + 1, ran);
    return result;
  }
  // Clicks a control of the open dialog.
  static void Press(CPreferencesTab& t, view::CView& v) {
    // The tab's owner is the dialog box that takes the click. A failed ASSERT here leaves only
    // Press, not the step that called it, though the test is still marked as failed.
    auto* box = dynamic_cast<Box*>(t.Owner);
    ASSERT_NE(nullptr, box);
    ASSERT_TRUE(vtest::ClickOn(*box, v));
  }
  ide_test::CIDEHost host;
};

TEST_F(Preferences, EachPageEqualsItsPicture) {
  for (std::int32_t page = 1; page <= qke_dlg::kPreferencePages; ++page) {
    // An impossible index to start with: if the step does not run, the comparison below fails even
    // for the first page.
    std::int32_t selected = -1;
    QImage picture;
    Run(page, {[&](CPreferencesTab& t) {
                 selected = t.GetSelected();
                 picture = vtest::WindowImage(t.Owner);
                 ide_test::ExpectTextsWhole(t.Owner, "preferences page " + std::to_string(page));
               }},
        false);
    // Pages are numbered from 1 when the dialog is opened, but the tab counts its selection from
    // 0, so page 1 must show index 0. The run ends with Cancel, which keeps one page's visit from
    // altering the next picture.
    EXPECT_EQ(page - 1, selected);
    ExpectGolden("preferences_page" + std::to_string(page), picture, 8, 0.01);
  }
}

TEST_F(Preferences, TheSavePeriodCountsMinutesAndItsBoxFollowsItsCheckBox) {
  // The period is kept in milliseconds and shown in whole minutes: 90000 is a minute and a half,
  // so the box shows 1, and OK writes that back as 60000. The odd half minute is lost even though
  // nobody touched the box.
  host.IDE->Settings.Files.SavePeriod = 90000;
  host.IDE->Settings.Files.AutoSave = false;
  std::int32_t shown = 0;
  bool disabledAtFirst = false, enabledAfter = false;
  EXPECT_TRUE(Run(qke_dlg::ppFiles, {[&](CPreferencesTab& t) {
                    shown = t.SaveMinutes->GetValue();
                    disabledAtFirst = t.SaveMinutes->IsDisabled();
                    // The check box starts unchecked, so this click turns it on. The minutes box
                    // must follow at once, while the dialog is still open.
                    Press(t, *t.AutoSave);
                    enabledAfter = !t.SaveMinutes->IsDisabled();
                  }}));
  EXPECT_EQ(1, shown);
  EXPECT_TRUE(disabledAtFirst);
  EXPECT_TRUE(enabledAfter);
  EXPECT_EQ(60000u, host.IDE->Settings.Files.SavePeriod);
  EXPECT_TRUE(host.IDE->Settings.Files.AutoSave);
  // Out of range in the store: the box shows its nearest bound.
  host.IDE->Settings.Files.SavePeriod = 0xFFFFFFFF;
  // 0xFFFFFFFF milliseconds are 71582 whole minutes, above the box's upper bound of 71000. That
  // bound times 60000 is 4260000000, which still fits in 32 bits. Cancel keeps the clamped value
  // from being written back.
  Run(qke_dlg::ppFiles, {[&](CPreferencesTab& t) { shown = t.SaveMinutes->GetValue(); }}, false);
  EXPECT_EQ(71000, shown);
}

TEST_F(Preferences, OKWithoutChangesKeepsEveryOptionButTheFontNormalisation) {
  qke_main::CmainIDE& ide = *host.IDE;
  // Both options are switched on beforehand, so that an OK which dropped either of them would show
  // in the comparison.
  ide.Options |= qc::opBakFiles | qc::opFullPath;
  const auto options = ide.Options, editor = ide.EditorOptions, period = ide.Settings.Files.SavePeriod;
  const auto flags = ide.LayoutSettings.Flags, visual = ide.TreeSettings.VisualTreeSelection;
  // Set to a non-zero value on purpose: it is the one thing here that OK is expected to change,
  // and it must be 0 afterwards.
  qk_main::FNormalizeFont = 1;
  // A page of -1 asks for no particular page; the dialog then opens on the first one, index 0.
  EXPECT_TRUE(Run(-1, {[](CPreferencesTab& t) { EXPECT_EQ(0, t.GetSelected()); }}));
  EXPECT_EQ(options, ide.Options);
  EXPECT_EQ(editor, ide.EditorOptions);
  EXPECT_EQ(period, ide.Settings.Files.SavePeriod);
  EXPECT_EQ(flags, ide.LayoutSettings.Flags);
  EXPECT_EQ(visual, ide.TreeSettings.VisualTreeSelection);
  EXPECT_EQ(0, qk_main::FNormalizeFont);
  EXPECT_FALSE(ide.State & qc::stLayoutChanged);
  // With opFullPath among the options, the compiler's own flag must be on once OK has been taken.
  EXPECT_TRUE(ide.Compiler->Flags & qk_comp::kModeFullPaths);
}

TEST_F(Preferences, AStatusLineOrTabRowOptionMarksTheRelayoutAndCancelWritesNothing) {
  qke_main::CmainIDE& ide = *host.IDE;
  const auto editor = ide.EditorOptions;
  EXPECT_TRUE(Run(qke_dlg::ppSystem, {[](CPreferencesTab& t) { Press(t, *t.ShowRemark); }}));
  // The exclusive or expects this one bit to have flipped and the rest to be equal, whichever
  // state the option started in.
  EXPECT_EQ(editor ^ qc::eoShowRemark, ide.EditorOptions);
  EXPECT_TRUE(ide.State & qc::stLayoutChanged);
  const auto options = ide.Options;
  EXPECT_TRUE(Run(qke_dlg::ppSystem, {[](CPreferencesTab& t) { Press(t, *t.TabsUp); }}));
  EXPECT_EQ(options ^ qc::opTabsUp, ide.Options);
  EXPECT_TRUE(ide.State & qc::stLayoutChanged);
  // Cancel after changes on several pages.
  const auto before = ide.Options;
  const auto colors = ide.Settings.Text;
  const auto grid = ide.LayoutSettings.GridStepX;
  // One answer for the colour dialog that ChangeSelectedColor opens in the second step below.
  host.ScriptDialogs({"#102030"});
  EXPECT_FALSE(Run(qke_dlg::ppSystem, {[](CPreferencesTab& t) { Press(t, *t.StopOnQuit); },
                                       [](CPreferencesTab& t) {
                                         // The colour list and the grid belong to other pages than
                                         // the one opened, so they are set directly and not
                                         // clicked.
                                         t.ColorList->SetSel(1);
                                         t.ChangeSelectedColor();
                                         t.GridStepX->SetValue(40);
                                       }},
                   false));
  EXPECT_EQ(before, ide.Options);
  // Compared colour by colour over the whole table, since Cancel must undo the change whichever
  // entry the list selection stood for.
  for (int c = 0; c < int(qke_main::kTextColorCount); ++c) EXPECT_EQ(colors.Colors[c], ide.Settings.Text.Colors[c]);
  EXPECT_EQ(grid, ide.LayoutSettings.GridStepX);
}

TEST_F(Preferences, AGridOfSinglePixelsSwitchesSnappingOffAndTheTreeMembersGoTogether) {
  qke_main::CmainIDE& ide = *host.IDE;
  struct Case {
    std::int32_t x, y;
    bool snapAfter;
  } cases[] = {{1, 1, false}, {1, 5, true}};
  // Snapping is switched off only when both steps are 1: 1x1 clears the flag, while 1x5 leaves it
  // set.
  for (const Case& c : cases) {
    // Set again in each round, because the 1x1 case clears it and the 1x5 case must start with
    // snapping on.
    ide.LayoutSettings.Flags |= 1u << qke_lay::lfSnapToGrid;
    EXPECT_TRUE(Run(qke_dlg::ppVisual, {[&](CPreferencesTab& t) {
                      t.GridStepX->SetValue(c.x);
                      t.GridStepY->SetValue(c.y);
                    }}));
    EXPECT_EQ(c.snapAfter, qke_dlg::WordTest(qke_lay::lfSnapToGrid, ide.LayoutSettings.Flags)) << c.x << "x" << c.y;
    EXPECT_EQ(c.y, ide.LayoutSettings.GridStepY);
  }
  // Member 3 without member 0: the box shows unchecked and OK clears both.
  ide.TreeSettings.VisualTreeSelection = (1u << qke_tree::tsHideCovering) | (1u << qke_tree::tsExpand);
  // Starts as true, the opposite of what is expected, so a step that did not run cannot pass for
  // an unchecked box.
  bool shown = true;
  EXPECT_TRUE(Run(qke_dlg::ppTrees, {[&](CPreferencesTab& t) { shown = t.VisualMarkLayout->Checked(); }}));
  EXPECT_FALSE(shown);
  // tsExpand is not governed by this check box and has to survive both the clearing here and the
  // setting below.
  EXPECT_EQ(1u << qke_tree::tsExpand, ide.TreeSettings.VisualTreeSelection);
  // Checked again: both members.
  EXPECT_TRUE(Run(qke_dlg::ppTrees, {[](CPreferencesTab& t) { Press(t, *t.VisualMarkLayout); }}));
  // Members 0 and 3 come from the check box and member 4 is the tsExpand kept from before: 1 + 8 +
  // 16 = 25.
  EXPECT_EQ((1u << 0) | (1u << 3) | (1u << 4), ide.TreeSettings.VisualTreeSelection);
}

TEST_F(Preferences, TheDuplicateOffsetsTakeTheScreenSizeOfTheOpening) {
  host.IDE->LayoutSettings.ScreenWidth = 800;
  std::int32_t max = 0;
  EXPECT_TRUE(Run(qke_dlg::ppFrame, {[&](CPreferencesTab& t) {
                    t.ScreenWidth->SetValue(2000);
                    // Read after the width box was set to 2000: the limit must still be the 800
                    // stored when the dialog opened. Only the second opening, after OK has stored
                    // the new width, gives 2000.
                    max = t.DuplicateX->Max;
                  }}));
  EXPECT_EQ(800, max);
  EXPECT_EQ(2000, host.IDE->LayoutSettings.ScreenWidth);
  Run(qke_dlg::ppFrame, {[&](CPreferencesTab& t) { max = t.DuplicateX->Max; }}, false);
  EXPECT_EQ(2000, max);
}

TEST_F(Preferences, TheTextPageColoursItsSamplesKeepsANewFontAndBeepsOnAHeading) {
  qke_main::CmainIDE& ide = *host.IDE;
  vgr::TColor paper = 0;
  ASSERT_TRUE(vcolor::ParseColorText("#203040", paper));
  // The answers are used up in order, so the steps must ask for the colour first and the font
  // second. The heading in the last step should only beep, which is why no third answer is
  // prepared.
  host.ScriptDialogs({"#203040", "Courier New, 14, Normal"});
  vgr::TColor textSampleBack = 0, messageSampleBack = 0, sampleAfterStandard = 0;
  vgr::HFONT before = nullptr, chosen = nullptr, afterStandard = nullptr;
  std::string beeps;
  EXPECT_TRUE(Run(qke_dlg::ppText, {[&](CPreferencesTab& t) {
                    // "    papír": the colour box, then the samples.
                    t.ColorList->SetSel(2);
                    t.ShowSelectedColor();
                    t.ChangeSelectedColor();
                    textSampleBack = t.TextFontSample->backColor;
                    messageSampleBack = t.MessageFontSample->backColor;
                    // The paper entry's swatch stays grey; the others show
                    // their colours.
                    EXPECT_EQ(qke_dlg::kColorEntryMark | qke_dlg::kPaperEntryColor, t.ColorList->Item(2)->Data);
                    // The entry's data is the mark joined with the colour. The mask cuts the
                    // stored colour down to its colour bytes, so that other bits cannot disturb
                    // the comparison.
                    EXPECT_EQ(qke_dlg::kColorEntryMark | (t.Text.Colors[qke_main::tcText] & qke_main::kColorLowBytes),
                              t.ColorList->Item(1)->Data);
                    EXPECT_EQ(0u, t.ColorList->Item(0)->Data);  // a heading has none
                  },
                  [&](CPreferencesTab& t) {
                    // The handle is taken before and after the click on the font sample, which
                    // opens the font dialog and receives the scripted Courier New.
                    before = t.Text.TextFontHandle;
                    Press(t, *t.TextFontSample);
                    chosen = t.Text.TextFontHandle;
                    // Standard colours resets the colours but not the font: the sample loses the
                    // chosen paper, while the font handle stays the one just picked.
                    Press(t, *t.StandardColorsButton);
                    afterStandard = t.Text.TextFontHandle;
                    sampleAfterStandard = t.TextFontSample->backColor;
                  },
                  [&](CPreferencesTab& t) {
                    // Capturing starts only now, so the beep looked for below must come from this
                    // step and not from the earlier ones.
                    host.BeginCapture();
                    t.ColorList->SetSel(6);  // "Klíčová slova"
                    t.ShowSelectedColor();
                    t.ChangeSelectedColor();
                    beeps = host.EndCapture();
                    EXPECT_EQ(qke_dlg::kHeadingSampleColor, t.ColorSample->backColor);
                  }}));
  EXPECT_EQ(paper, textSampleBack);
  EXPECT_EQ(paper, messageSampleBack);
  EXPECT_NE(paper, sampleAfterStandard);
  ASSERT_NE(nullptr, chosen);
  EXPECT_NE(before, chosen);
  EXPECT_EQ(chosen, afterStandard);
  EXPECT_NE(std::string::npos, beeps.find("QK beep: 0"));
  // OK gave the environment the font chosen.
  EXPECT_EQ(chosen, ide.Settings.Text.TextFontHandle);
}

// The sample source view's picture, and how many of its pixels have a
// colour.
QImage SamplePicture(CPreferencesTab& t) {
  // The whole dialog window is pictured and then cut to the sample's rectangle, for which its
  // position within the top window is needed.
  INT x = 0, y = 0;
  t.Sample->PosInTop(x, y);
  return vtest::WindowImage(t.Owner).copy(x, y, t.Sample->Rect.w, t.Sample->Rect.h);
}
// Counts exact matches only, so pixels blended at the edges of letters are left out. Both sides
// lose their top byte first: 0xFF203040 and 0x00203040 count as the same colour.
std::int64_t PixelsOf(const QImage& image, QRgb colour) {
  std::int64_t n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

TEST_F(Preferences, TheSampleSourceTakesEveryColourAndFontThePageChooses) {
  qke_main::CmainIDE& ide = *host.IDE;
  const qke_main::DWORD paperBefore = ide.Settings.Text.Colors[qke_main::tcPaper];
  // Used in the order of the steps: the paper, the comment colour, then the font. A step moved or
  // added must keep this order.
  host.ScriptDialogs({"#203040", "#30C060", "Courier New, 14, Normal"});
  const QRgb paper = qRgb(0x20, 0x30, 0x40), comment = qRgb(0x30, 0xC0, 0x60);
  QImage before, afterPaper, afterComment, afterFont, afterStandard;
  vgr::HFONT previous = nullptr, chosen = nullptr;
  // Selects an entry, shows its colour and takes the next scripted answer as the new one.
  auto choose = [](CPreferencesTab& t, std::int32_t entry) {
    t.ColorList->SetSel(entry);
    t.ShowSelectedColor();
    t.ChangeSelectedColor();
  };
  Run(qke_dlg::ppText,
      {[&](CPreferencesTab& t) {
         // A failed ASSERT leaves only this step, and the later ones still run. The check that the
         // first picture is not null, after the dialog, is what ends the test itself.
         ASSERT_NE(nullptr, t.Sample);
         before = SamplePicture(t);
         choose(t, 2);  // "    papír"
         afterPaper = SamplePicture(t);
       },
       [&](CPreferencesTab& t) {
         // All steps act on the same open dialog, so the paper chosen in the first step is still
         // in force here and in the font step.
         choose(t, 5);  // "    komentář": the line "(* sample comment *)"
         afterComment = SamplePicture(t);
       },
       [&](CPreferencesTab& t) {
         previous = t.Text.TextFontHandle;
         Press(t, *t.TextFontSample);
         chosen = t.Text.TextFontHandle;
         afterFont = SamplePicture(t);
         ExpectGolden("preferences_text_sample", afterFont, 8, 0.01);
       },
       [&](CPreferencesTab& t) {
         Press(t, *t.StandardColorsButton);
         afterStandard = SamplePicture(t);
       }},
      false);
  ASSERT_FALSE(before.isNull());
  // The limits follow the size of the view. For a sample of 200 by 100 pixels, the area is 20000:
  // the paper must cover more than 10000, and the comment's ink must lie between 20 and 1000.
  const std::int64_t area = std::int64_t(before.width()) * before.height();
  // The paper fills the view behind the text.
  EXPECT_EQ(0, PixelsOf(before, paper));
  EXPECT_GT(PixelsOf(afterPaper, paper), area / 2);
  // The comment is written in its colour, nothing else is.
  EXPECT_EQ(0, PixelsOf(afterPaper, comment));
  const std::int64_t commentInk = PixelsOf(afterComment, comment);
  EXPECT_GT(commentInk, 20);
  EXPECT_LT(commentInk, area / 20);
  // A larger font: the same colours, wider and taller letters.
  ASSERT_NE(nullptr, chosen);
  ASSERT_NE(previous, chosen);
  EXPECT_FALSE(vtest::SameImage(afterComment, afterFont, 8, 0.01));
  // Larger letters put down more ink and leave less paper, so the comment's count must rise while
  // the paper's limit drops from a half to a third of the area.
  EXPECT_GT(PixelsOf(afterFont, comment), commentInk);
  EXPECT_GT(PixelsOf(afterFont, paper), area / 3);
  // "Standardní barvy": the standard colours, the chosen font kept.
  EXPECT_EQ(0, PixelsOf(afterStandard, paper));
  EXPECT_EQ(0, PixelsOf(afterStandard, comment));
  EXPECT_FALSE(vtest::SameImage(before, afterStandard, 8, 0.01));
  // Cancel: the environment kept its colours.
  EXPECT_EQ(paperBefore, ide.Settings.Text.Colors[qke_main::tcPaper]);
}

// The environment's source views paint with the text editor's record from
// the start, and with the text page's colours and font once OK takes them.
TEST_F(Preferences, TheSourceViewsTakeTheTextPageOnOK) {
  qke_main::CmainIDE& ide = *host.IDE;
  const qke_main::TTextSettings& text = ide.Settings.Text;
  // Drops the bits above the colour from a stored entry, because the editor's record holds plain
  // colours.
  const auto shown = [&](qke_main::DWORD c) { return text.Colors[c] & qke_main::kColorLowBytes; };
  // Reads the settings through a reference, so the same checks serve before the dialog and after
  // OK, when they compare with the new values.
  const auto expectRecord = [&] {
    EXPECT_EQ(text.TextFontHandle, ide.TextData.FirstFont);
    EXPECT_EQ(text.WarningFontHandle, ide.TextData.SecondFont);
    EXPECT_EQ(shown(qke_main::tcSystemKeyword), ide.TextData.Colors[2]);
    EXPECT_EQ(shown(qke_main::tcComment), ide.TextData.Highlights[0]);
    EXPECT_EQ(shown(qke_main::tcString), ide.TextData.Highlights[2]);
    EXPECT_EQ(shown(qke_main::tcError), ide.TextData.ErrorMark);
    EXPECT_EQ(shown(qke_main::tcText), ide.TextData.TextColor);
    EXPECT_EQ(shown(qke_main::tcPaper), ide.TextData.PaperColor);
  };
  expectRecord();
  ASSERT_NE(nullptr, ide.SourceView);
  // Copied by value: text refers to the live settings, whose handle changes on OK.
  const vgr::HFONT fontBefore = text.TextFontHandle;
  const QRgb paper = qRgb(0x20, 0x30, 0x40);
  // The colour must be absent from the window at first, otherwise the count at the end would prove
  // nothing.
  EXPECT_EQ(0, PixelsOf(host.Picture(), paper));
  host.ScriptDialogs({"#203040", "Courier New, 14, Normal"});
  // Through the window's command, which tells the editors after OK.
  vtest::RunWithSteps<Box>(
      [&] {
        // The fixture's Run calls ShowPreferences directly and would bypass this command. The
        // event carries the page to open in Info.
        vcore::TEvent e;
        e.Kind = qc::ekWindowCommand;
        e.Code = qc::cmPreferencesPage;
        e.Info = qke_main::DWORD(qke_dlg::ppText);
        e.Target = &ide;
        ide.ReceiveEvent(&e);
      },
      {[&](Box& b) {
         auto& t = *static_cast<CPreferencesTab*>(b.Tab);
         t.ColorList->SetSel(2);  // "    papír"
         t.ShowSelectedColor();
         t.ChangeSelectedColor();
       },
       [&](Box& b) {
         auto& t = *static_cast<CPreferencesTab*>(b.Tab);
         Press(t, *t.TextFontSample);
       },
       [](Box& b) { vtest::ClickOn(b, b.OK); }},
      ide.Owner);
  host.Settle();
  expectRecord();
  EXPECT_NE(fontBefore, text.TextFontHandle);
  EXPECT_EQ(text.TextFontHandle, ide.SourceView->GetProperFont());
  // The text page of the window is painted on the new paper.
  ide.SwitchEditor(qc::pgText, true);
  host.Settle();
  const QImage after = host.Picture();
  // Counted over the whole window but measured against the source view: the new paper must cover
  // more than half of that view's area.
  EXPECT_GT(PixelsOf(after, paper), std::int64_t(ide.SourceView->Rect.w) * ide.SourceView->Rect.h / 2);
}

TEST_F(Preferences, TheDataInspectorsPageWorksOnTheInspectorAndSavesOnlyOnOK) {
  qke_main::CmainIDE& ide = *host.IDE;
  // The window's own inspector, page 2 of its tabs.
  auto* inspector = dynamic_cast<qk_di::CDataInspector*>(ide.DataInspector);
  ASSERT_NE(nullptr, inspector);
  // Changed on the inspector before the dialog opens: the page has to show this value, and OK has
  // to carry it on to the store although no step edits it.
  inspector->settings.colorInvalid = 0x123456;
  // The same changes are made twice, first with Cancel and then with OK. The click toggles
  // autocomplete, so the second run works only if the first left it on.
  auto change = [&](CPreferencesTab& t) {
    qk_di::CDataInspectorSettings* page = t.DataInspectorsPage;
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(inspector, page->dataInspector);
    vgr::TColor text = 0, background = 0;
    page->samples[qk_di::ssInvalid]->GetColors(text, background);
    EXPECT_EQ(0x123456u, text);
    Press(t, *page->autocomplete);
    // Only the text colour is to change, but SetColors takes both, so the present background is
    // fetched first and handed back.
    page->samples[qk_di::ssRequired]->GetColors(text, background);
    page->samples[qk_di::ssRequired]->SetColors(0x00AA00, background);
  };
  // Cancel: neither the inspector nor the registry hears of it.
  Run(qke_dlg::ppInspectors, {change}, false);
  EXPECT_TRUE(inspector->settings.autocomplete);
  EXPECT_EQ(qk_dicom::kDefaultRequiredColor, inspector->settings.colorRequired);
  // A newly built settings object shows what is stored, so it tells whether Cancel kept its hands
  // off the registry.
  EXPECT_TRUE(qk_dicom::CInspectorSettings().autocomplete);
  // OK: both take the page's values.
  EXPECT_TRUE(Run(qke_dlg::ppInspectors, {change}));
  EXPECT_FALSE(inspector->settings.autocomplete);
  EXPECT_EQ(qk_dicom::kComboStylePlain, inspector->settings.comboStyle);
  EXPECT_EQ(0x00AA00u, inspector->settings.colorRequired);
  EXPECT_EQ(0x123456u, inspector->settings.colorInvalid);
  const qk_dicom::CInspectorSettings stored;
  EXPECT_FALSE(stored.autocomplete);
  EXPECT_EQ(0x00AA00u, stored.colorRequired);
  EXPECT_EQ(0x123456u, stored.colorInvalid);
}

TEST_F(Preferences, TheNewValuesReachTheSettingsStore) {
  qke_main::CmainIDE& ide = *host.IDE;
  EXPECT_TRUE(Run(qke_dlg::ppFiles, {[](CPreferencesTab& t) {
                    // A click toggles the box, so it is pressed only when unchecked; either way
                    // automatic saving ends up on.
                    if (!t.AutoSave->Checked()) Press(t, *t.AutoSave);
                    t.SaveMinutes->SetValue(7);
                    Press(t, *t.BakFiles);
                  }}));
  // The click flipped the option from a state the test does not fix, so the result is noted here
  // for comparison after reading back.
  const bool bak = (ide.Options & qc::opBakFiles) != 0;
  qk_tool::CIDERegistryScanner store;
  ASSERT_TRUE(store.Init());
  qke_main::WriteSettings(ide, store);
  // The first scanner is finished before a second one is opened for reading, so the values must
  // come from the store itself.
  store.Done();
  // A window with the defaults reads them back.
  ide.Settings.Files.SavePeriod = 1;
  ide.Settings.Files.AutoSave = false;
  // Flipped away from the stored state, so that the final check passes only if ReadSettings really
  // restores the bit.
  ide.Options ^= qc::opBakFiles;
  qk_tool::CIDERegistryScanner again;
  ASSERT_TRUE(again.Init());
  qke_main::ReadSettings(ide, again);
  again.Done();
  // Seven minutes come back as 420000 milliseconds, in place of the 1 written over them above.
  EXPECT_EQ(7u * 60000u, ide.Settings.Files.SavePeriod);
  EXPECT_TRUE(ide.Settings.Files.AutoSave);
  EXPECT_EQ(bak, (ide.Options & qc::opBakFiles) != 0);
}

}  // namespace preferences_tests
