// The `printer` procedures: opening and closing the printer, printing
// values by their type, and the printer's settings.
#include "qk_sys/printer_procedures.h"

#include "qk_comp/redirection.h"
#include "qk_expr/convert.h"
#include "qk_main/core.h"
#include "qk_net/value.h"
#include "qk_prn/ascii_printer.h"
#include "qk_sys/system.h"
#include "views/vview.h"

namespace qk_sys {

namespace {

using qk::DWORD;
using qk::INT;

enum : DWORD {
  idOpenPrinterRef = 132,
  idOpenPrinter = 133,
  idOpenPrinterNameRef = 134,
  idOpenPrinterName = 135,
  idOpenDefaultPrinterRef = 136,
  idOpenDefaultPrinter = 137,
  idClosePrinter = 138,
  idPrint = 139,
  idPrintLn = 140,
  idPrintFF = 141,
  idPrintCmd = 142,
  idPrintAdj = 143,
  idPrintFixReal = 144,
  idPrintCharRep = 145,
  idSetPrintPrefixChar = 146,
  idSetPrintSufixChar = 147,
  idSetPrintTrueStr = 148,
  idSetPrintFalseStr = 149,
  idSetPrintToFile = 150,
  idSetDisablePrint = 151,
  idSetPrinterName = 152,
  idPrintAppScreen = 153,
  idSetPrintCode = 154,
};

// Buffers the arguments are read into (highest indexes).
constexpr DWORD kPrinterNameHigh = 259;
constexpr DWORD kTextHigh = 255;
// Digit counts of reals: Print asks for all digits, PrintAdj for none.
constexpr DWORD kAllDigits = 0xFFFFFFFF;
constexpr DWORD kNoDigits = 0;

struct TText {
  char chars[kPrinterNameHigh + 1] = {};
};

TText Read(const qk_def::TValue& v, DWORD high) {
  TText t;
  qk_def::GetValueString(v, high, t.chars);
  return t;
}

FIOR::CRed2A* Red(TSystemCall& call) { return call.Self->PRed; }

// Prints a value by its type; types without a printed form print nothing.
void PrintValue(TSystemCall& call, const qk_def::TValue& v, INT width, DWORD digits) {
  qk_prn::CASCIIPrinter& p = qk_main::ASCIIPrinter;
  FIOR::CRed2A* red = Red(call);
  switch (v.Type) {
    case qk_def::vtBoolean: p.PrintBool(red, v.Boolean != 0, width); break;
    case qk_def::vtCard8: p.PrintCard8(red, v.Card8, width); break;
    case qk_def::vtCard16: p.PrintCard16(red, v.Card16, width); break;
    case qk_def::vtCard32: p.PrintCard32(red, v.Card32, width); break;
    case qk_def::vtInt8: p.PrintInt8(red, v.Int8, width); break;
    case qk_def::vtInt16: p.PrintInt16(red, v.Int16, width); break;
    case qk_def::vtInt32: p.PrintInt32(red, v.Int32, width); break;
    case qk_def::vtReal: p.PrintReal(red, v.Real, digits, width); break;
    case qk_def::vtLongReal: p.PrintLngReal(red, v.LongReal, digits, width); break;
    case qk_def::vtString: {
      // At most 255 characters, the terminator kept.
      const TText t = Read(v, kTextHigh - 1);
      p.PrintStrAdj(red, kTextHigh, t.chars, width);
      break;
    }
    default: break;
  }
}

// The older forms write the outcome through their last argument, the newer
// ones give it as the result when the call uses it.
bool Report(TSystemCall& call, bool byReference, DWORD resultIndex, bool outcome) {
  if (byReference)
    qk_expr::AssignValueBooleanEx(&call.Params[resultIndex], outcome, call.Self);
  else if (call.Result != nullptr)
    qk_def::SetValueBoolean(call.Result, outcome);
  return true;
}

bool PrinterBody(TSystemCall& call) {
  qk_prn::CASCIIPrinter& p = qk_main::ASCIIPrinter;
  qk_def::TValue* a = call.Params;
  switch (call.Id) {
    case idOpenPrinterRef:
    case idOpenPrinter: {
      const TText doc = Read(a[0], kPrinterNameHigh);
      return Report(call, call.Id == idOpenPrinterRef, 1, p.OpenPrinterA(kPrinterNameHigh, doc.chars));
    }
    case idOpenPrinterNameRef:
    case idOpenPrinterName: {
      const TText printer = Read(a[0], kPrinterNameHigh);
      const TText doc = Read(a[1], kPrinterNameHigh);
      return Report(call, call.Id == idOpenPrinterNameRef, 2,
                    p.OpenPrinterName(kPrinterNameHigh, printer.chars, kPrinterNameHigh, doc.chars));
    }
    case idOpenDefaultPrinterRef:
    case idOpenDefaultPrinter: {
      const TText doc = Read(a[0], kPrinterNameHigh);
      return Report(call, call.Id == idOpenDefaultPrinterRef, 1, p.OpenDefaultPrinter(kPrinterNameHigh, doc.chars));
    }
    case idClosePrinter: p.ClosePrinter(); break;
    case idPrint: PrintValue(call, a[0], 0, kAllDigits); break;
    case idPrintLn: p.PrintLn(Red(call)); break;
    case idPrintFF: p.FormFeed(Red(call)); break;
    case idPrintCmd: {
      const TText cmd = Read(a[0], kTextHigh);
      p.PrintCommandStr(Red(call), kTextHigh, cmd.chars);
      break;
    }
    case idPrintAdj: PrintValue(call, a[0], qk_expr::ValueToInt32(a[1]), kNoDigits); break;
    case idPrintFixReal:
      p.PrintFixLngReal(Red(call), qk_expr::ValueToLongReal(a[0]), qk_expr::ValueToInt32(a[1]),
                        qk_expr::ValueToInt32(a[2]));
      break;
    case idPrintCharRep: {
      // An empty text passes its terminator, the character 0.
      const TText ch = Read(a[0], kTextHigh);
      p.PrintCharRep(Red(call), ch.chars[0], qk_expr::ValueToCard32(a[1]));
      break;
    }
    case idSetPrintPrefixChar: p.SetPrefixChar(Read(a[0], kTextHigh).chars[0]); break;
    case idSetPrintSufixChar: p.SetSufixChar(Read(a[0], kTextHigh).chars[0]); break;
    case idSetPrintTrueStr: p.SetTrueStr(kTextHigh, Read(a[0], kTextHigh).chars); break;
    case idSetPrintFalseStr: p.SetFalseStr(kTextHigh, Read(a[0], kTextHigh).chars); break;
    case idSetPrintToFile:
      if (qk_expr::ValueToBoolean(a[0]))
        p.SetPrintToFile(true, kPrinterNameHigh, Read(a[1], kPrinterNameHigh).chars);
      else
        p.SetPrintToFile(false, 0, "");
      break;
    case idSetDisablePrint: p.SetDisablePrint(qk_expr::ValueToBoolean(a[0]) != 0); break;
    case idSetPrinterName: p.SetPrinterName(kTextHigh, Read(a[0], kTextHigh).chars); break;
    case idPrintAppScreen:
      if (qk_main::PBackground != nullptr) qk_main::PBackground->DoPrint(nullptr);
      break;
    case idSetPrintCode: p.SetCodePage(qk_expr::ValueToCard32(a[0])); break;
    default: break;
  }
  return true;
}

}  // namespace

void RegisterPrinterProcedures() { RegisterProcedureBody(kFirstPrinterProcedure, kLastPrinterProcedure, PrinterBody); }

}  // namespace qk_sys
