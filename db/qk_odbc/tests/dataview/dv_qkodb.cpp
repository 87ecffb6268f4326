// A DataView library for the archive engine's tests: type ".ODB", as the
// ODBC browser is registered. Opening a file copies its bytes to the file
// the environment's QK_ODBC_TEST_RECEIVED names (so the test sees what the
// view received) and fails for a template whose table is FAIL.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "views/vdata.h"
#include "views/vgr.h"

namespace dv_qkodb {

namespace {

constexpr vdata::TStr3_ kId = {'.', 'O', 'D', 'B'};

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
  bool OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override {
    CopyText(errHigh, err, "");
    const std::uint32_t size = stream->Size();
    std::string bytes(size, '\0');
    if (size && stream->RdBin(size, bytes.data(), size) != size) return false;
    if (const char* to = std::getenv("QK_ODBC_TEST_RECEIVED")) std::ofstream(to, std::ios::binary) << bytes;
    if (bytes.find("table name = FAIL") != std::string::npos) {
      CopyText(errHigh, err, "refused");
      return false;
    }
    SetSaved(true);
    return true;
  }
  void PaintView() override { vgr::Rectangle(0, 0, Rect.w, Rect.h); }
};

}  // namespace

vdata::CDataView* InitDataView() {
  auto* view = new CBrowserStandIn;
  view->Caption = "Browser";
  view->Init(vcore::TRect{0, 0, 120, 100});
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
  CopyText(high, name, "ODBC prohlížeč");
  icon = nullptr;
}

}  // namespace dv_qkodb

QK_DATAVIEW_EXPORTS(dv_qkodb)
