// The channel table: appending, editing and claiming blocks, cells and
// rows; channel definitions laid over map blocks with their messages; the
// channel map read, checked and written, and every written map accepted
// by the kernel's reader with the same channels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_net/value.h"
#include "qk_drv/driver.h"
#include "qk_pdt/channels.h"
#include "qk_pdt/document.h"
#include "qk_pdt/items.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/pdt_parser.h"
#include "qk_pdt/writer.h"
#include "model_dump.h"
#include "recording_window.h"
#include "table_document.h"
#include "text_view_fixture.h"
#include "views/view.h"

namespace qk_pdt {
namespace channels_test {

// "first..last type direction [c][t][d]" for every block in row order
// (c configured, t type editable, d direction editable).
std::string Blocks(CChannelTable& t) {
  std::string s;
  // The row after the last block gives null, which ends the loop.
  for (DWORD row = 0; CChannelBlock* b = t.GetBlock(row); row++) {
    if (!s.empty()) s += "; ";
    s += std::to_string(b->first) + ".." + std::to_string(b->last) + " ";
    s += b->type == kNoNumber ? "-" : KeywordText(b->type);
    s += " ";
    s += b->direction == kNoNumber ? "-" : KeywordText(b->direction);
    if (b->configured) s += " c";
    if (b->typeEditable) s += " t";
    if (b->directionEditable) s += " d";
  }
  return s;
}

TEST(ChannelTable, AppendedBlocksFollowTheHighestChannel) {
  CRecordingWindow w;
  CChannelTable t;
  t.SetOwner(&w);
  DWORD first = 0, last = 0;
  // On an empty table numbering starts at 1, so a count of 4 gives 1..4, and the next block of 2
  // gets 5..6. The second block has no type, which is why its type is editable.
  ASSERT_TRUE(t.AppendBlock(kwBoolean, kwInput, first, last, true, 4));
  EXPECT_EQ(1u, first);
  EXPECT_EQ(4u, last);
  ASSERT_TRUE(t.AppendBlock(kNoNumber, kwOutput, first, last, false, 2));
  EXPECT_EQ(5u, first);
  EXPECT_EQ(6u, last);
  EXPECT_EQ("1..4 boolean input c; 5..6 - output t", Blocks(t));
  EXPECT_EQ(2, w.changes);
  // A count of 0 is refused and changes nothing.
  EXPECT_FALSE(t.AppendBlock(kwBoolean, kwInput, first, last, true, 0));
  EXPECT_EQ(2u, t.GetBlockCount());
  EXPECT_EQ(2, w.changes);
  // The row of a block is selected from 1; deleting a channel that starts
  // no block changes nothing.
  t.SelectChannel(5);
  t.SelectChannel(3);
  // Channel 3 lies inside 1..4 but does not start it, so just the selection of channel 5 is
  // recorded, as row 2.
  EXPECT_EQ(std::vector<DWORD>{2}, w.selected);
  t.DeleteBlock(3);
  EXPECT_EQ(2, w.changes);
  // Channel 1 starts the block 1..4, so the whole block goes and the window hears of a third
  // change.
  t.DeleteBlock(1);
  EXPECT_EQ(3, w.changes);
  EXPECT_EQ("5..6 - output t", Blocks(t));
  EXPECT_TRUE(t.InsertBlockIfFree(1, 4, kwReal, kNoNumber));
  // The channels 1..4 were free again after the deletion, but 4..5 meets the block 5..6 at channel
  // 5 and is refused.
  EXPECT_FALSE(t.InsertBlockIfFree(4, 5, kwReal, kwInput));
  EXPECT_EQ("1..4 real - c d; 5..6 - output t", Blocks(t));
  // The start value 9 is no row of this table, so the 0 below must come from the call. Row 0 is
  // incomplete because 1..4 has no direction.
  DWORD row = 9;
  ASSERT_TRUE(t.FindFirstIncomplete(row));
  EXPECT_EQ(0u, row);
}

// A table of 10..19 with neighbours 20..22 and 23..30 of the same type
// and direction (configured or not) and others; each edit with the table
// after it, or unchanged when refused.
TEST(ChannelTable, ChangeBlockMovesAndClaimsNeighbours) {
  // One edit of the block that starts at channel. oldN and newN become the number values given to
  // ChangeBlock, and after is compared just for accepted edits; a refused one is held against the
  // table as it was before.
  struct Case {
    const char* what;
    bool configured2022;
    DWORD channel, kind, oldN, newN;
    bool accepted;
    std::string after;
  };
  const std::string start = "10..19 integer input c; 20..22 integer input; 23..30 integer input";
  // A moved last channel takes what it covers: 19 to 25 swallows 20..22 and cuts 23..30 down to
  // 26..30. A new ch_number keeps the length, so ten channels from 100 give 100..109, and from 21
  // they give 21..30. A ch_from of 21 lies above the last channel 19, so the block becomes 21..21
  // and 20..22 keeps just 22. For kwAll the two numbers are the new first and last, and a
  // neighbour that is partly covered goes whole: 10..24 leaves nothing of 23..30.
  const Case cases[] = {
      {"ch_to 19 to 25", false, 10, kwChTo, 19, 25, true, "10..25 integer input c; 26..30 integer input"},
      {"ch_to refused by a configured block", true, 10, kwChTo, 19, 25, false,
       "10..19 integer input c; 20..22 integer input c; 23..30 integer input"},
      {"ch_to shrinks", false, 10, kwChTo, 19, 15, true, "10..15 integer input c; 20..22 integer input; 23..30 integer input"},
      {"ch_to below the first", false, 10, kwChTo, 19, 5, true, "5..5 integer input c; 20..22 integer input; 23..30 integer input"},
      {"ch_number 10 to 100", false, 10, kwChNumber, 10, 100, true,
       "20..22 integer input; 23..30 integer input; 100..109 integer input c"},
      {"ch_number onto neighbours swallows them whole", false, 10, kwChNumber, 10, 21, true,
       "21..30 integer input c"},
      {"ch_from above the last claims up", false, 10, kwChFrom, 10, 21, true,
       "21..21 integer input c; 22..22 integer input; 23..30 integer input"},
      {"ch_from up inside", false, 10, kwChFrom, 10, 12, true, "12..19 integer input c; 20..22 integer input; 23..30 integer input"},
      {"all over the neighbours", false, 10, kwAll, 10, 24, true, "10..24 integer input c"},
      {"all refused by a configured block", true, 10, kwAll, 10, 24, false,
       "10..19 integer input c; 20..22 integer input c; 23..30 integer input"},
      {"ch_type", false, 10, kwChType, 0, kwReal, true, "10..19 real input c; 20..22 integer input; 23..30 integer input"},
      {"a channel that starts no block", false, 11, kwChTo, 19, 25, false, start},
      {"a reversed whole range", false, 10, kwAll, 15, 12, false, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CChannelTable t;
    ASSERT_TRUE(t.InsertBlockIfFree(10, 19, kwInteger, kwInput));
    ASSERT_TRUE(t.ReadChannelMap("begin 20 - 22 integer input 23 - 30 integer input end."));
    // ReadChannelMap empties the table first: lay the configured block again.
    ASSERT_TRUE(t.AddChannelDefinitionNoText(10, 19, kwInteger, kwInput));
    // Laying a definition over the map block 20..22 makes it configured, and a configured
    // neighbour is what the refused cases run into.
    if (c.configured2022) {
      ASSERT_TRUE(t.AddChannelDefinitionNoText(20, 22, kwInteger, kwInput));
    }
    // Taken just before the edit, since a refused edit must leave this exact table behind.
    const std::string before = Blocks(t);
    const bool ok = t.ChangeBlock(c.channel, c.kind, NumberValue(c.oldN), NumberValue(c.newN));
    EXPECT_EQ(c.accepted, ok);
    EXPECT_EQ(c.accepted ? c.after : before, Blocks(t));
    // Ties the prepared table to the start text that the case table is written against; with
    // 20..22 configured the text would differ.
    if (!c.accepted && !c.configured2022) {
      EXPECT_EQ(start, before);
    }
  }
  // Equal old and new values change nothing; a value that is no number
  // neither.
  CChannelTable t;
  ASSERT_TRUE(t.InsertBlockIfFree(10, 19, kwInteger, kwInput));
  // The call returns true although nothing changes, so its result tells that the edit was not
  // refused, not that the table is different.
  EXPECT_TRUE(t.ChangeBlock(10, kwChTo, NumberValue(19), NumberValue(19)));
  // The text 25 is not converted to a number, so the last channel stays 19.
  EXPECT_TRUE(t.ChangeBlock(10, kwChTo, NumberValue(19), TextValue(1, "25")));
  EXPECT_EQ("10..19 integer input c", Blocks(t));
}

TEST(ChannelTable, CellTextsAndColours) {
  CChannelTable t;
  // The definition of 5..8 splits this map block, so the rows are 0 for 1..4, 1 for 5..8, 2 for
  // 9..16 and 3 for 20..21. Row 1 shows the type of the map but keeps it editable, because the
  // definition gave none.
  ASSERT_TRUE(t.ReadChannelMap("begin 1 - 16 boolean input end."));
  ASSERT_TRUE(t.AddChannelDefinition(5, 8, kNoNumber, kwInput, 4, "Desc"));
  ASSERT_TRUE(t.AddChannelDefinitionNoText(20, 21, kNoNumber, kNoNumber));
  struct Case {
    DWORD row, column;
    bool mark;
    std::string text;
    DWORD colour, background;
  };
  const std::string undefined = "<nedefinován>"_cz;
  // Map-only cells have one colour, and marking them changes nothing. In a configured block a cell
  // given by the definition and one left to the user differ in colour, and a marked editable cell
  // takes the marked colour and background.
  const Case cases[] = {
      {0, ccFirst, false, "1", kMapOnlyColour, kNoBackground},
      {0, ccLast, false, "4", kMapOnlyColour, kNoBackground},
      {0, ccType, true, "boolean", kMapOnlyColour, kNoBackground},
      {1, ccType, false, "boolean", kEditableColour, kNoBackground},
      {1, ccDirection, false, "input", kConfiguredColour, kNoBackground},
      {1, ccDescription, false, "Desc", kConfiguredColour, kNoBackground},
      {3, ccType, false, undefined, kEditableColour, kNoBackground},
      {3, ccDirection, true, undefined, kMarkedColour, kMarkedBackground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.column));
    char text[kTextHigh + 1] = {};
    DWORD colour = 1, background = 1;
    ASSERT_TRUE(t.GetCellText(c.row, c.column, kTextHigh, text, colour, background, c.mark));
    EXPECT_EQ(c.text, text);
    EXPECT_EQ(c.colour, colour);
    EXPECT_EQ(c.background, background);
  }
  char text[kTextHigh + 1] = {};
  DWORD colour = 0, background = 0;
  // The table has the rows 0 to 3, so row 4 has no text.
  EXPECT_FALSE(t.GetCellText(4, ccFirst, kTextHigh, text, colour, background, false));
  EXPECT_TRUE(t.IsCellEditable(3, ccType));
  EXPECT_FALSE(t.IsCellEditable(0, ccType));
  // The length argument is the index of the last character, 3 for real. The type stays editable
  // after it has been chosen.
  t.SetCellKeyword(3, ccType, 3, "real");
  // A word that is no direction keyword leaves the direction undefined, so the block 20..21 still
  // counts as incomplete at the end of the test.
  t.SetCellKeyword(3, ccDirection, 2, "nope");
  EXPECT_EQ("1..4 boolean input; 5..8 boolean input c t; 9..16 boolean input; 20..21 real - c t d", Blocks(t));
  EXPECT_TRUE(t.HasIncompleteBlock());
}

TEST(ChannelDefinitions, LaidOverMapBlocksWithTheirMessages) {
  const std::string mismatch = "Definice kanálů v PAR souboru nesouhlasí s definicí v DMF:"_cz;
  const std::string hint = " použijte volbu \"opravit DMF podle konfigurace\" z menu Nástroje."_cz;
  CRecordingWindow w;
  CChannelTable t;
  t.SetOwner(&w);
  ASSERT_TRUE(t.ReadChannelMap("begin 1 - 16 boolean input end."));
  // A definition that agrees with the map cuts its channels out as a configured block, and the
  // rest stays on both sides as map blocks.
  ASSERT_TRUE(t.AddChannelDefinition(5, 8, kwBoolean, kwInput, 3, "Five"));
  EXPECT_EQ("1..4 boolean input; 5..8 boolean input c; 9..16 boolean input", Blocks(t));
  EXPECT_STREQ("Five", t.GetBlock(1)->description);

  const std::string before = Blocks(t);
  // Each of the four refusals adds one message, checked below by its position. The first two
  // differ from the map in type and in direction. The last two hit 5..8, which is configured
  // already: with the same type the message names the range, with another type just the first
  // channel.
  EXPECT_FALSE(t.AddChannelDefinitionNoText(9, 12, kwInteger, kwInput));
  EXPECT_FALSE(t.AddChannelDefinitionNoText(9, 12, kwBoolean, kwOutput));
  EXPECT_FALSE(t.AddChannelDefinitionNoText(5, 8, kwBoolean, kwInput));
  EXPECT_FALSE(t.AddChannelDefinitionNoText(5, 8, kwInteger, kwInput));
  // The refused definitions must not leave split blocks behind either.
  EXPECT_EQ(before, Blocks(t));
  ASSERT_EQ(4u, w.messages.size());
  EXPECT_EQ(mismatch, w.messages[0].title);
  EXPECT_EQ("kanál:9"_cz + std::string(" chybný typ"_cz) + hint, w.messages[0].detail);
  EXPECT_EQ("kanál:9"_cz + std::string(" chybný směr"_cz) + hint, w.messages[1].detail);
  EXPECT_EQ("Vícenásobná definice kanálu v PAR souboru, kanály od:5 do:"_cz, w.messages[2].title);
  EXPECT_EQ("8", w.messages[2].detail);
  EXPECT_EQ("Vícenásobná definice kanálu v PAR souboru "_cz, w.messages[3].title);
  EXPECT_EQ("kanál:5"_cz, w.messages[3].detail);
  for (const auto& m : w.messages) {
    EXPECT_TRUE(m.error);
    EXPECT_EQ(kNoLine, m.line);
  }

  // Without a type over an empty table: one configured block whose type
  // the user chooses.
  CChannelTable empty;
  // The given direction is fixed, so only the type is editable.
  ASSERT_TRUE(empty.AddChannelDefinitionNoText(10, 20, kNoNumber, kwOutput));
  EXPECT_EQ("10..20 - output c t", Blocks(empty));

  // Where the description goes: the block holding the first channel when
  // that lay in a map block; else the one made from the map block that
  // held the last channel; else the new block holding the first.
  struct Place {
    DWORD first, last;
    std::string blocks;
    DWORD described;
  };
  // For 6..12 the first channel lies in the map block, so its part 6..8 gets the text, and 5 stays
  // as it was. For 3..7 the first channel is outside but the last is inside, so 5..7 gets it. For
  // 3..10 both ends are outside, so the new block 3..4 gets it. Parts cut from the map take its
  // output direction, the new ones have none.
  const Place places[] = {
      {6, 12, "5..5 real output; 6..8 real output c d; 9..12 real - c d", 1},
      {3, 7, "3..4 real - c d; 5..7 real output c d; 8..8 real output", 1},
      {3, 10, "3..4 real - c d; 5..8 real output c d; 9..10 real - c d", 0},
  };
  for (const Place& p : places) {
    CChannelTable mixed;
    ASSERT_TRUE(mixed.ReadChannelMap("begin 5 - 8 real output end."));
    ASSERT_TRUE(mixed.AddChannelDefinition(p.first, p.last, kwReal, kNoNumber, 1, "D"));
    EXPECT_EQ(p.blocks, Blocks(mixed));
    // The other rows must have an empty description, so the text is shown to land in one block and
    // not in each piece of the definition.
    for (DWORD row = 0; row < mixed.GetBlockCount(); row++)
      EXPECT_STREQ(row == p.described ? "D" : "", mixed.GetBlock(row)->description) << p.first << " row " << row;
  }
  CChannelTable mixed;
  // The return value is true here, so a caller cannot tell from it that no block was made.
  ASSERT_TRUE(mixed.AddChannelDefinition(30, 20, kwReal, kwInput, 1, "x")) << "a reversed definition lays nothing";
  EXPECT_EQ(0u, mixed.GetBlockCount());

  // Over a duplicate of the map: splitting would start a piece where the
  // repeated block starts, so the definition is refused.
  CRecordingWindow dw;
  CChannelTable duplicated;
  ASSERT_TRUE(duplicated.ReadChannelMap("begin 1 - 8 real output 5 - 12 real output end."));
  // The owner is set after the map is read, so the warning about the duplicate in the map does not
  // reach this window and the refusal is its one message.
  duplicated.SetOwner(&dw);
  // Cutting 3..4 out of 1..8 would leave a rest that starts at 5, where 5..12 starts already.
  EXPECT_FALSE(duplicated.AddChannelDefinitionNoText(3, 4, kwReal, kwOutput));
  EXPECT_EQ("1..8 real output; 5..12 real output", Blocks(duplicated));
  ASSERT_EQ(1u, dw.messages.size());
  EXPECT_EQ(mismatch, dw.messages[0].title);
}

TEST(ChannelMap, ReadingChecksOverlapsAndSkipsTheRest) {
  const std::string overlap = "Kanály definované v DMF se překrývají: "_cz;
  const std::string duplicate = "Kanály v mapovacím souboru ovladače definovany duplicitně:"_cz;
  const std::string mismatch = "Definice kanálů v PAR souboru nesouhlasí s definicí v DMF:"_cz;
  const std::string reversed = "Horní mez rozsahu je větší než dolní mez"_cz;
  // blocks is the whole table after reading, and messages are the reports in the order in which
  // they arrive.
  struct Case {
    const char* what;
    const char* text;
    std::string blocks;
    std::vector<std::string> messages;  // "E title|detail" or "W ..."
  };
  // With another type, the earlier block is cut back to 1..4 and an error names the shared
  // channels 5 - 8. With the same type and direction both blocks stay whole, and the overlap is
  // just a warning. A block on a first channel that is taken already is not added, whatever its
  // type. The word end does not stop the reading, so the line for channel 2 after it still counts,
  // while a malformed line does stop it and keeps the blocks read before.
  const Case cases[] = {
      {"overlapping blocks of other types", "begin 1 - 8 boolean input\n 5 - 12 integer output end.",
       "1..4 boolean input; 5..12 integer output", {"E " + overlap + "|5 - 8" + mismatch}},
      {"a duplicate", "begin 1 - 8 boolean input 5 - 12 boolean input end.",
       "1..8 boolean input; 5..12 boolean input", {"W " + duplicate + "|5 - 8"}},
      {"no begin", "1 - 8 boolean input", "", {}},
      {"end and other words skipped between lines", "x begin 1 boolean input end 2 real output end.",
       "1..1 boolean input; 2..2 real output", {}},
      {"a reversed line reported and left out", "begin 9 - 2 real output 10 real input end.",
       "10..10 real input", {"E " + reversed + "|9 - 2"}},
      {"a second block on one first channel", "begin 3 - 4 real output 3 - 9 real output 3 integer input end.",
       "3..4 real output", {"W " + duplicate + "|3 - 4", "E " + overlap + "|3 - 3" + mismatch}},
      {"a malformed line ends the reading", "begin 1 real output 2 - x real 3 real input end.", "1..1 real output", {}},
      {"a missing direction ends it", "begin 1 real 2 real output end.", "", {}},
      {"a number beyond 32 bits ends it", "begin 1 real output 99999999999 real output end.", "1..1 real output", {}},
      {"an unterminated comment", "begin 1 real output (* 2 real input", "1..1 real output", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingWindow w;
    CChannelTable t;
    t.SetOwner(&w);
    // Reading returns true in each of these cases, even for malformed text, so problems show just
    // in the blocks and the messages.
    EXPECT_TRUE(t.ReadChannelMap(c.text));
    EXPECT_EQ(c.blocks, Blocks(t));
    std::vector<std::string> got;
    for (const auto& m : w.messages) got.push_back((m.error ? "E " : "W ") + m.title + "|" + m.detail);
    EXPECT_EQ(c.messages, got);
    // The window hears of a change even when the table ends up empty.
    EXPECT_GE(w.changes, 1);
  }
}

class MapWriting : public TextViewTest {
 protected:
  // The view is cleared first, so a second call in the same test returns one map and not two in a
  // row.
  std::string Written(CChannelTable& t) {
    view_->Clear();
    t.WriteChannelMap(&writer_);
    return Text();
  }
};

// A block of one channel is written as a single number, a longer one as first - last, and a block
// without a type is left out.
TEST_F(MapWriting, TheFourLineExample) {
  CChannelTable t;
  ASSERT_TRUE(t.InsertBlockIfFree(1, 1, kwBoolean, kwInput));
  ASSERT_TRUE(t.InsertBlockIfFree(2, 9, kwReal, kwOutput));
  ASSERT_TRUE(t.InsertBlockIfFree(20, 22, kNoNumber, kwOutput));  // undefined: not written
  EXPECT_EQ("begin\r\n  1 boolean input\r\n  2 - 9 real output\r\nend.\r\n", Written(t));
}

// The runtime's view of a map text: every channel of 0..limit with its
// type and direction as the kernel's reader gives them.
std::string KernelChannels(const std::string& text, DWORD limit) {
  qk_drv::CChannelMap map;
  char msg[256] = {};
  // A refusal becomes part of the result. It cannot equal a list of channels, so the comparison
  // fails and prints the kernel's reason.
  if (!map.LoadFromDString(255, msg, text)) return std::string("refused: ") + msg;
  std::string s;
  for (DWORD c = 0; c <= limit; c++) {
    DWORD type = 0, direction = 0;
    // Channels that the map does not hold are skipped, as TableChannels skips them, so the two
    // strings can be compared directly.
    if (map.Get(255, msg, c, type, direction)) s += std::to_string(c) + ":" + std::to_string(type) + "/" + std::to_string(direction) + " ";
  }
  return s;
}

// The same for the table: the kernel's codes of the first block holding
// each channel (the earlier block wins where duplicates overlap).
std::string TableChannels(CChannelTable& t, DWORD limit) {
  auto kernelType = [](DWORD k) -> DWORD {
    switch (k) {
      case kwBoolean: return qk_def::vtBoolean;
      case kwShortcard: return qk_def::vtCard8;
      case kwCardinal: return qk_def::vtCard16;
      case kwLongcard: return qk_def::vtCard32;
      case kwShortint: return qk_def::vtInt8;
      case kwInteger: return qk_def::vtInt16;
      case kwLongint: return qk_def::vtInt32;
      case kwShortreal: return qk_def::vtReal;
      case kwReal: return qk_def::vtLongReal;
      // Stands for kwString. A block without a type does not get here, because the loop below
      // passes over undefined blocks.
      default: return qk_def::vtString;
    }
  };
  std::string s;
  for (DWORD c = 0; c <= limit; c++) {
    for (DWORD row = 0; CChannelBlock* b = t.GetBlock(row); row++) {
      // Undefined blocks are not written to a map, so the kernel cannot know their channels and
      // they must not be listed here.
      if (!b->Defined() || c < b->first || c > b->last) continue;
      // The three direction keywords and the kernel's direction codes must run in the same order,
      // since one is turned into the other by its distance from input: kwInput + 2 becomes cdInput
      // + 2.
      s += std::to_string(c) + ":" + std::to_string(kernelType(b->type)) + "/" +
           std::to_string(b->direction - kwInput + qk_drv::cdInput) + " ";
      // Without this a channel in two overlapping blocks would be listed twice, while the kernel
      // gives one entry for it.
      break;
    }
  }
  return s;
}

TEST_F(MapWriting, EveryWrittenMapIsAcceptedByTheKernel) {
  // The fixed seed repeats the same rounds on each run, so the round number in the trace is enough
  // to find a failure again.
  std::mt19937 random(155);
  // kNoNumber stands last on purpose: the map lines pick from the first ten entries, because they
  // need a type name, and the definitions and appended blocks pick from all eleven.
  const DWORD types[] = {kwString, kwBoolean, kwShortcard, kwCardinal, kwLongcard, kwShortint, kwInteger,
                         kwLongint, kwShortreal, kwReal, kNoNumber};
  for (int round = 0; round < 200; round++) {
    SCOPED_TRACE(round);
    CChannelTable t;
    // A map text with duplicates, overlaps, reversed lines, then
    // definitions and edits over it.
    std::string map = "begin\n";
    for (int i = 0; i < 6; i++) {
      // About one line in ten has 3 taken off its last channel, which can reverse it: 20 + 1 - 3
      // gives 20 - 18. The numbers are unsigned, so a sum below 3 wraps round to a last channel
      // near the top of 32 bits.
      const DWORD first = random() % 40, last = first + random() % 8 - (random() % 10 == 0 ? 3 : 0);
      const DWORD type = types[random() % 10];
      map += std::to_string(first) + " - " + std::to_string(last) + " " + KeywordText(type) + " " +
             KeywordText(kwInput + random() % 3) + "\n";
    }
    ASSERT_TRUE(t.ReadChannelMap(map));
    for (int i = 0; i < 4; i++) {
      const DWORD first = random() % 50;
      // The results of the definitions, appends and edits are not checked. Many are refused, and
      // what counts is that whatever table remains can be written.
      t.AddChannelDefinitionNoText(first, first + random() % 6, types[random() % 11],
                                   random() % 4 == 0 ? kNoNumber : kwInput + random() % 3);
      DWORD f = 0, l = 0;
      if (random() % 3 == 0) t.AppendBlock(types[random() % 11], kwOutput, f, l, true, 1 + random() % 3);
      // The row is picked from one more than there are blocks. That avoids a division by 0 on an
      // empty table, and the extra row gives null and skips the edit.
      if (CChannelBlock* b = t.GetBlock(random() % (t.GetBlockCount() + 1)))
        t.ChangeBlock(b->first, kwChTo, NumberValue(b->last), NumberValue(b->first + random() % 12));
    }
    const std::string text = Written(t);
    // Compares channels 0 to 80 one by one, so blocks may be arranged differently as long as each
    // channel means the same. A failure prints both the map read and the map written.
    EXPECT_EQ(TableChannels(t, 80), KernelChannels(text, 80)) << map << text;
  }
}

// The tables of the definition corpus's fixed channels, written and read
// by the kernel.
TEST_F(MapWriting, CorpusTablesAreAcceptedByTheKernel) {
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QK_TEST_DATA_DIR) / "pdt")) {
    if (entry.path().extension() != ".pdt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    // Opened as binary so that the parser gets the bytes of the file with their line ends
    // unchanged.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CTableDocument doc;
    CVarScope root;
    // The root scope passes channel requests and change notices of its variables on to its owner,
    // here the document with the table under test.
    root.SetOwner(&doc);
    doc.root = &root;
    vlist::CList sections, keywords;
    {
      CPdtParser parser;
      parser.Init(&doc, text, &root, &sections);
      char message[kTextHigh + 1] = {};
      DWORD line = 0, position = 0;
      bool multiple = false, noChannels = false;
      // The outcome of the parse is not checked. Whatever blocks it laid in the table are
      // compared, even if it stopped early.
      parser.Parse(&doc.table, &keywords, kTextHigh, message, line, position, multiple, noChannels);
      parser.Done();
    }
    if (doc.table.GetBlockCount() > 0) tables++;
    EXPECT_EQ(TableChannels(doc.table, 40), KernelChannels(Written(doc.table), 40));
    // The parsed model is freed while root and doc still exist; both are destroyed at the end of
    // this pass of the loop.
    dump::DisposeModel(sections, keywords, root);
  }
  // Without this the test would pass even if no definition in the folder laid any channel.
  EXPECT_GE(tables, 1);
}

TEST_F(MapWriting, AViewsTextIsReadAsAMap) {
  const std::string text = "begin\r\n  4 - 6 shortint output\r\nend.\r\n";
  // Puts the map text into the view itself, so reading goes through the view and not through a
  // string.
  view_->InsertText(text.data(), static_cast<DWORD>(text.size()));
  CChannelTable t;
  ASSERT_TRUE(t.ReadChannelMapView(view_));
  EXPECT_EQ("4..6 shortint output", Blocks(t));
  // Written clears the view before it writes, so the equal text comes from the table and is not
  // left over from the insertion.
  EXPECT_EQ(text, Written(t));
}

TEST_F(MapWriting, SavedMapIsReadBackTheSame) {
  CChannelTable t;
  ASSERT_TRUE(t.ReadChannelMap("begin 1 - 3 integer input 7 string bidirectional end."));
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "saved_map.dmf";
  char message[kTextHigh + 1] = {};
  const std::string name = file.string();
  ASSERT_TRUE(t.SaveChannelMap(static_cast<DWORD>(name.size()), name.c_str(), kTextHigh, message)) << message;
  qk_drv::CChannelMap map;
  char msg[256] = {};
  // The saved file is read by the kernel's own reader and not by the table, so a mistake shared by
  // the table's writing and reading would still show.
  ASSERT_TRUE(map.LoadFromFile(255, msg, static_cast<DWORD>(name.size()), name.c_str())) << msg;
  // The two numbers are the first channel and a count: 1 and 3 cover the channels 1..3, 7 and 1
  // just channel 7. Channel 4 lies right behind the first block and must not be found.
  EXPECT_TRUE(map.Check(255, msg, 1, 3, qk_def::vtInt16, qk_drv::cdInput)) << msg;
  EXPECT_TRUE(map.Check(255, msg, 7, 1, qk_def::vtString, qk_drv::cdBidirectional)) << msg;
  EXPECT_FALSE(map.Check(255, msg, 4, 1, qk_def::vtInt16, qk_drv::cdInput));
  // The folder does not exist, so the file cannot be created; the save must fail and leave a
  // message.
  const std::string bad = (std::filesystem::path(::testing::TempDir()) / "no_such_dir" / "x.dmf").string();
  EXPECT_FALSE(t.SaveChannelMap(static_cast<DWORD>(bad.size()), bad.c_str(), kTextHigh, message));
  EXPECT_NE(0, message[0]);
}

// Builds a key with one parameter whose pattern holds one number item for each pair, in the order
// given. The caller owns the key and ends it with Done and delete while the document still exists.
CKeyDef* ChannelKey(CTableDocument& doc, std::vector<std::pair<DWORD, DWORD>> attrs) {
  auto* key = new CKeyDef;
  key->document = &doc;
  key->flags |= nfChannels;
  auto* par = new CParDef;
  par->pattern = new CValuePattern;
  for (auto [keyword, value] : attrs) {
    auto* n = new CNumberItem;
    // A count is fixed by the definition; the others carry their value.
    const std::string fixed = keyword == kwChCount ? std::to_string(value) : "1";
    n->SetAttribute(keyword, vkNumber, static_cast<DWORD>(fixed.size()), fixed.c_str(), nullptr);
    // The value is set directly and marked as defined, so the items count as filled in without any
    // input.
    n->value = value;
    n->undefined = 0;
    par->pattern->group.AppendItem(n);
  }
  key->AppendPar(par);
  par->pattern->group.SetOwner(par, key);
  return key;
}

// The blocks the nodes register, reserve, widen and release land in the
// channel table.
TEST(ChannelTable, BlocksOfNodes) {
  struct Case {
    std::vector<std::pair<DWORD, DWORD>> attrs;
    std::string blocks;
  };
  // A first channel 10 with a count of 4 gives 10..13. The items carry no type or direction, so
  // both are undefined and editable in the table.
  const Case cases[] = {
      {{{kwChFrom, 10}, {kwChTo, 15}}, "10..15 - - c t d"},
      {{{kwChNumber, 10}, {kwChCount, 4}}, "10..13 - - c t d"},
      {{{kwChFrom, 15}, {kwChTo, 10}}, ""},  // reported by the node, nothing laid
  };
  for (const Case& c : cases) {
    CTableDocument doc;
    CKeyDef* key = ChannelKey(doc, c.attrs);
    key->RegisterChannels();
    EXPECT_EQ(c.blocks, Blocks(doc.table));
    // Done gives the channels back to the document's table, so the table must outlive the key; the
    // check after it expects no blocks left.
    key->Done();
    delete key;
    EXPECT_EQ("", Blocks(doc.table)) << "released with the node";
  }
  // A new instance gets one channel after the highest, widened by a fixed
  // count.
  CTableDocument doc;
  // Occupies 1..4, so that the next free channel after the highest is 5.
  ASSERT_TRUE(doc.table.InsertBlockIfFree(1, 4, kwBoolean, kwInput));
  CKeyDef* key = ChannelKey(doc, {{kwChNumber, 0}});
  auto* count = static_cast<CNumberItem*>(static_cast<CParDef*>(key->pars.first)->pattern->group.items.first);
  // Adds a fixed count of 8 to the item that already carries ch_number, so the new block has 8
  // channels and runs from 5 to 12. The length argument 0 covers the single digit.
  count->SetAttribute(kwChCount, vkNumber, 0, "8", nullptr);
  EXPECT_TRUE(key->AllocateChannels());
  EXPECT_EQ("1..4 boolean input c; 5..12 - - c t d", Blocks(doc.table));
  key->Done();
  delete key;
}

}  // namespace channels_test
}  // namespace qk_pdt
