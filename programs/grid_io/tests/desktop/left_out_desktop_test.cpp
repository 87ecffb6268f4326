// The editor at a real desktop (label desktop), with and without a window
// manager: sheetwright started on a private X display with a CSV file of
// more rows than the table holds asks its code page (answered by a click
// on OK), then shows the warning box that counts the rows left out (its
// picture taken), which Return closes through the X server; the window
// then shows the file as opened, under its name. A dBase file opened with
// OK in its code-page question (Kamenický, the first choice) holds its
// text converted; saved under another dBase name it is asked again, and
// Cancel ("Storno", as the box's golden picture shows) writes nothing while
// "Bez konverze" writes the converted text as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "desktop_fixture.h"
#include "pictures.h"

namespace {

namespace fs = std::filesystem;

class LeftOutDesktop : public desktop::CDesktopTest {};

// The middles of the code-page box's buttons in the box's window (below
// the box's own caption, at the right of its choices): OK, "Bez konverze"
// and, when saving, Cancel.
constexpr int kOkX = 185, kOkY = 37, kNoConversionY = 67, kCancelY = 97;

// A click on a button of the code-page question, which then closes.
bool AnswerCodePage(const desktop::CDisplay& x, const desktop::CProgram& p, int buttonY) {
  const desktop::TWindow question = x.WaitWindow("^Konverze", p.Pid());
  const auto g = question != 0 && x.WaitSteady(question) ? x.Geometry(question) : std::nullopt;
  return g && x.Activate(question) && x.Click(g->X + kOkX, g->Y + buttonY) && x.WaitNoWindow("^Konverze", p.Pid());
}

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(LeftOutDesktop, ALongCsvFileOpensWithAWarningOfTheRowsLeftOut) {
  const fs::path file = Folder / "long.csv";
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 1; i <= 8200; ++i) out << i << "\r\n";
  }
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file.string()}, {{"QK_HOME", (Folder / "home").string()}});
  // The code-page question, answered by a click on its OK button.
  ASSERT_TRUE(AnswerCodePage(X, sw, kOkY)) << sw.Err();
  // The warning box (the count it shows is the plug-in's, tested beside
  // the CSV reader).
  const desktop::TWindow box = X.WaitWindow("^Upozorn", sw.Pid());
  ASSERT_NE(0u, box) << sw.Err();
  EXPECT_TRUE(X.ScreenshotWindow(box, Folder / "box.png"));
  X.Activate(box);
  ASSERT_TRUE(X.Key("Return"));
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - long\\.csv", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  // Shown in a window, not written to the log as a headless box is.
  EXPECT_EQ(std::string::npos, sw.Err().find("Tabulka")) << sw.Err();
}

TEST_P(LeftOutDesktop, TheDBaseCodePageQuestionConvertsOnOpenAndCancelSavesNothing) {
  // One text field of 8 and one record: "čaj" in Kamenický (0x87 is č).
  const std::string field = std::string("NAME") + std::string(7, '\0') + "C" + std::string(4, '\0') + "\x08" +
                            std::string(15, '\0');
  const std::string header = std::string("\x03\x69\x03\x0F\x01\0\0\0\x41\0\x09\0", 12) + std::string(20, '\0');
  const std::string original = "\x87" "aj     ";
  const fs::path file = Folder / "tea.DBF";
  {
    std::ofstream out(file, std::ios::binary);
    out << header << field << '\x0D' << ' ' << original << '\x1A';
  }
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file.string()}, {{"QK_HOME", (Folder / "home").string()}});
  ASSERT_TRUE(AnswerCodePage(X, sw, kOkY)) << sw.Err();
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - tea\\.DBF", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  // Ctrl+S of an imported table asks for a name: another dBase file. Its
  // code-page question's Cancel writes nothing, "Bez konverze" writes the
  // text as the table holds it, in code page 1250 (0xE8 is č).
  const fs::path copy = Folder / "copy.DBF";
  for (const int button : {kCancelY, kNoConversionY}) {
    ASSERT_TRUE(X.Activate(w));
    ASSERT_TRUE(X.Key("ctrl+s"));
    const desktop::TWindow name = X.WaitWindow("^Uložit soubor jako$", sw.Pid());
    ASSERT_NE(0u, name) << sw.Err();
    ASSERT_TRUE(X.WaitSteady(name) && X.Activate(name));
    ASSERT_TRUE(X.Type(copy.filename().string()));
    ASSERT_TRUE(X.Key("Return"));
    if (button == kCancelY) {
      // The question's buttons read as the rest of the system: OK, "Bez
      // konverze" and "Storno" (its golden picture).
      const desktop::TWindow question = X.WaitWindow("^Konverze", sw.Pid());
      ASSERT_NE(0u, question) << sw.Err();
      const QImage shown = desktop_test::SettledWindow(X, question, Folder / "code_page_save.png")
                               .convertToFormat(QImage::Format_RGB32);
      const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / "code_page_save.png";
      if (const char* u = std::getenv("QK_UPDATE_GOLDEN"); u && std::string(u) == "1")
        shown.save(QString::fromStdString(golden.string()));
      const QImage want = QImage(QString::fromStdString(golden.string())).convertToFormat(QImage::Format_RGB32);
      ASSERT_FALSE(want.isNull()) << "missing golden " << golden;
      EXPECT_EQ(want, shown) << "see " << (Folder / "code_page_save.png");
    }
    ASSERT_TRUE(AnswerCodePage(X, sw, button)) << sw.Err();
    if (button == kCancelY) {
      EXPECT_FALSE(fs::exists(copy));
    }
  }
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::exists(copy); })) << sw.Err();
  const std::string saved = FileBytes(copy);
  EXPECT_NE(std::string::npos, saved.find("\xE8" "aj")) << sw.Err();
  EXPECT_EQ(std::string::npos, saved.find(original.substr(0, 3)));
}

QK_DESKTOP_CASES(LeftOutDesktop);

}  // namespace
