// The native table file image of the table view: the header (".TBW", 0x1A,
// the version word), the header group with the password and cipher header
// ("t017"), and the main group with the view's own chunks ("t025" cipher
// start, "t026" document record, "t003" parameters, "t022" display parts,
// "t020" page margins, "t007" user colours) between the chunks of the data's
// owners, written in one order (SaveData) and read in any (OpenData). An
// embedded image (Options bit 12) leaves out what belongs to a file only.
//
// Every chunk's end position must lie after its own end field and within
// the stream; the view's own chunks are read into copies that are taken
// over only when the whole chunk read. An image that ends before the main
// group's ".NIL" (or before any id ends) is cut short and does not read.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dv_grid/bfstream.h"
#include "dv_grid/chunkid.h"
#include "dv_grid/fonts.h"
#include "dv_grid/locks.h"
#include "dv_grid/numbers.h"
#include "dv_grid/styles.h"
#include "dv_grid/tableview.h"
#include "rtbase/str.h"
#include "text_util.h"
#include "utilkit/checksum.h"
#include "views/vdlg.h"

namespace dv_grid {

namespace {

constexpr std::uint8_t kEofMark = 0x1A;
constexpr std::uint32_t kIdSize = 4;
constexpr std::uint32_t kMajorMask = 0x0FFF0000;
constexpr std::uint32_t kMaxMajor = 3;
constexpr std::uint32_t kAlignedPrintPageVersion = 0x1003000A;
constexpr std::uint32_t kParamsTailVersion = 0x00030004;
constexpr std::uint32_t kPrintFlagsVersion = 0x00030008;
// Payload sizes of the view's own chunks.
constexpr std::uint32_t kParamsPayload = 271;
constexpr std::uint32_t kParams2Payload = 5;
constexpr std::uint32_t kPrintParamsPayload = 36;
constexpr std::uint32_t kUserColorsPayload = 64;
constexpr std::uint32_t kPrintPageSize = 236;
constexpr std::uint32_t kPrintPageAlignedSize = 240;
constexpr std::uint32_t kPrintTextField = 13;
constexpr std::uint32_t kPrintLineField = 81;
constexpr std::uint32_t kAlignedPadding = 2;
// "t025": the buffer size a reader takes must be one it can allocate.
constexpr std::uint32_t kMaxBufferSize = 1u << 20;
// "t020": the print parameter record's bits and words the file sets.
constexpr std::uint32_t kPrintFlagsKept = vgr::poStoredOption | vgr::poLandscape;
constexpr std::uint32_t kPrintGCFlags = 32784;
constexpr double kMarginScale = 1000;

bool Same(const gr_const::TStr3_& a, const gr_const::TStr3_& b) { return a == b; }

void WrId(vstream::CStream& s, const gr_const::TStr3_& id) { s.WrBin(4, id.data(), 4); }

// The id and the end position of a chunk of a known payload size.
void WrChunkHead(vstream::CStream& s, const gr_const::TStr3_& id, std::uint32_t payload) {
  WrId(s, id);
  s.WrCard32(s.GetPos() + 4 + payload);
}

void WrFixed(vstream::CStream& s, const char* text, std::uint32_t field) {
  char buf[kPrintLineField + 1] = {};
  rtbase::StrCopyCut(buf, field, text, field - 1);
  s.WrBin(field, buf, field);
}

// The end position after the id: it must lie after its own field and within
// the stream.
bool RdChunkEnd(sw_dlg::CBMemoryStream& s, std::uint32_t& end) {
  const std::uint32_t field = s.GetPos();
  end = s.RdCard32();
  return s.IOresult() == 0 && end >= field + 4 && end <= s.Size();
}

// A fixed text field of field bytes (twice as many in UTF-16) into text.
bool RdFixed(sw_dlg::CBMemoryStream& s, char* text, std::uint32_t high, std::uint32_t field, bool wide) {
  // The whole field is converted, then cut to the text's room.
  char whole[kPrintLineField + 1] = {};
  const std::uint32_t n = s.RdBinToStr(field, whole, field, wide);
  dv_grid_text::Put(whole, high, text);
  return n == field && s.IOresult() == 0;
}

void WrPrintLine(vstream::CStream& s, std::uint8_t shown, const char* text, std::uint32_t font,
                 std::uint32_t reserved, std::uint32_t justify) {
  s.WrCard8(shown);
  WrFixed(s, text, kPrintLineField);
  s.WrCard32(font);
  s.WrCard32(reserved);
  s.WrCard32(justify);
}

void WrPrintPage(vstream::CStream& s, const TPrintPage& p) {
  s.WrInt32(p.firstPage);
  s.WrInt32(p.page);
  s.WrCard8(p.frame);
  WrFixed(s, p.name, kPrintTextField);
  WrFixed(s, p.date, kPrintTextField);
  WrFixed(s, p.time, kPrintTextField);
  WrPrintLine(s, p.headerShown, p.header, p.headerFont, p.headerReserved, p.headerJustify);
  WrPrintLine(s, p.footerShown, p.footer, p.footerFont, p.footerReserved, p.footerJustify);
}

// The print page record in the form of the version word: packed (236
// bytes), aligned (240) or field by field with UTF-16 texts.
bool RdPrintPage(sw_dlg::CBMemoryStream& s, std::uint32_t version, TPrintPage& p) {
  const bool aligned = version == kAlignedPrintPageVersion;
  const bool wide = gr_const::WideTexts(version) && !aligned;
  auto line = [&](std::uint8_t& shown, char* text, std::uint32_t& font, std::uint32_t& reserved,
                  std::uint32_t& justify) {
    shown = s.RdCard8();
    if (!RdFixed(s, text, kPrintLineField, kPrintLineField, wide)) return false;
    if (aligned) {
      char pad[kAlignedPadding];
      s.RdBin(kAlignedPadding, pad, kAlignedPadding);
    }
    font = s.RdCard32();
    reserved = s.RdCard32();
    justify = s.RdCard32();
    return s.IOresult() == 0;
  };
  p.firstPage = s.RdInt32();
  p.page = s.RdInt32();
  p.frame = s.RdCard8();
  return RdFixed(s, p.name, kPrintTextField - 1, kPrintTextField, wide) &&
         RdFixed(s, p.date, kPrintTextField - 1, kPrintTextField, wide) &&
         RdFixed(s, p.time, kPrintTextField - 1, kPrintTextField, wide) &&
         line(p.headerShown, p.header, p.headerFont, p.headerReserved, p.headerJustify) &&
         line(p.footerShown, p.footer, p.footerFont, p.footerReserved, p.footerJustify);
}

// Whether fewer bytes than an id's remain: the stream ends inside or right
// before the next id.
bool CutBeforeId(sw_dlg::CBMemoryStream& s) { return s.GetPos() >= s.Size() || s.Size() - s.GetPos() < kIdSize; }

// The failing step's text of a main-group chunk.
const char* StepError(const gr_const::TStr3_& id) {
  struct TStep {
    gr_const::TStr3_ id;
    const char* text;
  };
  static constexpr TStep kSteps[] = {
      {gr_const::cNumberListId, "PDTA^.PNumberList^.OpenDoc ERROR"},
      {gr_const::cTableParamsId, "RdParams ERROR"},
      {gr_const::cTableParams2Id, "RdParams ERROR"},
      {gr_const::cPrintParamsId, "RdPrintPageParams ERROR"},
      {gr_const::cLogicalId, "LogicalValue.OpenDoc ERROR"},
      {gr_const::cLayerListId, "LayerList.OpenDoc ERROR"},
      {gr_const::cLayerParamsId, "LayerParams.OpenDoc ERROR"},
      {gr_const::cUserColorsId, "RdUserColors.OpenDoc ERROR"},
      {gr_const::cDataId, "PDTA.OpenDoc ERROR"},
      {gr_const::cFontListId, "FontList.OpenDoc ERROR"},
      {gr_const::cStyleListId, "StyleList.OpenDoc ERROR"},
      {gr_const::cExprId, "Expression.OpenDoc ERROR"},
      {gr_const::cDataViewId, "ReadFrames ERROR"},
      {gr_const::cDVStatusId, "ReadFrames ERROR"},
  };
  for (const TStep& step : kSteps)
    if (Same(step.id, id)) return step.text;
  return nullptr;
}

}  // namespace

// --- Writing ---------------------------------------------------------------------------------------

bool CTableView::Protected() const { return CphHeader.openLength != 0 || CphHeader.editCheck2 != 0; }

bool CTableView::WrHeader(vstream::CStream& s) {
  WrId(s, gr_const::cTableIdA);
  s.WrCard8(kEofMark);
  s.WrCard32(gr_const::kDocVersion);
  return s.IOresult() == 0;
}

bool CTableView::WrCryptHeader(vstream::CStream& s, std::uint32_t& sizeField) {
  WrChunkHead(s, gr_const::cCryptId, gr_dta::kCphStoredSize);
  sizeField = s.GetPos() + kCphSizeOffset;
  return gr_dta::SaveCphHeader(s, CphHeader) && s.IOresult() == 0;
}

bool CTableView::WrIniBlock(vstream::CStream& s, std::uint32_t bufferSize) {
  WrId(s, gr_const::cIniBlockId);
  const std::uint32_t p = s.GetPos();
  const std::uint32_t chain = CphHeader.chainLength;  // a packed field: read by value
  const std::uint32_t b = chain ? chain : 1;
  const std::uint32_t a = p + b + 8;
  const std::uint32_t end = a + b - a % b;
  s.WrCard32(end);
  s.WrCard32(bufferSize);
  s.WrCharRep(0, end - s.GetPos());
  return s.IOresult() == 0;
}

bool CTableView::WrListLock(vstream::CStream& s) {
  WrChunkHead(s, gr_const::cListLockId, kDocRecSize);
  s.WrBin(kDocRecSize, PDocRec, kDocRecSize);
  return s.IOresult() == 0;
}

bool CTableView::WrParams(vstream::CStream& s) {
  DpiX = std::int32_t(sw_dlg::GetDisplayDPI(true));
  DpiY = std::int32_t(sw_dlg::GetDisplayDPI(false));
  WrChunkHead(s, gr_const::cTableParamsId, kParamsPayload);
  s.WrCard8(AutoMove);
  s.WrCard32(Units);
  WrPrintPage(s, PrintPage);
  s.WrCard8(Calculate.iterate);
  s.WrInt32(Calculate.maxIterations);
  s.WrLngReal(Calculate.maxDeviation);
  s.WrCard8(Table3D);
  s.WrInt32(ActualLayer);
  s.WrCard32(PageBreaks);
  s.WrInt32(DpiX);
  s.WrInt32(DpiY);
  return s.IOresult() == 0;
}

bool CTableView::WrParams2(vstream::CStream& s) {
  WrChunkHead(s, gr_const::cTableParams2Id, kParams2Payload);
  s.WrCard32(PaintStatus);
  s.WrCard8(PrintSel);
  return s.IOresult() == 0;
}

bool CTableView::WrPrintPageParams(vstream::CStream& s) {
  const vgr::TPrintParam& p = *PrintParam;
  WrChunkHead(s, gr_const::cPrintParamsId, kPrintParamsPayload);
  // Left and right as horizontal lengths, top and bottom as vertical ones.
  static constexpr std::uint32_t kOrder[] = {vgr::kMarginLeft, vgr::kMarginRight, vgr::kMarginTop,
                                             vgr::kMarginBottom};
  for (std::uint32_t i = 0; i < 4; ++i) {
    double v = p.Margin[kOrder[i]] / kMarginScale;
    sw_dlg::ConvertUnits(p.Unit, sw_dlg::unPixels, i < 2, v);
    s.WrLngReal(v);
  }
  s.WrCard32(p.Options);
  return s.IOresult() == 0;
}

bool CTableView::WrUserColors(vstream::CStream& s) {
  WrChunkHead(s, gr_const::cUserColorsId, kUserColorsPayload);
  for (std::uint32_t c : UserColors) s.WrCard32(c);
  return s.IOresult() == 0;
}

bool CTableView::WrCRC(sw_dlg::CBFileStream& s, std::uint32_t sizeField) {
  std::uint32_t sum = 0, length = 0;
  if (!s.CalcCRC(utilkit::ckCrc32, sum, length)) return false;
  CphHeader.fileLength = length;
  CphHeader.fileChecksum = sum;
  const std::uint32_t end = s.GetPos();
  s.Seek(sizeField);
  s.WrCard32(length);
  s.WrCard32(sum);
  s.Seek(end);
  return s.IOresult() == 0;
}

bool CTableView::SaveData(vstream::CStream* stream) {
  if (!stream || !PDTA) return false;
  // The cells' chunk holds as many layers as the view's list.
  PDTA->layerList = &LayerList;
  vstream::CStream& s = *stream;
  auto* file = dynamic_cast<sw_dlg::CBFileStream*>(stream);
  const bool embedded = (Options & opStreamSave) != 0;
  const bool crypt = !embedded && Protected();
  // The content cipher starts after "t025" only in a file stream.
  const bool cipher = crypt && file && CphHeader.context != nullptr;
  // Each step that went well moves the progress bar one step on.
  auto step = [&](bool done) {
    if (!done || s.IOresult() != 0) return false;
    IncBarView(1);
    return true;
  };

  if (!step(WrHeader(s))) return false;
  std::uint32_t sizeField = 0;
  if (!step(!crypt || WrCryptHeader(s, sizeField))) return false;
  WrId(s, gr_const::cNilId);
  if (s.IOresult() != 0) return false;
  bool ok = true;
  if (cipher) {
    ok = WrIniBlock(s, file->Capacity());
    // The plain part goes to the file as it is; from here on each buffer
    // is enciphered on its own.
    const std::uint32_t start = s.GetPos();
    file->SetCphHeader(nullptr);
    file->Flush();
    gr_dta::ClearIniBlock(CphHeader);
    file->SetCphHeader(&CphHeader);
    file->SetOfs(start);
    file->Seek(start);
  }
  if (!step(ok)) return false;
  if (!step(embedded || !PDocRec || WrListLock(s))) return false;
  if (!step(PDTA->numberList && PDTA->numberList->SaveDoc(s))) return false;
  if (!step(WrParams(s)) || !step(WrParams2(s))) return false;
  if (!step(!PrintParam || WrPrintPageParams(s))) return false;
  if (!step(LogicalValue.SaveDoc(s)) || !step(LayerList.SaveDoc(s)) || !step(LayerParams.SaveDoc(s)) ||
      !step(WrUserColors(s)))
    return false;
  // Writing the formulas orders them; formulas that were out of order were
  // entered since the last recalculation, which follows the save when the
  // table calculates by itself.
  const bool orderedBefore = Expression.orderValid != 0;
  if (!step(Expression.SaveDoc(s) != 0)) return false;
  if (!step(PDTA->fontList && PDTA->fontList->SaveDoc(s, false, nullptr))) return false;
  if (!step(PDTA->styleList && PDTA->styleList->SaveDoc(s, nullptr))) return false;
  if (!step(PDTA->SaveDoc(s))) return false;
  if (!FrameList.SaveDoc(s)) return false;
  WrId(s, gr_const::cNilId);
  if (s.IOresult() != 0) return false;
  if (!step(!cipher || WrCRC(*file, sizeField))) return false;
  if (!orderedBefore && AutoCalc) Recalculate(true);
  return true;
}

// --- Reading ---------------------------------------------------------------------------------------

bool CTableView::RdHeader(sw_dlg::CBMemoryStream& s) {
  gr_const::TStr3_ id = gr_const::cNilId;
  if (s.RdBin(4, id.data(), 4) != 4 || s.IOresult() != 0 || !Same(id, gr_const::cTableIdA)) return false;
  s.RdCard8();
  const std::uint32_t version = s.RdCard32();
  if (s.IOresult() != 0 || ((version & kMajorMask) >> 16) > kMaxMajor) return false;
  FileVersion = version;
  Info.kind = version;
  return true;
}

std::uint32_t CTableView::RdCryptHeader(sw_dlg::CBMemoryStream& s) {
  gr_dta::DoneKey(CphHeader);
  gr_dta::InitHeader(CphHeader);
  std::uint32_t end = 0;
  if (!RdChunkEnd(s, end) || !gr_dta::OpenCphHeader(s, CphHeader) || s.GetPos() > end) return kOpenDamaged;
  gr_dta::TCphHeader& h = CphHeader;
  if (InstrumentMode && h.enciphered && h.openLength) return kOpenDamaged;
  std::uint32_t result = kCryptOpen;
  if (!InstrumentMode && h.openLength) {
    h.chainLength = gr_dta::ChainLengthOf(h.cipherKind);
    sw_dlg::Wipe(h.openPassword, sizeof h.openPassword);
    if (!sw_dlg::DoGetPssw(this, 0, std::uint32_t(std::strlen(dv_grid_::_OpenPsswT)) - 1, dv_grid_::_OpenPsswT,
                           sw_dlg::kPasswordChars, h.openPassword))
      return kCryptCancelled;
    // A wrong length is told as a wrong password: the file is sound.
    if (!sw_dlg::PasswordMatches(h.checkKind, h.passwordDate, h.passwordSalt, h.openPassword, h.openLength,
                                 h.openCheck)) {
      sw_dlg::Wipe(h.openPassword, sizeof h.openPassword);
      vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_WrongPssw1, dv_grid_::_WrongPssw2, nullptr, vdlg::mbOK,
                         vdlg::miExclamation);
      return kCryptCancelled;
    }
    if (h.enciphered && !gr_dta::InitKey(false, h)) return kOpenDamaged;
  }
  if (!InstrumentMode && h.editCheck2) {
    std::uint32_t answer = sw_dlg::psCancelled;
    if (!sw_dlg::DoCheckPssw(this, std::uint32_t(std::strlen(dv_grid_::_EditPsswT)) - 1, dv_grid_::_EditPsswT, 1,
                             h.checkKind, h.passwordDate, h.passwordSalt, h.editCheck1, h.editCheck2,
                             sw_dlg::kPasswordChars, h.editPassword, &answer))
      return kOpenDamaged;
    result = answer == sw_dlg::psReadOnly ? kCryptReadOnly : kCryptOpen;
  }
  s.Seek(end);
  return result;
}

bool CTableView::RdIniBlock(sw_dlg::CBMemoryStream& s, std::uint32_t high, char* text) {
  auto* file = dynamic_cast<sw_dlg::CBFileStream*>(&s);
  std::uint32_t end = 0;
  if (!file || !RdChunkEnd(s, end)) return false;
  const std::uint32_t bufferSize = s.RdCard32();
  if (s.IOresult() != 0 || bufferSize == 0 || bufferSize > kMaxBufferSize) return false;
  file->Resize(bufferSize);
  file->SetCphHeader(&CphHeader);
  file->SetOfs(end);
  file->Seek(end);
  std::uint32_t sum = 0, length = 0;
  if (!file->CalcCRC(utilkit::ckCrc32, sum, length) || file->IOresult() != 0) return false;
  if (sum != CphHeader.fileChecksum) {
    if (text) dv_grid_text::Put(dv_grid_::_FileDamaged, high, text);
    return false;
  }
  return true;
}

bool CTableView::RdListLock(sw_dlg::CBMemoryStream& s) {
  std::uint32_t end = 0;
  if (!RdChunkEnd(s, end)) return false;
  std::uint8_t record[kDocRecSize];
  if (s.RdBin(kDocRecSize, record, kDocRecSize) != kDocRecSize || s.IOresult() != 0 || s.GetPos() > end) return false;
  if (!PDocRec) PDocRec = new std::uint8_t[kDocRecSize]();
  std::memcpy(PDocRec, record, kDocRecSize);
  s.Seek(end);
  return true;
}

bool CTableView::RdParams(sw_dlg::CBMemoryStream& s) {
  std::uint32_t end = 0;
  if (!RdChunkEnd(s, end)) return false;
  const std::uint8_t autoMove = s.RdCard8();
  const std::uint32_t units = s.RdCard32();
  TPrintPage page = PrintPage;
  if (!RdPrintPage(s, FileVersion, page)) return false;
  TCalculate calc;
  calc.iterate = s.RdCard8();
  calc.maxIterations = s.RdInt32();
  calc.maxDeviation = s.RdLngReal();
  s.RdCard8();  // the stored 3D flag is not followed
  const std::int32_t layer = s.RdInt32();
  std::uint32_t pageBreaks = PageBreaks;
  std::int32_t dpiX = DpiX, dpiY = DpiY;
  if (FileVersion > kParamsTailVersion) {
    pageBreaks = s.RdCard32();
    dpiX = s.RdInt32();
    dpiY = s.RdInt32();
  }
  if (s.IOresult() != 0 || s.GetPos() > end) return false;
  AutoMove = autoMove;
  Units = units;
  PrintPage = page;
  Calculate = calc;
  Table3D = 1;
  ActualLayer = std::clamp(layer, 1, kMaxLayerIndex);
  PageBreaks = pageBreaks;
  DpiX = dpiX;
  DpiY = dpiY;
  s.Seek(end);
  return true;
}

bool CTableView::RdParams2(sw_dlg::CBMemoryStream& s) {
  std::uint32_t end = 0;
  if (!RdChunkEnd(s, end)) return false;
  const std::uint32_t paint = s.RdCard32();
  const std::uint8_t sel = s.RdCard8();
  if (s.IOresult() != 0 || s.GetPos() > end) return false;
  PaintStatus = paint;
  PrintSel = sel;
  s.Seek(end);
  return true;
}

bool CTableView::RdPrintPageParams(sw_dlg::CBMemoryStream& s) {
  std::uint32_t end = 0;
  if (!RdChunkEnd(s, end)) return false;
  double margins[4];
  for (double& m : margins) m = s.RdLngReal();
  if (s.IOresult() != 0 || s.GetPos() > end) return false;
  std::uint32_t flags = 0;
  const bool withFlags = FileVersion > kPrintFlagsVersion;
  if (withFlags) {
    flags = s.RdCard32();
    if (s.IOresult() != 0 || s.GetPos() > end) return false;
  }
  vgr::TPrintParam* p = PrintParam ? PrintParam : InitDefaultPrintPageParam();
  if (!p) return false;
  static constexpr std::uint32_t kOrder[] = {vgr::kMarginLeft, vgr::kMarginRight, vgr::kMarginTop,
                                             vgr::kMarginBottom};
  for (std::uint32_t i = 0; i < 4; ++i) {
    double v = margins[i];
    if (!std::isfinite(v)) v = 0;
    sw_dlg::ConvertUnits(sw_dlg::unPixels, p->Unit, i < 2, v);
    v = std::clamp(std::round(v * kMarginScale), double(INT32_MIN), double(INT32_MAX));
    p->Margin[kOrder[i]] = std::int32_t(v);
  }
  p->Options |= vgr::poMarginsSet;
  if (withFlags) p->Options = (p->Options & ~kPrintFlagsKept) | (flags & kPrintFlagsKept);
  p->Mode = vgr::kPrintModeDocument;
  vgr::InitPrintGC(p, kPrintGCFlags);
  s.Seek(end);
  return true;
}

bool CTableView::RdUserColors(sw_dlg::CBMemoryStream& s) {
  std::uint32_t end = 0;
  if (!RdChunkEnd(s, end)) return false;
  std::uint32_t colors[16];
  for (std::uint32_t& c : colors) c = s.RdCard32();
  if (s.IOresult() != 0 || s.GetPos() > end) return false;
  std::copy(std::begin(colors), std::end(colors), UserColors);
  s.Seek(end);
  return true;
}

std::uint32_t CTableView::OpenData(sw_dlg::CBMemoryStream* stream, std::uint32_t high, char* text) {
  if (!stream || !PDTA) return kOpenDamaged;
  PDTA->layerList = &LayerList;
  sw_dlg::CBMemoryStream& s = *stream;
  if (!RdHeader(s)) return kOpenDamaged;
  // Header group: the password and cipher header; any other id is bare.
  // A file that ends before an id ends is cut short: never read as a table
  // that ended there.
  for (;;) {
    if (CutBeforeId(s)) return kOpenDamaged;
    const gr_const::TStr3_ id = sw_dlg::GetId(s);
    if (Same(id, gr_const::cNilId)) break;
    if (!Same(id, gr_const::cCryptId)) continue;
    switch (RdCryptHeader(s)) {
      case kCryptOpen: break;
      case kCryptReadOnly: Options |= opReadOnlyFile; break;
      case kCryptCancelled: return kOpenCancelled;
      default: return kOpenDamaged;
    }
  }
  // Main group, in any order, up to its ".NIL": a file that ends before
  // it is cut short.
  while (s.GetPos() < s.Size()) {
    SetBarView(s.GetPos());
    if (CutBeforeId(s)) return kOpenDamaged;
    const gr_const::TStr3_ id = sw_dlg::GetId(s);
    if (Same(id, gr_const::cNilId)) return kOpenDone;
    bool known = true;
    bool ok = false;
    if (Same(id, gr_const::cIniBlockId)) {
      if (!RdIniBlock(s, high, text)) return kOpenDamaged;
      continue;
    }
    if (Same(id, gr_const::cListLockId)) {
      if (!RdListLock(s)) return kOpenDamaged;
      continue;
    }
    if (Same(id, gr_const::cNumberListId)) ok = PDTA->numberList && PDTA->numberList->OpenDoc(s, FileVersion);
    else if (Same(id, gr_const::cTableParamsId)) ok = RdParams(s);
    else if (Same(id, gr_const::cTableParams2Id)) ok = RdParams2(s);
    else if (Same(id, gr_const::cPrintParamsId)) ok = RdPrintPageParams(s);
    else if (Same(id, gr_const::cLogicalId)) ok = LogicalValue.OpenDoc(s, FileVersion);
    else if (Same(id, gr_const::cLayerListId)) ok = LayerList.OpenDoc(s, FileVersion);
    else if (Same(id, gr_const::cLayerParamsId)) ok = LayerParams.OpenDoc(s, FileVersion);
    else if (Same(id, gr_const::cUserColorsId)) ok = RdUserColors(s);
    else if (Same(id, gr_const::cExprId)) ok = Expression.OpenDoc(s, FileVersion) != 0;
    else if (Same(id, gr_const::cFontListId)) ok = PDTA->fontList && PDTA->fontList->OpenDoc(s, FileVersion);
    else if (Same(id, gr_const::cStyleListId)) ok = PDTA->styleList && PDTA->styleList->OpenDoc(s, FileVersion);
    else if (Same(id, gr_const::cDataId)) ok = PDTA->OpenDoc(s, FileVersion);
    else if (Same(id, gr_const::cDataViewId)) ok = FrameList.OpenDoc(s, this, this, FileVersion);
    else if (Same(id, gr_const::cDVStatusId)) ok = FrameList.OpenDoc2(s, this, this);
    else known = false;
    if (known) {
      if (!ok) {
        if (text) dv_grid_text::Put(StepError(id), high, text);
        return kOpenDamaged;
      }
      continue;
    }
    std::uint32_t end = 0;
    if (!RdChunkEnd(s, end)) return kOpenDamaged;
    s.Seek(end);
  }
  return kOpenDamaged;
}

}  // namespace dv_grid
