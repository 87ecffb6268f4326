// The data groups of a chart: named, titled lists of data elements that a
// viewer shows together. The chart makes its series from the entries of
// the active group and writes them back. Entries are keyed by name and
// array index together; groups are numbered from 1 in list order, list
// positions count from 0.
//
// Ownership: a group owns its entry list and its entries; the group list
// owns its groups (Clear and the destructor free them). Threads: GUI
// thread only. Errors: lookups answer false; AddItem refuses a duplicate
// name and index within one group.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "vchtool/chtool.h"

namespace vchart {

using qk::DWORD;
using qk::INT;

class CGroupItem : public vlist::CListElem {
 public:
  std::uint8_t Visible = 1;
  char Name[129] = {};
  INT ArrayIndex = 0;
  char AxisName[64] = {};
  std::int32_t Color = -1;
  INT LineWidth = 2;
  char Description[64] = {};
  char Mask[64] = {};
  std::int32_t FurtherWord = -1;
  INT LineWidthConstant = -1;
  INT DescriptionConstant = -1;
  INT MaskConstant = -1;
  INT NamePosition = -1;
  INT AxisNamePosition = -1;
  std::int32_t FurtherWord2 = -1;

  virtual ~CGroupItem() = default;
  // A new entry copied from source, with the given name and array index.
  virtual CGroupItem* CloneAs(const char* name, INT arrayIndex, const CGroupItem& source) const;
  // Copies everything but the two source positions.
  virtual void CopyTo(CGroupItem& other) const;
  virtual void Clone(CGroupItem*& out) const;
};

class CGroupItemList : public vchtool::CItemList {
 public:
  ~CGroupItemList() override { Clear(); }
  void Clear();
  CGroupItem* Find(const char* name, INT arrayIndex);
  void SetItem(const char* name, INT arrayIndex, const char* axisName, const char* mask, const char* description,
               INT lineWidth, std::int32_t color);
  bool RemoveItem(const char* name, INT arrayIndex);
  bool Contains(const char* name, INT arrayIndex) { return Find(name, arrayIndex) != nullptr; }
};

class CDataGroup : public vlist::CListElem {
 public:
  char Name[64] = {};
  char Title[128] = {};
  CGroupItemList* Items = nullptr;
  INT SourcePosition = -1;

  virtual ~CDataGroup();
  virtual void CopyTo(CDataGroup& other) const;
  // The entry list, made when missing.
  CGroupItemList& EnsureItems();
  bool FindItem(const char* name, INT arrayIndex, CGroupItem*& out);
  bool FindItemByName(const char* name, CGroupItem*& out);
};

class CGroupList : public vchtool::CItemList {
 public:
  ~CGroupList() override { Clear(); }
  void Clear();
  // The group of a one-based number; null for 0 or beyond the count.
  CDataGroup* GroupAt(DWORD number);
  bool ContainsGroup(const char* name);
  bool FindGroup(const char* name, CDataGroup*& out);
  bool FindNumber(const char* name, DWORD& number);
  bool GetName(DWORD position, DWORD high, char* text);
  bool GetTitle(DWORD position, DWORD high, char* text);
  // Makes target when null, clears it and appends a copy of every group.
  void CopyInto(CGroupList*& target);
  bool AddItem(DWORD number, const char* name, INT arrayIndex);
  bool RemoveItem(DWORD number, const char* name, INT arrayIndex);
  bool FindItem(DWORD number, const char* name, INT arrayIndex, CGroupItem*& out);
  bool FindItemInAny(const char* name, INT arrayIndex, CGroupItem*& out);
  bool ItemInList(const char* name, INT arrayIndex, CGroupItemList* items);
  // Appends an existing entry (the group takes it over).
  bool AppendToGroup(const char* groupName, CGroupItem* item);
  bool AnySectionMatches(const char* section);
  bool AnyItemMatches(const char* section, const char* element);
};

inline CGroupItem* ItemOf(vlist::CListElem* e) { return static_cast<CGroupItem*>(e); }
inline CDataGroup* GroupOf(vlist::CListElem* e) { return static_cast<CDataGroup*>(e); }

}  // namespace vchart
