// The `printer` procedures on the process's text printer: values printed
// by their type with the digit counts of Print and PrintAdj, the settings,
// the older and newer open forms and the printing of the background view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../qk_expr/tests/element_fixture.h"
#include "../../qk_prn/tests/printer_fixture.h"
#include "qk_main/core.h"
#include "qk_prn/ascii_printer.h"
#include "qk_sys/printer_procedures.h"
#include "qk_sys/system.h"
#include "views/vview.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using qk_def::TValue;

TValue PrnText(const std::string& text) {
  TValue v{};
  qk_def::SetValueString(&v, DWORD(text.size()), text.c_str());
  return v;
}
TValue PrnBool(bool b) {
  TValue v{};
  qk_def::SetValueBoolean(&v, b);
  return v;
}
TValue PrnCard(DWORD x) {
  TValue v{};
  qk_def::SetValueCard32(&v, x);
  return v;
}
TValue PrnInt(qk::INT x) {
  TValue v{};
  qk_def::SetValueInt32(&v, x);
  return v;
}
TValue PrnLong(double x) {
  TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}
// A value of one of the narrow number types.
template <class F>
TValue PrnNarrow(DWORD type, F set) {
  TValue v{};
  v.Type = type;
  set(v);
  return v;
}

TValue PrnTyped(DWORD type, double x) {
  TValue v = PrnLong(x);
  v.Type = type;
  return v;
}

class PrinterProcedures : public qk_prn_test::PrinterEnvironment {
 protected:
  qk_sys::CSystem* system = nullptr;
  qk_prn::CASCIIPrinter& printer = qk_main::ASCIIPrinter;

  void SetUp() override {
    PrinterEnvironment::SetUp();
    // What the module's start-up registers (the start-up itself stays for
    // the tests that count its runs).
    qk_prn::Init_();
    qk_sys::RegisterPrinterProcedures();
    system = new qk_sys::CSystem;
    printer.Clear();
    const std::string copy = copyFile.string();
    printer.SetPrintToFile(true, DWORD(copy.size()), copy.c_str());
  }
  void TearDown() override {
    printer.Clear();
    printer.SetPrintToFile(false, 0, "");
    qk_vinst::DestroyInstrument(system);
    PrinterEnvironment::TearDown();
  }

  // Runs a procedure; the arguments are released afterwards.
  bool Call(DWORD id, std::vector<TValue> args, TValue* result = nullptr) {
    char err[256] = "untouched";
    const bool ok = system->InvokeProcedure(id, args.data(), result, sizeof err - 1, err);
    EXPECT_STREQ(err, "") << id;
    for (TValue& v : args) qk_def::DoneValue(&v);
    return ok;
  }
  std::string Printed(DWORD id, std::vector<TValue> args) {
    std::error_code ec;
    fs::remove(copyFile, ec);
    EXPECT_TRUE(Call(id, std::move(args)));
    return CopyBytes();
  }
};

TEST_F(PrinterProcedures, PrintAndPrintAdjPrintValuesByTheirType) {
  struct TCase {
    DWORD Id;
    TValue Value;
    std::string Expected;
  };
  const DWORD print = 139, adj = 143;
  const std::vector<TCase> cases = {
      {print, PrnBool(true), "TRUE"},
      {print, PrnTyped(qk_def::vtCard8, 0), "0"},
      {print, PrnCard(4000000000u), "4000000000"},
      {print, PrnInt(-42), "-42"},
      {print, PrnNarrow(qk_def::vtCard16, [](TValue& v) { v.Card16 = 65535; }), "65535"},
      {print, PrnNarrow(qk_def::vtInt8, [](TValue& v) { v.Int8 = -128; }), "-128"},
      {print, PrnNarrow(qk_def::vtInt16, [](TValue& v) { v.Int16 = -30000; }), "-30000"},
      {print, PrnNarrow(qk_def::vtReal, [](TValue& v) { v.Real = 1.5f; }), "1.5E+0"},
      {adj, PrnNarrow(qk_def::vtReal, [](TValue& v) { v.Real = 1.5f; }), "2E+000"},
      {print, PrnLong(1.5), "1.5E+0"},  // digit count 0xFFFFFFFF: all digits
      {adj, PrnLong(1.5), "2E+000"},    // digit count 0: one digit
      {print, PrnText("abc"), "abc"},
      {print, PrnText(std::string(300, 's')), std::string(255, 's')},
      // Dates, integers, numbers and buffers print nothing.
      {print, PrnTyped(qk_def::vtDate, 45000.5), ""},
      {print, PrnTyped(qk_def::vtInteger, 7), ""},
      {print, PrnTyped(qk_def::vtNumber, 7), ""},
      {print, TValue{}, ""},
  };
  for (const TCase& c : cases) {
    std::vector<TValue> args{c.Value};
    if (c.Id == adj) args.push_back(PrnInt(0));
    EXPECT_EQ(Printed(c.Id, args), c.Expected) << c.Expected;
  }
  // PrintAdj takes the width from its second argument.
  EXPECT_EQ(Printed(adj, {PrnInt(-42), PrnInt(6)}), "   -42");
  EXPECT_EQ(Printed(adj, {PrnText("ab"), PrnInt(-5)}), "ab   ");
  EXPECT_EQ(Printed(adj, {PrnLong(1.5), PrnInt(8)}), "  2E+000");
  EXPECT_EQ(Printed(144, {PrnLong(3.14159), PrnInt(2), PrnInt(6)}), "  3.14");
  EXPECT_EQ(Printed(140, {}), "\r\n");
  EXPECT_EQ(Printed(141, {}), "\x0c");
  EXPECT_EQ(Printed(142, {PrnText("27, 15")}), "\x1b\x0f");
  EXPECT_EQ(Printed(145, {PrnText("xy"), PrnInt(3)}), "xxx");
  // An empty text passes the character 0, which prints as nothing.
  EXPECT_EQ(Printed(145, {PrnText(""), PrnInt(3)}), "");
}

TEST_F(PrinterProcedures, SettingsHoldForEveryLaterCall) {
  EXPECT_TRUE(Call(146, {PrnText("<<")}));
  EXPECT_TRUE(Call(147, {PrnText(">")}));
  EXPECT_TRUE(Call(148, {PrnText("ANO")}));
  EXPECT_TRUE(Call(149, {PrnText("NE")}));
  EXPECT_TRUE(Call(154, {PrnCard(qk_prn::csAscii)}));
  EXPECT_EQ(printer.PrefixChar(), '<');
  EXPECT_EQ(Printed(143, {PrnBool(true), PrnInt(5)}), "<<ANO");
  EXPECT_EQ(Printed(143, {PrnBool(false), PrnInt(-4)}), "NE>>");
  EXPECT_EQ(Printed(139, {PrnText("\xe8\xe1")}), "ca");  // code page 1250 letters without diacritics

  EXPECT_TRUE(Call(146, {PrnText("")}));
  EXPECT_EQ(printer.PrefixChar(), '\0');

  EXPECT_TRUE(Call(151, {PrnBool(true)}));
  EXPECT_TRUE(printer.Options() & qk_prn::poDisabled);
  EXPECT_TRUE(Call(151, {PrnBool(false)}));
  EXPECT_FALSE(printer.Options() & qk_prn::poDisabled);

  EXPECT_TRUE(Call(152, {PrnText("laser")}));
  char name[256] = "";
  printer.GetPrinterName(255, name);
  EXPECT_STREQ(name, "laser");

  // Switching the copy off empties the path whatever Path holds.
  EXPECT_TRUE(Call(150, {PrnBool(false), PrnText("/tmp/elsewhere.txt")}));
  EXPECT_STREQ(printer.OutputFile(), "");
  EXPECT_FALSE(printer.Options() & qk_prn::poCopyToFile);
  const std::string other = (dir / "other.txt").string();
  EXPECT_TRUE(Call(150, {PrnBool(true), PrnText(other)}));
  EXPECT_EQ(std::string(printer.OutputFile()), other);
  EXPECT_TRUE(Call(140, {}));
  EXPECT_EQ(qk_prn_test::ReadWhole(other), "\r\n");
}

TEST_F(PrinterProcedures, OlderFormsWriteThroughAndNewerFormsAnswer) {
  // The newer form used as a statement still opens the printer.
  EXPECT_TRUE(Call(133, {PrnText("doc")}));
  EXPECT_TRUE(printer.IsOpen());
  EXPECT_TRUE(Call(138, {}));
  EXPECT_FALSE(printer.IsOpen());
  TValue result{};
  EXPECT_TRUE(Call(137, {PrnText("doc")}, &result));
  EXPECT_EQ(result.Type, qk_def::vtBoolean);
  EXPECT_TRUE(result.Boolean);
  EXPECT_TRUE(Call(138, {}));

  // The older form writes through to the variable, in the variable's type.
  qk_test::CElementCompiler c;
  auto* section = c.Section("data");
  auto* ok = c.Element(section, "ok", qk_def::vtInt32);
  ok->Values[0] = PrnInt(-5);
  qk_expr::TParameter parameter;
  TValue ref{};
  qk_expr::SetValueVarDataElement(&ref, ok, parameter);
  EXPECT_TRUE(Call(136, {PrnText("doc"), ref}));
  EXPECT_EQ(ok->Values[0].Type, qk_def::vtInt32);
  EXPECT_EQ(ok->Values[0].Int32, 1);
  EXPECT_TRUE(printer.IsOpen());

  // A printer the spooler does not know answers FALSE through the variable.
  WithSpooler("laser", "laser");
  TValue ref2{};
  qk_expr::SetValueVarDataElement(&ref2, ok, parameter);
  EXPECT_TRUE(Call(134, {PrnText("nobody"), PrnText("doc"), ref2}));
  EXPECT_EQ(ok->Values[0].Int32, 0);
  EXPECT_FALSE(printer.IsOpen());
  TValue ref3{};
  qk_expr::SetValueVarDataElement(&ref3, ok, parameter);
  EXPECT_TRUE(Call(134, {PrnText("laser"), PrnText("doc"), ref3}));
  EXPECT_EQ(ok->Values[0].Int32, 1);
  EXPECT_TRUE(Call(138, {}));
  qk_main::TakeLogEntries();
}

// A view with one line of text.
class CPrintedBackground : public view::CNodeView {
 public:
  void PaintView() override { vgr::OutTextXY(10, 10, 255, "Background"); }
};

// The screen's print goes to the PDF file QK_PRINT_FILE names.
class PrinterScreenProcedures : public PrinterProcedures {
 protected:
  void OwnSettings() override { Settings.Set("QK_PRINT_FILE", (dir / "screen.pdf").string()); }
};

TEST_F(PrinterScreenProcedures, PrintAppScreenPrintsTheBackgroundViewWhenThereIsOne) {
  const fs::path pdf = dir / "screen.pdf";
  view::CNodeView* saved = qk_main::PBackground;
  qk_main::PBackground = nullptr;
  EXPECT_TRUE(Call(153, {}));
  EXPECT_FALSE(fs::exists(pdf));

  CPrintedBackground background;
  background.Init(vcore::TRect{0, 0, 200, 60});
  qk_main::PBackground = &background;
  EXPECT_TRUE(Call(153, {}));
  qk_main::PBackground = saved;
  background.Done();
  EXPECT_EQ(qk_prn_test::ReadWhole(pdf).substr(0, 5), "%PDF-");
}

}  // namespace
