// The instrument's name on the first row of its inspector ("Jméno
// přístroje", the row of the class word): the row shows the name, and a
// click on it opens an editor that holds the name. A letter of code page
// 1250 typed after it makes a name the language takes: F12 applies it and
// Ctrl+S writes it into the instrument's own section, whose other lines
// (the default-valued ones too) stay as they were. A name the language
// does not take ("9x") is refused by F12 with the compiler's message in
// the inspector's error list and a box, and the instrument keeps its name
// and its source; a stop signal then drops the refused name without a box
// (the apply the stop makes shows none) and ends the environment. The
// keys alone walk and edit the rows of the inspector Alt+Enter opens.
//
// Where things are (points of the inspector's window at its first size):
// the name's value on the first row of the sheet, the first line of the
// error list below the pages.
#include <signal.h>

#include <string>

#include "screen.h"

namespace inspector_name_desktop {

constexpr int kNameValueX = 200, kNameRowY = 103;
// Inside the name's value cell, right of the name.
constexpr int kCurrentCellX = 250;
constexpr int kValueFromX = 160, kValueToX = 260;
constexpr int kErrorRowY = 204, kErrorFromX = 30, kErrorToX = 200;
constexpr char kErrorBoxName[] = "^Chyba$";

class InspectorName : public desktop_test::CPlantTest {
 protected:
  // The plant open, the setpoint's inspector open, its picture in shown.
  void OpenTheInspector() {
    ASSERT_NO_FATAL_FAILURE(OpenPlant());
    Source = desktop::ReadFileText(Plant);
    Inspector = InspectSetpoint();
    ASSERT_NE(0u, Inspector) << Qk5->Err();
    const auto g = X.Geometry(Inspector);
    ASSERT_TRUE(g);
    Placed = *g;
    X.Activate(Inspector);
  }
  // Whether the inspector's picture holds text on its row y from x0 to x1.
  bool ShowsText(int y, int x0, int x1, const std::string& file) {
    return desktop::WaitUntil([&] {
      const QImage p = desktop_test::SettledWindow(X, Inspector, Folder / file);
      return !p.isNull() && desktop_test::TextOnRow(p, y, x0, x1);
    }, 20000);
  }
  // A click on the name's value, keys (End or Ctrl+A) and the text typed,
  // Return and F12.
  void TypeIntoTheName(const std::string& keys, const std::string& text) {
    ASSERT_TRUE(X.Click(Placed.X + kNameValueX, Placed.Y + kNameRowY));
    ASSERT_TRUE(X.Key(keys));
    ASSERT_TRUE(X.Type(text));
    X.Screenshot(Folder / "typed.png");
    ASSERT_TRUE(X.Key("Return F12"));
  }
  bool Changed() { return X.WindowName(Main).find('*') != std::string::npos; }
  void End() {
    Qk5->Signal(SIGTERM);
    EXPECT_TRUE(X.WaitNoWindow(".+", Qk5->Pid(), desktop::kReactMs)) << "the stop did not end the environment";
    EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
  }
  std::string Source;
  desktop::TWindow Inspector = 0;
  desktop::TRect Placed;
};

TEST_P(InspectorName, ACzechLetterMakesANameThatIsSavedInTheInstrumentsOwnSection) {
  ASSERT_NO_FATAL_FAILURE(OpenTheInspector());
  EXPECT_TRUE(ShowsText(kNameRowY, kValueFromX, kValueToX, "name_row.png"))
      << "the name's row shows no name (name_row.png)";
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheName("End", "č"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(Inspector) == "control setpointč"; }, 20000))
      << X.WindowName(Inspector) << " (typed.png)";
  ASSERT_TRUE(desktop::WaitUntil([&] { return Changed(); })) << X.WindowName(Main);
  X.Activate(Main);
  ASSERT_TRUE(X.Key("ctrl+s"));
  // The heading alone takes the new name (in code page 1250).
  std::string want = Source;
  const std::string heading = "control setpoint;";
  ASSERT_NE(std::string::npos, want.find(heading));
  want.replace(want.find(heading), heading.size(), "control setpoint\xe8;");
  EXPECT_TRUE(desktop::WaitUntil([&] { return desktop::ReadFileText(Plant) == want; }))
      << desktop::ReadFileText(Plant);
  End();
}

TEST_P(InspectorName, ANameTheLanguageDoesNotTakeIsRefusedWithTheCompilersMessage) {
  ASSERT_NO_FATAL_FAILURE(OpenTheInspector());
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheName("ctrl+a", "9x"));
  const desktop::TWindow box = desktop_test::WaitPaintedBox(X, *Qk5, kErrorBoxName, 0, Folder / "box.png");
  ASSERT_NE(0u, box) << "F12 refused nothing (typed.png)\n" << X.WindowsSeen(Qk5->Pid());
  EXPECT_TRUE(ShowsText(kErrorRowY, kErrorFromX, kErrorToX, "refused.png"))
      << "the error list holds no message (refused.png)";
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); }));
  EXPECT_EQ("control setpoint", X.WindowName(Inspector));
  EXPECT_FALSE(Changed()) << X.WindowName(Main);
  X.Activate(Main);
  ASSERT_TRUE(X.Key("ctrl+s"));
  EXPECT_TRUE(desktop::Never([&] { return desktop::ReadFileText(Plant) != Source; }, 2000))
      << desktop::ReadFileText(Plant);
  // The refused name is still typed in: the stop drops it without a box
  // (none would be answered) and says so.
  End();
  EXPECT_NE(std::string::npos, Qk5->Err().find("unapplied changes do not compile and are dropped")) << Qk5->Err();
  EXPECT_EQ(Source, desktop::ReadFileText(Plant));
}

// The inspector that Alt+Enter opens takes the keys with the name's value
// the current cell (shown grey, not white): Down and Up walk the rows,
// Return opens the editor of the output below and Escape closes it, a
// name typed on the current cell replaces the one shown, Return and F12
// apply it; Ctrl+Tab goes to the next page and Ctrl+Shift+Tab back.
TEST_P(InspectorName, TheKeysAloneEditTheNameOnceAltEnterOpensTheInspector) {
  ASSERT_NO_FATAL_FAILURE(OpenTheInspector());
  EXPECT_TRUE(desktop::WaitUntil([&] {
    const QImage p = desktop_test::SettledWindow(X, Inspector, Folder / "current.png");
    return !p.isNull() && p.pixel(kCurrentCellX, kNameRowY) != qRgb(255, 255, 255);
  }, 20000)) << "no current cell shows (current.png)";
  ASSERT_TRUE(X.Key("Down Down Return"));
  ASSERT_TRUE(X.Key("Escape Up Up"));
  ASSERT_TRUE(X.Type("spinner"));
  ASSERT_TRUE(X.Key("Return F12"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(Inspector) == "control spinner"; }, 20000))
      << X.WindowName(Inspector);
  const QImage parameters = desktop_test::SettledWindow(X, Inspector, Folder / "parameters.png");
  ASSERT_TRUE(X.Key("ctrl+Tab"));
  EXPECT_TRUE(desktop::WaitUntil([&] {
    const QImage p = desktop_test::SettledWindow(X, Inspector, Folder / "next_page.png");
    return !p.isNull() && p != parameters;
  }, 20000)) << "Ctrl+Tab changed no page (next_page.png)";
  ASSERT_TRUE(X.Key("ctrl+shift+Tab"));
  EXPECT_TRUE(desktop::WaitUntil([&] {
    return desktop_test::SettledWindow(X, Inspector, Folder / "back.png") == parameters;
  }, 20000)) << "Ctrl+Shift+Tab did not come back to the parameters (back.png)";
  End();
}

QK_DESKTOP_CASES(InspectorName);

}  // namespace inspector_name_desktop
