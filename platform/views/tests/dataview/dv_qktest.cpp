// A DataView library for the tests of the DataView machinery: type ".TST",
// opening ".TST" and ".TS2" files. Its document is the file's bytes, kept
// as they are and written back unchanged; it paints them as lines of text.
// It has pages, logical positions set from outside and a play state, and
// keeps a journal of the commands, positions, pages and play modes it
// receives (read through the exported NAME_Journal).
// Built several times under different names (QK_TEST_DATAVIEW_NS), one of
// them answering another version (QK_TEST_DATAVIEW_VERSION).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vmsg.h"

#ifndef QK_TEST_DATAVIEW_VERSION
#define QK_TEST_DATAVIEW_VERSION 1024
#endif

namespace QK_TEST_DATAVIEW_NS {

namespace {

constexpr vdata::TStr3_ kTestId = {'.', 'T', 'S', 'T'};
constexpr vdata::TStr3_ kSecondId = {'.', 'T', 'S', '2'};
constexpr std::int32_t kLineHeight = 16;
constexpr std::uint32_t kReadChunk = 4096;

void CopyText(std::uint32_t high, char* dst, const char* src) {
  if (!dst) return;
  std::size_t n = std::strlen(src);
  if (n > high) n = high;
  std::memcpy(dst, src, n);
  if (n <= high) dst[n] = '\0';
}

// The document: the file's bytes.
class CTestView : public vdata::CDataView {
 public:
  vdata::TStr3_ GetDataId() override { return kTestId; }
  bool DataEmpty() override { return bytes_.empty(); }
  void Clear() override {
    bytes_.clear();
    vdata::CDataView::Clear();
    NewLogDim({0, 0});
  }
  void CalcLogSize(std::int32_t width, std::int32_t height, vdata::TLogCoord& size) override {
    size.x = width;
    size.y = height / kLineHeight;
  }
  bool OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override {
    CopyText(errHigh, err, "");
    bytes_.clear();
    const std::uint32_t size = stream->Size();
    std::vector<std::uint8_t> data(size);
    if (size && stream->RdBin(size, data.data(), size) != size) {
      CopyText(errHigh, err, "short read");
      SetSaved(true);
      return false;
    }
    bytes_ = std::move(data);
    NewLogDim({0, static_cast<std::int32_t>(Lines().size())});
    SetSaved(true);
    return true;
  }
  bool SaveStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override {
    CopyText(errHigh, err, "");
    const auto n = static_cast<std::uint32_t>(bytes_.size());
    if (n && stream->WrBin(n, bytes_.data(), n) != n) {
      CopyText(errHigh, err, "short write");
      return false;
    }
    SetSaved(true);
    return true;
  }
  void PaintView() override {
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    const std::vector<std::string> lines = Lines();
    for (std::int32_t row = 0; row < LogSize.y; ++row) {
      const std::size_t i = static_cast<std::size_t>(LogPos.y + row);
      if (i >= lines.size()) break;
      vgr::OutTextXY(4, row * kLineHeight, static_cast<std::uint32_t>(lines[i].size()), lines[i].c_str());
    }
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  std::uint32_t GetCapabilities() override { return vdata::dcLogPos | vdata::dcPages | vdata::dcPlay; }
  std::uint32_t GetPage() override { return page_; }
  void SetPage(std::uint32_t page) override {
    page_ = page;
    Note("page " + std::to_string(page));
  }
  void Play(std::uint32_t mode) override { Note("play " + std::to_string(mode)); }
  void NewLogPos(vdata::TLogCoord pos) override {
    if (!(pos == LogPos)) Note("pos " + std::to_string(pos.x) + " " + std::to_string(pos.y));
    vdata::CDataView::NewLogPos(pos);
  }
  void ShiftView(std::int32_t dx, std::int32_t dy) override {
    Note("shift " + std::to_string(dx) + " " + std::to_string(dy));
    vdata::CDataView::ShiftView(dx, dy);
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event && (event->Kind & vcore::evAnyCommand)) Note("command " + std::to_string(event->Code));
    vdata::CDataView::ReceiveEvent(event);
  }
  // One line for each thing received, oldest first.
  std::string Journal;

 private:
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines(1);
    for (std::uint8_t b : bytes_) {
      if (b == '\n') lines.emplace_back();
      else if (b != '\r') lines.back().push_back(static_cast<char>(b));
    }
    return lines;
  }
  void Note(const std::string& line) { Journal += line + "\n"; }
  std::vector<std::uint8_t> bytes_;
  std::uint32_t page_ = 0;
};

}  // namespace

// The journal of a view this library made (empty for any other view).
const char* Journal(vdata::CDataView* view) {
  auto* test = dynamic_cast<CTestView*>(view);
  return test ? test->Journal.c_str() : "";
}

vdata::CDataView* InitDataView() {
  auto* view = new CTestView;
  view->Caption = "Test";
  view->Init(vcore::TRect{0, 0, 120, 100});
  return view;
}

void ScanDataId(vdata::TStr3_& id) { id = kTestId; }

void ScanOpenId(std::uint32_t high, char* id) {
  if (!id || high < vdata::kIdHigh) return;
  vdata::TStr3_ current;
  std::memcpy(current.data(), id, current.size());
  const vdata::TStr3_& next = current == vdata::NilId ? kTestId : current == kTestId ? kSecondId : vdata::NilId;
  std::memcpy(id, next.data(), next.size());
}

void ScanPrependId(vdata::TStr3_& id) { id = vdata::NilId; }

std::uint32_t Version() { return QK_TEST_DATAVIEW_VERSION; }

void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon) {
  CopyText(high, name, "Test");
  icon = nullptr;
}

}  // namespace QK_TEST_DATAVIEW_NS

#define QK_EXPORT_TEST_DATAVIEW(ns) QK_DATAVIEW_EXPORTS(ns)
QK_EXPORT_TEST_DATAVIEW(QK_TEST_DATAVIEW_NS)
#define QK_EXPORT_TEST_JOURNAL2(ns)                                                                 \
  extern "C" __attribute__((visibility("default"))) const char* ns##_Journal(vdata::CDataView* view) { \
    return ns::Journal(view);                                                                         \
  }
#define QK_EXPORT_TEST_JOURNAL(ns) QK_EXPORT_TEST_JOURNAL2(ns)
QK_EXPORT_TEST_JOURNAL(QK_TEST_DATAVIEW_NS)
