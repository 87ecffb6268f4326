// A DataView library for the dBase engine's tests: type ".DBF", as the
// system's dBase browser is registered. Opening a file copies its bytes to
// the file the environment's QK_VI_STORE_TEST_RECEIVED names (so the test
// sees what the browser received) and names the file in its caption, as a
// browser shows what it lists.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "views/vdata.h"
#include "views/vgr.h"

namespace dv_dbfview {

namespace {

constexpr vdata::TStr3_ kId = {'.', 'D', 'B', 'F'};
constexpr char kCaption[] = "Browser ";

void CopyText(std::uint32_t high, char* dst, const char* src) {
  if (!dst) return;
  std::size_t n = std::strlen(src);
  if (n > high) n = high;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

class CBrowserStandIn : public vdata::CDataView {
 public:
  vdata::TStr3_ GetDataId() override { return kId; }
  bool Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override {
    if (!vdata::CDataView::Open(high, name, errHigh, err)) return false;
    Caption = std::string(kCaption) + std::string(name, ::strnlen(name, std::size_t(high) + 1));
    return true;
  }
  bool OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override {
    CopyText(errHigh, err, "");
    const std::uint32_t size = stream->Size();
    std::string bytes(size, '\0');
    if (size && stream->RdBin(size, bytes.data(), size) != size) return false;
    if (const char* to = std::getenv("QK_VI_STORE_TEST_RECEIVED")) std::ofstream(to, std::ios::binary) << bytes;
    SetSaved(true);
    return true;
  }
  void PaintView() override { vgr::Rectangle(0, 0, Rect.w, Rect.h); }
};

}  // namespace

vdata::CDataView* InitDataView() {
  auto* view = new CBrowserStandIn;
  view->Caption = kCaption;
  view->Init(vcore::TRect{0, 0, 160, 120});
  return view;
}
void ScanDataId(vdata::TStr3_& id) { id = kId; }
void ScanOpenId(std::uint32_t high, char* id) {
  if (!id || high < vdata::kIdHigh) return;
  vdata::TStr3_ current;
  std::memcpy(current.data(), id, current.size());
  const vdata::TStr3_& next = current == vdata::NilId ? kId : vdata::NilId;
  std::memcpy(id, next.data(), next.size());
}
void ScanPrependId(vdata::TStr3_& id) { id = vdata::NilId; }
std::uint32_t Version() { return 1024; }
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon) {
  CopyText(high, name, "dBase browser");
  icon = nullptr;
}

}  // namespace dv_dbfview

QK_DATAVIEW_EXPORTS(dv_dbfview)
