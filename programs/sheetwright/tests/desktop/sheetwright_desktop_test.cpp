// The editor at a real desktop (label desktop): sheetwright started on a
// private X display with a table file as its argument opens it (its name
// in the window's title), saves it by its File menu's Ctrl+S and ends by
// Alt+F4, both pressed through the X server; its window equals its golden
// picture; and what it wrote to the registry store of its home folder
// reads back: the file on top of the recent list, undo size 16. And cells
// edited by real keys and the mouse (a typed formula and number, a block
// marked by a drag and filled by its handle; a text typed into the edit
// line, one put back by Escape, a column widened by its header's border)
// are in the saved file. A stop signal keeps an unsaved edit in the
// recovery file, a number still being typed too, and ends cleanly with
// the function list open; a resize from outside lays the headers and tabs
// out; a file that holds no table says why; the open dialog lists table
// and CSV files, the save dialog under each type only its files; a refused
// formula asks why and Escape cancels it; Ctrl+Home goes to A1; the window
// moves by its title bar and sizes by its frame. On a long CSV file cut at
// its opening, Ctrl+End goes to the last filled cell, the row header shows
// four-digit numbers whole, Ctrl+N then Escape keeps the file, and a save
// over the file warns of the rows it loses; a save a read-only folder or a
// full disk refuses says why (of a CSV file too) and leaves the table
// changed (Alt+F4 asks, a stop signal keeps the edit); a save over a file
// another program changed asks first.
#include <gtest/gtest.h>

#include <signal.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "desktop_fixture.h"
#include "frames.h"
#include "dv_grid/tableview.h"
#include "pdf_text.h"
#include "pictures.h"
#include "refusing_folder.h"
#include "sheetwright/mainview.h"
#include "utilkit/regscan.h"
#include "utilkit/sysmsg.h"
#include "views/view.h"
#include "w32/codepage.h"
#include "w32/errors.h"

namespace {

namespace fs = std::filesystem;

class SheetwrightDesktop : public desktop::CDesktopTest {
 protected:
  // The picture without the status bar's file name, which names the
  // test's own folder.
  static QImage WithoutFileName(QImage picture) {
    constexpr int kStatusH = 24, kFrame = 3;
    const int x = picture.width() * 65 / 100;
    for (int y = picture.height() - kStatusH; y < picture.height() - kFrame; ++y)
      for (int i = x; i < picture.width() - kFrame; ++i) picture.setPixel(i, y, 0xFF000000u);
    return picture;
  }
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  // Whether most of n points of a row from x0 on show a header's grey face.
  static bool HeaderFace(const QImage& p, int x0, int y, int n) {
    int grey = 0;
    for (int x = x0; x < x0 + n; ++x) grey += qGray(p.pixel(x, y)) > 150 && qGray(p.pixel(x, y)) < 235;
    return grey > n / 2;
  }
  // A CSV file of 9000 lines, opened: its code page question and the
  // warning about the rows left out (the table takes 8192) answered by
  // Return; the window focused.
  void OpenLongCsv(desktop::CProgram*& sw, desktop::TWindow& w) {
    LongCsv = Folder / "long.csv";
    {
      std::ofstream out(LongCsv, std::ios::binary);
      for (int i = 1; i <= 9000; ++i) out << i << ";" << i << "\r\n";
    }
    sw = &Start(QK_SHEETWRIGHT, {LongCsv.string()}, {{"QK_HOME", (Folder / "home").string()}});
    for (const char* box : {"^Konverze kódu$", "^Upozornění$"}) ASSERT_NO_FATAL_FAILURE(AnswerBox(*sw, box, "Return"));
    w = X.WaitWindow("^Sheetwright - long\\.csv", sw->Pid());
    ASSERT_NE(0u, w) << sw->Err();
    ASSERT_TRUE(X.Activate(w));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
  }
  // The box of the program named so, focused, answered by keys.
  void AnswerBox(desktop::CProgram& sw, const char* name, const char* keys) {
    const desktop::TWindow b = X.WaitWindow(name, sw.Pid());
    ASSERT_NE(0u, b) << name << sw.Err();
    ASSERT_TRUE(X.WaitSteady(b));
    ASSERT_TRUE(X.Activate(b));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == b; }));
    ASSERT_TRUE(X.Key(keys));
    ASSERT_TRUE(X.WaitNoWindow(name, sw.Pid())) << name;
  }
  fs::path LongCsv;
  // Whether the status bar's change field ("Změna", its fourth, from 310
  // points on) shows text, in a picture of the screen with the window's
  // client area at g (the status bar along its bottom, inside the frame).
  static bool ChangeMarked(const QImage& p, const desktop::TRect& g) {
    constexpr int kStatusH = 24, kFrame = 4, kFieldX0 = 310, kFieldX1 = 380, kInset = 5;
    for (int y = g.Y + g.Height - kStatusH + kInset; y < g.Y + g.Height - kInset; ++y)
      if (desktop_test::TextOnRow(p, y, g.X + kFrame + kFieldX0 + kInset, g.X + kFrame + kFieldX1 - kInset)) return true;
    return false;
  }
  // The number in a cell of a table file's first layer (-1 when the file
  // does not open or the cell is empty); the name as the shell gives it.
  static double CellNumber(const fs::path& file, int row, int col) {
    dv_grid::CTableView back;
    back.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    char err[256] = {};
    double n = -1;
    const std::string name = w32::Utf8ToCp1250(file.string());
    if (back.Open(std::uint32_t(name.size()) - 1, name.c_str(), 255, err) &&
        back.PDTA->ReadLayerElem(1, row, col))
      n = gr_dta::ItemReal(back.PDTA->item);
    back.Done();
    return n;
  }
  // A table file with one number in A1, written here (headless), as
  // another program writes it.
  static void WriteTable(const std::string& file, double number) {
    dv_grid::CTableView v;
    v.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    v.PDTA->ReadLayerElem(1, 0, 0);
    v.PDTA->item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(v.PDTA->item, number);
    v.PDTA->PutElem();
    char err[256] = {};
    EXPECT_TRUE(v.Save(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
    v.Done();
  }
  // The table file of the tests, 42 in A1; dated ten seconds back, so
  // that the program's save gives it a time of its own however coarse the
  // file system's clock.
  std::string MakeTable() {
    const std::string file = (Folder / "table.TBW").string();
    WriteTable(file, 42);
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(10));
    return file;
  }
};

TEST_P(SheetwrightDesktop, OpensSavesAndRemembersItsFile) {
  const std::string file = MakeTable();
  const fs::path home = Folder / "home";
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", home.string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  X.Activate(w);
  // The window as it opened, once two pictures in a row agree.
  const fs::path shot = Folder / "window.png";
  QImage picture, last;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    if (!X.ScreenshotWindow(w, shot)) return false;
    picture = QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
    const bool settled = !picture.isNull() && picture.width() > 0 && picture == last;
    last = picture;
    return settled;
  }));
  // The client area is the same with and without a window manager.
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / "window.png";
  if (const char* u = std::getenv("QK_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    fs::create_directories(golden.parent_path());
    picture.save(QString::fromStdString(golden.string()));
  }
  const QImage want = QImage(QString::fromStdString(golden.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(want.isNull()) << "missing golden " << golden;
  EXPECT_EQ(WithoutFileName(want), WithoutFileName(picture)) << "see " << shot;
  // Ctrl+S saves the file again; Alt+F4 ends the program.
  const auto before = fs::last_write_time(file);
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::last_write_time(file) != before; })) << sw.Err();
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
  // The registry store of its home folder.
  setenv("QK_HOME", home.c_str(), 1);
  const std::string path = sheetwright::SettingsPath();
  vscan::CRegScannerA s;
  ASSERT_TRUE(s.Init(0, nullptr, qk::DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
  ASSERT_TRUE(s.SetSection(8, "pick list"));
  char first[260] = {};
  EXPECT_TRUE(s.GetKeyStr(5, "file_1", 259, first));
  EXPECT_EQ(file, first);
  s.SetRootSection();
  ASSERT_TRUE(s.SetSection(3, "main"));
  qk::DWORD undo = 0;
  EXPECT_TRUE(s.GetKeyCard(8, "undo size", undo));
  EXPECT_EQ(16u, undo);
  s.Done();
  // The file reads back with its number.
  dv_grid::CTableView back;
  back.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
  char err[256] = {};
  ASSERT_TRUE(back.Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  ASSERT_TRUE(back.PDTA->ReadLayerElem(1, 0, 0));
  EXPECT_EQ(42, gr_dta::ItemReal(back.PDTA->item));
  back.Done();
}

// The table view's place in the window's client area, as its golden
// picture shows it (the window's own title bar, the menu and the tool box
// above it, whose two rows of tools take four at the window's first
// width), and its cells: columns of 56 and rows of 17 pixels, the grid
// line first.
constexpr int kViewX = 40, kViewY = 179, kColW = 56, kRowH = 17;
// The column header's middle above the cells, and a point inside the edit
// line's box (the tool box's third row).
constexpr int kHeadY = kViewY - 9;
constexpr int kEditBoxX = 300, kEditBoxY = 149;

TEST_P(SheetwrightDesktop, EditsCellsByKeysAndTheMouseAndSavesThem) {
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  X.Activate(w);
  const std::optional<desktop::TRect> g = X.Geometry(w);
  ASSERT_TRUE(g.has_value());
  auto x = [&](int col) { return g->X + kViewX + kColW * col + kColW / 2; };
  auto y = [&](int row) { return g->Y + kViewY + kRowH * row + kRowH / 2; };
  // B1 clicked, a formula typed into it; A2 clicked, a number typed.
  ASSERT_TRUE(X.Click(x(1), y(0)));
  ASSERT_TRUE(X.Type("=A1+1"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.Click(x(0), y(1)));
  ASSERT_TRUE(X.Type("44"));
  ASSERT_TRUE(X.Key("Return"));
  // A1:A2 marked by a drag, then its fill handle (the block's bottom right
  // corner) dragged down to A4: the series goes on by the step of 2.
  ASSERT_TRUE(X.Drag(x(0), y(0), x(0), y(1)));
  ASSERT_TRUE(X.Drag(g->X + kViewX + kColW + 1, g->Y + kViewY + 2 * kRowH + 1, x(0), y(3)));
  // C1 clicked, a text typed into the edit line after a click into it and
  // stored by Return; D1 clicked, a text typed (it goes to the edit line)
  // and put back by Escape.
  ASSERT_TRUE(X.Click(x(2), y(0)));
  ASSERT_TRUE(X.Click(g->X + kEditBoxX, g->Y + kEditBoxY));
  ASSERT_TRUE(X.Type("abc"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.Click(x(3), y(0)));
  ASSERT_TRUE(X.Type("zz"));
  ASSERT_TRUE(X.Key("Escape"));
  // The border between B and C in the column header dragged 30 pixels to
  // the right: B is 86 pixels wide.
  const int border = g->X + kViewX + 2 * kColW;
  ASSERT_TRUE(X.Drag(border, g->Y + kHeadY, border + 30, g->Y + kHeadY));
  // Ctrl+S comes after the edits: the program takes its input in order.
  const auto saved = fs::last_write_time(file);
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::last_write_time(file) != saved; })) << sw.Err();
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
  // The saved file holds the typed cells and the filled series.
  dv_grid::CTableView back;
  back.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
  char err[256] = {};
  ASSERT_TRUE(back.Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  auto cell = [&](int row, int col) {
    EXPECT_TRUE(back.PDTA->ReadLayerElem(1, row, col)) << row << "," << col;
    return back.PDTA->item;
  };
  EXPECT_EQ(gr_dta::ctFormulaNumber, cell(0, 1).type);
  EXPECT_EQ(43, gr_dta::ItemReal(cell(0, 1)));
  for (int r = 0; r < 4; ++r) EXPECT_EQ(42 + 2 * r, gr_dta::ItemReal(cell(r, 0))) << r;
  EXPECT_EQ(gr_dta::ctText, cell(0, 2).type);
  EXPECT_STREQ("abc", gr_dta::ItemText(cell(0, 2)));
  EXPECT_FALSE(back.PDTA->ReadLayerElem(1, 0, 3)) << "D1 was put back";
  EXPECT_EQ(kColW + 30, back.ColSize.GetSize(1));
  EXPECT_EQ(kColW, back.ColSize.GetSize(2));
  back.Done();
}

// Numbers typed one after another, each ended by Return, go down the
// column: Return moves the cursor, and the next number lands below the
// one just entered. The file is named with Czech letters, as the shell
// gives them (UTF-8): it opens from the command line, the title names it,
// and Ctrl+S saves into it.
TEST_P(SheetwrightDesktop, ReturnMovesDownAndAFileWithCzechLettersOpensFromTheCommandLine) {
  const fs::path czech = Folder / "směna_ř.TBW";
  fs::rename(MakeTable(), czech);
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {czech.string()}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - směna_ř\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << X.WindowsSeen(sw.Pid()) << sw.Err();
  EXPECT_EQ(std::string::npos, sw.Err().find("sheetwright: ")) << sw.Err();
  X.Activate(w);
  const std::optional<desktop::TRect> g = X.Geometry(w);
  ASSERT_TRUE(g.has_value());
  ASSERT_TRUE(X.Click(g->X + kViewX + kColW / 2, g->Y + kViewY + kRowH + kRowH / 2));
  for (const char* number : {"1", "2", "3"}) {
    ASSERT_TRUE(X.Type(number));
    ASSERT_TRUE(X.Key("Return"));
  }
  const auto saved = fs::last_write_time(czech);
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::last_write_time(czech) != saved; })) << sw.Err();
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
  const fs::path plain = Folder / "read_back.TBW";
  fs::copy_file(czech, plain);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(row, CellNumber(plain, row, 0)) << "row " << row + 1;
}

// A name with Czech letters typed into the save dialog: Save as
// (Ctrl+Shift+S) of a table writes the table file under it, and Ctrl+S of
// a CSV file of such a name (its save dialog's Return, Yes to replacing
// it, the export's code page question) writes the CSV file over itself;
// the title names the file and the edit reads back from it.
TEST_P(SheetwrightDesktop, SavesUnderANameWithCzechLetters) {
  struct TCase {
    const char* Opened;
    const char* SavedAs;  // typed into the dialog; none: the file itself
  };
  for (const TCase& c : {TCase{"table.TBW", "výkaz_č.TBW"}, TCase{"směna_ř.csv", nullptr}}) {
    SCOPED_TRACE(c.Opened);
    const bool csv = c.SavedAs == nullptr;
    const fs::path opened = Folder / c.Opened, saved = Folder / (csv ? c.Opened : c.SavedAs);
    if (csv) std::ofstream(opened, std::ios::binary) << "42;1\r\n";
    else fs::rename(MakeTable(), opened);
    desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {opened.string()}, {{"QK_HOME", (Folder / "home").string()}});
    if (csv) {
      ASSERT_NO_FATAL_FAILURE(AnswerBox(sw, "^Konverze kódu$", "Return"));
    }
    auto title = [](const fs::path& file) {
      std::string t = "^Sheetwright - ";
      for (const char ch : file.filename().string()) t += ch == '.' ? std::string("\\.") : std::string(1, ch);
      return t;
    };
    const desktop::TWindow w = X.WaitWindow(title(opened), sw.Pid());
    ASSERT_NE(0u, w) << X.WindowsSeen(sw.Pid()) << sw.Err();
    ASSERT_TRUE(X.Activate(w));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
    const std::optional<desktop::TRect> g = X.Geometry(w);
    ASSERT_TRUE(g.has_value());
    ASSERT_TRUE(X.Click(g->X + kViewX + kColW / 2, g->Y + kViewY + kRowH + kRowH / 2));
    ASSERT_TRUE(X.Type("77"));
    ASSERT_TRUE(X.Key("Return"));
    ASSERT_TRUE(X.Key(csv ? "ctrl+s" : "ctrl+shift+s"));
    const desktop::TWindow dialog = X.WaitWindow("^Uložit soubor jako$", sw.Pid());
    ASSERT_NE(0u, dialog) << sw.Err();
    ASSERT_TRUE(X.WaitSteady(dialog));
    ASSERT_TRUE(X.Activate(dialog));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == dialog; }));
    if (!csv) {
      ASSERT_TRUE(X.Key("ctrl+a"));
      ASSERT_TRUE(X.Type(saved.string()));
    }
    ASSERT_TRUE(X.Key("Return"));
    if (csv) {
      // Qt's question whether to replace the file: its Ano.
      const desktop::TWindow replace = X.WaitNewWindow({w, dialog}, sw.Pid());
      ASSERT_NE(0u, replace) << sw.Err();
      ASSERT_TRUE(X.WaitSteady(replace));
      ASSERT_TRUE(X.Key("alt+a"));
      ASSERT_NO_FATAL_FAILURE(AnswerBox(sw, "^Konverze kódu$", "Return"));
    }
    ASSERT_TRUE(desktop::WaitUntil([&] {
      return csv ? desktop::ReadFileText(saved).find("77") != std::string::npos : fs::exists(saved);
    })) << sw.Err();
    EXPECT_NE(0u, X.WaitWindow(title(saved), sw.Pid())) << X.WindowsSeen(sw.Pid());
    sw.Signal(SIGTERM);
    EXPECT_EQ(0, sw.Wait()) << sw.Err();
    if (csv) {
      EXPECT_EQ("42.00;1.00\r\n77.00\r\n", desktop::ReadFileText(saved));
    } else {
      EXPECT_EQ(77, CellNumber(saved, 1, 0));
    }
  }
}

// A sheet of numbers from B2 and the X clipboard as another program of
// the display sees it and fills it: xclip (scripts/bootstrap installs it)
// reading it, and holding a text it was given until the test ends.
class SheetwrightCells : public SheetwrightDesktop {
 protected:
  static constexpr char kXclip[] = "/usr/bin/xclip";
  void SetUp() override {
    if (!fs::exists(kXclip)) GTEST_SKIP() << kXclip << " is missing: scripts/bootstrap installs it";
    SheetwrightDesktop::SetUp();
  }
  std::string ClipboardText() const {
    const std::string command = "DISPLAY=" + X.Name() + " " + kXclip + " -o -selection clipboard 2>/dev/null";
    std::string text;
    if (FILE* p = ::popen(command.c_str(), "r")) {
      char buf[256];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
      ::pclose(p);
    }
    return text;
  }
  // The text on the clipboard, held by xclip, once the display gives it.
  void OfferText(const std::string& text, const std::string& tag) {
    const fs::path file = Folder / (tag + ".txt");
    std::ofstream(file, std::ios::binary) << text;
    Start(kXclip, {"-quiet", "-selection", "clipboard", "-i", file.string()}, {}, tag);
    ASSERT_TRUE(desktop::WaitUntil([&] { return ClipboardText() == text; })) << ClipboardText();
  }
  // A table file of numbers 1, 2, 3 ... row by row from B2, rows x cols.
  static void WriteNumbers(const std::string& file, int rows, int cols) {
    dv_grid::CTableView v;
    v.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        v.PDTA->ReadLayerElem(1, 1 + r, 1 + c);
        v.PDTA->item.type = gr_dta::ctNumber;
        gr_dta::SetItemReal(v.PDTA->item, r * cols + c + 1);
        v.PDTA->PutElem();
      }
    char err[256] = {};
    EXPECT_TRUE(v.Save(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
    v.Done();
  }
  // The editor on file, focused, with its cell B2 clicked.
  desktop::CProgram& StartAtB2(const std::string& file, const std::string& printFile = "") {
    desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file},
                                  {{"QK_HOME", (Folder / "home").string()}, {"QK_PRINT_FILE", printFile}});
    const desktop::TWindow w = X.WaitWindow("^Sheetwright - ", sw.Pid());
    EXPECT_NE(0u, w) << sw.Err();
    EXPECT_TRUE(X.Activate(w));
    EXPECT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
    const std::optional<desktop::TRect> g = X.Geometry(w);
    EXPECT_TRUE(g.has_value());
    if (g.has_value()) {
      B2X = g->X + kViewX + kColW + kColW / 2;
      B2Y = g->Y + kViewY + kRowH + kRowH / 2;
      EXPECT_TRUE(X.Click(B2X, B2Y));
    }
    return sw;
  }
  int B2X = 0, B2Y = 0;
};

// Tab-separated text another program put on the clipboard (lines ended by
// CR LF, or by LF) pastes by Ctrl+V from the cursor cell, its lines down
// the rows and its cells across the columns, as the editor's own copy
// writes them; the saved file holds them.
TEST_P(SheetwrightCells, TabSeparatedTextFromAnotherProgramPastesIntoCells) {
  for (const char* text : {"1\t2\r\n3\t4\r\n", "1\t2\n3\t4\n"}) {
    SCOPED_TRACE(text);
    const std::string file = MakeTable();
    ASSERT_NO_FATAL_FAILURE(OfferText(text, std::string("clip") + (std::strchr(text, '\r') ? "_crlf" : "_lf")));
    desktop::CProgram& sw = StartAtB2(file);
    ASSERT_FALSE(HasFatalFailure());
    const auto before = fs::last_write_time(file);
    ASSERT_TRUE(X.Key("ctrl+v"));
    ASSERT_TRUE(X.Key("ctrl+s"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return fs::last_write_time(file) != before; })) << sw.Err();
    sw.Signal(SIGTERM);
    EXPECT_EQ(0, sw.Wait()) << sw.Err();
    EXPECT_EQ(42, CellNumber(file, 0, 0));
    EXPECT_EQ(1, CellNumber(file, 1, 1));
    EXPECT_EQ(2, CellNumber(file, 1, 2));
    EXPECT_EQ(3, CellNumber(file, 2, 1));
    EXPECT_EQ(4, CellNumber(file, 2, 2));
    EXPECT_EQ(-1, CellNumber(file, 3, 1)) << "the last line end starts no row";
  }
}

// Shift with the arrows marks a block from its first press on, and each
// further press (Shift let go between them) moves the marked block's far
// corner: from B2 (clicked each time) Shift+Right marks B2:C2; Shift+Right
// twice and Shift+Down B2:D3; Shift+Down, Shift+Right twice and Shift+Left
// B2:C3. Ctrl+C puts each on the clipboard as its text for other programs.
TEST_P(SheetwrightCells, ShiftWithTheArrowsExtendsTheMarkedBlockFromTheFirstPress) {
  const std::string file = (Folder / "numbers.TBW").string();
  WriteNumbers(file, 3, 4);
  desktop::CProgram& sw = StartAtB2(file);
  ASSERT_FALSE(HasFatalFailure());
  struct TStep {
    const char* keys;
    const char* copied;
  };
  for (const TStep& step :
       {TStep{"shift+Right", "1.00\t2.00\r\n"},
        TStep{"shift+Right shift+Right shift+Down", "1.00\t2.00\t3.00\r\n5.00\t6.00\t7.00\r\n"},
        TStep{"shift+Down shift+Right shift+Right shift+Left", "1.00\t2.00\r\n5.00\t6.00\r\n"}}) {
    SCOPED_TRACE(step.keys);
    ASSERT_TRUE(X.Click(B2X, B2Y));
    ASSERT_TRUE(X.Key(step.keys));
    ASSERT_TRUE(X.Key("ctrl+c"));
    EXPECT_TRUE(desktop::WaitUntil([&] { return ClipboardText() == step.copied; })) << ClipboardText();
  }
  sw.Signal(SIGTERM);
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// Ctrl+P prints the sheet into the PDF file QK_PRINT_FILE names (after
// the print box, Return taking its whole document), every cell's text as
// the screen shows it.
TEST_P(SheetwrightCells, CtrlPPrintsTheSheetIntoThePdfFile) {
  const std::string file = (Folder / "numbers.TBW").string(), pdf = (Folder / "printed.pdf").string();
  WriteNumbers(file, 3, 4);
  desktop::CProgram& sw = StartAtB2(file, pdf);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(X.Key("ctrl+p"));
  // The table's layers: the print box asks which, its default the whole
  // document.
  ASSERT_NO_FATAL_FAILURE(AnswerBox(sw, "^Tisk$", "Return"));
  std::string text;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    text = PdfText(pdf);
    return text.find("12.00") != std::string::npos;
  })) << text << sw.Err();
  for (int n = 1; n <= 12; ++n) EXPECT_NE(std::string::npos, text.find(std::to_string(n) + ".00")) << n;
  sw.Signal(SIGTERM);
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// A formula with texts in double quotes, stored by Tab, is not stored: a
// question shows why (its title is the formula), Escape answers it No and
// a second Escape puts the cell back; Ctrl+Home then goes to A1, where a
// typed number lands. The saved file shows both.
TEST_P(SheetwrightDesktop, ARefusedFormulaAsksWhyAndEscapeCancelsIt) {
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  X.Activate(w);
  const std::optional<desktop::TRect> g = X.Geometry(w);
  ASSERT_TRUE(g.has_value());
  ASSERT_TRUE(X.Click(g->X + kViewX + kColW * 2 + kColW / 2, g->Y + kViewY + kRowH * 2 + kRowH / 2));
  ASSERT_TRUE(X.Type("=NEXTPOS(\"abcABC\";\"c\";3)"));
  ASSERT_TRUE(X.Key("Tab"));
  const desktop::TWindow question = X.WaitWindow("^=NEXTPOS", sw.Pid());
  ASSERT_NE(0u, question) << "no question says why the formula is refused";
  X.Activate(question);
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(X.WaitNoWindow("^=NEXTPOS", sw.Pid())) << sw.Err();
  X.Activate(w);
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(X.Key("ctrl+Home"));
  ASSERT_TRUE(X.Type("5"));
  ASSERT_TRUE(X.Key("Return"));
  const auto saved = fs::last_write_time(file);
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::last_write_time(file) != saved; })) << sw.Err();
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
  dv_grid::CTableView back;
  back.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
  char err[256] = {};
  ASSERT_TRUE(back.Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  EXPECT_FALSE(back.PDTA->ReadLayerElem(1, 2, 2)) << "the refused formula was stored";
  ASSERT_TRUE(back.PDTA->ReadLayerElem(1, 0, 0));
  EXPECT_EQ(5, gr_dta::ItemReal(back.PDTA->item)) << "Ctrl+Home did not go to A1";
  back.Done();
}

// The scroll bars' faces: grey points along a column (row) of the
// picture, where the cells would be white.
bool BarAlong(const QImage& p, int x0, int y0, int dx, int dy, int n) {
  int grey = 0;
  for (int i = 0; i < n; ++i) {
    const int g = qGray(p.pixel(x0 + i * dx, y0 + i * dy));
    grey += g > 150 && g < 235;
  }
  return grey > n * 3 / 4;
}
// Where the bars lie: the vertical one along the window's right edge
// (its middle kBarMiddle from it, inside the frame), the horizontal one
// above the sheet tabs (its middle kHBarFromBottom above the window's
// bottom).
constexpr int kBarMiddle = 12, kHBarFromBottom = 48;

// The window resized from outside to 1000 x 600 and back: the column
// header runs to the right edge, the row header to the bottom, the scroll
// bars lie along the right edge and above the sheet tabs, and the sheet
// tabs sit above the status bar, at each size.
TEST_P(SheetwrightDesktop, ResizedFromOutsideLaysItsHeadersAndTabsOut) {
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  // The header's face, and the sheet tabs' names above the status bar.
  const auto face = HeaderFace;
  constexpr int kRowHeadX = 4, kTabsFromBottom = 32, kTabsX0 = 95, kTabsX1 = 320;
  for (const auto& [width, height] : {std::pair{1000, 600}, std::pair{600, 320}}) {
    ASSERT_TRUE(X.Resize(w, width, height));
    std::optional<desktop::TRect> g;
    ASSERT_TRUE(desktop::WaitUntil([&] {
      g = X.Geometry(w);
      return g && g->Width == width && g->Height == height;
    }));
    const std::string name = "size_" + std::to_string(width) + ".png";
    // The header's row at the top of the cells: the tool box has two rows
    // at the wide size.
    const int headY = width >= 1000 ? kHeadY - 48 : kHeadY;
    EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / name, [&](const QImage& p) {
      const int lastRowY = g->Y + height - kTabsFromBottom - 40;
      const int cellsTop = g->Y + headY + 20, cellsBottom = g->Y + height - kHBarFromBottom - 12;
      return face(p, g->X + width - 80, g->Y + headY, 40) && face(p, g->X + kRowHeadX, lastRowY, 24) &&
             desktop_test::TextOnRow(p, g->Y + height - kTabsFromBottom, g->X + kTabsX0, g->X + kTabsX1) &&
             BarAlong(p, g->X + width - kBarMiddle, cellsTop, 0, 1, cellsBottom - cellsTop) &&
             BarAlong(p, g->X + 100, g->Y + height - kHBarFromBottom, 1, 0, width - 140);
    })) << "see " << name;
  }
  X.Activate(w);
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// Sized from outside far below its least size, the window stops there
// with its sheet showing: rows with their numbers on the row header's grey
// face and white cells beside them.
TEST_P(SheetwrightDesktop, AtItsLeastSizeItShowsCells) {
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  ASSERT_TRUE(X.Resize(w, 10, 10));
  std::optional<desktop::TRect> g;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const auto was = g;
    g = X.Geometry(w);
    return g && g->Width < 600 && was && g->Width == was->Width && g->Height == was->Height;
  })) << desktop_test::RectText(X.Geometry(w));
  // A row of cells: the row header's face at its left, and right of it,
  // before the vertical scroll bar, two cells' white between the grid's
  // lines (the header's width follows its font, the columns' places
  // follow the header; the edit line's field is one longer white).
  constexpr int kRowHeadX = 6, kRowHeadW = 20, kCellMin = 30, kCellMax = 80, kRightBar = 24;
  const auto cells = [&](const QImage& p) {
    int rows = 0;
    for (int y = g->Y; y < g->Y + g->Height; ++y) {
      if (!HeaderFace(p, g->X + kRowHeadX, y, kRowHeadW)) continue;
      int run = 0, cellsOnRow = 0;
      for (int x = g->X + kRowHeadX + kRowHeadW; x <= g->X + g->Width - kRightBar; ++x) {
        const bool white = x < g->X + g->Width - kRightBar && p.pixel(x, y) == qRgb(255, 255, 255);
        if (white) {
          ++run;
          continue;
        }
        cellsOnRow += run >= kCellMin && run <= kCellMax;
        run = 0;
      }
      rows += cellsOnRow >= 2;
    }
    return rows >= 2 * 12;
  };
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "least.png", cells, 20000))
      << desktop_test::RectText(g) << ": no cells show (least.png)";
  X.Activate(w);
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// On a screen of another size, the maximise box gives the window the
// display's work area, and its contents are laid out to it as a resize
// lays them out: the header runs to the new right edge, the sheet tabs
// and the horizontal scroll bar sit above the new bottom, and where the
// old status bar was the sheet shows.
class SheetwrightOnAWideScreen : public SheetwrightDesktop {
 protected:
  SheetwrightOnAWideScreen() {
    Width = 1600;
    Height = 1000;
  }
};

TEST_P(SheetwrightOnAWideScreen, TheMaximisedWindowTakesTheWorkAreaAndLaysItselfOut) {
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  ASSERT_TRUE(X.WaitSteady(w));
  const auto g = X.Geometry(w);
  ASSERT_TRUE(g);
  // The old window's picture first: its status bar along its bottom.
  const int oldStatusY = g->Y + g->Height - 10;
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "before.png", [&](const QImage& p) {
    return HeaderFace(p, g->X + 20, oldStatusY, 200);
  })) << "see before.png";
  constexpr int kMaximizeBox = 1, kTabsFromBottom = 32, kTabsX0 = 95, kTabsX1 = 320;
  ASSERT_TRUE(X.Click(desktop_test::BoxX(*g, desktop_test::kSizingFrame, kMaximizeBox),
                      desktop_test::TitleY(*g, desktop_test::kSizingFrame)));
  const desktop::TRect area = X.WorkArea();
  ASSERT_TRUE(desktop::WaitUntil([&] { return desktop_test::SameRect(X.Geometry(w), area); }))
      << desktop_test::RectText(X.Geometry(w));
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "maximised.png", [&](const QImage& p) {
    const int bottom = area.Y + area.Height;
    return HeaderFace(p, area.X + area.Width - 80, area.Y + kHeadY - 48, 40) &&
           desktop_test::TextOnRow(p, bottom - kTabsFromBottom, area.X + kTabsX0, area.X + kTabsX1) &&
           BarAlong(p, area.X + 100, bottom - kHBarFromBottom, 1, 0, area.Width - 140) &&
           !HeaderFace(p, g->X + 20, oldStatusY, 200);
  })) << "see maximised.png";
  X.Activate(w);
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// The window moved by its title bar and sized by its bottom-right corner
// and its left border with the real mouse (its place and size read back
// from X): the column header runs on to the new right edge.
TEST_P(SheetwrightDesktop, MovesByItsTitleBarAndSizesByItsFrame) {
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  ASSERT_TRUE(X.WaitSteady(w));
  ASSERT_TRUE(X.Activate(w));
  desktop::TRect now;
  ASSERT_NO_FATAL_FAILURE(desktop_test::MoveAndSize(X, w, desktop_test::kSizingFrame, 200, 120, now));
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "sized.png", [&](const QImage& p) {
    // The header's row, the tool box taking one or two rows at this width.
    return HeaderFace(p, now.X + now.Width - 80, now.Y + kHeadY, 40) ||
           HeaderFace(p, now.X + now.Width - 80, now.Y + kHeadY - 48, 40);
  })) << "see sized.png";
  X.Activate(w);
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// The vertical scroll bar's thumb dragged down by real input: the first
// row shown is no longer row 1, so a click on the top row of cells and a
// typed number land further down, which the saved file shows; its lower
// arrow clicked steps one row on.
TEST_P(SheetwrightDesktop, AScrollBarsThumbDraggedMovesTheFirstVisibleRow) {
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  X.Activate(w);
  ASSERT_TRUE(X.Resize(w, 1000, 600));
  std::optional<desktop::TRect> g;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    g = X.Geometry(w);
    return g && g->Width == 1000 && g->Height == 600;
  }));
  // The wide window's cells (two rows of tools) and the vertical bar's
  // thumb, just below its upper arrow.
  const int viewY = kViewY - 48, barX = g->X + g->Width - kBarMiddle;
  const int thumbY = g->Y + viewY + vcore::ScrollBarSize + 3;
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "wide.png", [&](const QImage& p) {
    return BarAlong(p, barX, g->Y + viewY + 40, 0, 1, 200);
  })) << sw.Err();
  auto typeInTopRow = [&](const char* text) {
    EXPECT_TRUE(X.Click(g->X + kViewX + kColW + kColW / 2, g->Y + viewY + kRowH / 2));
    EXPECT_TRUE(X.Type(text));
    EXPECT_TRUE(X.Key("Return"));
  };
  ASSERT_TRUE(X.Drag(barX, thumbY, barX, thumbY + 60));
  typeInTopRow("7");
  ASSERT_TRUE(X.Click(barX, g->Y + g->Height - kHBarFromBottom - vcore::ScrollBarSize));
  typeInTopRow("8");
  const auto saved = fs::last_write_time(file);
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::last_write_time(file) != saved; })) << sw.Err();
  X.Activate(w);
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
  dv_grid::CTableView back;
  back.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
  char err[256] = {};
  ASSERT_TRUE(back.Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  EXPECT_FALSE(back.PDTA->ReadLayerElem(1, 0, 1)) << "B1 is not the top row any more";
  int seven = -1, eight = -1;
  for (int row = 1; row <= back.PDTA->GetLastRow(); ++row)
    if (back.PDTA->ReadLayerElem(1, row, 1)) (gr_dta::ItemReal(back.PDTA->item) == 7 ? seven : eight) = row;
  EXPECT_GT(seven, 10) << "the drag moved the first row shown";
  EXPECT_EQ(seven + 1, eight) << "the arrow stepped one row";
  back.Done();
}

// An empty and a damaged table file and a binary CSV file: standard error
// says why none opens, and so does the box that shows over the window,
// which a click on its OK answers. (An empty CSV file is an empty table.)
TEST_P(SheetwrightDesktop, AnEmptyOrDamagedFileSaysWhyItDoesNotOpen) {
  constexpr int kOkFromRight = 52, kOkFromBottom = 23;
  const fs::path empty = Folder / "empty.TBW", damaged = Folder / "damaged.TBW";
  const fs::path binaryCsv = Folder / "binary.csv";
  std::ofstream(empty, std::ios::binary).close();
  std::ofstream(damaged, std::ios::binary) << std::string(300, '\x5a');
  std::ofstream(binaryCsv, std::ios::binary) << std::string("\x7f" "ELF\x02\x01\x01\0\0\0;1\r\n", 15);
  for (const fs::path& file : {empty, damaged, binaryCsv}) {
    SCOPED_TRACE(file.filename().string());
    desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file.string()}, {{"QK_HOME", (Folder / "home").string()}});
    EXPECT_TRUE(sw.WaitError(file.string() + ": Nepodporovaný formát.")) << sw.Err();
    // The box: the program's other window titled as it, beside the main
    // window of 600 points (as wide as the file's path makes it).
    constexpr int kMainWidth = 600;
    desktop::TWindow box = 0, main = 0;
    ASSERT_TRUE(desktop::WaitUntil([&] {
      for (const desktop::TWindow w : X.FindWindows("^Sheetwright", sw.Pid()))
        if (const auto at = X.Geometry(w)) (at->Width != kMainWidth ? box : main) = w;
      return box != 0 && main != 0;
    })) << sw.Err();
    ASSERT_FALSE(desktop_test::SettledWindow(X, box, Folder / (file.stem().string() + "_box.png")).isNull());
    const auto g = X.Geometry(box);
    ASSERT_TRUE(g);
    ASSERT_TRUE(X.Click(g->X + g->Width - kOkFromRight, g->Y + g->Height - kOkFromBottom));
    EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); }));
    X.Activate(main);
    ASSERT_TRUE(X.Key("alt+F4"));
    EXPECT_EQ(0, sw.Wait()) << sw.Err();
  }
}

// The open dialog lists the files of each type the editor reads: a table
// file under the first type and a CSV file once its type is chosen in the
// dialog's list of types; each, double clicked, opens (a CSV after its
// code page question). Places inside Qt's file dialog: its first listed
// file and its list of types.
TEST_P(SheetwrightDesktop, TheOpenDialogListsTableAndCsvFiles) {
  constexpr int kFirstFileX = 140, kFirstFileY = 76, kTypesX = 300, kTypesFromBottom = 18;
  const fs::path files = Folder / "files";
  fs::create_directories(files);
  const std::string table = MakeTable();
  fs::rename(table, files / "table.TBW");
  fs::copy_file(files / "table.TBW", files / "a.TBW");
  std::ofstream(files / "a.csv", std::ios::binary) << "1;2\r\n3;4\r\n";
  desktop::CProgram& sw =
      Start(QK_SHEETWRIGHT, {(files / "table.TBW").string()}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  // Ctrl+O, then the dialog's geometry once it stands still.
  auto openDialog = [&]() -> std::optional<desktop::TRect> {
    X.Activate(w);
    if (!X.Key("ctrl+o")) return std::nullopt;
    const desktop::TWindow d = X.WaitWindow("^Otevřít soubor$", sw.Pid());
    if (d == 0 || !X.WaitSteady(d)) return std::nullopt;
    return X.Geometry(d);
  };
  std::optional<desktop::TRect> d = openDialog();
  ASSERT_TRUE(d) << sw.Err();
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.DoubleClick(d->X + kFirstFileX, d->Y + kFirstFileY));
  EXPECT_NE(0u, X.WaitWindow("^Sheetwright - a\\.TBW", sw.Pid())) << "the table file is not listed";
  d = openDialog();
  ASSERT_TRUE(d) << sw.Err();
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(d->X + kTypesX, d->Y + d->Height - kTypesFromBottom));
  // The CSV type is the list's last.
  ASSERT_TRUE(X.Key("End"));
  ASSERT_TRUE(X.Key("Return"));
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.DoubleClick(d->X + kFirstFileX, d->Y + kFirstFileY));
  // The code page question, answered by its OK button.
  constexpr int kCodesOkX = 185, kCodesOkY = 37;
  const desktop::TWindow codes = X.WaitWindow("^Konverze kódu$", sw.Pid());
  ASSERT_NE(0u, codes) << "the CSV file is not listed";
  ASSERT_TRUE(X.WaitSteady(codes));
  const std::optional<desktop::TRect> c = X.Geometry(codes);
  ASSERT_TRUE(c);
  X.Activate(codes);
  ASSERT_TRUE(X.Click(c->X + kCodesOkX, c->Y + kCodesOkY));
  EXPECT_NE(0u, X.WaitWindow("^Sheetwright - a\\.csv", sw.Pid())) << sw.Err();
  X.Activate(w);
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// The files listed in a picture of Qt's file dialog: the text rows of its
// list's name column.
int ListedFiles(const QImage& dialog) {
  constexpr int kNameX0 = 108, kNameX1 = 330, kListY0 = 62, kListY1 = 335;
  int rows = 0;
  bool inRow = false;
  for (int y = kListY0; y < std::min(kListY1, dialog.height()); ++y) {
    const bool text = desktop_test::TextOnRow(dialog, y, kNameX0, std::min(kNameX1, dialog.width()));
    rows += text && !inRow;
    inRow = text;
  }
  return rows;
}

// The save dialog of a CSV file (Ctrl+S) lists under each type only that
// type's files: it opens on the file's own type, with the folder's two
// CSV files, and stays so; its table type, chosen in its list of types,
// shows the three table files alone. Escape gives the save up.
TEST_P(SheetwrightDesktop, TheSaveDialogListsUnderEachTypeOnlyItsFiles) {
  constexpr int kTypesX = 300, kTypesFromBottom = 24;
  const fs::path files = Folder / "files";
  fs::create_directories(files);
  const std::string table = MakeTable();
  for (const char* name : {"x.TBW", "y.TBW", "z.TBW"}) fs::copy_file(table, files / name);
  std::ofstream(files / "a.csv", std::ios::binary) << "1;2\r\n";
  const fs::path csv = files / "table.csv";
  std::ofstream(csv, std::ios::binary) << "3;4\r\n";
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {csv.string()}, {{"QK_HOME", (Folder / "home").string()}});
  ASSERT_NO_FATAL_FAILURE(AnswerBox(sw, "^Konverze kódu$", "Return"));
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.csv", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
  ASSERT_TRUE(X.Key("ctrl+s"));
  const desktop::TWindow dialog = X.WaitWindow("^Uložit soubor jako$", sw.Pid());
  ASSERT_NE(0u, dialog) << sw.Err();
  ASSERT_TRUE(X.WaitSteady(dialog));
  const fs::path shot = Folder / "dialog.png";
  const auto listed = [&] {
    return X.ScreenshotWindow(dialog, shot) ? ListedFiles(QImage(QString::fromStdString(shot.string()))) : -1;
  };
  // The folder is read in the background: the count waited for, then kept.
  EXPECT_TRUE(desktop::WaitUntil([&] { return listed() == 2; })) << listed() << " files listed (dialog.png)";
  EXPECT_TRUE(desktop::Never([&] { return listed() != 2; }, 1000)) << listed() << " files listed (dialog.png)";
  const std::optional<desktop::TRect> d = X.Geometry(dialog);
  ASSERT_TRUE(d);
  ASSERT_TRUE(X.Click(d->X + kTypesX, d->Y + d->Height - kTypesFromBottom));
  // The table type is the list's first.
  ASSERT_TRUE(X.Key("Home"));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return listed() == 3; })) << listed() << " files listed (dialog.png)";
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(X.WaitNoWindow("^Uložit soubor jako$", sw.Pid()));
  sw.Signal(SIGTERM);
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// The code page question's keys, as a dialog's: Return presses its default
// OK, and the CSV file opens; Escape cancels it, and the file does not
// open (the editor starts with a new table).
TEST_P(SheetwrightDesktop, TheCodePageQuestionTakesReturnAndEscape) {
  const fs::path csv = Folder / "a.csv";
  std::ofstream(csv, std::ios::binary) << "1;2\r\n3;4\r\n";
  for (const char* key : {"Return", "Escape"}) {
    SCOPED_TRACE(key);
    const bool ok = std::string(key) == "Return";
    desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {csv.string()}, {{"QK_HOME", (Folder / "home").string()}});
    const desktop::TWindow codes = X.WaitWindow("^Konverze kódu$", sw.Pid());
    ASSERT_NE(0u, codes) << sw.Err();
    ASSERT_TRUE(X.WaitSteady(codes));
    ASSERT_TRUE(X.Activate(codes));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == codes; }));
    ASSERT_TRUE(X.Key(key));
    EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(codes); })) << key << " leaves the question open";
    if (ok) {
      EXPECT_NE(0u, X.WaitWindow("^Sheetwright - a\\.csv", sw.Pid())) << sw.Err();
    } else {
      // A cancelled import leaves the editor with a new table.
      constexpr int kQuietMs = 2000;
      EXPECT_NE(0u, X.WaitWindow("^Sheetwright", sw.Pid())) << sw.Err();
      EXPECT_TRUE(desktop::Never([&] { return !X.FindWindows("^Sheetwright - a\\.csv", sw.Pid()).empty(); }, kQuietMs));
    }
    sw.Signal(SIGTERM);
    EXPECT_EQ(0, sw.Wait()) << sw.Err();
  }
}

// SIGTERM while the code page question of the file given at the start is
// open: the question ends as cancelled and the program ends cleanly.
TEST_P(SheetwrightDesktop, AStopSignalWithTheCodePageQuestionOpenEndsCleanly) {
  const fs::path csv = Folder / "a.csv";
  std::ofstream(csv, std::ios::binary) << "1;2\r\n";
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {csv.string()}, {{"QK_HOME", (Folder / "home").string()}});
  ASSERT_NE(0u, X.WaitWindow("^Konverze kódu$", sw.Pid())) << sw.Err();
  sw.Signal(SIGTERM);
  EXPECT_TRUE(X.WaitNoWindow(".+", sw.Pid(), desktop::kReactMs));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// SIGTERM while the formula line's function list ("Funkce", opened by
// the edit line's function button while a formula is typed) is open: the
// list ends as cancelled, the unsaved number typed before is kept in the
// recovery file, and the program ends cleanly (under the sanitizers, no
// use of the edit line after its end).
TEST_P(SheetwrightDesktop, AStopSignalWithTheFunctionListOpenKeepsTheTableAndEndsCleanly) {
  constexpr int kFunctionButtonX = 170;
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
  const std::optional<desktop::TRect> g = X.Geometry(w);
  ASSERT_TRUE(g.has_value());
  ASSERT_TRUE(X.Click(g->X + kViewX + kColW / 2, g->Y + kViewY + kRowH + kRowH / 2));
  ASSERT_TRUE(X.Type("77"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.Click(g->X + kViewX + kColW + kColW / 2, g->Y + kViewY + kRowH / 2));
  ASSERT_TRUE(X.Type("=A1+"));
  ASSERT_TRUE(X.Click(g->X + kFunctionButtonX, g->Y + kEditBoxY));
  const desktop::TWindow list = X.WaitWindow("^Funkce", sw.Pid());
  ASSERT_NE(0u, list) << "the function button opened no list\n" << sw.Err();
  ASSERT_TRUE(X.WaitSteady(list));
  sw.Signal(SIGTERM);
  EXPECT_TRUE(X.WaitNoWindow(".+", sw.Pid(), desktop::kReactMs));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
  EXPECT_EQ(std::string::npos, sw.Err().find("AddressSanitizer")) << sw.Err();
  const fs::path kept = Folder / "table.recovery.TBW";
  EXPECT_EQ(77, CellNumber(kept, 1, 0)) << "the table is not kept\n" << sw.Err();
}

// A CSV file of 9000 lines, cut to the table's 8192 rows at its opening:
// its last rows (Ctrl+PgDn) show their four-digit numbers whole in the row
// header (four digits each); Ctrl+End
// goes to its last filled cell, B8192, where a typed number lands, and
// Ctrl+Home to A1. Ctrl+N then Escape (the
// not-saved question cancelled) keeps the open file and its edits: the
// title still names it, and SIGTERM keeps both typed numbers in the
// recovery file.
TEST_P(SheetwrightDesktop, OnALongFileCtrlEndAndCtrlHomeGoToTheFilledCellsEnds) {
  desktop::TWindow w = 0;
  desktop::CProgram* started = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenLongCsv(started, w));
  desktop::CProgram& sw = *started;
  const std::optional<desktop::TRect> g = X.Geometry(w);
  ASSERT_TRUE(g.has_value());
  const QImage first = desktop_test::Shot(X, Folder / "first.png");
  // The row header's numbers, which change when the view scrolls.
  const QRect header(g->X + 2, g->Y + kViewY, 30, 5 * kRowH);
  auto scrolled = [&](const char* file, QImage& shown) {
    return desktop_test::WaitScreen(X, Folder / file, [&](const QImage& p) {
      shown = p;
      return p.copy(header) != first.copy(header);
    });
  };
  // Ctrl+PgDn shows the last rows, whose numbers have four digits.
  QImage shown;
  // The cursor, which goes to the first row shown, steps to column B,
  // away from the header.
  ASSERT_TRUE(X.Key("ctrl+Next"));
  ASSERT_TRUE(X.Key("Right"));
  ASSERT_TRUE(scrolled("last_rows.png", shown)) << "Ctrl+PgDn did not move the view";
  // Each row's number in the header has its four digits: four runs of
  // columns with black points before the cells (where a run of white
  // points begins on the row's middle line).
  constexpr int kWhiteRun = 6, kDigits = 4;
  int rowsWithText = 0;
  for (int row = 0; row < 4; ++row) {
    const int y0 = g->Y + kViewY + row * kRowH + 2, middle = y0 + kRowH / 2 - 2;
    int cells = -1, run = 0;
    for (int x = g->X + 2; x < g->X + 120 && cells < 0; ++x) {
      run = shown.pixel(x, middle) == qRgb(255, 255, 255) ? run + 1 : 0;
      if (run == kWhiteRun) cells = x - kWhiteRun + 1;
    }
    ASSERT_GT(cells, 0) << "no cells on row " << row << " (last_rows.png)";
    int glyphs = 0;
    bool inGlyph = false;
    for (int x = g->X + 2; x < cells - 1; ++x) {
      bool dark = false;
      for (int y = y0; y < y0 + kRowH - 4 && !dark; ++y) dark = qGray(shown.pixel(x, y)) < 60;
      glyphs += dark && !inGlyph;
      inGlyph = dark;
    }
    if (glyphs == 0) continue;
    ++rowsWithText;
    EXPECT_EQ(kDigits, glyphs) << "the number of row " << row << " is not whole (last_rows.png)";
  }
  EXPECT_GE(rowsWithText, 3) << "last_rows.png";
  // Back to A1; then Ctrl+End.
  ASSERT_TRUE(X.Key("ctrl+Home"));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "home.png", [&](const QImage& p) {
    return p.copy(header) == first.copy(header);
  })) << "Ctrl+Home did not go back to the first rows";
  ASSERT_TRUE(X.Key("ctrl+End"));
  ASSERT_TRUE(scrolled("end.png", shown)) << "Ctrl+End did not move the view";
  ASSERT_TRUE(X.Type("5"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.Key("ctrl+Home"));
  ASSERT_TRUE(X.Type("7"));
  ASSERT_TRUE(X.Key("Return"));
  // Ctrl+N asks whether to save the edited table; Escape cancels it.
  const std::vector<desktop::TWindow> before = X.FindWindows(".+", sw.Pid());
  ASSERT_TRUE(X.Key("ctrl+n"));
  const desktop::TWindow question = X.WaitNewWindow(before, sw.Pid());
  ASSERT_NE(0u, question) << "Ctrl+N asked nothing about the edited table";
  ASSERT_TRUE(X.WaitSteady(question));
  X.Screenshot(Folder / "question.png");
  ASSERT_TRUE(X.Activate(question));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == question; }));
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(question); }));
  EXPECT_NE(std::string::npos, X.WindowName(w).find("long.csv")) << X.WindowName(w);
  X.Screenshot(Folder / "kept.png");
  sw.Signal(SIGTERM);
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
  const fs::path kept = Folder / "long.recovery.csv.TBW";
  dv_grid::CTableView back;
  back.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
  char err[256] = {};
  const bool opened = back.Open(std::uint32_t(kept.string().size()) - 1, kept.c_str(), 255, err);
  EXPECT_TRUE(opened) << err << sw.Err();
  auto number = [&](int row, int col) {
    return back.PDTA->ReadLayerElem(1, row, col) ? gr_dta::ItemReal(back.PDTA->item) : -1;
  };
  if (opened) {
    EXPECT_EQ(7, number(0, 0)) << "Ctrl+Home did not go to A1";
    EXPECT_EQ(5, number(8191, 1)) << "Ctrl+End did not go to B8192";
    EXPECT_EQ(8191, number(8190, 1));
  }
  back.Done();
}

// Saving the cut CSV file over itself (Ctrl+S, the save dialog's Return
// and its Yes to replacing the file) asks first, naming the rows the file
// would lose: its default No gives the save up and the file keeps its
// 9000 lines; Yes saves the table's 8192 rows (after the export's code
// page question).
TEST_P(SheetwrightDesktop, SavingACutCsvFileOverItselfWarnsOfTheRowsItLoses) {
  desktop::TWindow w = 0;
  desktop::CProgram* started = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenLongCsv(started, w));
  desktop::CProgram& sw = *started;
  const std::string before = desktop::ReadFileText(LongCsv);
  auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  ASSERT_EQ(9000, lines(before));
  // Ctrl+S up to the warning, which is answered by keys.
  auto saveOverItself = [&](const char* answer) {
    ASSERT_TRUE(X.Activate(w));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
    ASSERT_TRUE(X.Key("ctrl+s"));
    const desktop::TWindow dialog = X.WaitWindow("^Uložit soubor jako$", sw.Pid());
    ASSERT_NE(0u, dialog) << sw.Err();
    ASSERT_TRUE(X.WaitSteady(dialog));
    ASSERT_TRUE(X.Key("Return"));
    // Qt's question whether to replace the file: its Ano.
    const desktop::TWindow replace = X.WaitNewWindow({w, dialog}, sw.Pid());
    ASSERT_NE(0u, replace);
    ASSERT_TRUE(X.WaitSteady(replace));
    ASSERT_TRUE(X.Key("alt+a"));
    const desktop::TWindow warning = X.WaitWindow("^Upozornění$", sw.Pid());
    ASSERT_NE(0u, warning) << "no warning before the cut file is saved over\n" << sw.Err();
    ASSERT_TRUE(X.WaitSteady(warning));
    X.ScreenshotWindow(warning, Folder / (std::string("warning_") + answer + ".png"));
    ASSERT_TRUE(X.Activate(warning));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == warning; }));
    ASSERT_TRUE(X.Key(answer));
    ASSERT_TRUE(X.WaitNoWindow("^Upozornění$", sw.Pid()));
  };
  ASSERT_NO_FATAL_FAILURE(saveOverItself("Return"));
  EXPECT_TRUE(desktop::Never([&] { return desktop::ReadFileText(LongCsv) != before; }, 1000))
      << "No saved all the same";
  ASSERT_NO_FATAL_FAILURE(saveOverItself("alt+a"));
  ASSERT_NO_FATAL_FAILURE(AnswerBox(sw, "^Konverze kódu$", "Return"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return lines(desktop::ReadFileText(LongCsv)) == 8192; }))
      << lines(desktop::ReadFileText(LongCsv));
  sw.Signal(SIGTERM);
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// Ctrl+S of an edited table in a folder that refuses the file (mounted
// read-only, or a full disk): a box says that the save failed and why, in
// the system's words (failed.png: "Přístup byl odepřen."; the reason's
// text is the table view's test), Return closes it, and the table stays
// changed: the status bar keeps its "Změna", Alt+F4 asks the not-saved
// question (titled as the program), whose Escape keeps the window, and
// SIGTERM keeps the edit in the user's recovery folder. The file stays as
// it was.
TEST_P(SheetwrightDesktop, ASaveTheFolderRefusesSaysWhyAndLeavesTheTableChanged) {
  using desktop_test::ERefusal;
  for (const auto& [refusal, tag] : {std::pair{ERefusal::ReadOnly, "read_only"}, std::pair{ERefusal::FullDisk, "full"}}) {
    SCOPED_TRACE(tag);
    const fs::path dir = Folder / (std::string(tag) + "_files"), home = Folder / (std::string(tag) + "_home");
    fs::create_directories(dir);
    const fs::path file = dir / "table.TBW";
    fs::rename(MakeTable(), file);
    const std::string before = desktop::ReadFileText(file);
    desktop_test::CRefusingFolder refusing;
    if (!refusing.Make(dir, refusal)) GTEST_SKIP() << refusing.Error;
    desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file.string()}, {{"QK_HOME", home.string()}}, tag);
    const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
    ASSERT_NE(0u, w) << sw.Err();
    ASSERT_TRUE(X.Activate(w));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
    const std::optional<desktop::TRect> g = X.Geometry(w);
    ASSERT_TRUE(g.has_value());
    ASSERT_TRUE(X.Click(g->X + kViewX + kColW / 2, g->Y + kViewY + kRowH + kRowH / 2));
    ASSERT_TRUE(X.Type("77"));
    ASSERT_TRUE(X.Key("Return"));
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "changed.png", [&](const QImage& p) { return ChangeMarked(p, *g); }))
        << "the edit shows no change mark (changed.png)";
    ASSERT_TRUE(X.Key("ctrl+s"));
    const desktop::TWindow box = X.WaitNewWindow({w}, sw.Pid());
    ASSERT_NE(0u, box) << "the failed save says nothing\n" << sw.Err();
    ASSERT_TRUE(X.WaitSteady(box));
    const QImage shown = desktop_test::SettledWindow(X, box, Folder / (std::string(tag) + "_failed.png"));
    ASSERT_FALSE(shown.isNull());
    ASSERT_TRUE(X.Activate(box));
    ASSERT_TRUE(X.Key("Return"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); }));
    // The change mark stays once the box is gone.
    EXPECT_TRUE(desktop::Never([&] { return !ChangeMarked(desktop_test::Shot(X, Folder / "after.png"), *g); }, 1000))
        << "the failed save cleared the change mark (after.png)";
    // Alt+F4 asks; Escape (Storno) keeps the window and the table.
    ASSERT_TRUE(X.Activate(w));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
    ASSERT_TRUE(X.Key("alt+F4"));
    // The question is titled as the program (the main window's title
    // names the file too).
    desktop::TWindow question = 0;
    ASSERT_TRUE(desktop::WaitUntil([&] {
      const std::vector<desktop::TWindow> titled = X.FindWindows("^Sheetwright$", sw.Pid());
      if (!titled.empty()) question = titled.front();
      return question != 0 || !sw.Running();
    }));
    ASSERT_NE(0u, question) << "Alt+F4 asked nothing titled as the program\n" << sw.Err();
    ASSERT_TRUE(X.WaitSteady(question));
    ASSERT_TRUE(X.Activate(question));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == question; }));
    ASSERT_TRUE(X.Key("Escape"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(question); }));
    EXPECT_TRUE(X.IsViewable(w));
    sw.Signal(SIGTERM);
    EXPECT_EQ(0, sw.Wait()) << sw.Err();
    EXPECT_EQ(before, desktop::ReadFileText(file));
    const fs::path kept = home / "recovery" / "table.recovery.TBW";
    EXPECT_NE(std::string::npos, sw.Err().find("kept in " + kept.string())) << sw.Err();
    EXPECT_EQ(77, CellNumber(kept, 1, 0)) << "the edit is not in the recovery file";
  }
}

// A close takes what is still being typed before it asks: a saved table,
// 77 typed into A2 and not confirmed, then Alt+F4 asks whether to save
// (the number is in the table now) and Escape keeps the window; 5 typed
// into A3 and not confirmed, then the title bar's close box asks again,
// and Ano writes both numbers into the file and ends the program.
TEST_P(SheetwrightDesktop, ACloseTakesTheNumberStillBeingTypedAndAsks) {
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  const std::optional<desktop::TRect> g = X.Geometry(w);
  ASSERT_TRUE(g.has_value());
  auto x = [&](int col) { return g->X + kViewX + kColW * col + kColW / 2; };
  auto y = [&](int row) { return g->Y + kViewY + kRowH * row + kRowH / 2; };
  // A number typed into a cell, shown there and not confirmed.
  const auto typeInto = [&](int row, const char* number) {
    ASSERT_TRUE(X.Activate(w));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
    ASSERT_TRUE(X.Click(x(0), y(row)));
    ASSERT_TRUE(X.Type(number));
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "typed.png", [&](const QImage& p) {
      return desktop_test::TextOnRow(p, y(row), x(0) - kColW / 2 + 2, x(0) + kColW / 2 - 2);
    })) << sw.Err();
  };
  // The question titled as the program, once it takes the keys (0 when
  // none came).
  const auto question = [&] {
    desktop::TWindow q = 0;
    desktop::WaitUntil([&] {
      const std::vector<desktop::TWindow> titled = X.FindWindows("^Sheetwright$", sw.Pid());
      if (!titled.empty()) q = titled.front();
      return q != 0 || !sw.Running();
    });
    if (q == 0 || !X.WaitSteady(q) || !X.Activate(q) || !desktop::WaitUntil([&] { return X.FocusedWindow() == q; }))
      return desktop::TWindow(0);
    return q;
  };
  ASSERT_NO_FATAL_FAILURE(typeInto(1, "77"));
  ASSERT_TRUE(X.Key("alt+F4"));
  desktop::TWindow asked = question();
  ASSERT_NE(0u, asked) << "Alt+F4 asked nothing: the typed number was dropped\n" << sw.Err();
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(asked); }));
  ASSERT_TRUE(X.IsViewable(w));
  EXPECT_TRUE(ChangeMarked(desktop_test::Shot(X, Folder / "kept.png"), *g)) << "the table shows no change (kept.png)";
  ASSERT_NO_FATAL_FAILURE(typeInto(2, "5"));
  ASSERT_TRUE(X.Click(desktop_test::BoxX(*g, desktop_test::kSizingFrame, 0), desktop_test::TitleY(*g, desktop_test::kSizingFrame)));
  asked = question();
  ASSERT_NE(0u, asked) << "the close box asked nothing\n" << sw.Err();
  ASSERT_TRUE(X.Key("alt+a"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
  EXPECT_EQ(42, CellNumber(file, 0, 0));
  EXPECT_EQ(77, CellNumber(file, 1, 0)) << "the number typed before Alt+F4";
  EXPECT_EQ(5, CellNumber(file, 2, 0)) << "the number typed before the close box";
}

// A CSV file saved over itself (Ctrl+S, the save dialog's Return, Yes to
// replacing it, the export's code page question) in a folder mounted
// read-only: a box titled as the program says that the save failed and
// why (csv_failed.png: "Přístup byl odepřen."), as a table file's save
// there does; Return closes it and the file stays as it was.
TEST_P(SheetwrightDesktop, ASaveOfACsvFileTheFolderRefusesSaysWhy) {
  const fs::path dir = Folder / "files";
  fs::create_directories(dir);
  const fs::path csv = dir / "table.csv";
  std::ofstream(csv, std::ios::binary) << "42;1\r\n";
  const std::string before = desktop::ReadFileText(csv);
  desktop_test::CRefusingFolder refusing;
  if (!refusing.Make(dir, desktop_test::ERefusal::ReadOnly)) GTEST_SKIP() << refusing.Error;
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {csv.string()}, {{"QK_HOME", (Folder / "home").string()}});
  ASSERT_NO_FATAL_FAILURE(AnswerBox(sw, "^Konverze kódu$", "Return"));
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.csv", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
  const std::optional<desktop::TRect> g = X.Geometry(w);
  ASSERT_TRUE(g.has_value());
  ASSERT_TRUE(X.Click(g->X + kViewX + kColW / 2, g->Y + kViewY + kRowH + kRowH / 2));
  ASSERT_TRUE(X.Type("77"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.Key("ctrl+s"));
  const desktop::TWindow dialog = X.WaitWindow("^Uložit soubor jako$", sw.Pid());
  ASSERT_NE(0u, dialog) << sw.Err();
  ASSERT_TRUE(X.WaitSteady(dialog));
  ASSERT_TRUE(X.Key("Return"));
  // Qt's question whether to replace the file: its Ano.
  const desktop::TWindow replace = X.WaitNewWindow({w, dialog}, sw.Pid());
  ASSERT_NE(0u, replace);
  ASSERT_TRUE(X.WaitSteady(replace));
  ASSERT_TRUE(X.Key("alt+a"));
  ASSERT_NO_FATAL_FAILURE(AnswerBox(sw, "^Konverze kódu$", "Return"));
  const desktop::TWindow box = X.WaitWindow("^Sheetwright$", sw.Pid());
  ASSERT_NE(0u, box) << "the failed save says nothing\n" << sw.Err();
  ASSERT_TRUE(X.WaitSteady(box));
  ASSERT_FALSE(desktop_test::SettledWindow(X, box, Folder / "csv_failed.png").isNull());
  ASSERT_TRUE(X.Activate(box));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == box; }));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); }));
  EXPECT_EQ(before, desktop::ReadFileText(csv));
  sw.Signal(SIGTERM);
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// Another program rewrites the open table file (as a running application
// writes its table): Ctrl+S asks before it writes over it, in a box titled
// as the program. Its default No (Return) gives the save up: the file
// keeps the other program's table and the edit stays marked changed. The
// second Ctrl+S answered Yes (Left, Return) saves the edit; a later save
// over the file the program wrote itself asks nothing.
TEST_P(SheetwrightDesktop, ASaveOverAFileAnotherProgramChangedAsksFirst) {
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
  const std::optional<desktop::TRect> g = X.Geometry(w);
  ASSERT_TRUE(g.has_value());
  auto typeInA = [&](int row, const char* text) {
    ASSERT_TRUE(X.Click(g->X + kViewX + kColW / 2, g->Y + kViewY + kRowH * row + kRowH / 2));
    ASSERT_TRUE(X.Type(text));
    ASSERT_TRUE(X.Key("Return"));
  };
  ASSERT_NO_FATAL_FAILURE(typeInA(1, "77"));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "changed.png", [&](const QImage& p) { return ChangeMarked(p, *g); }));
  WriteTable(file, 99);
  const std::string other = desktop::ReadFileText(file);
  // Ctrl+S, up to the question, answered by keys.
  auto saveAnswering = [&](const char* keys) {
    ASSERT_TRUE(X.Activate(w));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
    ASSERT_TRUE(X.Key("ctrl+s"));
    const desktop::TWindow question = X.WaitWindow("^Sheetwright$", sw.Pid());
    ASSERT_NE(0u, question) << "no question before the changed file is written over\n" << sw.Err();
    ASSERT_TRUE(X.WaitSteady(question));
    ASSERT_TRUE(X.Activate(question));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == question; }));
    ASSERT_TRUE(X.Key(keys));
    ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(question); }));
  };
  ASSERT_NO_FATAL_FAILURE(saveAnswering("Return"));
  EXPECT_TRUE(desktop::Never([&] { return desktop::ReadFileText(file) != other; }, 1000)) << "No saved all the same";
  EXPECT_TRUE(ChangeMarked(desktop_test::Shot(X, Folder / "kept.png"), *g)) << "kept.png";
  ASSERT_NO_FATAL_FAILURE(saveAnswering("Left Return"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return CellNumber(file, 1, 0) == 77; })) << sw.Err();
  EXPECT_EQ(42, CellNumber(file, 0, 0)) << "the program's own table is saved";
  // Its own save is known: the next one asks nothing.
  const auto ownSave = fs::last_write_time(file);
  ASSERT_NO_FATAL_FAILURE(typeInA(2, "78"));
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::last_write_time(file) != ownSave; }))
      << "no save; asked: " << X.FindWindows("^Sheetwright$", sw.Pid()).size();
  EXPECT_TRUE(desktop::WaitUntil([&] { return CellNumber(file, 2, 0) == 78; }));
  EXPECT_TRUE(X.FindWindows("^Sheetwright$", sw.Pid()).empty());
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
}

// Save as (Ctrl+Shift+S) under a name ending in ".xls" writes an Excel
// workbook stream, though the dialog offers no such type (the export asks
// its code-page question first, as every export does): the BIFF8
// workbook's BOF record first, the table's number in a NUMBER record of
// the sheet.
TEST_P(SheetwrightDesktop, SavedAsANameEndingInXlsItWritesAWorkbook) {
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
  ASSERT_TRUE(X.Key("ctrl+shift+s"));
  const desktop::TWindow dialog = X.WaitWindow("^Uložit soubor jako$", sw.Pid());
  ASSERT_NE(0u, dialog) << sw.Err();
  ASSERT_TRUE(X.WaitSteady(dialog));
  ASSERT_TRUE(X.Activate(dialog));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == dialog; }));
  const fs::path book = Folder / "x.xls";
  ASSERT_TRUE(X.Key("ctrl+a"));
  ASSERT_TRUE(X.Type(book.string()));
  ASSERT_TRUE(X.Key("Return"));
  // The export's code-page question, its first choice taken.
  ASSERT_NO_FATAL_FAILURE(AnswerBox(sw, "^Konverze kódu$", "Return"));
  // The export goes to a temporary file renamed to its name: once there,
  // it is whole.
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::exists(book); })) << sw.Err();
  sw.Signal(SIGTERM);
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
  const std::string bytes = desktop::ReadFileText(book);
  ASSERT_GE(bytes.size(), 8u);
  // BOF: id 0x0809, then BIFF8 (0x0600) of the workbook globals (5).
  EXPECT_EQ(std::string("\x09\x08", 2), bytes.substr(0, 2));
  EXPECT_EQ(std::string("\x00\x06\x05\x00", 4), bytes.substr(4, 4));
  // A NUMBER record (0x0203) of A1 holding 42.
  double value = 0;
  bool found = false;
  for (std::size_t at = 0; at + 4 <= bytes.size();) {
    const unsigned id = std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8;
    const unsigned n = std::uint8_t(bytes[at + 2]) | std::uint8_t(bytes[at + 3]) << 8;
    if (at + 4 + n > bytes.size()) break;
    if (id == 0x0203 && n >= 14 && bytes[at + 4] == 0 && bytes[at + 5] == 0 && bytes[at + 6] == 0 && bytes[at + 7] == 0) {
      std::uint64_t bits = 0;
      for (int i = 7; i >= 0; --i) bits = bits << 8 | std::uint8_t(bytes[at + 4 + 6 + std::size_t(i)]);
      std::memcpy(&value, &bits, sizeof value);
      found = true;
    }
    at += 4 + n;
  }
  EXPECT_TRUE(found) << "no NUMBER record of A1";
  EXPECT_EQ(42.0, value);
}

// A stop signal (SIGTERM, SIGHUP) with an unsaved edit, of a table file
// and of a CSV file (whose import asked its code page question, answered by
// Return), or a display that goes away (the X server killed, with a box
// open or none): the program ends within two seconds and asks nothing, the edit
// kept in the recovery file beside the file, in the table's own format,
// which standard error names; the file itself stays byte for byte as it
// was; a number still being typed in the edit line is kept too. Where the
// file's folder refuses the recovery file (a full disk, a read-only
// folder) it goes to the user's recovery folder; where that
// cannot take it either, the program says the table is lost and ends with
// exit code 2.
enum class EPlace { Beside, UsersFolder, Nowhere };
// In place of a signal: the X server goes away.
constexpr int kDisplayGone = 0;

struct TStopCase {
  const char* Name;
  bool Csv;
  const char* Recovery;
  int Signal;
  EPlace Place;
  desktop_test::ERefusal Refusal;
  // The number is still being typed (no Return) when the signal comes.
  bool StillTyped = false;
  // Keys that open a box, left open when the stop comes.
  const char* Box = nullptr;
};

class SheetwrightStop : public SheetwrightDesktop {
 protected:
  void StopWithAnEdit(const TStopCase& f) {
    constexpr int kStopMs = 2000, kExitDone = 0, kExitTableLost = 2;
    const fs::path home = Folder / "home", dir = Folder / "files";
    fs::create_directories(dir);
    if (f.Place == EPlace::Nowhere) {
      fs::create_directories(home);
      std::ofstream(home / "recovery") << "x";
    }
    std::string file = (dir / f.Name).string();
    if (f.Csv) std::ofstream(file, std::ios::binary) << "42;1\r\n";
    else fs::rename(MakeTable(), file);
    const std::string before = desktop::ReadFileText(file);
    desktop_test::CRefusingFolder refusing;
    if (f.Place != EPlace::Beside && !refusing.Make(dir, f.Refusal)) GTEST_SKIP() << refusing.Error;
    desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", home.string()}});
    if (f.Csv) {
      const desktop::TWindow codes = X.WaitWindow("^Konverze kódu$", sw.Pid());
      ASSERT_NE(0u, codes) << sw.Err();
      ASSERT_TRUE(X.WaitSteady(codes));
      ASSERT_TRUE(X.Activate(codes));
      ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == codes; }));
      ASSERT_TRUE(X.Key("Return"));
    }
    std::string title = "^Sheetwright - ";
    for (const char* c = f.Name; *c != '\0'; ++c) title += *c == '.' ? std::string("\\.") : std::string(1, *c);
    const desktop::TWindow w = X.WaitWindow(title, sw.Pid());
    ASSERT_NE(0u, w) << sw.Err();
    X.Activate(w);
    const std::optional<desktop::TRect> g = X.Geometry(w);
    ASSERT_TRUE(g.has_value());
    const int cellX = g->X + kViewX + kColW / 2, rowY = g->Y + kViewY + kRowH + kRowH / 2;
    ASSERT_TRUE(X.Click(cellX, rowY));
    ASSERT_TRUE(X.Type("77"));
    if (!f.StillTyped) {
      ASSERT_TRUE(X.Key("Return"));
    }
    // The number shows in A2 before the signal comes.
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "edited.png", [&](const QImage& p) {
      return desktop_test::TextOnRow(p, rowY, cellX - kColW / 2 + 2, cellX + kColW / 2 - 2);
    })) << sw.Err();
    if (f.Box != nullptr) {
      const std::vector<desktop::TWindow> before = X.FindWindows(".+", sw.Pid());
      ASSERT_TRUE(X.Key(f.Box));
      const desktop::TWindow box = X.WaitNewWindow(before, sw.Pid());
      ASSERT_NE(0u, box) << f.Box << " opened no box\n" << sw.Err();
      ASSERT_TRUE(X.WaitSteady(box));
    }
    const std::vector<desktop::TWindow> shown = X.FindWindows(".+", sw.Pid());
    if (f.Signal == kDisplayGone) {
      X.KillServer();
    } else {
      sw.Signal(f.Signal);
      // No question comes up on the way out, and the windows go at once.
      EXPECT_TRUE(desktop::WaitUntil([&] {
        for (const desktop::TWindow other : X.FindWindows(".+", sw.Pid()))
          if (std::find(shown.begin(), shown.end(), other) == shown.end()) {
            ADD_FAILURE() << "a window came up after the signal: " << X.WindowName(other);
            return true;
          }
        return X.FindWindows(".+", sw.Pid()).empty();
      }, kStopMs)) << "the signal did not end it within two seconds";
    }
    EXPECT_EQ(f.Place == EPlace::Nowhere ? kExitTableLost : kExitDone, sw.Wait()) << sw.Err();
    EXPECT_EQ(before, desktop::ReadFileText(file)) << "the file itself is untouched";
    // No file a write began under a name of its own is left behind.
    for (const fs::path& folder : {dir, home / "recovery"}) {
      if (!fs::is_directory(folder)) continue;
      for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        EXPECT_EQ(std::string::npos, e.path().filename().string().find(".~")) << "stray file " << e.path();
      }
    }
    if (f.Place == EPlace::Nowhere) {
      EXPECT_NE(std::string::npos, sw.Err().find("cannot be kept anywhere and is lost")) << sw.Err();
      // Why, in the system's words, for the file's own folder.
      char why[256] = {};
      utilkit::GetSystemErrorText(w32::ERROR_DISK_FULL, 255, why);
      EXPECT_NE(std::string::npos, sw.Err().find((dir / f.Recovery).string() + ": " + w32::Cp1250ToUtf8(why)))
          << sw.Err();
      EXPECT_FALSE(fs::exists(dir / f.Recovery));
      return;
    }
    const fs::path kept = (f.Place == EPlace::Beside ? dir : home / "recovery") / f.Recovery;
    EXPECT_NE(std::string::npos, sw.Err().find("kept in " + kept.string())) << sw.Err();
    // The view is ended by its Done, whatever the checks find.
    dv_grid::CTableView back;
    back.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    char err[256] = {};
    const std::string name = w32::Utf8ToCp1250(kept.string());
    const bool opened = back.Open(std::uint32_t(name.size()) - 1, name.c_str(), 255, err);
    EXPECT_TRUE(opened) << err;
    auto number = [&](int row) { return back.PDTA->ReadLayerElem(1, row, 0) ? gr_dta::ItemReal(back.PDTA->item) : -1; };
    if (opened) {
      EXPECT_EQ(42, number(0));
      EXPECT_EQ(77, number(1)) << "the typed number is kept";
    }
    back.Done();
  }
};

using desktop_test::ERefusal;
constexpr char kTbw[] = "table.TBW", kTbwKept[] = "table.recovery.TBW";
constexpr char kCsv[] = "table.csv", kCsvKept[] = "table.recovery.csv.TBW";
constexpr char kCzechTbw[] = "směna_ř.TBW", kCzechTbwKept[] = "směna_ř.recovery.TBW";
constexpr char kCzechCsv[] = "směna_ř.csv", kCzechCsvKept[] = "směna_ř.recovery.csv.TBW";

TEST_P(SheetwrightStop, SigtermKeepsTheUnsavedTableBesideIt) {
  for (const TStopCase& c : {TStopCase{kTbw, false, kTbwKept, SIGTERM, EPlace::Beside, ERefusal::ReadOnly},
                             TStopCase{kCsv, true, kCsvKept, SIGTERM, EPlace::Beside, ERefusal::ReadOnly}}) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(StopWithAnEdit(c));
  }
}
// A name with Czech letters, as the shell gives it: the recovery file is
// named after it, beside it or in the user's folder, and where neither
// takes it the program says why.
TEST_P(SheetwrightStop, ATableNamedWithCzechLettersIsKeptUnderItsName) {
  for (const TStopCase& c :
       {TStopCase{kCzechTbw, false, kCzechTbwKept, SIGTERM, EPlace::Beside, ERefusal::ReadOnly},
        TStopCase{kCzechCsv, true, kCzechCsvKept, SIGTERM, EPlace::Beside, ERefusal::ReadOnly},
        TStopCase{kCzechTbw, false, kCzechTbwKept, SIGHUP, EPlace::UsersFolder, ERefusal::FullDisk},
        TStopCase{kCzechCsv, true, kCzechCsvKept, kDisplayGone, EPlace::Beside, ERefusal::ReadOnly}}) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(StopWithAnEdit(c));
  }
}
TEST_P(SheetwrightStop, WhereNoFileOfACzechNameCanBeWrittenItSaysWhy) {
  StopWithAnEdit({kCzechTbw, false, kCzechTbwKept, SIGTERM, EPlace::Nowhere, ERefusal::FullDisk});
}
TEST_P(SheetwrightStop, AValueStillBeingTypedIsKept) {
  StopWithAnEdit({kTbw, false, kTbwKept, SIGTERM, EPlace::Beside, ERefusal::ReadOnly, true});
}
TEST_P(SheetwrightStop, SighupKeepsTheUnsavedTableBesideIt) {
  StopWithAnEdit({kCsv, true, kCsvKept, SIGHUP, EPlace::Beside, ERefusal::ReadOnly});
}
TEST_P(SheetwrightStop, OnAFullDiskTheTableGoesToTheUsersFolder) {
  StopWithAnEdit({kTbw, false, kTbwKept, SIGTERM, EPlace::UsersFolder, ERefusal::FullDisk});
}
TEST_P(SheetwrightStop, InAReadOnlyFolderTheTableGoesToTheUsersFolder) {
  StopWithAnEdit({kCsv, true, kCsvKept, SIGHUP, EPlace::UsersFolder, ERefusal::ReadOnly});
}
// (One case a test: the display does not come back.)
TEST_P(SheetwrightStop, ALostDisplayKeepsTheUnsavedTableBesideIt) {
  StopWithAnEdit({kTbw, false, kTbwKept, kDisplayGone, EPlace::Beside, ERefusal::ReadOnly});
}
TEST_P(SheetwrightStop, ALostDisplayWithTheOpenDialogOpenKeepsTheTable) {
  StopWithAnEdit({kCsv, true, kCsvKept, kDisplayGone, EPlace::Beside, ERefusal::ReadOnly, false, "ctrl+o"});
}
TEST_P(SheetwrightStop, ALostDisplayOnAFullDiskKeepsTheTableInTheUsersFolder) {
  StopWithAnEdit({kTbw, false, kTbwKept, kDisplayGone, EPlace::UsersFolder, ERefusal::FullDisk});
}
TEST_P(SheetwrightStop, WhereNoFileCanBeWrittenItSaysSoAndFails) {
  StopWithAnEdit({kTbw, false, kTbwKept, SIGTERM, EPlace::Nowhere, ERefusal::FullDisk});
}

QK_DESKTOP_CASES(SheetwrightDesktop);
QK_DESKTOP_CASES(SheetwrightOnAWideScreen);
QK_DESKTOP_CASES(SheetwrightStop);
QK_DESKTOP_CASES(SheetwrightCells);

}  // namespace
