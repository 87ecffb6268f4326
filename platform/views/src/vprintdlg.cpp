// The printer and page set-up dialogs of print records: Qt's with a
// display, the dialog script headless.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "app_internal.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "qt_text.h"

namespace vdlg {

namespace {

constexpr double kMillimetresPerUnit[] = {25.4, 25.4, 10.0};  // by the record's unit word
constexpr double kThousandths = 1000.0;
constexpr const char* kPortrait = "portrait";
constexpr const char* kLandscape = "landscape";
constexpr std::size_t kMarginCount = 4;
// The bound also keeps the converted margin small: 1000 mm is at most 100000 thousandths of a
// unit, well within 32 bits.
constexpr double kMaxMarginMm = 1000.0;

double UnitMm(const vgr::TPrintParam& p) { return kMillimetresPerUnit[p.Unit < 3 ? p.Unit : 1]; }

// Converts to thousandths of the record's unit, rounded: 15 mm is 1500 with unit 2, and 25.4 mm is
// 1000 with unit 0. MarginToMm is the inverse, and both read the same Unit, which the dialogs
// leave unchanged.
std::int32_t MmToMargin(const vgr::TPrintParam& p, double mm) {
  return static_cast<std::int32_t>(std::lround(mm / UnitMm(p) * kThousandths));
}

double MarginToMm(const vgr::TPrintParam& p, std::int32_t m) { return m / kThousandths * UnitMm(p); }

std::vector<std::string> Items(const std::string& text) {
  std::vector<std::string> items;
  std::string cur;
  // The added comma closes the last item, so the list always has at least one entry: an empty text
  // gives one empty string. Spaces around an item are dropped, and \"a, ,b\" keeps its empty
  // middle item.
  for (char c : text + ",") {
    if (c == ',') {
      std::size_t b = cur.find_first_not_of(' '), e = cur.find_last_not_of(' ');
      items.push_back(b == std::string::npos ? std::string() : cur.substr(b, e - b + 1));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  return items;
}

// A printer in PDF mode set up as the record says.
void PrinterOf(const vgr::TPrintParam& p, QPrinter& printer) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  if (!p.FileName.empty()) printer.setOutputFileName(QString::fromLocal8Bit(p.FileName.c_str()));
  printer.setPageOrientation((p.Options & vgr::poLandscape) ? QPageLayout::Landscape : QPageLayout::Portrait);
  // The order of the record's margins is left, top, right, bottom; DoPageSetup reads them back in
  // the same order.
  printer.setPageMargins(QMarginsF(MarginToMm(p, p.Margin[0]), MarginToMm(p, p.Margin[1]), MarginToMm(p, p.Margin[2]),
                                   MarginToMm(p, p.Margin[3])),
                         QPageLayout::Millimeter);
}

}  // namespace

// Headless, the scripted answer is the new file name and nothing else in the record changes. Each
// cancelled path returns before the record is written to.
std::uint32_t DoPrinterSetup(view::CEventHandler*, vgr::TPrintParam* param) {
  if (!param) return cmCancel;
  if (view::IsHeadless()) {
    std::string answer;
    const std::string question = "printer for \"" + param->FileName + "\"";
    if (!ScriptedAnswer(question.c_str(), answer) || answer == kCancelAnswer || answer.empty()) return cmCancel;
    param->FileName = answer;
    return cmOK;
  }
  QPrinter printer;
  PrinterOf(*param, printer);
  QPrintDialog dialog(&printer);
  dialog.setWindowTitle(view::QtText(vmsg_::_PrinterSetupTitle));
  const view::CQtLoop loop;  // a stop meanwhile waits for the top level
  // The ending state is tested first, so no dialog opens while nested loops are being wound up.
  if (view::NestedLoopsEnding() || dialog.exec() != QDialog::Accepted) return cmCancel;
  param->FileName = printer.outputFileName().toLocal8Bit().toStdString();
  param->Copies = static_cast<std::uint32_t>(std::max(1, printer.copyCount()));
  // The record's page range is replaced only when the user chose a range; otherwise it keeps the
  // pages it had.
  if (printer.printRange() == QPrinter::PageRange) {
    param->FromPage = static_cast<std::uint32_t>(std::max(1, printer.fromPage()));
    param->ToPage = static_cast<std::uint32_t>(std::max(printer.fromPage(), printer.toPage()));
  }
  return cmOK;
}

// The scripted answer is an orientation, optionally followed by four margins in millimetres, such
// as \"landscape, 10, 10, 15, 15\". An orientation alone keeps the record's margins.
std::uint32_t DoPageSetup(view::CEventHandler*, vgr::TPrintParam* param) {
  if (!param) return cmCancel;
  if (view::IsHeadless()) {
    std::string answer;
    const std::string question = std::string("page set-up from ") +
                                 ((param->Options & vgr::poLandscape) ? kLandscape : kPortrait);
    if (!ScriptedAnswer(question.c_str(), answer) || answer == kCancelAnswer) return cmCancel;
    const std::vector<std::string> items = Items(answer);
    if (items.size() != 1 && items.size() != 1 + kMarginCount) return cmCancel;
    // An empty answer ends here too, since Items turns it into one empty string.
    if (items[0] != kPortrait && items[0] != kLandscape) return cmCancel;
    // Margins are collected here and copied only once all have been parsed, so a bad item leaves
    // the record untouched.
    std::int32_t margins[kMarginCount] = {};
    for (std::size_t i = 1; i < items.size(); ++i) {
      double mm = 0;
      const auto [end, ec] = std::from_chars(items[i].data(), items[i].data() + items[i].size(), mm);
      // The end test refuses trailing text such as \"12mm\". Writing !(mm >= 0) catches NaN, which
      // from_chars accepts and mm < 0 would let through; infinity fails the upper bound.
      if (ec != std::errc() || end != items[i].data() + items[i].size() || !(mm >= 0) || mm > kMaxMarginMm)
        return cmCancel;
      margins[i - 1] = MmToMargin(*param, mm);
    }
    if (items[0] == kLandscape) param->Options |= vgr::poLandscape;
    else param->Options &= ~vgr::poLandscape;
    if (items.size() > 1)
      for (std::size_t i = 0; i < kMarginCount; ++i) param->Margin[i] = margins[i];
    return cmOK;
  }
  QPrinter printer;
  PrinterOf(*param, printer);
  QPageSetupDialog dialog(&printer);
  dialog.setWindowTitle(view::QtText(vmsg_::_PageSetupTitle));
  const view::CQtLoop loop;  // a stop meanwhile waits for the top level
  if (view::NestedLoopsEnding() || dialog.exec() != QDialog::Accepted) return cmCancel;
  const QPageLayout layout = printer.pageLayout();
  if (layout.orientation() == QPageLayout::Landscape) param->Options |= vgr::poLandscape;
  else param->Options &= ~vgr::poLandscape;
  // Asked for in millimetres whatever unit the dialog showed, then converted to the record's unit.
  const QMarginsF m = layout.margins(QPageLayout::Millimeter);
  param->Margin[0] = MmToMargin(*param, m.left());
  param->Margin[1] = MmToMargin(*param, m.top());
  param->Margin[2] = MmToMargin(*param, m.right());
  param->Margin[3] = MmToMargin(*param, m.bottom());
  return cmOK;
}

}  // namespace vdlg
