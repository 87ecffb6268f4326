// File and directory dialogs answered by the dialog script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "qk/cp1250.h"
#include "views/vcolor.h"
#include "views/vdlg.h"
#include "views/view.h"

using namespace qk::literals;

namespace dialog_tests {

// Points the dialog script at a file with the given lines for one test.
class ScriptFile {
 public:
  explicit ScriptFile(const std::string& lines) : path_(::testing::TempDir() + "dialog_answers.txt") {
    std::ofstream(path_, std::ios::binary) << lines;
    setenv("QK_DIALOG_ANSWERS", path_.c_str(), 1);
  }
  ~ScriptFile() { unsetenv("QK_DIALOG_ANSWERS"); }

 private:
  std::string path_;
};

class Dialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(Dialogs, PathDialogsGiveScriptedPathsAsChosenAndCancelOtherwise) {
  ASSERT_TRUE(view::IsHeadless());
  const std::string czech = "/data/Příliš žluťoučký.txt"_cz;
  ScriptFile script(czech + "\ncancel\n/a/much/too/long/path/for/the/buffer\n/srv/projekt\n\n");
  vdlg::CMaskListElem texts;
  std::strcpy(texts.Mask, "*.txt;*.log");
  std::strcpy(texts.Comment, "Texty");

  char name[260] = "*.txt";
  EXPECT_EQ(vdlg::cmOK, vdlg::GetInFileName(nullptr, "Otevřít"_cz, 259, name, &texts, 1));
  EXPECT_EQ(czech, name);

  std::strcpy(name, "*.par");
  EXPECT_EQ(vdlg::cmCancel, vdlg::GetOutFileName(nullptr, "Uložit"_cz, 259, name, nullptr, 1));
  EXPECT_STREQ("*.par", name);

  char small[11] = "start";
  EXPECT_EQ(vdlg::cmCancel, vdlg::GetOutFileName(nullptr, "Uložit"_cz, 10, small));
  EXPECT_STREQ("start", small);

  char dir[260] = "/";
  EXPECT_EQ(vdlg::cmOK, vdlg::GetDirName(nullptr, "Výběr adresáře"_cz, "Adresář"_cz, 259, dir));
  EXPECT_STREQ("/srv/projekt", dir);

  // An empty line, then nothing left: both cancel.
  EXPECT_EQ(vdlg::cmCancel, vdlg::GetDirName(nullptr, "x", nullptr, 259, dir));
  EXPECT_EQ(vdlg::cmCancel, vdlg::GetInFileName(nullptr, "x", 259, name));
  EXPECT_STREQ("/srv/projekt", dir);
}

TEST_F(Dialogs, ColourChoiceTakesTheScriptedColourAndKeepsTheOldOneOtherwise) {
  ScriptFile script("#1A2B3C\ncancel\n#12345\nred\n#GG0000\n");
  vgr::TColor c = vgr::MakeRGB(1, 2, 3);
  EXPECT_EQ(vdlg::cmOK, vcolor::DoColorBoxPopUp(10, 10, c));
  EXPECT_EQ(vgr::MakeRGB(0x1A, 0x2B, 0x3C), c);
  for (int i = 0; i < 5; ++i) {  // cancel, three answers that are no colour, none left
    EXPECT_EQ(vdlg::cmCancel, vcolor::DoColorBoxPopUp(10, 10, c)) << i;
    EXPECT_EQ(vgr::MakeRGB(0x1A, 0x2B, 0x3C), c);
  }
}

TEST_F(Dialogs, TheIconPaletteGivesTheChosenFileAndItsFolderAndKeepsBothOnCancel) {
  ScriptFile script("/icons/set/gauge.ico\ncancel\nbare.ico\n");
  char dir[64] = "/start";
  char name[64] = "*.ico";
  std::int32_t first = 0, selected = 0, columns = 8, size = 40;
  EXPECT_EQ(vdlg::cmOK, vdlg::DoIconPalette({}, nullptr, 0, 63, dir, 63, name, first, selected, columns, size));
  EXPECT_STREQ("/icons/set/gauge.ico", name);
  EXPECT_STREQ("/icons/set", dir);
  EXPECT_EQ(8, columns);
  EXPECT_EQ(40, size);
  EXPECT_EQ(vdlg::cmCancel, vdlg::DoIconPalette({}, nullptr, 0, 63, dir, 63, name, first, selected, columns, size));
  EXPECT_STREQ("/icons/set/gauge.ico", name);
  // A name without a folder leaves the folder as it was.
  EXPECT_EQ(vdlg::cmOK, vdlg::DoIconPalette({}, nullptr, 0, 63, dir, 63, name, first, selected, columns, size));
  EXPECT_STREQ("bare.ico", name);
  EXPECT_STREQ("/icons/set", dir);
  // A choice that does not fit the buffers changes nothing.
  ScriptFile tooLong("/a/folder/name/much/longer/than/the/eight/characters.ico\n");
  char small[9] = "x.ico";
  EXPECT_EQ(vdlg::cmCancel, vdlg::DoIconPalette({}, nullptr, 0, 63, dir, 8, small, first, selected, columns, size));
  EXPECT_STREQ("x.ico", small);
}

}  // namespace dialog_tests
