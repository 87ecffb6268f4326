// The layers (sheets) of a table: how many are in use (1 to 64) and the
// name the user gave each; a layer without one goes by its default name,
// "List" and its number. Stored as chunk "t005".
//
// Layer numbers are 1-based; names hold at most 31 characters (CP1250) and
// are compared without regard to case. Ownership: the list owns its name
// blocks. Threads: the owning view's. Errors: FALSE results; a chunk that
// does not read leaves the list as it was.
#pragma once

#include <cstdint>

#include "views/vstream.h"

namespace sw_dlg {
class CBMemoryStream;
// FALSE when the name holds a character the formula language reserves
// (codes 32 to 38, 40 to 47, 58 to 64, 91 to 94, 123 to 125); an empty
// name is valid.
bool ValidateName(std::uint32_t high, const char* name);
}  // namespace sw_dlg

namespace sw_dta {

inline constexpr std::uint32_t kMaxLayers = 64;
inline constexpr std::uint32_t kLayerNameHigh = 31;

class CLayerList {
 public:
  CLayerList();
  ~CLayerList();
  CLayerList(const CLayerList&) = delete;
  CLayerList& operator=(const CLayerList&) = delete;

  // Forgets the names without freeing them; one layer.
  void Clear();
  void Done();
  std::int32_t GetLastIndex() const { return lastIndex_; }
  void SetLastIndex(std::int32_t count) { lastIndex_ = count; }
  void InitList(std::int32_t count);
  bool AppendLayer(std::uint32_t high, const char* name);
  bool InsertLayer(std::int32_t index, std::uint32_t high, const char* name);
  bool DeleteLayer(std::int32_t index);
  void MoveLayer(std::int32_t a, std::int32_t b);
  bool ValidateName(std::uint32_t high, const char* name) const;
  bool MakeLayerName(std::uint32_t high, char* name) const;
  bool ExistLayer(std::uint32_t high, const char* name) const;
  bool GetPageIndex(std::uint32_t high, const char* name, std::int32_t& index, bool& flag) const;
  void GetName(std::int32_t index, std::uint32_t high, char* user, std::uint32_t defaultHigh, char* defaultName) const;
  void GetUsrName(std::int32_t index, std::uint32_t high, char* name) const;
  void GetRelName(std::int32_t index, std::uint32_t high, char* name) const;
  bool SetName(std::int32_t index, std::uint32_t high, const char* name);
  void ClearName(std::int32_t index);
  void CopyData(const CLayerList& other);

  std::uint32_t DocSize() const;
  bool SaveDoc(vstream::CStream& s) const;
  // After the identifier; FALSE (the list unchanged) for a damaged chunk.
  bool OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t version);

 private:
  // The user name of a layer, or null (an empty name counts as none).
  const char* UserName(std::int32_t index) const;
  char* names_[kMaxLayers];
  std::int32_t lastIndex_ = 1;
};

}  // namespace sw_dta
