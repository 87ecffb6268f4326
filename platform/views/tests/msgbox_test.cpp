// The framework's own message boxes, the font dialog, the printer and page
// set-up dialogs answered by the script, and the stock icons.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtest.h"
#include "golden_files.h"

using namespace qk::literals;

namespace msgbox_tests {

// Qt's own boxes and dialogs speak Czech: its translations are loaded.
TEST(QtTexts, TheButtonsOfQtsBoxesAreCzech) {
  ASSERT_TRUE(view::Init_());
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Cancel | QMessageBox::Yes);
  // Qt marks a button's shortcut letter with an ampersand in its text, so it is taken out before
  // the words are compared.
  EXPECT_EQ(QString::fromUtf8("Zrušit"), box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')));
  EXPECT_EQ(QString::fromUtf8("Ano"), box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')));
}

// Puts a script of dialog answers in a temporary file and names that file in QK_DIALOG_ANSWERS for
// as long as the object lives. The variable belongs to the whole process, so only one script may
// be alive at a time: the end of one would unset the variable for the other.
class DialogScript {
 public:
  explicit DialogScript(const std::string& lines) {
    // The number goes up with each script of the run, so no two of them share a file: the first is
    // msgbox_answers_1.txt, the second msgbox_answers_2.txt.
    static int serial = 0;
    path_ = ::testing::TempDir() + "msgbox_answers_" + std::to_string(++serial) + ".txt";
    // The unnamed stream is closed at the end of this statement, so the answers are written out
    // before the variable points at them.
    std::ofstream(path_, std::ios::binary) << lines;
    setenv("QK_DIALOG_ANSWERS", path_.c_str(), 1);
  }
  ~DialogScript() {
    // The variable goes before the file does, so it never names a file already removed.
    unsetenv("QK_DIALOG_ANSWERS");
    std::remove(path_.c_str());
  }

 private:
  std::string path_;
};

class MessageBoxes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    // A failed ASSERT_TRUE returns from this function, so the stock icons are set up only once the
    // views are.
    vstock::Init_();
  }
};

// A box left open whose owner gets a report for each button, as the boxes
// derived from it do.
class ReportingBox : public vwin::CMessageBox {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    // OK and Cancel fall in this range of codes. A command caught here is stopped and does not
    // reach the base class, which would take it as the box's answer; so the box stays open,
    // Answer() stays 0 and further buttons can be pressed.
    if (event && (event->Kind & vcore::evAnyCommand) && event->Code >= 4 && event->Code <= 6) {
      reports.push_back(event->Code);
      StopEvent(event);
      return;
    }
    vwin::CMessageBox::ReceiveEvent(event);
  }
  std::vector<std::uint32_t> reports;
};

// The centre of a box's button, in the box's frame coordinates.
void ButtonCentre(vdlg::CMessageBox& box, std::size_t index, std::int32_t& x, std::int32_t& y) {
  std::int32_t cx = 0, cy = 0;
  box.GetClientOffset(cx, cy);
  // The buttons are the box's children, left to right.
  const view::CView* b = box.Children()[index];
  // A button's rectangle counts from the client area while a click counts from the frame, hence
  // the added offset: with an offset of 4, a button at 10 that is 60 wide has its centre at 4 + 10
  // + 30 = 44. The index is not checked, so it must be below the number of buttons.
  x = cx + b->Rect.x + b->Rect.w / 2;
  y = cy + b->Rect.y + b->Rect.h / 2;
}

TEST_F(MessageBoxes, ALeftOpenBoxAnswersByItsButtonsAndKeys) {
  // Declared before the boxes, the background is destroyed after them.
  view::CBackground bg;
  // The capture has to start before Init, since that is the call that logs the text. gtest allows
  // one capture of stderr at a time, so each is fetched before the next begins.
  testing::internal::CaptureStderr();
  vwin::CMessageBox box;
  box.Init(vcore::TRect{50, 60, 0, 0}, "Upozornění"_cz, "Chyba časování!"_cz, nullptr, "Prodlužte kroky."_cz,
           vdlg::mbYesNoCancel, vstock::iconEMark);
  const std::string log = testing::internal::GetCapturedStderr();
  // Headless the text goes to the log (UTF-8), the empty line left out.
  EXPECT_NE(std::string::npos, log.find("Upozornění: Chyba časování!|Prodlužte kroky.")) << log;
  // Three lines were passed, but the null one in the middle makes no line.
  EXPECT_EQ(2u, box.Lines().size());
  bg.RegisterFirst(&box);
  box.Show();
  EXPECT_EQ(50, box.Rect.x);
  EXPECT_EQ(60, box.Rect.y);
  std::int32_t x = 0, y = 0;
  ButtonCentre(box, 1, x, y);  // Yes, No, Cancel: the second is No
  vtest::Click(&box, x, y);
  // The answer can still be read after the box has closed: the click only hides it, and it lives
  // on until Done().
  EXPECT_EQ(vdlg::cmNo, box.Answer());
  EXPECT_FALSE(box.IsVisible());

  // Keys: Escape cancels, Enter presses the default button.
  struct Case {
    std::uint32_t buttons, defaultButton, key, answer;
  };
  // Escape takes Cancel where the box has it, No where there is only Yes and No, and OK where that
  // is the sole button. The default button is counted from zero, so 1 in a Yes/No box is No, and
  // Enter answers cmNo there.
  for (const Case& c : {Case{vdlg::mbYesNoCancel, 0, vcore::VK_ESCAPE, vdlg::cmCancel},
                        Case{vdlg::mbYesNo, 0, vcore::VK_ESCAPE, vdlg::cmNo},
                        Case{vdlg::mbOK, 0, vcore::VK_ESCAPE, vdlg::cmOK},
                        Case{vdlg::mbYesNo, 1, vcore::VK_RETURN, vdlg::cmNo},
                        Case{vdlg::mbOKCancel, 0, vcore::VK_RETURN, vdlg::cmOK}}) {
    vwin::CMessageBox k;
    k.Init(vcore::TRect{10, 10, 0, 0}, "t", "line", nullptr, nullptr, c.buttons, nullptr, c.defaultButton);
    bg.RegisterFirst(&k);
    k.Show();
    k.Select();
    vtest::KeyPress(&k, c.key, 0);
    EXPECT_EQ(c.answer, k.Answer()) << c.buttons << " " << c.key;
    k.Done();
  }
  box.Done();
}

TEST_F(MessageBoxes, ADerivedBoxTurnsItsButtonsIntoReports) {
  view::CBackground bg;
  testing::internal::CaptureStderr();
  ReportingBox box;
  box.Init(vcore::TRect{0, 0, 0, 0}, "t", "a", "b", "c", vdlg::mbOKCancel, vstock::iconInfo);
  testing::internal::GetCapturedStderr();
  bg.RegisterFirst(&box);
  box.Show();
  std::int32_t x = 0, y = 0;
  ButtonCentre(box, 0, x, y);
  vtest::Click(&box, x, y);
  // The same box can be clicked again because the first command was swallowed and did not close
  // it.
  ButtonCentre(box, 1, x, y);
  vtest::Click(&box, x, y);
  EXPECT_EQ((std::vector<std::uint32_t>{vdlg::cmOK, vdlg::cmCancel}), box.reports);
  EXPECT_EQ(0u, box.Answer());
  EXPECT_TRUE(box.IsVisible());
  // The box is as wide as its widest line needs and holds its icon.
  std::int32_t iw = 0, ih = 0;
  vgr::GetIconSize(vstock::iconInfo, iw, ih);
  std::int32_t cw = 0, chh = 0;
  box.GetClientSize(cw, chh);
  EXPECT_GT(chh, ih);
  box.Done();
}

TEST_F(MessageBoxes, ModalBoxesAnswerFromTheScriptHeadless) {
  struct Case {
    const char* script;
    std::uint32_t buttons, defaultButton, answer;
  };
  int n = 0;
  // An empty answer presses the default button: index 1 of Yes/No gives No, index 0 of
  // Yes/No/Cancel gives Yes. An "ok" given to a box without an OK button comes back as Yes.
  for (const Case& c : {Case{"no", vdlg::mbYesNo, 0, vdlg::cmNo}, Case{"", vdlg::mbYesNo, 1, vdlg::cmNo},
                        Case{"", vdlg::mbYesNoCancel, 0, vdlg::cmYes}, Case{"ok", vdlg::mbYesNo, 0, vdlg::cmYes},
                        Case{"cancel", vdlg::mbOKCancel, 0, vdlg::cmCancel}}) {
    // The numbered spare entry makes each script a different string, even where the first answer
    // is empty both times: ",unused2" and ",unused3". One box takes one answer, so the spare is
    // not reached.
    const std::string script = std::string(c.script) + ",unused" + std::to_string(++n);
    setenv("QK_MSGBOX_ANSWERS", script.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.answer, vdlg::DoMessageBox2(nullptr, "PDT", "/cesta/soubor.par"_cz, "Chyba při čtení"_cz, nullptr,
                                            c.buttons, vstock::iconStop, c.defaultButton))
        << c.script;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("Chyba při čtení")) << log;
  }
  setenv("QK_MSGBOX_ANSWERS", "yes,unusedP", 1);
  testing::internal::CaptureStderr();
  // One word of 400 letters has no space to break at. Finding it whole in the log shows that the
  // log gets the text without line breaks put into it.
  const std::string longText(400, 'x');
  EXPECT_EQ(vdlg::cmYes, vdlg::DoParagraphMessageBox(nullptr, "Upozornění"_cz, ("Začátek " + longText).c_str(),
                                                     vstock::iconEMark, vdlg::mbYesNo));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(longText));
  // The variable would otherwise outlive this test and answer the boxes of later ones.
  unsetenv("QK_MSGBOX_ANSWERS");
}

TEST_F(MessageBoxes, ABoxLooksAsItsGolden) {
  view::CBackground bg;
  testing::internal::CaptureStderr();
  vwin::CMessageBox box;
  // The last argument makes the second button, No, the default one, so the picture covers a
  // default other than the first.
  box.Init(vcore::TRect{20, 20, 0, 0}, "Upozornění"_cz, "Chyba databáze - ztráta spojení."_cz,
           "Mód prohlížení bude ukončen."_cz, nullptr, vdlg::mbYesNoCancel, vstock::iconEMark, 1);
  testing::internal::GetCapturedStderr();
  bg.RegisterFirst(&box);
  box.Show();
  ExpectGolden("message_box", vtest::WindowImage(&box), 48, 0.02);
  box.Done();
}

TEST_F(MessageBoxes, AParagraphWrapsToTheBoxWidth) {
  vdlg::CMessageBox shortBox, longBox;
  shortBox.InitParagraph(vcore::TRect{}, "t", "Krátký text.");
  std::string text;
  for (int i = 0; i < 40; ++i) text += "slovo ";
  longBox.InitParagraph(vcore::TRect{}, "t", text.c_str());
  // The width does not follow the text, so 40 words of 6 characters each, 240 in all, can only
  // make the box taller: by three text lines or more over the short one.
  EXPECT_EQ(shortBox.Rect.w, longBox.Rect.w);
  EXPECT_GE(longBox.Rect.h, shortBox.Rect.h + 3 * vgr::GetTextD(vgr::MessageFont()));
  shortBox.Done();
  longBox.Done();
}

TEST_F(MessageBoxes, FontDialogTakesTheApplicationsFontText) {
  struct Case {
    const char* answer;
    const char* face;      // null: cancelled
    std::int32_t weight;
    bool italic, underline;
    vgr::TColor color;
  };
  // The colour goes in as the dialog's starting value and is also preset in the result, so a
  // cancelled dialog can be seen to leave it alone.
  const vgr::TColor start = vgr::MakeRGB(1, 2, 3);
  // An answer needs a face, a numeric size and known style words. A bracketed part after the face
  // is dropped from its name, "bolditalic" sets both traits, "italic" alone leaves the weight
  // normal, and only a # value changes the colour. An unknown style, a size in words, a face alone
  // and an empty line all count as cancelled.
  const Case cases[] = {
      {"Arial, 12, bold", "Arial", vgr::fwBold, false, false, start},
      {"Courier New(EASTEUROPE), 10, normal, italic, underline", "Courier New", vgr::fwNormal, true, true, start},
      {"Times New Roman, 14, bolditalic, #FF0000", "Times New Roman", vgr::fwBold, true, false, vgr::MakeRGB(255, 0, 0)},
      {"Tahoma, 9(300), italic", "Tahoma", vgr::fwNormal, true, false, start},
      {"cancel", nullptr, 0, false, false, start},
      {"Arial, 12, fancy", nullptr, 0, false, false, start},
      {"Arial, twelve, bold", nullptr, 0, false, false, start},
      {"Arial", nullptr, 0, false, false, start},
      {"", nullptr, 0, false, false, start},
  };
  std::string script;
  // Each GetFont call takes the next line, so the script is written in the order in which the
  // table is walked below; the empty answer still fills a line of its own.
  for (const Case& c : cases) script += std::string(c.answer) + "\n";
  DialogScript s(script);
  for (const Case& c : cases) {
    vgr::HFONT chosen = nullptr;
    vgr::TColor color = start;
    const std::uint32_t r =
        vdlg::GetFont(nullptr, 0, vgr::DefaultFont(), start, true, true, true, nullptr, chosen, color);
    if (!c.face) {
      EXPECT_EQ(vdlg::cmCancel, r) << c.answer;
      EXPECT_EQ(nullptr, chosen);
      EXPECT_EQ(start, color);
      // Nothing is released on this path, as a cancelled dialog hands out no font.
      continue;
    }
    ASSERT_EQ(vdlg::cmOK, r) << c.answer;
    vgr::TFontInfoEx info;
    ASSERT_TRUE(vgr::GetFontInfoEx(chosen, info));
    EXPECT_STREQ(c.face, info.FaceName) << c.answer;
    EXPECT_EQ(c.weight, info.Weight) << c.answer;
    EXPECT_EQ(c.italic, info.Italic != 0) << c.answer;
    EXPECT_EQ(c.underline, info.Underline != 0) << c.answer;
    EXPECT_EQ(c.color, color) << c.answer;
    vgr::ReleaseFont(chosen);
  }
  bool hasColor = false;
  vgr::TColor color = 0;
  // Keywords and standard faces are the framework's fonts.
  EXPECT_EQ(vgr::FixedFont(), vdlg::FontFromText("font_monospaced", hasColor, color));
  vgr::TFontInfo stock;
  vgr::HFONT times = vdlg::FontFromText("TIMES, 12, bold", hasColor, color);
  // GetFontInfo knows the standard families only: it takes Times, even in capitals, and refuses
  // Arial below, although GetFontInfoEx above describes Arial too.
  EXPECT_TRUE(vgr::GetFontInfo(times, stock));
  EXPECT_EQ(vgr::ffTimes, stock.Family);
  vgr::ReleaseFont(times);
  vgr::HFONT arial = vdlg::FontFromText("Arial, 12, bold", hasColor, color);
  EXPECT_FALSE(vgr::GetFontInfo(arial, stock));  // not a standard face
  vgr::ReleaseFont(arial);
}

TEST_F(MessageBoxes, PrinterAndPageSetUpTakeTheirScriptedAnswers) {
  vgr::TPrintParam p;
  p.Unit = 2;  // centimetres: margins in thousandths of a centimetre
  for (std::int32_t& m : p.Margin) m = 1500;
  // The printer and page dialogs read the same script, a line a call: the first two lines go to
  // the printer set-up, the other five to the page set-up. A call added or moved below shifts
  // every later answer.
  DialogScript s("/tmp/out.pdf\ncancel\nlandscape, 10, 20, 5.5, 0\nportrait\nsideways\nlandscape, 1, 2\n"
                 "landscape, 1, 2, 3, -4\n");
  EXPECT_EQ(vdlg::cmOK, vdlg::DoPrinterSetup(nullptr, &p));
  EXPECT_EQ("/tmp/out.pdf", p.FileName);
  EXPECT_EQ(vdlg::cmCancel, vdlg::DoPrinterSetup(nullptr, &p));
  EXPECT_EQ("/tmp/out.pdf", p.FileName);
  EXPECT_EQ(vdlg::cmOK, vdlg::DoPageSetup(nullptr, &p));
  EXPECT_TRUE(p.Options & vgr::poLandscape);
  // Scripted margins are in millimetres and are converted to the unit of the parameters: 10 mm is
  // 1 cm, or 1000 thousandths, and 5.5 mm becomes 550.
  EXPECT_EQ(1000, p.Margin[0]);
  EXPECT_EQ(2000, p.Margin[1]);
  EXPECT_EQ(550, p.Margin[2]);
  EXPECT_EQ(0, p.Margin[3]);
  EXPECT_EQ(vdlg::cmOK, vdlg::DoPageSetup(nullptr, &p));  // the margins stay
  EXPECT_FALSE(p.Options & vgr::poLandscape);
  EXPECT_EQ(2000, p.Margin[1]);
  for (int i = 0; i < 3; ++i) {  // no orientation, three margins, a negative one
    EXPECT_EQ(vdlg::cmCancel, vdlg::DoPageSetup(nullptr, &p)) << i;
    // Two of these answers begin with a valid "landscape", yet the page stays portrait: a faulty
    // answer changes nothing, not even by its good part.
    EXPECT_FALSE(p.Options & vgr::poLandscape);
    EXPECT_EQ(1000, p.Margin[0]);
  }
  // The seven lines are used up by now, and there are no parameters to fill either: the answer is
  // Cancel.
  EXPECT_EQ(vdlg::cmCancel, vdlg::DoPageSetup(nullptr, nullptr));
}

TEST_F(MessageBoxes, StockIconsHaveTheirSizesAndGreyTwins) {
  struct Pair {
    vgr::TIcon normal, grey;
  };
  const Pair pairs[] = {
      {vstock::siconNew, vstock::siconGNew},           {vstock::siconOpen, vstock::siconGOpen},
      {vstock::siconSave, vstock::siconGSave},         {vstock::siconPrinter, vstock::siconGPrinter},
      {vstock::siconCut, vstock::siconGCut},           {vstock::siconCopy, vstock::siconGCopy},
      {vstock::siconPaste, vstock::siconGPaste},       {vstock::siconDelete, vstock::siconGDelete},
      {vstock::siconFind, vstock::siconGFind},         {vstock::siconFindNext, vstock::siconGFindNext},
      {vstock::siconReplace, vstock::siconGReplace},   {vstock::siconFontSelect, vstock::siconGFontSelect},
      {vstock::siconDirBrowse, vstock::siconGDirBrowse}, {vstock::siconFileBrowse, vstock::siconGFileBrowse},
  };
  for (const Pair& p : pairs) {
    // These checks stop the test at a missing icon, since the handles are used right after.
    ASSERT_NE(p.normal, nullptr);
    ASSERT_NE(p.grey, nullptr);
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(p.normal, w, h);
    EXPECT_EQ(16, w);
    EXPECT_EQ(16, h);
    const vgr::TImage* n = vgr::IconImage(p.normal);
    const vgr::TImage* g = vgr::IconImage(p.grey);
    ASSERT_NE(n, nullptr);
    ASSERT_NE(g, nullptr);
    // The images are compared by their contents, so a twin that merely copied the normal icon
    // under another handle would fail.
    EXPECT_FALSE(*n == *g);  // the twin is drawn lighter
  }
  for (vgr::TIcon i : {vstock::siconLBCheck0, vstock::siconLBCheck1}) ASSERT_NE(i, nullptr);
  for (vgr::TIcon i : {vstock::iconEMark, vstock::iconQMark, vstock::iconInfo, vstock::iconStop}) {
    ASSERT_NE(i, nullptr);
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(i, w, h);
    EXPECT_EQ(32, w);
    EXPECT_EQ(32, h);
  }
}

TEST_F(MessageBoxes, AnAboutBoxKeepsItsEmptyLineAndAnswersOK) {
  // With no scripted answers set, the about box must come to OK by itself.
  unsetenv("QK_MSGBOX_ANSWERS");
  testing::internal::CaptureStderr();
  // Unlike in a message box, the null line is kept here as an empty one, and the log separates the
  // lines by line breaks instead of "|".
  EXPECT_EQ(vdlg::cmOK, vdlg::DoAboutBox(nullptr, "O produktu"_cz, "Produkt", "verze 1.00", nullptr,
                                         "Všechna práva vyhrazena."_cz, vstock::iconInfo));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("Produkt\nverze 1.00\n\nVšechna práva vyhrazena."))
      << log;
  vdlg::CMessageBox box;
  testing::internal::CaptureStderr();
  // An empty string counts as a line as well: three lines, joined by Text() with an empty one in
  // the middle.
  box.InitLines(vcore::TRect{}, "T", {"a", "", "b"});
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(3u, box.Lines().size());
  EXPECT_EQ("a\n\nb", box.Text());
  box.Done();
}

}  // namespace msgbox_tests

namespace msgbox_tests {

// A box placed at a point answers as any box does: headless its text goes
// to the log and the script gives the answer, the next box takes the next
// one.
TEST_F(MessageBoxes, APlacedBoxAnswersFromTheScriptAndLogsItsText) {
  // The answers are taken from left to right, one for each box, across separate calls.
  setenv("QK_MSGBOX_ANSWERS", "no,yes", 1);
  testing::internal::CaptureStderr();
  const std::uint32_t first = vdlg::DoMessageBoxAt(nullptr, 120, 300, "Upozornění"_cz, "Smazat x?", nullptr,
                                                   nullptr, vdlg::mbYesNo, vdlg::miQuestion);
  const std::uint32_t second = vdlg::DoMessageBoxAt(nullptr, 0, 0, "T", "again", nullptr, nullptr, vdlg::mbYesNo);
  const std::string log = testing::internal::GetCapturedStderr();
  unsetenv("QK_MSGBOX_ANSWERS");
  EXPECT_EQ(vdlg::cmNo, first);
  EXPECT_EQ(vdlg::cmYes, second);
  EXPECT_NE(std::string::npos, log.find("Smazat x?")) << log;
  EXPECT_NE(std::string::npos, log.find("Upozornění")) << log;
}

}  // namespace msgbox_tests
