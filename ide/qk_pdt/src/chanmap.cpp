// Channel definitions laid over the channel table, and the channel map
// (the driver's channel list the runtime binds by) read into it and
// written from it.
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_pdt/channels.h"
#include "qk_pdt/pdt_parser.h"
#include "qk_pdt/window.h"
#include "qk_pdt/writer.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_pdt {

namespace {

constexpr char kMapBegin[] = "begin";
constexpr char kMapEnd[] = "end.";
constexpr char kLineIndent[] = "  ";
constexpr char kRangeDash[] = " - ";

const char* MultipleTitle() { return "Vícenásobná definice kanálu v PAR souboru "_cz; }
const char* MismatchTitle() { return "Definice kanálů v PAR souboru nesouhlasí s definicí v DMF:"_cz; }
const char* MultipleRangeTitle() { return "Vícenásobná definice kanálu v PAR souboru, kanály od:"_cz; }
const char* DuplicateTitle() { return "Kanály v mapovacím souboru ovladače definovany duplicitně:"_cz; }
const char* OverlapTitle() { return "Kanály definované v DMF se překrývají: "_cz; }
const char* ReversedTitle() { return "Horní mez rozsahu je větší než dolní mez"_cz; }
const char* RepairHint() { return " použijte volbu \"opravit DMF podle konfigurace\" z menu Nástroje."_cz; }
const char* ChannelWord() { return "kanál:"_cz; }
const char* WrongType() { return " chybný typ"_cz; }
const char* WrongDirection() { return " chybný směr"_cz; }
constexpr char kRangeTo[] = " do:";

// The range tests need the keyword codes from kwBoolean to kwReal, and those from kwInput to
// kwBidirectional, to stay consecutive with nothing else between them; kwString is tested on its
// own.
bool IsMapType(DWORD code) { return code == kwString || (code >= kwBoolean && code <= kwReal); }
bool IsMapDirection(DWORD code) { return code >= kwInput && code <= kwBidirectional; }

std::string RangeText(DWORD a, DWORD b) { return std::to_string(a) + kRangeDash + std::to_string(b); }

// Both codes must have passed IsMapType and IsMapDirection, because KeywordText can return null
// for other codes and its result is joined here without a test. One channel is written as a single
// number: 7 to 7 begins with "  7 ", 3 to 5 with "  3 - 5 ".
void WriteRange(CTextViewWriter* writer, DWORD first, DWORD last, DWORD type, DWORD direction) {
  std::string line = kLineIndent + std::to_string(first);
  if (last != first) line += kRangeDash + std::to_string(last);
  line += std::string(" ") + KeywordText(type) + " " + KeywordText(direction);
  writer->WriteLine(static_cast<DWORD>(line.size()), line.c_str());
}

// The element must still be in the tree, so a loop may not delete the block it stands on before
// stepping. The result is null after the last block.
CChannelBlock* Next(CChannelBlockTree& tree, vtree::CAVLTreeElem* e) {
  vtree::CAVLTreeElem* next = nullptr;
  tree.GetNext(e, next);
  return static_cast<CChannelBlock*>(next);
}

CChannelBlock* First(CChannelBlockTree& tree) {
  vtree::CAVLTreeElem* e = nullptr;
  tree.GetFirst(e);
  return static_cast<CChannelBlock*>(e);
}

}  // namespace

// A map line names both a type and a direction, so a block with either one open does not count as
// defined and is left out of the written map.
bool CChannelBlock::Defined() const { return IsMapType(type) && IsMapDirection(direction); }

void CChannelBlock::WriteLine(CTextViewWriter* writer) {
  if (writer == nullptr || !Defined() || last < first) return;
  WriteRange(writer, first, last, type, direction);
}

// Without an owner the message is dropped, but the callers still take the same decision and return
// the same result.
void CChannelTable::Report(bool error, const std::string& title, const std::string& detail) {
  if (owner_ == nullptr) return;
  const auto th = static_cast<DWORD>(title.size()), dh = static_cast<DWORD>(detail.size());
  if (error) {
    owner_->AddError(th, title.c_str(), dh, detail.c_str(), kNoNumber);
  } else {
    owner_->AddWarning(th, title.c_str(), dh, detail.c_str(), kNoNumber);
  }
}

// Lays one definition over the table. Blocks read from the map are checked, split where the
// definition covers only part of them and marked configured; channels in no block get new blocks.
// False means a reported conflict; a reversed range returns true and adds nothing.
bool CChannelTable::AddChannelDefinition(DWORD first, DWORD last, DWORD type, DWORD direction, DWORD high,
                                         const char* description) {
  ResetRowCursor();
  if (first > last) {
    Notify();
    return true;
  }
  // The blocks holding channels of first..last, before anything changes.
  std::vector<CChannelBlock*> held;
  // The blocks are gathered first because the splitting below inserts and rekeys tree elements,
  // which would disturb a walk in progress. They come in ascending order of first, which notLaid
  // relies on.
  for (CChannelBlock* b = First(tree_); b; b = Next(tree_, b))
    if (b->first <= last && b->last >= first) held.push_back(b);

  std::vector<CChannelBlock*> made;
  CChannelBlock* firstHolder = nullptr;  // made from the block that held first
  CChannelBlock* lastHolder = nullptr;   // made from the block that held last
  // The first channel not yet dealt with, used in the message for a repeated range. It has 64 bits
  // because it may become one more than the highest DWORD.
  qk::ULONGLONG notLaid = first;
  for (CChannelBlock* b : held) {
    const DWORD partFirst = b->first > first ? b->first : first;
    const DWORD partLast = b->last < last ? b->last : last;
    // kNoNumber on either side means that the type is not stated, and it agrees with every type;
    // the direction is compared in the same way.
    const bool typeDiffers = type != kNoNumber && b->type != kNoNumber && type != b->type;
    const bool directionDiffers = direction != kNoNumber && b->direction != kNoNumber && direction != b->direction;
    if (typeDiffers || directionDiffers) {
      std::string detail = ChannelWord() + std::to_string(partFirst);
      // A configured block got its data from an earlier definition, so the conflict lies between
      // two definitions; otherwise it lies between the definition and the map, and the repair hint
      // is added.
      if (b->configured) {
        Report(true, MultipleTitle(), detail);
      } else {
        detail += typeDiffers ? WrongType() : WrongDirection();
        detail += RepairHint();
        Report(true, MismatchTitle(), detail);
      }
      Notify();
      return false;
    }
    // Channels already laid by a definition are refused even when type and direction agree. For a
    // definition 1 to 10 over a map block 1-3 and a configured block 4-6, notLaid is 4 and the
    // message names 4 to 10.
    if (b->configured) {
      Report(true, std::string(MultipleRangeTitle()) + std::to_string(notLaid) + kRangeTo, std::to_string(last));
      Notify();
      return false;
    }
    // A piece of b that would start where a block it overlaps (a reported
    // duplicate of the map) starts cannot be held: the map needs repair.
    CChannelBlock* taken = nullptr;
    if ((b->first < partFirst && tree_.FindByFirst(partFirst, taken)) ||
        (b->last > partLast && tree_.FindByFirst(partLast + 1, taken))) {
      Report(true, MismatchTitle(), ChannelWord() + std::to_string(partFirst) + RepairHint());
      Notify();
      return false;
    }
    // Split b: what lies below and above the definition keeps b's data.
    if (b->first < partFirst) {
      // With a map block 1-10 and a definition 4 to 6, below becomes 1-3, b moves to 4, above
      // becomes 7-10 and b ends at 6. b is rekeyed before below is inserted, because below takes
      // over the first channel that b gives up.
      CChannelBlock* below = NewBlock(b->first, partFirst - 1, b->type, b->direction, false);
      rtbase::StrAssign(kTextHigh, below->description, kTextHigh, b->description);
      Reinsert(b, partFirst);
      tree_.Insert(below);
    }
    if (b->last > partLast) {
      CChannelBlock* above = NewBlock(partLast + 1, b->last, b->type, b->direction, false);
      rtbase::StrAssign(kTextHigh, above->description, kTextHigh, b->description);
      b->last = partLast;
      tree_.Insert(above);
    }
    b->configured = 1;
    if (type != kNoNumber) b->type = type;
    if (direction != kNoNumber) b->direction = direction;
    made.push_back(b);
    if (partFirst == first) firstHolder = b;
    if (partLast == last) lastHolder = b;
    notLaid = qk::ULONGLONG(partLast) + 1;
  }
  // The channels no block holds become blocks of their own.
  CChannelBlock* newFirst = nullptr;
  // Fills the gaps. For a definition 1 to 10 over a block 4-6, c starts at 1 and makes 1-3, skips
  // to 7 and makes 7-10. The counter has 64 bits so that the loop also ends when last is the
  // highest DWORD.
  for (qk::ULONGLONG c = first; c <= last;) {
    CChannelBlock* b = nullptr;
    if (tree_.FindContaining(DWORD(c), b)) {
      c = qk::ULONGLONG(b->last) + 1;
      continue;
    }
    qk::ULONGLONG end = last;
    for (CChannelBlock* n = First(tree_); n; n = Next(tree_, n)) {
      // The walk is in ascending order, so the first block beyond c limits the gap. Its first is
      // greater than c and hence at least 1, so subtracting 1 cannot wrap.
      if (n->first > c) {
        if (n->first - 1 < end) end = n->first - 1;
        break;
      }
    }
    CChannelBlock* fresh = NewBlock(DWORD(c), DWORD(end), type, direction, true);
    tree_.Insert(fresh);
    made.push_back(fresh);
    if (c == first) newFirst = fresh;
    c = end + 1;
  }
  // Only one block of the definition carries its description: the one holding the first channel,
  // else the one holding the last, else the new block at first. The others are blanked.
  CChannelBlock* describes = firstHolder ? firstHolder : (lastHolder ? lastHolder : newFirst);
  for (CChannelBlock* b : made) {
    // What the definition left open may be chosen in the table, even when the map has already
    // supplied a value.
    b->typeEditable = type == kNoNumber ? 1 : 0;
    b->directionEditable = direction == kNoNumber ? 1 : 0;
    if (b == describes) {
      rtbase::StrAssign(kTextHigh, b->description, high, description);
    } else {
      b->description[0] = 0;
    }
  }
  // The row cursor is dropped again because blocks were added and rekeyed since the start.
  ResetRowCursor();
  Notify();
  return true;
}

// Replaces the whole table, so block pointers held from before are invalid afterwards. A malformed
// line ends the reading and the blocks read so far remain; the result is true in either case.
bool CChannelTable::ReadChannelMap(std::string_view text) {
  Clear();
  CPdtParser reader;
  reader.Init(nullptr, text, nullptr, nullptr);
  reader.NextToken();
  while (!reader.error && reader.token.Kind != tkPdtEnd && reader.token.Kind != kwBegin) reader.NextToken();
  if (reader.token.Kind == kwBegin) {
    reader.NextToken();
    for (;;) {
      while (!reader.error && reader.token.Kind != tkPdtEnd && reader.token.Kind != vtape::tkNumber)
        reader.NextToken();
      if (reader.token.Kind != vtape::tkNumber) break;
      bool ok = false;
      const DWORD first = TextToCard(reader.token.Length, reader.token.Text, ok);
      if (!ok) break;
      DWORD last = first;
      reader.NextToken();
      if (reader.token.Kind == vtape::tkMinus) {
        reader.NextToken();
        if (reader.token.Kind != vtape::tkNumber) break;
        last = TextToCard(reader.token.Length, reader.token.Text, ok);
        if (!ok) break;
        reader.NextToken();
      }
      const DWORD type = reader.token.Kind;
      if (!IsMapType(type)) break;
      reader.NextToken();
      const DWORD direction = reader.token.Kind;
      if (!IsMapDirection(direction)) break;
      reader.NextToken();
      // The token after the direction has already been read, so continue goes on to the next line
      // and cannot meet the same number again.
      if (last < first) {
        // The runtime refuses such a line; it stays out of the table.
        Report(true, ReversedTitle(), RangeText(first, last));
        continue;
      }
      CChannelBlock* earlier = nullptr;
      // The first channel is the tree's key, so a second block with the same one is not inserted.
      // The message names the shared part: 5-10 followed by 5-8 gives "5 - 8".
      if (tree_.FindByFirst(first, earlier)) {
        // A second block on one first channel: reported as an overlap.
        const std::string detail = RangeText(first, earlier->last < last ? earlier->last : last);
        if (earlier->type == type && earlier->direction == direction) {
          Report(false, DuplicateTitle(), detail);
        } else {
          Report(true, OverlapTitle(), detail + MismatchTitle());
        }
        continue;
      }
      tree_.Insert(NewBlock(first, last, type, direction, false));
    }
  }
  reader.Done();
  // Map lines may come in any order, so neighbours can be compared only when all blocks are in the
  // tree. This call also notifies the owner.
  CheckOverlaps();
  return true;
}

// Without a view or a text the map is read as empty, which clears the table.
bool CChannelTable::ReadChannelMapView(dv_note::CTextView* view) {
  const char* chars = nullptr;
  DWORD length = 0;
  if (view) view->GetTextBlock(chars, length);
  return ReadChannelMap(std::string_view(chars ? chars : "", chars ? length : 0));
}

// Compares each block with its successor. Equal type and direction give a warning and both ranges
// stay; otherwise the earlier block is cut, so that 1-10 followed by 5-12 becomes 1-4 and 5-12.
void CChannelTable::CheckOverlaps() {
  ResetRowCursor();
  for (CChannelBlock* b = First(tree_); b;) {
    CChannelBlock* n = Next(tree_, b);
    if (n == nullptr) break;
    if (n->first <= b->last) {
      const std::string detail = RangeText(n->first, b->last);
      if (b->type == n->type && b->direction == n->direction) {
        Report(false, DuplicateTitle(), detail);
      } else {
        // First channels are unique and ascending, so the cut block keeps at least one channel.
        // The tree is ordered by first alone, so last may change in place.
        b->last = n->first - 1;
        Report(true, OverlapTitle(), detail + MismatchTitle());
      }
    }
    b = n;
  }
  Notify();
}

void CChannelTable::WriteChannelMap(CTextViewWriter* writer) {
  if (writer == nullptr) return;
  writer->WriteLine(sizeof kMapBegin - 1, kMapBegin);
  // Each channel once: a block that repeats channels of an earlier one
  // (a duplicate the reader reported) starts after them.
  qk::ULONGLONG written = 0;
  bool any = false;
  for (CChannelBlock* b = First(tree_); b; b = Next(tree_, b)) {
    if (!b->Defined() || b->last < b->first) continue;
    qk::ULONGLONG from = b->first;
    // For duplicates 1-10 and 5-12 the second line starts at 11. The flag any is needed because
    // channel 0 is possible: without it a first block at 0 would be moved to 1.
    if (any && from <= written) from = written + 1;
    // A block lying wholly inside what is written, such as 3-5 after 1-10, gives no line and
    // leaves written at 10.
    if (from > b->last) continue;
    WriteRange(writer, DWORD(from), b->last, b->type, b->direction);
    written = b->last;
    any = true;
  }
  writer->WriteLine(sizeof kMapEnd - 1, kMapEnd);
}

// Builds the map in a temporary text view with an empty rectangle and lets the view save it. The
// writer only borrows the view, which is closed with Done before it is deleted; the result and
// message are those of Save.
bool CChannelTable::SaveChannelMap(DWORD nameHigh, const char* name, DWORD messageHigh, char* message) {
  auto* view = new dv_note::CTextView;
  view->Init(vcore::TRect{0, 0, 0, 0});
  CTextViewWriter writer;
  writer.SetView(view);
  WriteChannelMap(&writer);
  const bool saved = view->Save(nameHigh, name, messageHigh, message);
  view->Done();
  delete view;
  return saved;
}

}  // namespace qk_pdt
