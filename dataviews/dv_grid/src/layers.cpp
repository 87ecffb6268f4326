// The layer list: names of the table's layers, fresh names, lookups by
// name, and the chunk "t005".
#include "dv_grid/layers.h"

#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/bfstream.h"
#include "dv_grid/gr_const.h"
#include "rtbase/case.h"
#include "text_util.h"

namespace sw_dlg {

bool ValidateName(std::uint32_t high, const char* name) {
  for (std::uint32_t i = 0; name && i <= high && name[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if ((c >= 32 && c <= 38) || (c >= 40 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) ||
        (c >= 123 && c <= 125))
      return false;
  }
  return true;
}

}  // namespace sw_dlg

namespace sw_dta {

namespace {

constexpr std::uint32_t kNameBlock = 32;
constexpr std::uint32_t kCompareValidate = 31;
constexpr std::uint32_t kComparePageIndex = 32;
constexpr std::uint32_t kMakeNameHigh = 79;
constexpr std::uint32_t kLayersChunkHead = 12;
constexpr char kDefaultPrefix[] = "List";

std::string Key(const std::string& s, std::uint32_t capacity) {
  char buf[kComparePageIndex + 1] = {};
  std::strncpy(buf, s.c_str(), capacity);
  rtbase::StrUpper(capacity, buf);
  return buf;
}

std::string DefaultName(std::int32_t index) { return kDefaultPrefix + std::to_string(index); }

}  // namespace

CLayerList::CLayerList() { Clear(); }
CLayerList::~CLayerList() { Done(); }

void CLayerList::Clear() {
  for (char*& n : names_) n = nullptr;
  lastIndex_ = 1;
}

void CLayerList::Done() {
  for (char*& n : names_) {
    delete[] n;
    n = nullptr;
  }
  Clear();
}

const char* CLayerList::UserName(std::int32_t index) const {
  if (index < 1 || index > static_cast<std::int32_t>(kMaxLayers)) return nullptr;
  const char* n = names_[index - 1];
  return n && n[0] ? n : nullptr;
}

void CLayerList::InitList(std::int32_t count) {
  for (std::int32_t i = 1; i <= count; ++i) {
    char name[kMakeNameHigh + 1] = {};
    if (MakeLayerName(kMakeNameHigh, name)) AppendLayer(kMakeNameHigh, name);
  }
}

bool CLayerList::AppendLayer(std::uint32_t high, const char* name) {
  if (lastIndex_ >= static_cast<std::int32_t>(kMaxLayers)) return false;
  ++lastIndex_;
  return SetName(lastIndex_, high, name);
}

bool CLayerList::InsertLayer(std::int32_t index, std::uint32_t high, const char* name) {
  if (lastIndex_ >= static_cast<std::int32_t>(kMaxLayers) || index < 1 || index > lastIndex_ + 1) return false;
  for (std::int32_t k = lastIndex_; k >= index; --k) names_[k] = names_[k - 1];
  names_[index - 1] = nullptr;
  ++lastIndex_;
  return SetName(index, high, name);
}

bool CLayerList::DeleteLayer(std::int32_t index) {
  if (lastIndex_ <= 1 || index < 1 || index > lastIndex_) return false;
  delete[] names_[index - 1];
  for (std::int32_t k = index; k < lastIndex_; ++k) names_[k - 1] = names_[k];
  names_[lastIndex_ - 1] = nullptr;
  --lastIndex_;
  return true;
}

void CLayerList::MoveLayer(std::int32_t a, std::int32_t b) {
  if (a < 1 || b < 1 || a > static_cast<std::int32_t>(kMaxLayers) || b > static_cast<std::int32_t>(kMaxLayers)) return;
  std::swap(names_[a - 1], names_[b - 1]);
}

bool CLayerList::ValidateName(std::uint32_t high, const char* name) const {
  if (!sw_dlg::ValidateName(high, name)) return false;
  const std::string key = Key(dv_grid_text::Bounded(high, name), kCompareValidate);
  for (std::int32_t k = 1; k <= lastIndex_; ++k)
    if (const char* u = UserName(k); u && Key(u, kCompareValidate) == key) return false;
  return true;
}

bool CLayerList::ExistLayer(std::uint32_t high, const char* name) const {
  const std::string key = Key(dv_grid_text::Bounded(high, name), kCompareValidate);
  for (std::int32_t k = 1; k <= lastIndex_; ++k) {
    const char* u = UserName(k);
    if ((u && Key(u, kCompareValidate) == key) || Key(DefaultName(k), kCompareValidate) == key) return true;
  }
  return false;
}

bool CLayerList::MakeLayerName(std::uint32_t high, char* name) const {
  if (lastIndex_ >= static_cast<std::int32_t>(kMaxLayers)) return false;
  const std::string given = dv_grid_text::Bounded(high, name);
  std::string prefix = kDefaultPrefix;
  if (!given.empty() && ExistLayer(high, name)) {
    prefix = given;
    while (!prefix.empty() && prefix.back() >= '0' && prefix.back() <= '9') prefix.pop_back();
    if (prefix.empty()) prefix = given;
  }
  for (std::uint32_t k = 1;; ++k) {
    const std::string candidate = prefix + std::to_string(k);
    const auto n = static_cast<std::uint32_t>(candidate.size());
    if (ValidateName(n, candidate.c_str()) && !ExistLayer(n, candidate.c_str())) {
      dv_grid_text::Put(candidate, high, name);
      return true;
    }
  }
}

bool CLayerList::GetPageIndex(std::uint32_t high, const char* name, std::int32_t& index, bool& flag) const {
  flag = false;
  const std::string key = Key(dv_grid_text::Trim(dv_grid_text::Bounded(high, name), " \t"), kComparePageIndex);
  for (std::int32_t k = 1; k <= lastIndex_; ++k) {
    const char* u = UserName(k);
    if (Key(u ? std::string(u) : DefaultName(k), kComparePageIndex) == key) {
      index = k;
      return true;
    }
  }
  index = lastIndex_ + 1;
  return false;
}

void CLayerList::GetName(std::int32_t index, std::uint32_t high, char* user, std::uint32_t defaultHigh,
                         char* defaultName) const {
  user[0] = defaultName[0] = 0;
  if (index < 1 || index > lastIndex_) return;
  dv_grid_text::Put(DefaultName(index), defaultHigh, defaultName);
  if (const char* u = UserName(index)) dv_grid_text::Put(u, high, user);
}

void CLayerList::GetUsrName(std::int32_t index, std::uint32_t high, char* name) const {
  const char* u = UserName(index);
  dv_grid_text::Put(u ? std::string(u) : DefaultName(index), high, name);
}

void CLayerList::GetRelName(std::int32_t index, std::uint32_t high, char* name) const {
  if (index <= 0) index = lastIndex_;
  if (index > lastIndex_) index = 1;
  GetUsrName(index, high, name);
}

bool CLayerList::SetName(std::int32_t index, std::uint32_t high, const char* name) {
  if (index < 1 || index > lastIndex_) return false;
  char*& block = names_[index - 1];
  if (!block) block = new char[kNameBlock]();
  dv_grid_text::Put(dv_grid_text::Bounded(high, name, kLayerNameHigh), kLayerNameHigh, block);
  return true;
}

void CLayerList::ClearName(std::int32_t index) {
  if (index < 1 || index > static_cast<std::int32_t>(kMaxLayers)) return;
  delete[] names_[index - 1];
  names_[index - 1] = nullptr;
}

void CLayerList::CopyData(const CLayerList& other) {
  if (&other == this) return;
  Done();
  lastIndex_ = other.lastIndex_;
  for (std::uint32_t k = 0; k < kMaxLayers; ++k)
    if (other.names_[k]) {
      names_[k] = new char[kNameBlock];
      std::memcpy(names_[k], other.names_[k], kNameBlock);
    }
}

std::uint32_t CLayerList::DocSize() const {
  std::uint32_t n = kLayersChunkHead;
  for (std::int32_t k = 1; k <= lastIndex_; ++k) {
    const char* u = UserName(k);
    n += 4 + (u ? static_cast<std::uint32_t>(std::strlen(u)) : 0);
  }
  return n;
}

bool CLayerList::SaveDoc(vstream::CStream& s) const {
  s.WrBin(4, gr_const::cLayerListId.data(), 4);
  s.WrCard32(s.GetPos() - 4 + DocSize());
  s.WrCard32(static_cast<std::uint32_t>(lastIndex_));
  if (s.IOresult() != 0) return false;
  for (std::int32_t k = 1; k <= lastIndex_; ++k) {
    const char* u = UserName(k);
    const std::uint32_t n = u ? static_cast<std::uint32_t>(std::strlen(u)) : 0;
    s.WrCard32(n);
    if (n) s.WrBin(n, u, n);
    if (s.IOresult() != 0) return false;
  }
  return true;
}

bool CLayerList::OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t version) {
  const bool wide = gr_const::WideTexts(version);
  const std::uint32_t start = s.GetPos();
  const std::uint32_t end = s.RdCard32();
  const std::uint32_t count = s.RdCard32();
  if (s.IOresult() != 0 || end < start + 8 || end > s.Size()) return false;
  // Counts and name lengths are bounded by the chunk's end.
  if (count == 0 || count > (end - start - 8) / 4) return false;
  const std::uint32_t kept = count < kMaxLayers ? count : kMaxLayers;
  std::vector<std::string> names(kept);
  for (std::uint32_t k = 0; k < kept; ++k) {
    const std::uint32_t n = s.RdCard32();
    if (s.IOresult() != 0 || std::uint64_t(n) * (wide ? 2 : 1) > s.BytesBefore(end)) return false;
    if (n == 0) continue;
    char name[kLayerNameHigh + 1];
    s.RdBinToStr(kLayerNameHigh, name, n, wide);
    if (s.IOresult() != 0) return false;
    names[k] = name;
  }
  Done();
  lastIndex_ = static_cast<std::int32_t>(kept);
  for (std::uint32_t k = 0; k < kept; ++k)
    if (!names[k].empty()) SetName(static_cast<std::int32_t>(k + 1), kLayerNameHigh, names[k].c_str());
  s.Seek(end);
  return true;
}

}  // namespace sw_dta
