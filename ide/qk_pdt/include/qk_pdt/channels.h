// The inspector's channel table: the driver's channels as blocks of
// consecutive numbers with a type and a direction keyword code.
//
// Blocks come from the driver's channel map (read here), from the fixed
// channels of the definition and from the channel groups of the parameter
// file (laid over the table by AddChannelDefinition, which reports every
// disagreement to the owner window). Rows are the blocks in ascending
// order of first channel, from 0 for cell access and from 1 for the view's
// selection. The table writes itself back as a channel map that the
// kernel's reader accepts: only defined blocks, each channel once, in
// ascending order.
//
// Blocks never share a first channel. They do not overlap, except after
// the map reader reported two equal blocks as a duplicate; such pairs are
// written without the repeated channels. Every operation that would put a
// second block on a first channel is refused.
//
// Ownership: the table owns its blocks (storage-service elements of its
// tree), not its owner window. Threads: the window thread only. Errors:
// refusals by result; conflicts and map faults go to the owner's message
// list; nothing here fails on bad map text.
#pragma once
#include <string>
#include <string_view>

#include "qk_pdt/value.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"

namespace dv_note {
class CTextView;
}

namespace qk_pdt {

class CConfigWindowBase;
class CTextViewWriter;

// Columns of the channel table.
inline constexpr DWORD ccFirst = 1;
inline constexpr DWORD ccLast = 2;
inline constexpr DWORD ccType = 3;
inline constexpr DWORD ccDirection = 4;
inline constexpr DWORD ccDescription = 5;

// Colours of the table's cells (the sheet's 0xRRGGBB form).
inline constexpr DWORD kConfiguredColour = 0x000000;
inline constexpr DWORD kMapOnlyColour = 0x7F7F7F;
inline constexpr DWORD kEditableColour = 0xFF0000;
inline constexpr DWORD kMarkedColour = 0xFFFFFF;
inline constexpr DWORD kMarkedBackground = 0x0000FF;
inline constexpr DWORD kNoBackground = 0xFFFFFFFF;

// Keyword of a whole-range change of ChangeBlock.
inline constexpr DWORD kwAll = 159;

class CChannelBlock : public vtree::CAVLTreeElem {
 public:
  DWORD first = 0;
  DWORD last = 0;
  DWORD type = 0;       // keyword code; kNoNumber undefined
  DWORD direction = 0;  // keyword code; kNoNumber undefined
  BYTE configured = 0;
  BYTE typeEditable = 0;
  BYTE directionEditable = 0;
  char description[kTextHigh + 1] = {};

  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override {}
  // "  first[ - last] type direction" and CR LF; nothing while the type or
  // the direction is undefined or not a map keyword.
  void WriteLine(CTextViewWriter* writer);
  bool Defined() const;
};

class CChannelBlockTree : public vtree::CAVLTree {
 public:
  // The block whose first..last holds the channel.
  virtual bool FindContaining(DWORD channel, CChannelBlock*& block);
  virtual bool FindByFirst(DWORD channel, CChannelBlock*& block);
};

// One block an edit will swallow once the whole edit is accepted.
class CClaimedBlock : public vlist::CListElem {
 public:
  CChannelBlock* block = nullptr;
};

class CChannelTable {
 public:
  CChannelTable() = default;
  CChannelTable(const CChannelTable&) = delete;
  CChannelTable& operator=(const CChannelTable&) = delete;
  ~CChannelTable() { Clear(); }

  void SetOwner(CConfigWindowBase* window) { owner_ = window; }
  CConfigWindowBase* Owner() const { return owner_; }
  void Clear();
  void Done() { Clear(); }
  DWORD GetBlockCount() const { return tree_.count; }
  // The block of a row from 0, or null.
  CChannelBlock* GetBlock(DWORD row);
  void ResetRowCursor();
  bool GetCellText(DWORD row, DWORD column, DWORD high, char* text, DWORD& colour, DWORD& background, bool mark);
  bool IsCellEditable(DWORD row, DWORD column);
  void SetCellKeyword(DWORD row, DWORD column, DWORD high, const char* text);
  bool FindFirstIncomplete(DWORD& row);
  bool HasIncompleteBlock();
  void SelectChannel(DWORD channel);
  void DeleteBlock(DWORD channel);
  // A block of count channels after the highest channel (1.. in an empty
  // table). false, nothing made, for a count of 0 or one that passes the
  // last channel number.
  bool AppendBlock(DWORD type, DWORD direction, DWORD& first, DWORD& last, bool configured, DWORD count);
  bool AppendSingleChannel(DWORD type, DWORD direction, DWORD& first, DWORD& last, bool configured) {
    return AppendBlock(type, direction, first, last, configured, 1);
  }
  bool InsertBlockIfFree(DWORD first, DWORD last, DWORD type, DWORD direction);
  // kind: kwAll, kwChNumber, kwChType, kwChDirection, kwChFrom, kwChTo.
  bool ChangeBlock(DWORD channel, DWORD kind, const TParValue& oldValue, const TParValue& newValue);

  bool AddChannelDefinition(DWORD first, DWORD last, DWORD type, DWORD direction, DWORD high,
                            const char* description);
  bool AddChannelDefinitionNoText(DWORD first, DWORD last, DWORD type, DWORD direction) {
    return AddChannelDefinition(first, last, type, direction, 0, "");
  }
  bool ReadChannelMap(std::string_view text);
  // The whole text of the view read as a channel map.
  bool ReadChannelMapView(dv_note::CTextView* view);
  void CheckOverlaps();
  void WriteChannelMap(CTextViewWriter* writer);
  bool SaveChannelMap(DWORD nameHigh, const char* name, DWORD messageHigh, char* message);

  CChannelBlockTree& Tree() { return tree_; }

 private:
  CChannelBlock* NewBlock(DWORD first, DWORD last, DWORD type, DWORD direction, bool configured);
  void Reinsert(CChannelBlock* block, DWORD first);
  bool Overlaps(DWORD first, DWORD last, CChannelBlock* except);
  bool Compatible(CChannelBlock* block, CChannelBlock* other);
  bool ClaimRange(CChannelBlock* block, DWORD first, DWORD last, vlist::CList& claimed);
  bool Claim(CChannelBlock* block, DWORD n, bool down, vlist::CList& claimed, CChannelBlock*& cut);
  bool FirstTakenByClaimed(DWORD first, CChannelBlock* block, vlist::CList& claimed);
  void Swallow(vlist::CList& claimed);
  void Notify();
  void Report(bool error, const std::string& title, const std::string& detail);

  CConfigWindowBase* owner_ = nullptr;
  CChannelBlockTree tree_;
  CChannelBlock* cursorBlock_ = nullptr;
  DWORD cursorRow_ = kNoNumber;
};

}  // namespace qk_pdt
