// The channel table: its blocks, rows and cells, and the edits that
// append, insert, delete and move blocks and claim their neighbours.
#include "qk_pdt/channels.h"

#include <string>

#include "qk/cp1250.h"
#include "qk_pdt/pdt_parser.h"
#include "qk_pdt/window.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_pdt {

namespace {

const char* UndefinedText() { return "<nedefinován>"_cz; }

CChannelBlock* AsBlock(vtree::CAVLTreeElem* e) { return static_cast<CChannelBlock*>(e); }

// A search key for the tree: a block with only its first channel.
struct TBlockKey {
  CChannelBlock block;
  explicit TBlockKey(DWORD first) { block.first = first; }
};

// Both ends are inclusive: 1-3 and 3-5 overlap, 1-3 and 4-5 do not.
bool Overlap(const CChannelBlock* b, qk::ULONGLONG first, qk::ULONGLONG last) {
  return b->first <= last && b->last >= first;
}

}  // namespace

// The order depends on first alone, so first must not change while a block is in the tree;
// Reinsert does that. The values are compared, not subtracted, because an unsigned difference
// would wrap.
qk::INT CChannelBlock::Compare(vtree::CAVLTreeElem* other) {
  if (other == nullptr) return -1;
  const DWORD f = AsBlock(other)->first;
  return first < f ? -1 : (first > f ? 1 : 0);
}

// Goes down a single branch by comparing the channel with each block's range, which presumes
// blocks that do not overlap. Any channel of a block finds it, so 5 finds 4-6.
bool CChannelBlockTree::FindContaining(DWORD channel, CChannelBlock*& block) {
  block = nullptr;
  for (vtree::CAVLTreeElem* e = root; e;) {
    CChannelBlock* b = AsBlock(e);
    if (channel < b->first) {
      e = e->left;
    } else if (channel > b->last) {
      e = e->right;
    } else {
      block = b;
      return true;
    }
  }
  return false;
}

// Matches the key only: with a block 4-6, channel 4 is found and 5 is not.
bool CChannelBlockTree::FindByFirst(DWORD channel, CChannelBlock*& block) {
  TBlockKey key(channel);
  vtree::CAVLTreeElem* out = nullptr;
  block = Find(&key.block, out) ? AsBlock(out) : nullptr;
  return block != nullptr;
}

// The cursor points into the tree, so it is dropped before the blocks are. The owner is not
// notified here.
void CChannelTable::Clear() {
  ResetRowCursor();
  tree_.DisposeTree();
}

// GetBlock remembers its last block as a bare pointer with its row. Every edit that adds, removes
// or rekeys blocks must call this, or the next lookup could start from a deleted block or count
// wrong rows.
void CChannelTable::ResetRowCursor() {
  cursorBlock_ = nullptr;
  cursorRow_ = kNoNumber;
}

void CChannelTable::Notify() {
  if (owner_) owner_->ChannelsChanged();
}

// Rows count from 0 in channel order. Reading rows in ascending order stays cheap because the walk
// resumes at the cursor: from row 7, row 9 takes two steps, while row 6 starts again at the first
// block.
CChannelBlock* CChannelTable::GetBlock(DWORD row) {
  if (row >= tree_.count) return nullptr;
  vtree::CAVLTreeElem* e = nullptr;
  DWORD at = 0;
  if (cursorBlock_ != nullptr && cursorRow_ != kNoNumber && row >= cursorRow_) {
    e = cursorBlock_;
    at = cursorRow_;
  } else {
    tree_.GetFirst(e);
  }
  while (e != nullptr && at < row) {
    vtree::CAVLTreeElem* next = nullptr;
    tree_.GetNext(e, next);
    e = next;
    at++;
  }
  cursorBlock_ = AsBlock(e);
  cursorRow_ = e ? row : kNoNumber;
  return AsBlock(e);
}

// The colours are set in rising priority: configured or map only, then editable, then marked for a
// missing keyword when mark is set. An unknown column yields an empty text and still returns true.
bool CChannelTable::GetCellText(DWORD row, DWORD column, DWORD high, char* text, DWORD& colour, DWORD& background,
                                bool mark) {
  CChannelBlock* b = GetBlock(row);
  if (b == nullptr) return false;
  colour = b->configured ? kConfiguredColour : kMapOnlyColour;
  background = kNoBackground;
  std::string s;
  auto keyword = [&](DWORD code, BYTE editable) {
    if (editable) colour = kEditableColour;
    const char* k = code == kNoNumber ? nullptr : KeywordText(code);
    if (k == nullptr) {
      s = UndefinedText();
      if (mark) {
        colour = kMarkedColour;
        background = kMarkedBackground;
      }
    } else {
      s = k;
    }
  };
  switch (column) {
    case ccFirst: s = std::to_string(b->first); break;
    case ccLast: s = std::to_string(b->last); break;
    case ccType: keyword(b->type, b->typeEditable); break;
    case ccDirection: keyword(b->direction, b->directionEditable); break;
    case ccDescription: s = b->description; break;
    default: break;
  }
  rtbase::StrAssign(high, text, static_cast<DWORD>(s.size()), s.c_str());
  return true;
}

bool CChannelTable::IsCellEditable(DWORD row, DWORD column) {
  CChannelBlock* b = GetBlock(row);
  if (b == nullptr) return false;
  return (column == ccType && b->typeEditable) || (column == ccDirection && b->directionEditable);
}

// Text that is no keyword leaves the cell as it was. Whether the cell may be edited is not checked
// here; the view does that before it creates the pick list. The owner is not notified either.
void CChannelTable::SetCellKeyword(DWORD row, DWORD column, DWORD high, const char* text) {
  CChannelBlock* b = GetBlock(row);
  if (b == nullptr) return;
  const DWORD code = KeywordCode(high, text);
  if (code == kNoNumber) return;
  if (column == ccType) b->type = code;
  if (column == ccDirection) b->direction = code;
}

// The row counts from 0 as in GetBlock, and is left untouched when every block is complete.
bool CChannelTable::FindFirstIncomplete(DWORD& row) {
  DWORD at = 0;
  vtree::CAVLTreeElem* e = nullptr;
  for (tree_.GetFirst(e); e; at++) {
    if (AsBlock(e)->type == kNoNumber || AsBlock(e)->direction == kNoNumber) {
      row = at;
      return true;
    }
    vtree::CAVLTreeElem* next = nullptr;
    tree_.GetNext(e, next);
    e = next;
  }
  return false;
}

bool CChannelTable::HasIncompleteBlock() {
  DWORD row = 0;
  return FindFirstIncomplete(row);
}

void CChannelTable::SelectChannel(DWORD channel) {
  if (owner_ == nullptr) return;
  CChannelBlock* b = nullptr;
  if (!tree_.FindByFirst(channel, b)) return;
  // The owner's rows count from 1, so the first block is row 1. The channel must be the first of
  // its block, otherwise nothing is selected.
  DWORD position = 1;
  vtree::CAVLTreeElem* e = nullptr;
  for (tree_.GetFirst(e); e && e != b; position++) {
    vtree::CAVLTreeElem* next = nullptr;
    tree_.GetNext(e, next);
    e = next;
  }
  owner_->SelectChannelRow(position);
}

void CChannelTable::DeleteBlock(DWORD channel) {
  CChannelBlock* b = nullptr;
  if (!tree_.FindByFirst(channel, b)) return;
  tree_.Delete(b);
  // The cursor may still point at the deleted block, so it is reset before the owner is told and
  // may read rows again.
  ResetRowCursor();
  Notify();
}

// The block is not yet in the tree; the caller inserts it once the first channel is known to be
// free.
CChannelBlock* CChannelTable::NewBlock(DWORD first, DWORD last, DWORD type, DWORD direction, bool configured) {
  auto* b = utilkit::StorageNew<CChannelBlock>();
  b->first = first;
  b->last = last;
  b->type = type;
  b->direction = direction;
  b->configured = configured ? 1 : 0;
  return b;
}

// The new block follows the highest channel in use and gaps are not filled: after 1-4 and 10-12, a
// count of 3 gives 13-15. An empty table starts at channel 1. On failure first and last are left
// unchanged.
bool CChannelTable::AppendBlock(DWORD type, DWORD direction, DWORD& first, DWORD& last, bool configured,
                                DWORD count) {
  if (count == 0) return false;
  qk::ULONGLONG from = 1;
  vtree::CAVLTreeElem* e = nullptr;
  // The highest channel in use: the greatest last of any block (blocks
  // after a duplicate may end below their predecessor).
  for (tree_.GetFirst(e); e;) {
    if (qk::ULONGLONG(AsBlock(e)->last) + 1 > from) from = qk::ULONGLONG(AsBlock(e)->last) + 1;
    vtree::CAVLTreeElem* next = nullptr;
    tree_.GetNext(e, next);
    e = next;
  }
  // Computed in 64 bits so that a range running past the highest DWORD is refused and does not
  // wrap to low channels.
  const qk::ULONGLONG to = from + count - 1;
  if (to > 0xFFFFFFFFull) return false;
  first = DWORD(from);
  last = DWORD(to);
  CChannelBlock* b = NewBlock(first, last, type, direction, configured);
  b->typeEditable = type == kNoNumber ? 1 : 0;
  b->directionEditable = direction == kNoNumber ? 1 : 0;
  tree_.Insert(b);
  ResetRowCursor();
  Notify();
  return true;
}

bool CChannelTable::Overlaps(DWORD first, DWORD last, CChannelBlock* except) {
  vtree::CAVLTreeElem* e = nullptr;
  for (tree_.GetFirst(e); e;) {
    if (e != except && Overlap(AsBlock(e), first, last)) return true;
    vtree::CAVLTreeElem* next = nullptr;
    tree_.GetNext(e, next);
    e = next;
  }
  return false;
}

// A reversed range, or one that touches any channel in use, is refused and the table stays as it
// was.
bool CChannelTable::InsertBlockIfFree(DWORD first, DWORD last, DWORD type, DWORD direction) {
  if (last < first || Overlaps(first, last, nullptr)) return false;
  CChannelBlock* b = NewBlock(first, last, type, direction, true);
  b->typeEditable = type == kNoNumber ? 1 : 0;
  b->directionEditable = direction == kNoNumber ? 1 : 0;
  tree_.Insert(b);
  ResetRowCursor();
  Notify();
  return true;
}

// The key changes only while the block is out of the tree. The caller must make sure that no other
// block starts at first; last is not adjusted.
void CChannelTable::Reinsert(CChannelBlock* block, DWORD first) {
  vtree::CAVLTreeElem* out = nullptr;
  tree_.Remove(block, out);
  block->first = first;
  tree_.Insert(block);
}

// Only blocks known from the map alone may give way. The test is one-sided: a neighbour without a
// type suits any block, but a block without a type cannot take a neighbour that has one.
bool CChannelTable::Compatible(CChannelBlock* block, CChannelBlock* other) {
  return other->configured == 0 && (other->type == block->type || other->type == kNoNumber) &&
         (other->direction == block->direction || other->direction == kNoNumber);
}

namespace {

// Claims are only noted here and carried out later by Swallow, so a refusal halfway leaves the
// table unchanged.
void Collect(vlist::CList& claimed, CChannelBlock* b) {
  auto* c = utilkit::StorageNew<CClaimedBlock>();
  c->block = b;
  claimed.Append(c);
}

bool IsClaimed(vlist::CList& claimed, CChannelBlock* b) {
  for (vlist::CListElem* e = claimed.first; e; e = e->next)
    if (static_cast<CClaimedBlock*>(e)->block == b) return true;
  return false;
}

}  // namespace

// Every other block overlapping first..last, when all are compatible.
bool CChannelTable::ClaimRange(CChannelBlock* block, DWORD first, DWORD last, vlist::CList& claimed) {
  vtree::CAVLTreeElem* e = nullptr;
  for (tree_.GetFirst(e); e;) {
    CChannelBlock* b = AsBlock(e);
    // A partly overlapping block is claimed whole: a move to 5-8 claims all of 7-12. On refusal
    // the list keeps what was gathered, and the caller empties it.
    if (b != block && Overlap(b, first, last)) {
      if (!Compatible(block, b)) return false;
      Collect(claimed, b);
    }
    vtree::CAVLTreeElem* next = nullptr;
    tree_.GetNext(e, next);
    e = next;
  }
  return true;
}

// The neighbours of block towards channel n (downwards or upwards): each
// one reached is swallowed, or cut (the one that keeps channels beyond n)
// and the walk stops; an incompatible one refuses the claim.
bool CChannelTable::Claim(CChannelBlock* block, DWORD n, bool down, vlist::CList& claimed, CChannelBlock*& cut) {
  cut = nullptr;
  vtree::CAVLTreeElem* e = nullptr;
  down ? tree_.GetPrev(block, e) : tree_.GetNext(block, e);
  while (e) {
    CChannelBlock* b = AsBlock(e);
    // Tested before compatibility, so a block wholly beyond n cannot refuse the claim.
    if (down ? b->last < n : b->first > n) return true;
    if (!Compatible(block, b)) return false;
    // When 5-8 is extended to 12 past 9-10 and 11-15, the first is collected and the second
    // becomes cut, because it keeps 13 to 15.
    if (down ? b->first < n : b->last > n) {
      cut = b;
      return true;
    }
    Collect(claimed, b);
    vtree::CAVLTreeElem* step = nullptr;
    down ? tree_.GetPrev(e, step) : tree_.GetNext(e, step);
    e = step;
  }
  return true;
}

// Some block other than block and the claimed ones starts at first.
bool CChannelTable::FirstTakenByClaimed(DWORD first, CChannelBlock* block, vlist::CList& claimed) {
  CChannelBlock* b = nullptr;
  return tree_.FindByFirst(first, b) && b != block && !IsClaimed(claimed, b);
}

// Deletes blocks for good, so it may run only after the last check that can refuse. The moved
// block itself is never in the list.
void CChannelTable::Swallow(vlist::CList& claimed) {
  for (vlist::CListElem* e = claimed.first; e; e = e->next) tree_.Delete(static_cast<CClaimedBlock*>(e)->block);
  claimed.DisposeList();
}

// False means the edit was refused with the table unchanged; true also covers edits with nothing
// to do. The owner is not notified from here.
bool CChannelTable::ChangeBlock(DWORD channel, DWORD kind, const TParValue& oldValue, const TParValue& newValue) {
  vlist::CList claimed;
  CChannelBlock* b = nullptr;
  auto refuse = [&]() {
    claimed.DisposeList();
    return false;
  };
  // The block takes first..last, swallowing what overlaps it there.
  auto moveWhole = [&](qk::ULONGLONG first, qk::ULONGLONG last) {
    // The bounds arrive in 64 bits so that a shifted end beyond the highest DWORD is seen here and
    // refused.
    if (last < first || last > 0xFFFFFFFFull) return refuse();
    if (!ClaimRange(b, DWORD(first), DWORD(last), claimed)) return refuse();
    // Claimed blocks go first, since one of them may hold the first channel that b is about to
    // take.
    Swallow(claimed);
    if (b->first != first) Reinsert(b, DWORD(first));
    b->last = DWORD(last);
    ResetRowCursor();
    return true;
  };
  // Here the two values are the new first and last channel, not an old and a new value. This case
  // must precede the equality test, which would take a one-channel range such as 5 to 5 for no
  // change.
  if (kind == kwAll) {
    if (!tree_.FindByFirst(channel, b)) return false;
    return moveWhole(oldValue.Number(), newValue.Number());
  }
  if (oldValue.type == newValue.type && rtbase::StrEqual(kTextHigh, oldValue.Text(), kTextHigh, newValue.Text()) &&
      (oldValue.type != ptNumber || oldValue.Number() == newValue.Number()))
    return true;
  if (newValue.type != ptNumber) return true;
  const DWORD n = newValue.Number();
  switch (kind) {
    case kwChNumber:
      if (!tree_.FindByFirst(oldValue.Number(), b)) return false;
      // The block keeps its length: 5-8 moved to 20 becomes 20-23.
      return moveWhole(n, qk::ULONGLONG(n) + (b->last - b->first));
    case kwChType:
    case kwChDirection:
      if (!tree_.FindByFirst(channel, b)) return false;
      (kind == kwChType ? b->type : b->direction) = n;
      return true;
    case kwChFrom:
    case kwChTo: {
      const DWORD old = oldValue.Number();
      if (!tree_.FindByFirst(kind == kwChFrom ? old : channel, b)) return false;
      CChannelBlock* cut = nullptr;
      DWORD first = b->first, last = b->last;
      bool down = false, claim = false;
      // For a block 5-8, a new lower end of 3 gives 3-8 and claims downwards, 6 gives 6-8 without
      // a claim, and 10 passes the upper end, leaving 10-10 and claiming upwards.
      if (kind == kwChFrom) {
        if (n < old) {
          first = n, down = claim = true;
        } else if (n <= b->last) {
          first = n;
        } else {
          first = last = n, claim = true;
        }
      } else {
        // The upper end mirrors this: for 5-8, 12 gives 5-12, 6 gives 5-6, and 3 gives 3-3 with a
        // downward claim.
        if (n > old) {
          last = n, claim = true;
        } else if (n >= b->first) {
          last = n;
        } else {
          first = last = n, down = claim = true;
        }
      }
      if (claim && !Claim(b, n, down, claimed, cut)) return refuse();
      // Neither the block nor a cut upper neighbour may land on another
      // block's first channel.
      if (first != b->first && FirstTakenByClaimed(first, b, claimed)) return refuse();
      if (cut && !down && FirstTakenByClaimed(n + 1, cut, claimed)) return refuse();
      // Nothing below can refuse, so the table is changed only from here on.
      Swallow(claimed);
      if (cut) {
        if (down) {
          // Lowering 5-8 to start at 3 cuts 1-4 to 1-2. Its first channel stays, so it needs no
          // Reinsert, while an upper neighbour loses its first channel and must be rekeyed.
          cut->last = n - 1;
        } else {
          Reinsert(cut, n + 1);
        }
      }
      if (first != b->first) Reinsert(b, first);
      b->last = last;
      ResetRowCursor();
      return true;
    }
    default:
      return true;
  }
}

}  // namespace qk_pdt
