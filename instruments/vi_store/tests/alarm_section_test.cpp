// The alarm instrument's section through the real compiler on the test
// host with vi_store joined to its run directory: each refused entry with
// its message and the place it was refused at, what the accepted code
// lists, file_structure and procedures give, and the procedure table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame_host.h"
#include "section_compiler.h"
#include "store_host.h"
#include "qk_vinst/methods.h"
#include "vi_alarm/alarm.h"

namespace alarm_section_tests {
namespace {

using vi_alarm::CAlarm;

// The compiler of the section tests, which also keeps where its first
// error was raised (the read-out position for the current one).
class CPlacedCompiler : public vi_basic_test::CSectionCompiler {
 public:
  // The value -2 means no error yet. It can't be -1, because that is a position callers may pass
  // to mean the current one.
  qk::INT FirstPosition = -2;
  void AddCompileError(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                       const char* message) override {
    // Later errors leave the position alone, so it belongs to the same error as FirstMessage() in
    // the refusal test. A position of -1 becomes the read-out position; without a source text it
    // stays -1, which still counts as recorded.
    if (FirstPosition == -2)
      FirstPosition = position != -1 ? position : PSourceText != nullptr ? qk::INT(PSourceText->GetReadOutPos()) : -1;
    // The base class must still receive every error, since the test reads the message from it and
    // not from this override.
    CSectionCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
};

class AlarmSection : public vi_store_test::CStoreHostSuite {
 protected:
  // Wraps section entries in a complete application with one alarm named al. The entries can use
  // the variables declared here: a and b as plain conditions, pole as a boolean array and cisla as
  // a real one, both indexed 1 to 4.
  static std::string App(const std::string& body) {
    return "var\n  a : boolean; b : boolean; pole : array[ 1..4 ] of boolean; cisla : array[ 1..4 ] of real;\n"
           "  r : real;\nend_var;\ninstrument\n  alarm al;\n" +
           body + "\n  end_alarm;\nend_instrument;\n";
  }
};

// Each refusal of the section: its message, and the source position the
// compiler reports lies at or just behind the word that was refused.
TEST_F(AlarmSection, RefusedEntriesGiveTheirMessagesAtTheirWords) {
  struct Case {
    const char* what;
    std::string body;
    // The search starts at the body, so punctuation picks the right occurrence: in "group, text,
    // group;" the word "group;" skips the first group and finds the repeated one.
    const char* at;  // the word the refusal is about (its first occurrence)
    const char* message;
  };
  // The two length cases fill the list before the last word: seven codes precede none in the
  // record structure and eleven words precede it in the message, so a semicolon is expected where
  // none stands. The range cases rely on pole being 1..4: 0, 4 is a valid range in itself and is
  // refused only once pole is named.
  const Case cases[] = {
      {"a record structure of none", "    record_structure = none;", "none", "Struktura záznamu nebyla dostatečně definována"},
      {"group twice", "    record_structure = group, text, group;", "group;", "Položka byla již definována"},
      {"eight codes", "    record_structure = classify, group, alarm_id, text, value, operator, priority, none;",
       "none;", "Očekáván ;"},
      {"twelve words of the message",
       "    message_content = rise_date, rise_time, finish_date, finish_time, confirm_date, confirm_time, group, "
       "text, value, operator, priority, none;",
       "none;", "Očekáván ;"},
      {"a message of none", "    message_content = none;", "none", "Obsah zprávy nebyl dostatečně definován"},
      {"an unknown code", "    record_structure = text, colour;", "colour", "Neznámé klíčové slovo"},
      {"a missing comma", "    record_structure = text value;", "value", "Očekávána , ;"},
      {"a file structure of date and time", "    file_structure = date, time;", "time;",
       "Struktura souboru nebyla dostatečně definována"},
      {"a condition before the index range",
       "    array_item condition = pole; index_range = 1, 4; end_array_item;", "pole",
       "Parametr index_range nebyl nadefinován"},
      {"a reversed index range", "    array_item index_range = 5, 1; end_array_item;", "1;", "Chybný rozsah indexů"},
      {"a range the array does not hold", "    array_item index_range = 0, 4; condition = pole; end_array_item;",
       "pole", "Pole nevyhovuje definovánému rozsahu indexů"},
      {"a plain variable for an array", "    array_item index_range = 1, 4; condition = a; end_array_item;",
       "a;", "Očekáváno pole"},
      {"a real array for a condition",
       "    array_item index_range = 1, 4; condition = cisla; end_array_item;", "cisla",
       "Očekáváno pole typu boolean"},
      {"a second condition", "    item condition = a; condition = b; end_item;", "b;", "Výraz redefinován"},
      {"a second rise time", "    item condition = a; rise_time = 1; rise_time = 2; end_item;", "2;",
       "Výraz redefinován"},
      {"a second instrument condition", "    condition = a; condition = b;", "b;", "Výraz redefinován"},
      {"an unknown word of an item", "    item colour = 1; end_item;", "colour", "Neznámý identifikátor"},
      {"an unknown word of synchronize", "    synchronize colour = 1; end_synchronize;", "colour",
       "Neznámý identifikátor"},
      {"an unknown colour", "    colors paper = red; end_colors;", "paper", "Neznámé klíčové slovo"},
      {"a number for an entry", "    5;", "5;", "Očekáván identifikátor"},
  };
  for (const Case& k : cases) {
    // A new compiler for each case is needed because FirstPosition keeps its first value and would
    // carry over into the next case.
    CPlacedCompiler c;
    const std::string app = App(k.body);
    EXPECT_FALSE(c.Compile(app)) << k.what;
    EXPECT_EQ(k.message, c.FirstMessage()) << k.what;
    // The body is located first because words such as pole also occur in the variable declarations
    // ahead of it.
    const std::size_t body = app.find(k.body);
    const std::size_t word = app.find(k.at, body);
    // Stops on a table entry whose word isn't in its body; npos would make the upper bound below
    // meaningless.
    ASSERT_NE(word, std::string::npos) << k.what;
    const qk::INT position = c.FirstPosition;
    // The window runs from one character before the body to one past the end of the word. For "
    // item colour = 1; end_item;" the word starts at offset 9 and has 6 letters, so positions from
    // body - 1 to body + 16 pass. An unset position of -2 or an unknown one of -1 fails here, as
    // the body never starts at offset 0.
    EXPECT_GE(position + 1, qk::INT(body)) << k.what;
    EXPECT_LE(position, qk::INT(word + std::strlen(k.at) + 1)) << k.what;
  }
}

TEST_F(AlarmSection, AcceptedListsAndTheOlderFileStructure) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App("    message_content = date, time, text;\n"
                            "    record_structure = alarm_id, none, priority;\n"
                            "    sort_mode = by_rise;\n"
                            "    item text = 'A'; condition = a; end_item;")))
      << c.FirstMessage();
  // The cast is unchecked and relies on App declaring al as an alarm; a null result stays null and
  // is caught by the next line.
  auto* al = static_cast<CAlarm*>(c.Instrument("al"));
  ASSERT_NE(al, nullptr);
  EXPECT_EQ(al->messageContent[0], vi_alarm::mcRiseDate) << "date is the rise date";
  EXPECT_EQ(al->messageContent[1], vi_alarm::mcRiseTime);
  EXPECT_EQ(al->messageContent[2], vi_alarm::mcText);
  EXPECT_EQ(al->messageContent[3], vi_alarm::mcNone);
  EXPECT_EQ(al->recordStructure[0], vi_alarm::rcAlarmId);
  // The none between alarm_id and priority takes no place, so priority moves up to index 1 and
  // rcNone ends the list. A list of none alone is refused, as the test above shows.
  EXPECT_EQ(al->recordStructure[1], vi_alarm::rcPriority);
  EXPECT_EQ(al->recordStructure[2], vi_alarm::rcNone);
  EXPECT_EQ(al->sortMode, vi_alarm::smByRise);
  EXPECT_EQ(al->eventIds[0], -1) << "no OnAlarmRise procedure";

  vi_basic_test::CSectionCompiler older;
  ASSERT_TRUE(older.Compile(App("    file_structure = time, text;"))) << older.FirstMessage();
  auto* o = static_cast<CAlarm*>(older.Instrument("al"));
  ASSERT_NE(o, nullptr);
  // In the older form, date and time switch the file descriptor's items and don't enter the record
  // structure. Here date is left out and so disabled, while text becomes the only record code.
  // This fits the refusal of "date, time", which names no record code.
  EXPECT_TRUE(o->fileDescriptor.DateItem.Disable);
  EXPECT_FALSE(o->fileDescriptor.TimeItem.Disable);
  EXPECT_EQ(o->recordStructure[0], vi_alarm::rcText);
  EXPECT_EQ(o->recordStructure[1], vi_alarm::rcNone);

  // Compiled for editing, templates stay templates: no item, no listing.
  vi_basic_test::CSectionCompiler editing;
  ASSERT_TRUE(editing.Compile(App("    mask_item condition = 'a*'; end_mask_item;"))) << editing.FirstMessage();
  auto* e = static_cast<CAlarm*>(editing.Instrument("al"));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->items.IsEmpty());
  EXPECT_FALSE(e->maskItems.IsEmpty());
}

// Colours by name: the colors block and InstrumentSetColor store them in
// their contexts ("select" also in the two button contexts), the four
// state colours default to the list's text colour, and an unknown name
// changes nothing.
TEST_F(AlarmSection, ColoursByName) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App("    colors; active_alarm = red; list_box = blue; select = green; end_colors;")))
      << c.FirstMessage();
  auto* al = static_cast<CAlarm*>(c.Instrument("al"));
  ASSERT_NE(al, nullptr);
  // Names are passed with the index of their last character, not their length: "list_box" has 8
  // characters and gives 7. The final false asks for the steady colour, not the blink one.
  const auto get = [&](const char* name) { return al->InstrumentGetColor(qk::DWORD(std::strlen(name)) - 1, name, false); };
  EXPECT_EQ(get("active_alarm"), al->activeAlarmColor);
  EXPECT_NE(get("active_alarm"), get("inactive_alarm")) << "red, not the default";
  // The colors block above doesn't set inactive_alarm, so the default is what is read here.
  EXPECT_EQ(get("inactive_alarm"), al->listContext.TextColor) << "a state colour's default";
  EXPECT_EQ(get("list_box"), al->listContext.PaperColor);
  EXPECT_EQ(al->buttonUpContext.InkColor, get("select"));
  EXPECT_EQ(al->buttonDownContext.InkColor, get("select"));
  const auto set = [&](const char* name, bool blink, qk::DWORD color) {
    al->InstrumentSetColor(qk::DWORD(std::strlen(name)) - 1, name, blink, color);
  };
  set("button_up_background", false, 0x123456);
  EXPECT_EQ(get("button_up_background"), 0x123456u);
  EXPECT_EQ(al->buttonUpContext.PaperColor, 0x123456u);
  set("button_up_background", true, 0x654321);
  EXPECT_EQ(get("button_up_background"), 0x123456u) << "a blink colour is not stored";
  // 19 is the last index of the 20-character name. The blink colour reads as 0 even after the
  // attempt to set it.
  EXPECT_EQ(al->InstrumentGetColor(19, "button_up_background", true), 0u);
  set("paper", false, 1);
  EXPECT_EQ(get("paper"), 0u);
}

TEST_F(AlarmSection, ProceduresByNameAndTheEventsAnApplicationDefines) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App("    item text = 'A'; condition = a; end_item;\n"
                            "    procedure OnAlarmFinish(Date : string; Time : string; Text : string; Group : string; Id : string;"
                            " Value : string; Priority : real);\n"
                            "    begin core.DebugOutput('konec') end_procedure;")))
      << c.FirstMessage();
  auto* al = static_cast<CAlarm*>(c.Instrument("al"));
  ASSERT_NE(al, nullptr);
  EXPECT_EQ(al->eventIds[0], -1);
  // Index 1 belongs to the finish event. Its neighbours stay -1 because the section defines no
  // other event procedure.
  EXPECT_NE(al->eventIds[1], -1) << "OnAlarmFinish is defined";
  EXPECT_EQ(al->eventIds[2], -1);
  struct Case {
    const char* signature;
    qk::DWORD id;
  };
  // A signature is the name, a # and the parameter codes. Synchronize has two ids told apart by
  // those codes alone, sss giving 14 and snn 15, whereas GetNoOfActiveAlarms gives 8 for all three
  // spellings of its reference parameters.
  const Case cases[] = {{"CheckAlarms#", 0}, {"ConfirmAlarmId#s", 2}, {"DeleteAlarms#llll", 5},
                        {"Synchronize#sss", 14}, {"Synchronize#snn", 15}, {"NoSuchProcedure#", qk_vinst::kNoMethod},
                        {"GetNoOfActiveAlarms#&R&R", 8}, {"GetNoOfActiveAlarms#&r&r", 8}, {"GetNoOfActiveAlarms#&n&n", 8}};
  for (const Case& k : cases) {
    char declared[64] = "";
    // 63 is the last index of the 64-byte buffer, the same convention as for the name's length.
    EXPECT_EQ(al->GetIdOfName(qk::DWORD(std::strlen(k.signature)) - 1, k.signature, true, 63, declared), k.id)
        << k.signature;
  }
  qk_def::TValue result{};
  // Starts as "x" so that the empty string expected below shows that Invoke cleared the buffer
  // even though it returned false.
  char err[80] = "x";
  EXPECT_FALSE(al->Invoke(16, nullptr, result, sizeof err - 1, err)) << "no procedure 16";
  EXPECT_STREQ(err, "");
  qk_vinst::TPoint minimum, maximum;
  ASSERT_TRUE(al->GetMinMaxSize(minimum, maximum));
  EXPECT_EQ(minimum.x, 2 * al->buttonWidth);
  EXPECT_EQ(minimum.y, al->toolBarHeight);
  EXPECT_GT(maximum.y, al->toolBarHeight) << "the list box lets it grow";
  vi_basic_test::CSectionCompiler bar;
  ASSERT_TRUE(bar.Compile(App("    content = tool_bar;"))) << bar.FirstMessage();
  auto* b = static_cast<CAlarm*>(bar.Instrument("al"));
  ASSERT_NE(b, nullptr);
  // Both points are reused from the first instrument, so the call has to succeed before maximum.y
  // says anything about this one.
  ASSERT_TRUE(b->GetMinMaxSize(minimum, maximum));
  EXPECT_EQ(maximum.y, b->toolBarHeight) << "without the list box it is one tool bar high";
  // The instrument's own height is fitted to the tool bar too, although the section gives no
  // position.
  EXPECT_EQ(b->Rect.h, b->toolBarHeight);
}

}  // namespace
}  // namespace alarm_section_tests
