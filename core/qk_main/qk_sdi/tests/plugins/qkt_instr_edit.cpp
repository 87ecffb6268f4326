// The instrument library of the editors' tests (qkt_instr_edit.so): one
// class, "probe", which reads its section, describes itself through the
// instrument base's description kit and its own rules (an expression, a
// string, numbers with and without a range and step, a flag, a choice, a
// bit set, a time, a highest number, a receiver and receivers, a
// procedure of its own, and its colours as a block of colour settings) and
// so is written back by the core's own source writing, paints itself in
// its colours, takes colours by name and blinks. With "panes" it brings its
// own edit panes to the inspector (a cell, a sheet and a tab pane); a list
// "values" of any length describes each number as a part; a block "points"
// (when the section has one, even empty) is a repeated list whose items
// hold one number "x" each, the first item undefined when the block is
// empty. Its native procedures:
// SetLevel (a number, and a variable by reference that gets the previous
// level), GetCaption and Clear; it offers the event procedures every
// class offers. Its palette page offers three variants (a mode and a
// caption each, drawn as coloured blocks) that fill a dropped probe in.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_expr/tree.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_serv/instrument_manager.h"
#include "qk_desc/procedures.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/description.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/editor_pages.h"
#include "qk_sdi/properties_sheet.h"
#include "qk_tool/literals.h"
#include "views/vmenu.h"
#include "views/vtool.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/vtape.h"
#include "w32/resource.h"

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

namespace {

constexpr char kClassName[] = "probe";
// The instrument interface version the library is built for.
constexpr DWORD kInstrumentInterface = 5;
constexpr DWORD kLibraryVersion = 0x00040000u;
// The description's parts: the class's own properties, and its colours.
constexpr DWORD kMainPart = qk_vinst::kFirstClassPart;
constexpr DWORD kColorsPart = qk_vinst::kFirstClassPart + 1;
// The repeated list "points" and its items, one part each from
// kFirstPointPart on.
constexpr DWORD kPointsPart = qk_vinst::kFirstClassPart + 2;
constexpr DWORD kFirstPointPart = qk_vinst::kFirstClassPart + 0x100;
constexpr char kPointsWord[] = "points";
constexpr char kPointsEnd[] = "end_points";
constexpr char kPointWord[] = "x";
// The longest caption.
constexpr DWORD kCaptionHigh = 79;
// The choice of "mode" and the names of "bits".
constexpr char kModes[] = "fast;slow;off";
constexpr char kBitNames[] = "a;b;c;d";
const char* const kBitLabels = "první;druhý;třetí;čtvrtý"_cz;
// The colours: face and text, plain and blinking.
constexpr DWORD kColorCount = 2;
constexpr const char* kColorNames[kColorCount] = {"color", "text_color"};
constexpr DWORD kDefaultColors[kColorCount] = {0x00C0C0C0, 0x00000000};
constexpr DWORD kDefaultBlinkColors[kColorCount] = {0x000000FF, 0x00FFFFFF};
constexpr DWORD kKeywordHigh = 63;
// The range of "range": its syntax text gives the editor the bounds.
constexpr char kRangeSyntax[] = "min{0};max{100};step{5}";
// The block of colour settings (attribute bit 31).
constexpr std::uint64_t kColorBlock = std::uint64_t(1) << 31;
constexpr DWORD kProcedureHigh = 63;
// No receiver named (the handle the description kit leaves out).
constexpr INT kNoPartner = -1;
// The icon resources of the library and its class (20 and 40 pixels).
constexpr std::uint32_t kSmallIconId = 1;
constexpr std::uint32_t kIconId = 2;
const char* const kLibraryDescription = "Zkušební knihovna editorů"_cz;

void* OwnModule() { return w32::ModuleOfAddress(&kIconId); }

// The native procedures: signatures, parameter names and ids.
enum : DWORD { prSetLevel = 0, prGetCaption, prClear, kProcedureCount };
constexpr const char* kSignatures[kProcedureCount] = {"SetLevel#n&n", "GetCaption##s", "Clear#"};
constexpr const char* kParameterNames[kProcedureCount] = {"Level Previous", "", ""};

DWORD High(const char* text) { return text && *text ? DWORD(std::strlen(text) - 1) : 0; }

// The probe's own editors, described only to the inspector and only by a
// probe whose section says "panes" (the other probes describe what they
// always did):
//  - the note's cell pane writes the whole assignment "note = '...';";
//  - the grid's sheet pane writes "grid = 1, 2, 3;";
//  - the tab pane "Poznámky" lends the page a menu, a tool and a status
//    bar; command 6000 marks it modified, 6001 makes it refuse to be left.
constexpr DWORD kMarkModified = 6000;
constexpr DWORD kRefuseLeaving = 6001;
const char* const kNotesTitle = "Poznámky"_cz;
const char* const kRefusal = "Poznámky nejsou hotové"_cz;

std::string Literal(const std::string& text) {
  std::string out(2 * text.size() + 3, '\0');
  DWORD written = 0;
  qk_tool::StringToStringLiteralAdrLen(text.data(), DWORD(text.size()), out.data(), DWORD(out.size()), written);
  out.resize(written);
  return out;
}

class CNotePane : public qk_sdi::CCellEditPane {
 public:
  explicit CNotePane(std::string note) : note_(std::move(note)) { Options |= qk_sdi::poWritesAssignment; }
  qk::BOOLEAN IsDefined() override { return !note_.empty(); }
  void CreateClone(qk_sdi::CEditPane*& pane) override { pane = new CNotePane(note_); }
  void GetSourceText(DWORD high, char* text) override {
    const std::string l = Literal(note_);
    rtbase::StrAssign(high, text, DWORD(l.size()), l.c_str());
  }
  void WriteSelf(qk_desc::CPropertiesEnumerator*) override {
    const std::string line = "note = " + Literal(note_);
    WriteIndentation();
    WriteString(DWORD(line.size()), line.c_str());
  }

 private:
  std::string note_;
};

class CGridPane : public qk_sdi::CSheetEditPane {
 public:
  explicit CGridPane(std::vector<INT> grid) : grid_(std::move(grid)) {}
  qk::BOOLEAN IsDefined() override { return !grid_.empty(); }
  void DescribeSheet(view::CView*) override {}
  void WriteSelf(qk_desc::CPropertiesEnumerator*) override {
    std::string line = "grid = ";
    for (std::size_t i = 0; i < grid_.size(); ++i) line += (i ? ", " : "") + std::to_string(grid_[i]);
    line += ";";
    WriteLine(DWORD(line.size()), line.c_str());
  }

 private:
  std::vector<INT> grid_;
};

class CNotesTab : public qk_sdi::CTabEditPane {
 public:
  void GetTabInfo(DWORD high, char* title, vgr::TIcon& icon) override {
    rtbase::StrAssign(high, title, DWORD(std::strlen(kNotesTitle)), kNotesTitle);
    icon = nullptr;
  }
  qk::BOOLEAN IsModified() override { return modified_; }
  qk::BOOLEAN Deactivate(DWORD high, char* message) override {
    if (!refuse_) return qk_sdi::CTabEditPane::Deactivate(high, message);
    rtbase::StrAssign(high, message, DWORD(std::strlen(kRefusal)), kRefusal);
    return false;
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind == vcore::evBroadcast && (event->Code == kMarkModified || event->Code == kRefuseLeaving)) {
      (event->Code == kMarkModified ? modified_ : refuse_) = true;
      StopEvent(event);
      return;
    }
    qk_sdi::CTabEditPane::ReceiveEvent(event);
  }
  void MergeMenu(view::CMenuBar* bar) override {
    auto* menu = new view::CPopUpMenu;
    menu->AddItem(kNotesTitle, nullptr, -1, nullptr, nullptr, kMarkModified);
    bar->AddMenu(kNotesTitle, -1, nullptr, nullptr, menu);
  }
  void MergeToolBar(vtool::CToolBox* box) override {
    box->AddSpace();
    box->AddTool(nullptr, nullptr, kMarkModified, kNotesTitle);
  }
  void GetStatusBar(view::CView*& view) override {
    auto* bar = new qk_sdi::CInspectorStatusBar;
    bar->Init(vcore::TRect{0, 0, 100, 20});
    bar->SetTexts("probe", kNotesTitle);
    view = bar;
  }

 private:
  bool modified_ = false;
  bool refuse_ = false;
};

class CProbe : public qk_vinst::CInstrument {
 public:
  bool Panes = false;
  std::string Note;
  std::vector<INT> Grid;
  std::vector<INT> Values;  // a long list of numbers (the inspector's benchmark)
  bool PointsDeclared = false;  // the section has a block "points"
  std::vector<INT> Points;

  // "= n, n, ... ;" into the list.
  bool ReadIntegerList(DWORD high, char* err, std::vector<INT>& list) {
    list.clear();
    DWORD ref = 0;
    bool ok = ReadEqu(high, err);
    while (ok) {
      INT v = 0;
      if (!ReadInteger(high, err, false, v, ref)) break;
      list.push_back(v);
      vtape::TToken t;
      if (!ReadToken(high, err, t, true) || t.Kind != vtape::tkComma) break;
      ReadToken(high, err, t, false);
    }
    return Entry(high, err, ok);
  }
  qk_expr::TExprTreeRecord* Level = nullptr;
  char Caption[kCaptionHigh + 1] = {};
  INT Count = 0;
  bool CountDefined = false;
  double Limit = 0;
  bool LimitDefined = false;
  bool Flag = false;
  DWORD Mode = 0;
  bool ModeDefined = false;
  DWORD Bits = 0;
  bool BitsDefined = false;
  INT Range = 0;
  bool RangeDefined = false;
  DWORD Delay = 0;
  bool DelayDefined = false;
  DWORD Most = 0xFFFFFFFF;
  bool MostDefined = false;
  INT Partner = kNoPartner;
  vlist::CList Listeners;
  char OnChange[kProcedureHigh + 1] = {};
  DWORD Colors[kColorCount] = {kDefaultColors[0], kDefaultColors[1]};
  DWORD BlinkColors[kColorCount] = {kDefaultBlinkColors[0], kDefaultBlinkColors[1]};
  bool BlinkOn = false;

  // The end of an entry "= value ;" whose sign and value the caller read
  // (read: both were read); a failed entry is skipped to its semicolon.
  bool Entry(DWORD high, char* err, bool value) { return (value && ReadSemicolon(high, err)) || RecoverToSemicolon(high, err); }

  ~CProbe() override { Listeners.DisposeList(); }

  // A block's entries up to its end word and ";" (the block's keyword is
  // read; its ";" as written by hand, or the keyword alone as the source
  // writer puts it): each entry's keyword goes to entry, which reads the
  // rest of it and answers false (with the message) for a keyword it does
  // not know.
  template <typename Entry>
  bool ReadBlock(DWORD high, char* err, std::string_view end, Entry entry) {
    if (!ReadBlockStart(high, err)) return false;
    for (;;) {
      char word[kKeywordHigh + 1] = "";
      if (!ReadIdentifier(high, err, kKeywordHigh, word)) return false;
      const std::string_view w(word);
      if (w == end) return ReadSemicolon(high, err);
      if (!entry(w)) return false;
    }
  }
  bool UnknownKeyword(DWORD high, char* err) {
    rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
    return false;
  }

  // The block the description gives: "colors", the face and text colours,
  // "end_colors;".
  bool ReadColors(DWORD high, char* err) {
    return ReadBlock(high, err, "end_colors", [&](std::string_view w) {
      if (w != kColorNames[0] && w != kColorNames[1]) return UnknownKeyword(high, err);
      return ReadEquColor(high, err, Colors[w == kColorNames[0] ? 0 : 1]);
    });
  }

  // The block "points": items "x = n;" up to "end_points;".
  bool ReadPoints(DWORD high, char* err) {
    PointsDeclared = true;
    Points.clear();
    return ReadBlock(high, err, kPointsEnd, [&](std::string_view w) {
      if (w != kPointWord) return UnknownKeyword(high, err);
      INT v = 0;
      DWORD ref = 0;
      if (!ReadEqu(high, err) || !ReadInteger(high, err, false, v, ref) || !ReadSemicolon(high, err)) return false;
      Points.push_back(v);
      return true;
    });
  }

  bool ReadSelf(DWORD high, char* err) override {
    if (!CInstrument::ReadSelf(high, err)) return false;
    Listeners.DisposeList();
    PointsDeclared = false;
    Points.clear();
    for (;;) {
      vtape::TToken t;
      if (!ReadToken(high, err, t, true)) return PCompiler->ProtectedEndReached;
      char word[kKeywordHigh + 1] = "";
      if (!ReadIdentifier(high, err, kKeywordHigh, word)) {
        if (!RecoverToSemicolon(high, err)) return false;
        continue;
      }
      const std::string_view w(word);
      DWORD id = 0, ref = 0;
      bool ok = true;
      if (w == "level") {
        ok = ReadEquExpression(high, err, Level, qk_def::vtReal);
      } else if (w == "caption") {
        ok = Entry(high, err, ReadEqu(high, err) && ReadString(high, err, false, kCaptionHigh, Caption, ref));
      } else if (w == "count") {
        ok = Entry(high, err, ReadEqu(high, err) && ReadInteger(high, err, false, Count, ref));
        CountDefined = true;
      } else if (w == "limit") {
        ok = Entry(high, err, ReadEqu(high, err) && ReadReal(high, err, false, Limit, ref));
        LimitDefined = true;
      } else if (w == "flag") {
        BYTE b = 0;
        ok = ReadFlagOrEquBoolean(high, err, false, b, ref);
        Flag = b != 0;
      } else if (w == "mode") {
        ok = ReadEquIdentifierToCardinal(high, err, Mode, High(kModes), kModes);
        ModeDefined = true;
      } else if (w == "bits") {
        ok = ReadEquBitset(high, err, Bits, High(kBitNames), kBitNames);
        BitsDefined = true;
      } else if (w == "range") {
        ok = Entry(high, err, ReadEqu(high, err) && ReadInteger(high, err, false, Range, ref));
        RangeDefined = true;
      } else if (w == "delay") {
        ok = Entry(high, err, ReadEqu(high, err) && ReadTimeMS(high, err, false, Delay, ref));
        DelayDefined = true;
      } else if (w == "most") {
        ok = Entry(high, err, ReadEqu(high, err) && ReadCardinal(high, err, false, Most, ref));
        MostDefined = true;
      } else if (w == "partner") {
        ok = ReadEquReceiver(high, err, Partner);
      } else if (w == "listeners") {
        ok = ReadEquReceivers(high, err, Listeners);
      } else if (w == "panes") {
        BYTE b = 0;
        ok = ReadFlagOrEquBoolean(high, err, false, b, ref);
        Panes = b != 0;
      } else if (w == "note") {
        char note[kCaptionHigh + 1] = "";
        ok = Entry(high, err, ReadEqu(high, err) && ReadString(high, err, false, kCaptionHigh, note, ref));
        Note = note;
      } else if (w == "grid") {
        ok = ReadIntegerList(high, err, Grid);
      } else if (w == "values") {
        ok = ReadIntegerList(high, err, Values);
      } else if (w == "on_change") {
        ok = Entry(high, err, ReadEqu(high, err) && ReadIdentifier(high, err, kProcedureHigh, OnChange));
      } else if (w == "colors") {
        ok = ReadColors(high, err);
      } else if (w == kPointsWord) {
        ok = ReadPoints(high, err);
      } else if (IsSystemKeyword(kKeywordHigh, word, id)) {
        ok = ReadSystemKeyword(high, err, id);
      } else {
        UnknownKeyword(high, err);
        ok = RecoverToSemicolon(high, err);
      }
      if (!ok) return false;
    }
  }

  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) override {
    if (e == nullptr) return;
    if (part == kColorsPart) {
      for (DWORD i = 0; i < kColorCount; ++i)
        DescribeKeywordEquColor(e, High(kColorNames[i]), kColorNames[i], High(kColorNames[i]), kColorNames[i],
                                Colors[i], kDefaultColors[i]);
      return;
    }
    if (part == kPointsPart) {
      // One item at least: an empty list shows its first item undefined.
      const std::size_t items = std::max<std::size_t>(Points.size(), 1);
      for (std::size_t i = 0; i < items; ++i)
        Rule(qk_desc::stRepeatBlock, kFirstPointPart + DWORD(i), 0, "", 0, "",
             (i == 0 ? qk_sdi::afFirstItem : qk_sdi::afItemRow) | (i < Points.size() ? qk_vinst::rfDefined : 0),
             qk_desc::eaNone, 0, "", nullptr, e);
      return;
    }
    if (part >= kFirstPointPart) {
      const std::size_t i = part - kFirstPointPart;
      const bool defined = i < Points.size();
      DescribeKeywordEquInteger(e, High(kPointWord), kPointWord, High("Bod"), "Bod", defined, defined ? Points[i] : 0,
                                qk_vinst::kLiteralConst);
      return;
    }
    if (part != kMainPart) return;
    DescribeKeywordEquExpression(e, High("level"), "level", High("Úroveň"_cz), "Úroveň"_cz, Level);
    DescribeKeywordEquString(e, High("caption"), "caption", High("Popisek"), "Popisek", Caption[0] != 0,
                             kCaptionHigh, Caption, qk_vinst::kLiteralConst);
    DescribeKeywordEquInteger(e, High("count"), "count", High("Počet"_cz), "Počet"_cz, CountDefined, Count,
                              qk_vinst::kLiteralConst);
    DescribeKeywordEquReal(e, High("limit"), "limit", High("Mez"), "Mez", LimitDefined, Limit,
                           qk_vinst::kLiteralConst);
    DescribeFlag(e, High("flag"), "flag", High("Příznak"_cz), "Příznak"_cz, Flag);
    DescribeKeywordEquIdentifier(e, High("mode"), "mode", High("Režim"_cz), "Režim"_cz, ModeDefined, Mode,
                                 High(kModes), kModes);
    DescribeKeywordEquBitset(e, High("bits"), "bits", High("Bity"), "Bity", BitsDefined, Bits, High(kBitNames),
                             kBitNames, High(kBitLabels), kBitLabels);
    // A number with its range and step in the syntax text.
    if (RangeDefined || e->Undefined()) {
      const std::string value = std::to_string(Range);
      Rule(qk_desc::stKeyword, 0, High("range"), "range", High("Rozsah"), "Rozsah",
           RangeDefined ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stEqual, 0, High(" = "), " = ", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stNumber, 0, DWORD(value.size() - 1), value.c_str(), 0, "", qk_vinst::rfEndOfStatement,
           qk_desc::eaNone, High(kRangeSyntax), kRangeSyntax, nullptr, e);
    }
    DescribeKeywordEquTimeMS(e, High("delay"), "delay", High("Zpoždění"_cz), "Zpoždění"_cz, DelayDefined, Delay,
                             qk_vinst::kLiteralConst);
    DescribeKeywordEquMaxCardinal(e, High("most"), "most", High("Nejvýše"_cz), "Nejvýše"_cz, MostDefined, Most,
                                  qk_vinst::kLiteralConst);
    DescribeKeywordEquReceiver(e, High("partner"), "partner", High("Partner"), "Partner", Partner);
    DescribeKeywordEquReceivers(e, High("listeners"), "listeners", High("Posluchači"_cz), "Posluchači"_cz,
                                &Listeners);
    // A procedure of the instrument.
    if (OnChange[0] != 0 || e->Undefined()) {
      Rule(qk_desc::stKeyword, 0, High("on_change"), "on_change", High("Při změně"_cz), "Při změně"_cz,
           OnChange[0] != 0 ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stEqual, 0, High(" = "), " = ", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stProcedure, 0, High(OnChange), OnChange, 0, "", qk_vinst::rfEndOfStatement, qk_desc::eaNone,
           0, "", nullptr, e);
    }
    if (Panes) DescribePanes(e);
    if (!Values.empty()) {
      Rule(qk_desc::stKeyword, 0, High("values"), "values", 0, "", qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stEqual, 0, High(" = "), " = ", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
      for (std::size_t i = 0; i < Values.size(); ++i) {
        if (i) Rule(qk_desc::stSeparator, 0, 0, ",", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
        const std::string v = std::to_string(Values[i]);
        const std::uint64_t last = i + 1 == Values.size() ? qk_vinst::rfEndOfStatement : 0;
        Rule(qk_desc::stNumber, 0, DWORD(v.size() - 1), v.c_str(), 0, "", last | qk_vinst::rfDefined, qk_desc::eaNone,
             0, "", nullptr, e);
      }
    }
    if (PointsDeclared)
      Rule(qk_desc::stBlock, kPointsPart, High(kPointsWord), kPointsWord, High("Body"), "Body",
           Points.empty() ? 0 : qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
    bool changed = false;
    for (DWORD i = 0; i < kColorCount; ++i) changed = changed || Colors[i] != kDefaultColors[i];
    Rule(qk_desc::stBlock, kColorsPart, High("colors"), "colors", High("Barvy"), "Barvy",
         kColorBlock | (changed ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "", nullptr, e);
  }

  // The panes to the inspector; to anyone else the plain statements.
  void DescribePanes(qk_desc::CPropertiesEnumerator* e) {
    DescribeFlag(e, High("panes"), "panes", High("Editory"), "Editory", Panes);
    std::string grid;
    for (std::size_t i = 0; i < Grid.size(); ++i) grid += (i ? ", " : "") + std::to_string(Grid[i]);
    if (!e->ForInspector()) {
      if (!Note.empty())
        DescribeKeywordEquString(e, High("note"), "note", High("Pozn"), "Pozn", true, DWORD(Note.size()),
                                 Note.c_str(), qk_vinst::kLiteralConst);
      if (!Grid.empty()) {
        Rule(qk_desc::stKeyword, 0, High("grid"), "grid", 0, "", qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
        Rule(qk_desc::stEqual, 0, High(" = "), " = ", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
        Rule(qk_desc::stValue, 0, DWORD(grid.size() - 1), grid.c_str(), 0, "", qk_vinst::rfEndOfStatement,
             qk_desc::eaNone, 0, "", nullptr, e);
      }
      return;
    }
    const std::string note = Literal(Note);
    Rule(qk_desc::stCellPane, 0, DWORD(note.size() - 1), note.c_str(), High("Pozn"), "Pozn",
         qk_vinst::rfEndOfStatement | (Note.empty() ? 0 : qk_vinst::rfDefined), qk_desc::eaNone, 0, "",
         new CNotePane(Note), e);
    Rule(qk_desc::stSheetPane, 0, High("grid"), "grid", High("Mřížka"_cz), "Mřížka"_cz,
         qk_vinst::rfEndOfStatement | (Grid.empty() ? 0 : qk_vinst::rfDefined), qk_desc::eaNone, 0, "",
         new CGridPane(Grid), e);
    Rule(qk_desc::stTabPane, 0, High("notes"), "notes", High(kNotesTitle), kNotesTitle, qk_vinst::rfEndOfStatement,
         qk_desc::eaNone, 0, "", new CNotesTab, e);
  }

  // The level SetLevel sets (shown by nothing; the tests read it).
  double SetLevelValue = 0;

  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override {
    const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
    if (id != qk_expr::kNoMethod || signature == nullptr) return id;
    for (DWORD i = 0; i < kProcedureCount; ++i) {
      const DWORD ownHigh = DWORD(std::strlen(kSignatures[i]));
      if (!qk_expr::Match(ownHigh, kSignatures[i], nameHigh, signature)) continue;
      if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, ownHigh, kSignatures[i]);
      return i;
    }
    return qk_expr::kNoMethod;
  }

  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override {
    if (methodId >= qk_vinst::kProcedureMethodBase)
      return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
    if (methodId >= kProcedureCount || (methodId == prSetLevel && arguments == nullptr)) return false;
    switch (methodId) {
      case prSetLevel:
        qk_expr::AssignValueLongRealEx(&arguments[1], SetLevelValue, this);
        SetLevelValue = qk_expr::ValueToLongRealEx(arguments[0], this);
        break;
      case prGetCaption:
        qk_expr::AssignValueStringEx(&result, kCaptionHigh, Caption, this);
        break;
      default:
        SetLevelValue = 0;
        break;
    }
    return true;
  }

  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) override {
    CInstrument::DescribeProcedures(flags, e);
    if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
    for (DWORD i = 0; i < kProcedureCount; ++i)
      e->Signature(true, qk_desc::pekMethod, High(kSignatures[i]), kSignatures[i], High(kParameterNames[i]),
                   kParameterNames[i]);
  }

  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override {
    const std::string_view n(colorName, rtbase::StrLength(nameHigh, colorName));
    for (DWORD i = 0; i < kColorCount; ++i)
      if (n == kColorNames[i]) (blink ? BlinkColors : Colors)[i] = color;
    InvalidateView();
  }
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override {
    const std::string_view n(colorName, rtbase::StrLength(nameHigh, colorName));
    for (DWORD i = 0; i < kColorCount; ++i)
      if (n == kColorNames[i]) return (blink ? BlinkColors : Colors)[i];
    return 0;
  }
  void Blink(bool on) override {
    BlinkOn = on;
    InvalidateView();
  }

  // The face in the face colour with a frame and the caption in the text
  // colour (the blink colours while blinking).
  void PaintView() override {
    const DWORD* colors = BlinkOn ? BlinkColors : Colors;
    vgr::SetGCPaperColor(colors[0]);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    vgr::SetGCInkColor(colors[1]);
    vgr::Frame(0, 0, Rect.w, Rect.h, 1);
    vgr::SetGCTextColor(colors[1]);
    vgr::OutTextXY2(3, 3, DWORD(std::strlen(Caption)), Caption);
  }
};

// The palette's variants: a mode, a caption, the colour of the picture, the
// size a new probe asks for.
struct TProbeVariant {
  DWORD Mode;
  const char* Caption;
  vgr::TColor Color;
  INT Width, Depth;
};
const TProbeVariant kProbeVariants[] = {
    {0, "Rychlá sonda"_cz, 0x0000C0, 120, 60},
    {1, "Pomalá sonda"_cz, 0x00A000, 0, 0},
    {2, "Vypnutá"_cz, 0x808080, 80, 0},
};
constexpr DWORD kProbeVariantCount = sizeof kProbeVariants / sizeof kProbeVariants[0];
constexpr INT kProbePictureWidth = 60;
constexpr INT kProbePictureDepth = 40;
constexpr INT kProbeThumbnailSize = 100;

class CProbeThumbnails : public qk_pal::CThumbnailView {
 public:
  DWORD GetElemCount() override { return kProbeVariantCount; }
  void GetElemSize(INT, INT& width, INT& height, bool& stretch) override {
    width = kProbePictureWidth;
    height = kProbePictureDepth;
    stretch = true;
  }
  void RenderElem(INT index) override {
    if (index < 0 || DWORD(index) >= kProbeVariantCount) return;
    vgr::TGContext gc;
    gc.PaperColor = kProbeVariants[index].Color;
    vgr::SetGContext(&gc);
    vgr::Rectangle(0, 0, kProbePictureWidth, kProbePictureDepth);
  }
  void GetElemText(INT index, DWORD high, char* text) override {
    const char* caption = index >= 0 && DWORD(index) < kProbeVariantCount ? kProbeVariants[index].Caption : "";
    rtbase::StrAssign(high, text, DWORD(std::strlen(caption)), caption);
  }
  DWORD GetElemClassHandle(INT) override {
    qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
    return manager ? manager->GetClassHandle(DWORD(sizeof kClassName - 2), kClassName) : qk_pal::kNoClassHandle;
  }
  void GetElemRequestedWD(INT index, INT& width, INT& depth) override {
    width = depth = 0;
    if (index < 0 || DWORD(index) >= kProbeVariantCount) return;
    width = kProbeVariants[index].Width;
    depth = kProbeVariants[index].Depth;
  }
  void DropCompleted(INT index, qk_vinst::CInstrument* instrument) override;
};

class CProbePalette : public qk_pal::CThumbnailContainer {
 public:
  void CreateThumbnailView(qk_pal::CThumbnailView*& view, const vcore::TRect& rect) override {
    auto* made = new CProbeThumbnails;
    made->Init(rect);
    view = made;
  }
};

void CProbeThumbnails::DropCompleted(INT index, qk_vinst::CInstrument* instrument) {
  auto* probe = dynamic_cast<CProbe*>(instrument);
  if (!probe || index < 0 || DWORD(index) >= kProbeVariantCount) return;
  probe->Mode = kProbeVariants[index].Mode;
  probe->ModeDefined = true;
  rtbase::StrAssign(kCaptionHigh, probe->Caption, DWORD(std::strlen(kProbeVariants[index].Caption)),
                    kProbeVariants[index].Caption);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) DWORD Version() { return kLibraryVersion; }

__attribute__((visibility("default"))) BOOL Check(DWORD errorHigh, char* error, DWORD, DWORD, DWORD,
                                                  DWORD interfaceVersion, DWORD) {
  if (interfaceVersion == kInstrumentInterface) return 1;
  rtbase::StrAssign(errorHigh, error, DWORD(std::strlen(qk_err_::_Wrong_API_version)), qk_err_::_Wrong_API_version);
  return 0;
}

__attribute__((visibility("default"))) void GetDLLInfo(DWORD high, char* description, vgr::TIcon* smallIcon,
                                                       vgr::TIcon* icon, BYTE*) {
  rtbase::StrAssign(high, description, DWORD(std::strlen(kLibraryDescription)), kLibraryDescription);
  *smallIcon = vgr::ResIconNum(OwnModule(), kSmallIconId);
  *icon = vgr::ResIconNum(OwnModule(), kIconId);
}

__attribute__((visibility("default"))) BOOL GetInstrumentInfo(DWORD nameHigh, const char* name, vgr::TIcon* smallIcon,
                                                              vgr::TIcon* icon, DWORD* classFlags, DWORD high,
                                                              char* description) {
  if (std::string_view(name, rtbase::StrLength(nameHigh, name)) != kClassName) return 0;
  *smallIcon = vgr::ResIconNum(OwnModule(), kSmallIconId);
  *icon = vgr::ResIconNum(OwnModule(), kIconId);
  *classFlags = 0;
  const char* d = "Zkušební přístroj editorů"_cz;
  rtbase::StrAssign(high, description, DWORD(std::strlen(d)), d);
  return 1;
}

__attribute__((visibility("default"))) BOOL GetInstrumentName(DWORD index, DWORD high, char* name) {
  if (index != 0) return 0;
  rtbase::StrAssign(high, name, DWORD(sizeof kClassName - 1), kClassName);
  return 1;
}

__attribute__((visibility("default"))) qk_vinst::CInstrument* MakeInstrument(DWORD high, const char* name) {
  return std::string_view(name, rtbase::StrLength(high, name)) == kClassName ? new CProbe : nullptr;
}

__attribute__((visibility("default"))) qk_pal::CAbstractPaletteNode* MakeInstrumentPalette(
    DWORD high, const char* name, INT x, INT y, INT width, INT height) {
  if (std::string_view(name, rtbase::StrLength(high, name)) != kClassName) return nullptr;
  auto* page = new CProbePalette;
  page->Init(x, y, width, height);
  page->SetThumbnailSize(kProbeThumbnailSize, kProbeThumbnailSize);
  page->ContentUpdated();
  return page;
}

// The receivers ("listeners") of a probe, for the tests that hand the list
// to the receiver editors; null for any other instrument.
__attribute__((visibility("default"))) vlist::CList* ProbeListeners(qk_vinst::CInstrument* instrument) {
  auto* probe = dynamic_cast<CProbe*>(instrument);
  return probe ? &probe->Listeners : nullptr;
}

}  // extern "C"
