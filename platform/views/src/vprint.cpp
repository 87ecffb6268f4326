// Print jobs: a PDF file in place of a printer, or an image at a
// resolution of its own, its page as the drawing device, display units (points) against device pixels, and the printing of
// views (CView::Print and DoPrint).
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "gr_internal.h"
#include "qt_text.h"
#include "view_internal.h"
#include "views/vgr.h"
#include "views/vprint_image.h"
#include "views/vview.h"
#include "w32/registry.h"

namespace vgr {

namespace {

constexpr const char* kPrintFileSetting = "QK_PRINT_FILE";
constexpr int kMaxNumberedPrintFiles = 10000;
constexpr double kDisplayScale = static_cast<double>(kPrintResolution) / kPointsPerInch;
constexpr double kMillimetresPerUnit[] = {25.4, 25.4, 10.0};  // by the record's unit word

// The state of the single print job. A non-null painter is what marks a job as running; writer is
// set for a PDF job and image for an image job. The image is borrowed, so its owner must keep it
// alive until EndPrintJob.
struct PrintJob {
  std::unique_ptr<QPdfWriter> writer;
  QImage* image = nullptr;  // the page of an image job (no writer then)
  double scale = kDisplayScale;  // device pixels a display unit
  // Declared after writer so that it is destroyed first: a painter must not outlive the device it
  // paints on.
  std::unique_ptr<QPainter> painter;
  QPoint marginOrigin;   // device pixels
  QPoint origin;         // display units from the margin
  bool deviceUnits = false;
  std::string file;
};

PrintJob& Job() {
  static PrintJob job;
  return job;
}

// The settings folder of the user.
std::string UserHome() { return w32::UserSettingsFolder(); }

// The record's own name comes first, then the environment setting, then the first unused name from
// print-0001.pdf to print-9999.pdf. An empty result means that every number is taken, and
// BeginPrintJob then refuses the job.
std::string JobFileName(const TPrintParam& param) {
  if (!param.FileName.empty()) return param.FileName;
  if (const char* f = std::getenv(kPrintFileSetting); f && *f) return f;
  const std::filesystem::path dir = std::filesystem::path(UserHome()) / "print";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (int n = 1; n < kMaxNumberedPrintFiles; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "print-%04d.pdf", n);
    const std::filesystem::path p = dir / name;
    if (!std::filesystem::exists(p, ec)) return p.string();
  }
  return {};
}

// Margins are thousandths of the unit: 1500 with unit 2 is 1.5 * 10 = 15 mm. A negative margin
// counts as zero, and a unit word past the table is read as unit 1.
double MarginMm(const TPrintParam& param, int side) {
  const std::uint32_t unit = param.Unit < 3 ? param.Unit : 1;
  return std::max(0, param.Margin[side]) / 1000.0 * kMillimetresPerUnit[unit];
}

// The origin is kept in display units and scaled in both modes, so switching units changes the
// size of what is drawn next but not where its origin lies on the page. Call it after any change
// to origin or deviceUnits.
void ApplyTransform() {
  PrintJob& j = Job();
  if (j.deviceUnits) {
    SetPainterDeviceTransform(j.marginOrigin + j.origin * j.scale, 1.0);
  } else {
    SetPainterDeviceTransform(j.marginOrigin + j.origin * j.scale, j.scale);
  }
}

// Rounds to the nearest pixel: at a scale of 2.5, 3 points become 8 pixels. With no job running,
// both conversions return the value unchanged.
std::int32_t PtToPx(std::int32_t v) {
  return PrintJobRunning() ? static_cast<std::int32_t>(std::lround(v * Job().scale)) : v;
}
std::int32_t PxToPt(std::int32_t v) {
  return PrintJobRunning() ? static_cast<std::int32_t>(std::lround(v / Job().scale)) : v;
}

}  // namespace

// Zero means unset in these fields: the page range becomes 1 to 65535 and the copies 1. Values
// already given are kept.
bool InitPrintGC(TPrintParam* param, std::uint32_t) {
  if (!param) return false;
  if (param->FromPage == 0) param->FromPage = 1;
  if (param->ToPage == 0) param->ToPage = 65535;
  if (param->Copies == 0) param->Copies = 1;
  return true;
}

bool BeginPrintJob(const TPrintParam& param) {
  PrintJob& j = Job();
  // One job at a time: a second begin fails and leaves the running job alone.
  if (j.painter) return false;
  j.file = JobFileName(param);
  if (j.file.empty()) return false;
  auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(j.file));
  if (!param.Title.empty()) writer->setTitle(view::QtText(param.Title.c_str()));
  writer->setResolution(kPrintResolution);
  writer->setPageSize(QPageSize(QPageSize::A4));
  writer->setPageOrientation((param.Options & poLandscape) ? QPageLayout::Landscape : QPageLayout::Portrait);
  // The writer's own margins are zero, so its width and height cover the whole sheet; the record's
  // margins are applied through marginOrigin instead.
  writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  auto painter = std::make_unique<QPainter>();
  // Writer and painter stay local until the painter has begun, so a failure here leaves no job
  // marked as running.
  if (!painter->begin(writer.get())) return false;
  painter->setRenderHint(QPainter::Antialiasing, false);
  const double pxPerMm = kPrintResolution / 25.4;
  j.marginOrigin = QPoint(static_cast<int>(MarginMm(param, 0) * pxPerMm), static_cast<int>(MarginMm(param, 1) * pxPerMm));
  j.origin = QPoint();
  j.deviceUnits = false;
  j.scale = kDisplayScale;
  j.image = nullptr;
  j.writer = std::move(writer);
  j.painter = std::move(painter);
  InitPainterDevice(j.painter.get(), j.marginOrigin, j.scale, QRect(0, 0, j.writer->width(), j.writer->height()));
  return true;
}

bool BeginImagePrintJob(TImage* image, std::int32_t resolution) {
  PrintJob& j = Job();
  if (j.painter || !image || image->isNull() || resolution <= 0) return false;
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(image)) return false;
  painter->setRenderHint(QPainter::Antialiasing, false);
  j.file.clear();
  j.marginOrigin = QPoint();
  j.origin = QPoint();
  j.deviceUnits = false;
  // The scale follows the image's resolution: with 72 points an inch, 144 would give two pixels a
  // point.
  j.scale = static_cast<double>(resolution) / kPointsPerInch;
  j.image = image;
  j.painter = std::move(painter);
  InitPainterDevice(j.painter.get(), j.marginOrigin, j.scale, image->rect());
  return true;
}

// The position is in display units from the margin and replaces the former origin rather than
// adding to it.
void SetPrintOrigin(std::int32_t x, std::int32_t y) {
  if (!PrintJobRunning()) return;
  Job().origin = QPoint(x, y);
  ApplyTransform();
}

// The order matters: the device context is let go while the painter still exists, and the painter
// ends before its writer is destroyed. An image job has no file to check, so its result is that of
// the painter alone.
bool EndPrintJob() {
  PrintJob& j = Job();
  if (!j.painter) return false;
  DoneDeviceGC();
  const bool ended = j.painter->end();
  j.painter.reset();
  if (j.image) {
    j.image = nullptr;
    j.scale = kDisplayScale;
    return ended;
  }
  j.writer.reset();  // the file is complete once the writer is gone
  std::error_code ec;
  // On failure file_size returns the largest value, which passes the size test, so ec has to be
  // checked as well.
  return ended && std::filesystem::file_size(j.file, ec) > 0 && !ec;
}

bool NewPrintPage() {
  PrintJob& j = Job();
  // An image job has no writer and so stays on its one page; the call returns false for it.
  if (!j.painter || !j.writer || !j.writer->newPage()) return false;
  ApplyTransform();
  return true;
}

bool PrintPageArea(std::int32_t& width, std::int32_t& height) {
  PrintJob& j = Job();
  // Cleared first, so a call without a job leaves zeros and not the caller's old values.
  width = height = 0;
  if (!j.painter) return false;
  // The page less the margins on both sides, in display units.
  const int w = j.writer ? j.writer->width() : j.image->width();
  const int h = j.writer ? j.writer->height() : j.image->height();
  width = PxToPt(w - 2 * j.marginOrigin.x());
  height = PxToPt(h - 2 * j.marginOrigin.y());
  width = std::max(0, width);
  height = std::max(0, height);
  return true;
}

bool PrintParamArea(const TPrintParam& param, std::int32_t& width, std::int32_t& height) {
  // The page of a job (A4, turned by poLandscape) less the margins, as
  // PrintPageArea answers while the job runs.
  QPageLayout layout(QPageSize(QPageSize::A4),
                     (param.Options & poLandscape) ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
  const QRect page = layout.fullRectPixels(kPrintResolution);
  const double pxPerMm = kPrintResolution / 25.4;
  const int mx = static_cast<int>(MarginMm(param, 0) * pxPerMm), my = static_cast<int>(MarginMm(param, 1) * pxPerMm);
  // Divides by kDisplayScale itself because PxToPt returns pixels unchanged when no job is
  // running, and this function has to work before one begins.
  const auto toPt = [](int px) { return static_cast<std::int32_t>(std::lround(px / kDisplayScale)); };
  width = std::max(0, toPt(page.width() - 2 * mx));
  height = std::max(0, toPt(page.height() - 2 * my));
  return true;
}

std::string LastPrintFile() { return Job().file; }
bool PrintJobRunning() { return Job().painter != nullptr; }

void SetDeviceUnits() {
  if (!PrintJobRunning()) return;
  Job().deviceUnits = true;
  ApplyTransform();
}

void SetDisplayUnits() {
  if (!PrintJobRunning()) return;
  Job().deviceUnits = false;
  ApplyTransform();
}

std::int32_t PtToPxH(std::int32_t points) { return PtToPx(points); }
std::int32_t PtToPxV(std::int32_t points) { return PtToPx(points); }
std::int32_t PxToPtH(std::int32_t pixels) { return PxToPt(pixels); }
std::int32_t PxToPtV(std::int32_t pixels) { return PxToPt(pixels); }

}  // namespace vgr

namespace view {

namespace {

// The default margins: 1.5 cm on every side.
constexpr std::uint32_t kDefaultPrintUnit = 2;
constexpr std::int32_t kDefaultPrintMargin = 1500;

}  // namespace

// x and y place the view on the page in display units. Each view sets its own absolute origin and
// paints before its children, so nothing has to be put back after a child. A view at x = 10 with a
// client offset of 2 puts a child whose Rect.x is 5 at 17.
void PrintViewTree(CView* v, std::int32_t x, std::int32_t y) {
  std::int32_t cx = 0, cy = 0;
  v->GetClientOffset(cx, cy);
  vgr::SetPrintOrigin(x + cx, y + cy);
  const vgr::TContextHold hold = vgr::EnterPaintContext(v->GetPGContext(v->GCKind));
  const bool wasPrinting = (v->State & sfPrinting) != 0;
  v->SetPrinting(true);
  v->PaintView();
  // The earlier state is restored, not simply cleared, so a view that was already marked as
  // printing stays so.
  v->SetPrinting(wasPrinting);
  vgr::LeavePaintContext(hold);
  auto* node = dynamic_cast<CNodeView*>(v);
  if (!node) return;
  const std::vector<CView*> children = node->FrontToBack();
  // The list runs from front to back, so it is walked in reverse: the rear children are painted
  // first and those in front cover them. An invisible child is skipped with its whole subtree.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->IsVisible()) PrintViewTree(*it, x + cx + (*it)->Rect.x, y + cy + (*it)->Rect.y);
}

// A null record means the defaults, whose empty file name leaves the choice to JobFileName.
// Returns 0 when a job is already running.
qk::BOOL CView::Print(vgr::TPrintParam* param) {
  vgr::TPrintParam defaults;
  if (!param) {
    InitDefaultPrintParam(&defaults);
    param = &defaults;
  }
  if (!vgr::BeginPrintJob(*param)) return 0;
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  PrintViewTree(this, 0, 0);
  vgr::SetGContext(saved);
  return vgr::EndPrintJob() ? 1 : 0;
}

// Unlike Print, this fills unset pages and copies first, writing them into the caller's record.
qk::BOOL CView::DoPrint(vgr::TPrintParam* param) {
  vgr::TPrintParam defaults;
  if (!param) {
    if (!InitDefaultPrintParam(&defaults)) return 0;
    param = &defaults;
  }
  if (!vgr::InitPrintGC(param, 0)) return 0;
  const qk::BOOL printed = Print(param);
  // Only the record made here is cleaned up; DonePrintParam would wipe the file name of a caller's
  // record.
  if (param == &defaults) DonePrintParam(&defaults);
  return printed;
}

qk::BOOL CView::InitDefaultPrintParam(vgr::TPrintParam* param) {
  if (!param) return 0;
  *param = vgr::TPrintParam{};
  param->Unit = kDefaultPrintUnit;
  for (std::int32_t& m : param->Margin) m = kDefaultPrintMargin;
  return 1;
}

void CView::DonePrintParam(vgr::TPrintParam* param) {
  if (param) param->FileName.clear();
}

}  // namespace view
