// The draw instrument in the test host, loaded from vi_cnvs.so by the
// instrument manager: the library's exports, a draw section with its
// expressions, colours and a drawing of every object kind compiled by the
// real compiler, written back and compiled again to the same text, its
// picture in design colours, the run of the application with its
// run-time colours and its expression variables, and the messages of
// bad sections.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "draw_host_suite.h"
#include "golden_files.h"
#include "qk_desc/procedures.h"
#include "qk_expr/element.h"
#include "qk_vinst/description.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "qk_serv/instrument_library.h"
#include "section_compiler.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/group.h"
#include "vi_cnvso/text.h"
#include "views/vgr.h"
#include "views/vstream.h"
#include "views/vtest.h"
#include "vi_cnvso/stream_format.h"
#include "w32/codepage.h"

namespace {

using qk::BYTE;
using qk::DWORD;
using Bytes = std::vector<std::uint8_t>;

// The draw section of the fixture as the writer writes it.
const std::vector<std::string> kDrawSection = {
    "transparent;",
    "zoomable;",
    "color = yellow;",
    "draw_size = 300, 200;",
    "blink = x > 5;",
    "blink_rate = quick;",
    "expressions",
    "  half = level / 2, 'Polovina hladiny';",
    "  wide = x * 10;",
    "end_expressions;",
    "colors",
    "  alarm = red, 'Barva poplachu'",
    "    change_color",
    "      x > 1, blue;",
    "    end;",
    "  calm = green;",
    "end_colors;",
    "drawing",
    "  inspector_settings = 'grid';",
    "  ink alarm;",
    "  line Pipe {selectable; mouse_shape = finger} 10, 20, 110, 20;",
    "  polyline Path 3,",
    "    10, 30,",
    "    50, 30 {wide},",
    "    50, 60;",
    "  solid_paper 0, 128, 255;",
    "  polygon_fill 3,",
    "    120, 10,",
    "    160, 10,",
    "    140, 40;",
    "  box 10, 70, 60, 40;",
    "  box_fill Tank 80, 70, 60, 40 {half};",
    "  roundbox_border 150, 70, 60, 40, 8;",
    "  frame_fill 220, 70, 60, 40, 4;",
    "  ellipse_border 40, 150, 30, 20;",
    "  ring_fill 110, 150, 30, 20, 15, 10;",
    "  arc 180, 150, 30, 20, 206, 142, 180, 170;",
    "  pie_fill 250, 150, 30, 20, 280, 150, 250, 170;",
    "  text Label 180, 20, ",
    "    'Tank' , ",
    "    font = 'Liberation Sans (EASTEUROPE)', 12 (96), normal; ",
    "  group Valve 200, 100;",
    "    ink calm;",
    "    line 0, 0, 20, 0;",
    "    box_fill 0, 5, 20, 10;",
    "    group 30, 0;",
    "      ellipse 5, 5, 5, 5;",
    "    end;",
    "  end;",
    "end;",
};

// Each line comes out as indent, text and newline, so the result ends in a newline (or is empty)
// and App can put "  end_draw;" straight after it.
std::string Joined(const std::vector<std::string>& lines, const std::string& indent) {
  std::string s;
  for (const std::string& l : lines) s += indent + l + "\n";
  return s;
}

// Wraps the body of a draw section in a whole application. The body must be empty or end in a
// newline, since "  end_draw;" follows it directly. The checks below count on the numbers here: x
// = 1.5 makes "x > 1" true and x * 10 = 15, level = 60 makes level / 2 = 30, and d sits at 10, 10
// in the scene, so a point of the drawing lies 10 pixels further right and down in the scene's
// picture.
std::string App(const std::string& drawBody) {
  return "var\n  x : real {init_value = 1.5};\n  level : real {init_value = 60};\nend_var;\n\ninstrument\n"
         "  panel scene;\n    owner = background;\n    position = 0, 0, 320, 240;\n"
         "    colors; color = white; end_colors;\n  end_panel;\n"
         "  draw d;\n    owner = scene;\n    position = 10, 10, 300, 200;\n" +
         drawBody + "  end_draw;\nend_instrument;\n";
}

// The lines of the written text between the draw section's position line
// and its end, without their common indentation.
std::vector<std::string> WrittenDrawSection(const std::string& text) {
  std::vector<std::string> lines;
  // A text without the section or without its end gives an empty list, which then fails the
  // caller's comparison instead of stopping here.
  std::size_t at = text.find("draw d;");
  if (at == std::string::npos) return lines;
  // The search starts at "draw d;" because the panel before it has a position line of its own.
  // Reading starts on the line after the section's position, so a statement written before
  // position would not show up in the result.
  at = text.find("position", at);
  at = text.find('\n', at) + 1;
  std::size_t end = text.find("end_draw;", at);
  if (end == std::string::npos) return lines;
  // Going back to the start of the end_draw line keeps that line's leading spaces from being taken
  // as one more line of the section. It also means that the range ends just after a newline, so
  // the search for an end of line in the loop finds one for the last line too.
  end = text.rfind('\n', end) + 1;  // the start of its line
  std::size_t indent = std::string::npos;
  std::vector<std::string> raw;
  while (at < end) {
    std::size_t eol = text.find('\n', at);
    std::string l = text.substr(at, eol - at);
    while (!l.empty() && (l.back() == '\r')) l.pop_back();
    at = eol + 1;
    // Blank lines are left out before the indentation is measured; otherwise an empty line would
    // have no first non-blank column to compare.
    if (l.find_first_not_of(' ') == std::string::npos) continue;
    // Starts at npos, the largest value, so the first line sets it and later lines can only lower
    // it.
    indent = std::min(indent, l.find_first_not_of(' '));
    raw.push_back(l);
  }
  // Only the common part is cut, so nesting stays visible: "  half = ..." keeps its two spaces
  // under "expressions", as kDrawSection has it.
  for (std::string& l : raw) lines.push_back(l.substr(indent));
  return lines;
}

// The tests of this suite share the one host started here; the base class deletes it after the
// last of them. Most tests compile in a compiler of their own, and the last one runs an
// application in the shared host.
class DrawInstrument : public vi_cnvs_test::CDrawHostSuite {
 protected:
  static void SetUpTestSuite() { StartHost({"vi_cnvs.so"}); }
  // Gives null when the compiler has no instrument "d" or when it is of another class, so callers
  // check the result before they use it.
  static vi_cnvs::CDraw* Draw(vi_basic_test::CSectionCompiler& c) {
    return dynamic_cast<vi_cnvs::CDraw*>(c.Instrument("d"));
  }
};

TEST_F(DrawInstrument, TheLibraryAnswersTheManager) {
  // RTLD_NOW binds the library's symbols while it loads, so an unresolved function fails here with
  // the text of dlerror and not later in the middle of a call.
  void* lib = ::dlopen((std::string(QK_RUN_DIR) + "/vi_cnvs.so").c_str(), RTLD_NOW);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  using TVersion = DWORD (*)();
  using TCheck = qk::BOOL (*)(DWORD, char*, DWORD, DWORD, DWORD, DWORD, DWORD);
  using TName = qk::BOOL (*)(DWORD, DWORD, char*);
  using TInfo = qk::BOOL (*)(DWORD, const char*, vgr::TIcon*, vgr::TIcon*, DWORD*, DWORD, char*);
  using TDll = void (*)(DWORD, char*, vgr::TIcon*, vgr::TIcon*, qk::BYTE*);
  // dlsym gives an untyped address, so the compiler cannot check these casts: the function types
  // above must be kept in step with the library's exports by hand.
  auto version = reinterpret_cast<TVersion>(::dlsym(lib, "Version"));
  auto check = reinterpret_cast<TCheck>(::dlsym(lib, "Check"));
  auto name = reinterpret_cast<TName>(::dlsym(lib, "GetInstrumentName"));
  auto info = reinterpret_cast<TInfo>(::dlsym(lib, "GetInstrumentInfo"));
  auto dll = reinterpret_cast<TDll>(::dlsym(lib, "GetDLLInfo"));
  ASSERT_TRUE(version && check && name && info && dll);
  EXPECT_EQ(version(), 0x40000u);
  char text[256] = "";
  // The first argument is the highest index of the text buffer (255 for 256 characters). The two
  // calls differ just in the sixth argument: 5 is accepted, 4 is refused with the message.
  EXPECT_TRUE(check(255, text, 0, 0, 0, 5, 0));
  EXPECT_FALSE(check(255, text, 0, 0, 0, 4, 0));
  EXPECT_STREQ(text, "Wrong API version");
  // The buffer is filled beforehand so that the comparison proves the call wrote the name. Index 1
  // is past the library's one instrument: the call fails and empties the buffer, so no old name
  // stays in it.
  std::strcpy(text, "left");
  EXPECT_TRUE(name(0, 255, text));
  EXPECT_STREQ(text, "draw");
  EXPECT_FALSE(name(1, 255, text));
  EXPECT_STREQ(text, "");
  vgr::TIcon small = nullptr, large = nullptr;
  DWORD flags = 0;
  char description[256] = "";
  // Names too are passed with their highest index: 3 for the four letters of "draw", 4 for
  // "draws".
  ASSERT_TRUE(info(3, "draw", &small, &large, &flags, 255, description));
  EXPECT_EQ(flags, 0x2001810u);
  EXPECT_EQ(w32::Cp1250ToUtf8(description), "Vektorový zobrazovač s možností animací obrázků");
  EXPECT_NE(small, nullptr);
  EXPECT_NE(large, nullptr);
  EXPECT_NE(small, large);
  EXPECT_FALSE(info(4, "draws", &small, &large, &flags, 255, description));
  // Starts at a value other than the expected 0, so the check below shows that the call really set
  // it.
  qk::BYTE flag = 9;
  dll(255, text, &small, &large, &flag);
  EXPECT_EQ(w32::Cp1250ToUtf8(text), "Vektorová kresba");
  EXPECT_EQ(flag, 0);
  ::dlclose(lib);
}

TEST_F(DrawInstrument, TheSectionCompilesAndWritesBackTheSameText) {
  const std::string app = App(Joined(kDrawSection, "    "));
  {
    // The block ends this compiler and its instruments before WriteBack compiles the same text
    // again.
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(app, true)) << c.FirstMessage();
    ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
    vi_cnvs::CDraw* d = Draw(c);
    ASSERT_NE(d, nullptr);
    // Counts the objects at the top level: twelve shapes and the group. Statements such as ink and
    // solid_paper set attributes for what follows and are not objects, and the group's members are
    // counted in the group.
    EXPECT_EQ(d->Objects.count, 13u);
    EXPECT_EQ(d->Background, 0x007F7Fu);  // the palette's yellow
    EXPECT_EQ(d->BlinkRate, vi_cnvs::kBlinkQuick);
    EXPECT_EQ(d->DrawWidth, 300);
    EXPECT_FLOAT_EQ(d->ZoomX, 1.0f);
    ASSERT_NE(d->ExpressionEntries, nullptr);
    EXPECT_EQ(d->ExpressionEntries->count, 2u);
    ASSERT_NE(d->ColorTable, nullptr);
    EXPECT_EQ(d->ColorTable->count, 2u);
    EXPECT_STREQ(d->InspectorSettings, "grid");
    EXPECT_TRUE(d->HasSelectable);
    // The group with its members relative to its origin, the nested one
    // among them.
    auto* valve = static_cast<vi_cnvso::CDrawGroup*>(d->Objects.last);
    ASSERT_EQ(valve->Kind, vi_cnvso::kObjectGroup);
    // The line, the box_fill and the nested group; "ink calm" is no member, and the ellipse
    // belongs to the nested group.
    EXPECT_EQ(valve->Members.count, 3u);
    vcore::TRect r;
    // The members start at 0, 0 of the group, so bounds that begin at 200, 100 show that GetBounds
    // answers in the drawing's coordinates and not relative to the origin.
    valve->GetBounds(r);
    EXPECT_EQ(r.x, 200);
    EXPECT_EQ(r.y, 100);
  }
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(app);
  ASSERT_TRUE(trip.Ok) << trip.Message;
  // Equality of the two passes alone would also hold for a writer that loses the same statement
  // both times, so the first text is compared with the fixture as well.
  EXPECT_EQ(trip.First, trip.Second);
  EXPECT_EQ(WrittenDrawSection(trip.First), kDrawSection) << trip.First;
}

TEST_F(DrawInstrument, TheSectionsEdgeCases) {
  // draw_size before position is overwritten, after it stays; zoomable
  // alone takes the instrument's size.
  const struct {
    std::string body;
    int width, height;
    float zoom;
  } sizes[] = {
      {"    zoomable;\n", 300, 200, 1.0f},
      {"    zoomable;\n    draw_size = 150, 100;\n", 150, 100, 2.0f},
  };
  for (const auto& k : sizes) {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(App(k.body), true)) << c.FirstMessage();
    vi_cnvs::CDraw* d = Draw(c);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DrawWidth, k.width) << k.body;
    EXPECT_EQ(d->DrawHeight, k.height) << k.body;
    // The zoom is the instrument's size over the drawing's: 300 / 150 = 2 in the second case, and
    // 300 / 300 = 1 when zoomable stands alone.
    EXPECT_FLOAT_EQ(d->ZoomX, k.zoom) << k.body;
  }
  {
    vi_basic_test::CSectionCompiler c;
    // Here draw_size comes first with 10, 10 and position then sets the width to 40. App cannot be
    // used for this, as it writes position before the body.
    const std::string app =
        "instrument\n  draw d;\n    draw_size = 10, 10;\n    position = 0, 0, 40, 30;\n  end_draw;\nend_instrument;\n";
    ASSERT_TRUE(c.Compile(app, true)) << c.FirstMessage();
    EXPECT_EQ(Draw(c)->DrawWidth, 40);
  }
  // A draw size given without zoomable is written back; none given,
  // none is written.
  for (const bool given : {true, false}) {
    vi_basic_test::CSectionCompiler c;
    // 250, 280 differs from the instrument's 300, 200 in both numbers, so the line found can only
    // come from the statement and not from a size taken over from position.
    ASSERT_TRUE(c.Compile(App(given ? "    draw_size = 250, 280;\n" : ""), true)) << c.FirstMessage();
    std::string written;
    ASSERT_TRUE(c.Write(written));
    const std::vector<std::string> lines = WrittenDrawSection(written);
    EXPECT_EQ(given ? 1 : 0, std::count(lines.begin(), lines.end(), "draw_size = 250, 280;")) << written;
    // The first check wants the exact line once; this one searches the whole text, so a draw_size
    // with other numbers would be noticed when none was given.
    EXPECT_EQ(given, written.find("draw_size") != std::string::npos) << written;
  }
  // An empty colors subsection writes nothing; one box_fill gives one
  // box of look 2.
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(App("    colors\n    end_colors;\n    drawing\n      box_fill 1, 2, 3, 4;\n    end;\n"), true))
        << c.FirstMessage();
    vi_cnvs::CDraw* d = Draw(c);
    ASSERT_EQ(d->Objects.count, 1u);
    auto* box = static_cast<vi_cnvso::CDrawObject*>(d->Objects.first);
    EXPECT_EQ(box->Kind, vi_cnvso::kObjectBox);
    EXPECT_EQ(box->Look, vi_cnvso::kLookFill);
    std::string written;
    ASSERT_TRUE(c.Write(written));
    // The scene panel in App has a colors section of its own, so the count must be taken in the
    // lines of the draw section and not in the whole text.
    const std::vector<std::string> lines = WrittenDrawSection(written);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "colors"), 0) << written;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "drawing"), 1) << written;
  }
}

TEST_F(DrawInstrument, APolylineCountByNameReadsBackAsTheCount) {
  // Unnamed, the count's name would be read as the object's name: the
  // writer puts an empty name block before it.
  const std::vector<std::string> section = {
      "drawing",        "  polyline {} corners,", "    0, 0,",  "    10, 0,", "    10, 10;",
      "  polygon Roof corners,", "    0, 0,",          "    10, 0,", "    5, 5;",  "end;",
  };
  // The constant stands in front of the application's variables, so the name corners is known when
  // the polyline's count is read.
  const std::string app = "const\n  corners = 3;\nend_const;\n" + App(Joined(section, "    "));
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(app);
  ASSERT_TRUE(trip.Ok) << trip.Message;
  // The name "corners" must come back as written, not as 3. The polygon needs no empty block: with
  // Roof before it, corners cannot be taken for the object's name.
  EXPECT_EQ(WrittenDrawSection(trip.First), section) << trip.First;
  EXPECT_EQ(trip.First, trip.Second);
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(app, true)) << c.FirstMessage();
  auto* first = static_cast<vi_cnvso::CDrawObject*>(Draw(c)->Objects.first);
  // The empty block gives an empty name, so the object did not take "corners" as its name.
  EXPECT_STREQ(first->GetName(), "");
}

TEST_F(DrawInstrument, ATextsLiveExpressionInEitherForm) {
  // The expression may follow the text after a colon or in braces. Both forms must end in the same
  // state: the fixed text stays 'Tank' and the expression is kept beside it.
  for (const char* form : {"'Tank' : 'level ' + 'high'", "'Tank' {'level ' + 'high'}"}) {
    vi_basic_test::CSectionCompiler c;
    const std::string body = std::string("    drawing\n      text 10, 20, ") + form +
                             ", font = 'Liberation Sans', 12, normal;\n    end;\n";
    ASSERT_TRUE(c.Compile(App(body), true)) << form << ": " << c.FirstMessage();
    ASSERT_TRUE(c.Errors.empty()) << form << ": " << c.FirstMessage();
    vi_cnvs::CDraw* d = Draw(c);
    ASSERT_EQ(d->Objects.count, 1u) << form;
    auto* text = static_cast<vi_cnvso::CDrawText*>(d->Objects.first);
    DWORD length = 0;
    // The text comes with its length, and the string is built from that length without relying on
    // a terminator.
    const char* chars = text->GetText(length);
    EXPECT_EQ(std::string(chars, length), "Tank") << form;
    ASSERT_NE(text->LiveExpression, nullptr) << form;
    char live[64] = "";
    // The expression is turned back into source through the instrument's own table, so the
    // comparison does not depend on which of the two forms was read.
    d->Table->GetExpressionText(text->LiveExpression, sizeof live - 1, live);
    EXPECT_STREQ(live, "'level ' + 'high'") << form;
  }
}

TEST_F(DrawInstrument, InstrumentsOfOneCompilerShareTheirConstantsFrame) {
  {
    vi_basic_test::CSectionCompiler c;
    // Two empty draw sections are enough: the instruments get their frame even without a drawing.
    const std::string two =
        "instrument\n  draw d;\n    position = 0, 0, 40, 30;\n  end_draw;\n"
        "  draw e;\n    position = 50, 0, 40, 30;\n  end_draw;\nend_instrument;\n";
    ASSERT_TRUE(c.Compile(two, true)) << c.FirstMessage();
    auto* d = Draw(c);
    auto* e = dynamic_cast<vi_cnvs::CDraw*>(c.Instrument("e"));
    ASSERT_TRUE(d && e);
    ASSERT_NE(d->ConstantsFrame, nullptr);
    EXPECT_EQ(d->ConstantsFrame, e->ConstantsFrame);
    // One reference for each instrument, d and e, though there is a single frame.
    EXPECT_EQ(d->ConstantsFrame->References, 2u);
    EXPECT_EQ(d->ConstantsFrame->PushCount, 0u);  // every push was popped
  }
  // Disposing one leaves the frame to the other; the last ends it and the
  // registry.
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App(""), true)) << c.FirstMessage();
  // These two are made by hand and not from a section, so that the test decides the order in which
  // they are ended and can look at the counts in between.
  auto* first = new vi_cnvs::CDraw;
  auto* second = new vi_cnvs::CDraw;
  for (vi_cnvs::CDraw* d : {first, second}) {
    // The compiler is set before the constants are registered, because it is what the instruments
    // have in common and what the sharing of the frame goes by.
    d->PCompiler = &c;
    d->InitInstrument();
    ASSERT_TRUE(d->RegisterObjectConstants());
  }
  vi_cnvs::CConstantsRegistry* registry = vi_cnvs::CConstantsRegistry::Current();
  ASSERT_NE(registry, nullptr);
  // Two instruments on one compiler: one frame, two users of the registry.
  EXPECT_EQ(registry->Frames.count, 1u);
  EXPECT_EQ(registry->Users, 2u);
  first->PushStackFrame(false);
  second->PushStackFrame(false);
  // The pushes of both instruments are counted in the one frame, so the count goes 1, 2 and back
  // to 0. Each push needs its own pop, whichever instrument made it.
  EXPECT_EQ(first->ConstantsFrame->PushCount, 2u);
  second->PopStackFrame();
  first->PopStackFrame();
  EXPECT_EQ(first->ConstantsFrame->PushCount, 0u);
  // Done gives back the instrument's reference to the frame and its use of the registry, so it
  // must come before delete; the counts below go from two to one.
  first->Done();
  delete first;
  EXPECT_EQ(registry->Frames.count, 1u);
  EXPECT_EQ(second->ConstantsFrame->References, 1u);
  second->Done();
  delete second;
  // The last Done has ended the registry, so the pointer taken above must not be read from here
  // on; the test asks Current again instead.
  EXPECT_EQ(vi_cnvs::CConstantsRegistry::Current(), nullptr);
}

// The procedures the class describes, with their parameter names.
class CProcedureList : public qk_desc::CProcedureEnumerator {
 public:
  std::vector<std::string> Events;
  void EnumeratedSignature2(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature, DWORD namesHigh,
                            const char* names, const vdstr::TDStringA*, void*) override {
    // Procedures that are not events are passed over. The next test also drops events whose
    // signature neither starts with OnBlink nor contains Object or Modal, so the expected lists
    // need not name the other events an instrument may have.
    if (qk_desc::PEKSetToPEK(kinds) != qk_desc::pekEvent) return;
    // Signature and names come with a highest index, and StrLength finds the length within that
    // bound, so a text that fills its buffer without a terminator is read correctly too.
    const std::string s(signature, rtbase::StrLength(sigHigh, signature));
    if (s.rfind("OnBlink", 0) != 0 && s.find("Object") == std::string::npos && s.find("Modal") == std::string::npos)
      return;
    // A row is the signature, a space, the parameter names and " *" when the section has a body
    // for the event, as in "OnBlink#l BlinkOn *".
    Events.push_back(s + " " + std::string(names, rtbase::StrLength(namesHigh, names)) + (implemented ? " *" : ""));
  }
};

// The inspector's rows: keyword and hint.
class CRuleList : public qk_vinst::IRuleReceiver {
 public:
  std::vector<std::string> Rows;
  // The panes handed over, ended here as the inspector ends them.
  std::vector<view::CView*> Panes;
  // The receiver owns the panes it was handed: each needs Done before its memory is freed.
  ~CRuleList() override {
    for (view::CView* p : Panes) {
      p->Done();
      delete p;
    }
  }
  void Rule(qk_desc::TSyntaxToken token, DWORD, DWORD textHigh, const char* text, DWORD hintHigh, const char* hint,
            std::uint64_t, qk_desc::TExclusiveAttributes, DWORD, const char*, view::CView* pane) override {
    // The pane is kept before the token is looked at; with the order turned round, a pane that
    // comes with a row left out below would not be ended.
    if (pane) Panes.push_back(pane);
    if (token != qk_desc::stKeyword && token != qk_desc::stTabPane && token != qk_desc::stSheetPane) return;
    Rows.push_back(std::string(text, rtbase::StrLength(textHigh, text)) + ": " +
                   w32::Cp1250ToUtf8(std::string(hint, rtbase::StrLength(hintHigh, hint))));
  }
};

TEST_F(DrawInstrument, EventProceduresAndInspectorRows) {
  vi_basic_test::CSectionCompiler c;
  const std::string body =
      "    procedure OnBlink(BlinkOn : boolean);\n    begin\n    end_procedure;\n";
  ASSERT_TRUE(c.Compile(App(body), true)) << c.FirstMessage();
  ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
  vi_cnvs::CDraw* d = Draw(c);
  ASSERT_NE(d, nullptr);
  // The section defines OnBlink, so its slot holds a method id; the next slot has no procedure and
  // keeps kNoMethodId.
  EXPECT_NE(d->EventIds[0], vi_cnvs::kNoMethodId);
  EXPECT_EQ(d->EventIds[1], vi_cnvs::kNoMethodId);
  CProcedureList events;
  // With both flags the four events are listed and just the defined one carries the star. The
  // second list, made without dpUnimplementedEvents, holds OnBlink alone.
  d->DescribeProcedures(qk_vinst::dpEvents | qk_vinst::dpUnimplementedEvents, &events);
  EXPECT_EQ(events.Events, (std::vector<std::string>{"OnBlink#l BlinkOn *", "OnObjectSelect#Cl ObjectHandle Selected",
                                                     "OnObjectClick#C#l ObjectHandle", "OnModalMouseMove#II MouseX MouseY"}));
  CProcedureList defined;
  d->DescribeProcedures(qk_vinst::dpEvents, &defined);
  EXPECT_EQ(defined.Events, (std::vector<std::string>{"OnBlink#l BlinkOn *"}));

  // Declared after the compiler and so destroyed before it: the panes are ended while the
  // instrument they were made for still exists.
  CRuleList rows;
  qk_vinst::CInspectorEnumerator inspector;
  inspector.Init(&rows);
  d->DescribeProperties(qk_vinst::kFirstClassPart, &inspector);
  EXPECT_EQ(rows.Rows, (std::vector<std::string>{
                           "transparent: Objekt bez pozadí",
                           "zoomable: Vyplnit obrázkem plochu přístroje",
                           "color: Pozadí",
                           "draw_size: Skutečná velikost obrázku",
                           "blink: Podmínka pro blikání",
                           "blink_rate: Frekvence blikání",
                           "expressions: Sekce obsahuje výrazy, které jsou během aktivace vyhodnocovány",
                           "colors: Sekce obsahuje barvy a výrazy, které jsou během aktivace vyhodnocovány",
                           "drawing: Kresba",
                       }));
  // The file a drawing depends on: only the library of embedded content.
  char file[261] = "unchanged";
  // The answer goes into an untyped buffer, hence the cast. Without embedded content the call must
  // fail and leave the buffer alone, which its starting text shows.
  EXPECT_FALSE(d->GetInstrumentInfo(0, 0, sizeof file, *reinterpret_cast<qk::BYTE*>(file)));
  EXPECT_STREQ(file, "unchanged");
  // The flag and the names are set by hand because compiling an embedded_content statement would
  // need a real library file; without one it fails, as the bad sections below show.
  d->ContentFlags |= vi_cnvs::kContentEmbedded;
  std::strcpy(d->EmbeddedFile, "lib/pumps.lib");
  // There is one file to report, at index 0; index 1 fails even with embedded content.
  EXPECT_FALSE(d->GetInstrumentInfo(0, 1, sizeof file, *reinterpret_cast<qk::BYTE*>(file)));
  EXPECT_TRUE(d->GetInstrumentInfo(0, 0, sizeof file, *reinterpret_cast<qk::BYTE*>(file)));
  EXPECT_STREQ(file, "lib/pumps.lib");
  // Written back, the reference takes the drawing's place.
  std::strcpy(d->EmbeddedItem, "Pump");
  std::string written;
  ASSERT_TRUE(c.Write(written));
  const std::vector<std::string> lines = WrittenDrawSection(written);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "embedded_content = 'lib/pumps.lib', 'Pump';"), 1) << written;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "drawing"), 0) << written;
  // The flag was set without any library behind it, so it is taken back before the compiler and
  // its instrument are ended.
  d->ContentFlags &= ~vi_cnvs::kContentEmbedded;
}

TEST_F(DrawInstrument, ADrawingDroppedForTheDrawClassIsInserted) {
  qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager();
  ASSERT_NE(manager, nullptr);
  const qk::INT drawClass = manager->FindClass(3, "draw");
  ASSERT_GE(drawClass, 0);
  // The kept drawing of every kind as the dropped source.
  vi_cnvso::CDrawingView source;
  {
    std::FILE* f = std::fopen((std::string(QK_TEST_DATA_DIR) + "/drawings/every_kind.vd").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes file(4096);
    // The vector is cut to the number of bytes read, so the stream ends where the file does. The
    // buffer takes 4096 bytes; a larger drawing would need a larger one here.
    file.resize(std::fread(file.data(), 1, file.size(), f));
    std::fclose(f);
    vstream::CMemoryStream s;
    s.Init(file.data(), std::uint32_t(file.size()));
    // The header is checked first and the drawing is then read from the same stream.
    ASSERT_TRUE(source.CheckHeader(&s));
    ASSERT_TRUE(source.ReadDrawing(&s, vi_cnvso::kVersionCurrent));
  }
  const struct {
    qk::INT classHandle;
    BYTE acceptsDrop;
    DWORD inserted;
  } cases[] = {{drawClass, 1, 1}, {drawClass + 1, 1, 0}, {drawClass, 0, 0}};
  // One case fits and two each break one condition: a class handle that is not the draw class, and
  // a target that does not accept drops.
  for (const auto& k : cases) {
    vi_cnvso::CDrawingView target;
    target.AcceptsDrop = k.acceptsDrop;
    vi_cnvso::TDrawingDrop drop;
    drop.ClassHandle = k.classHandle;
    drop.Source = &source;
    // The whole source comes in as one group, which is why the target holds 1 object afterwards
    // however many the file has.
    drop.AsGroup = 1;
    vcore::TEvent event;
    event.Kind = vi_cnvso::kDropEventKind;
    event.Info = vi_cnvso::kDropCommand;
    // The event carries the drop point in two fields, x in Code and y in Y; the inserted group's
    // origin must be that point, 30, 40.
    event.Code = 30;  // x
    event.Y = 40;
    event.Data = &drop;
    target.ReceiveEvent(&event);
    EXPECT_EQ(target.Objects.count, k.inserted) << k.classHandle;
    EXPECT_EQ(drop.Receiver, k.inserted ? &target : nullptr);
    // Receiver and Pending tell the sender how the drop ended: taken gives the target and 0, not
    // taken leaves null and 1.
    EXPECT_EQ(drop.Pending, k.inserted ? 0 : 1);
    // A target that accepts drops stops the event even when the class is wrong and nothing is
    // inserted. For a target that does not accept them the event is left unchecked.
    if (k.acceptsDrop) {
      EXPECT_EQ(event.Kind, 0u);  // stopped
    }
    if (k.inserted) {
      vi_cnvso::TDrawPoint p;
      static_cast<vi_cnvso::CDrawObject*>(target.Objects.first)->GetOrigin(p);
      EXPECT_EQ(p.x, 30);
      EXPECT_EQ(p.y, 40);
    }
    target.Clear();
  }
  // Cleared after the loop, since the cases all drop this same source.
  source.Clear();
}

TEST_F(DrawInstrument, BadSectionsGiveTheirMessages) {
  // An empty message marks the case in which compiling goes on. A drawing and embedded_content
  // exclude each other in both orders, but with different messages: after a drawing an identifier
  // is expected, after embedded_content the keyword drawing is unknown.
  const struct {
    const char* body;
    std::string message;
  } cases[] = {
      {"    12;\n", "Očekáván identifikátor"},
      {"    shape = 1;\n", "Neznámé klíčové slovo"},
      {"    drawing\n      box 1, 2, 3, 4;\n    end;\n    embedded_content = 'a.lib', 'b';\n", "Očekáván identifikátor"},
      {"    embedded_content = 'a.lib', 'b';\n", "Neplatný nebo poškozený soubor knihovny."},
      {"    embedded_content = 'a.lib', 'b';\n    drawing\n    end;\n", "Neznámé klíčové slovo"},
      {"    drawing\n      box 1, 2, 3, 4;\n", "Sekce 'drawing' není uzavřena, očekáváno 'end'"},
      {"    drawing\n      blob 1, 2;\n    end;\n", "Neznámé klíčové slovo"},
      {"    drawing\n      ink nowhere;\n    end;\n", "Neexistující barva (nowhere)"},
      {"    drawing\n      polyline 1, 5, 5;\n    end;\n", "Méně jak 2 body nejsou povoleny"},
      {"    drawing\n      group 1, 2;\n        box 1, 2, 3;\n      end;\n    end;\n", "Očekávána ,"},
      {"    expressions\n      a = ;\n    end_expressions;\n", "Sekce není úplná"},
      {"    expressions\n      a = 1;\n      a = 2;\n    end_expressions;\n", "Sekce není úplná"},
      {"    colors\n      c = red change_color x >, blue; end;\n    end_colors;\n", "Sekce není úplná"},
      {"    blink_rate = often;\n    color = red;\n", ""},
  };
  for (const auto& k : cases) {
    vi_basic_test::CSectionCompiler c;
    const bool ok = c.Compile(App(k.body), true);
    if (k.message.empty()) {
      // A simple statement's fault is a compile error; the next statement
      // is read.
      ASSERT_EQ(c.Errors.size(), 1u) << k.body;
      vi_cnvs::CDraw* d = Draw(c);
      ASSERT_NE(d, nullptr);
      // The colour statement after the faulty blink_rate was still read: 0x00007F is the palette's
      // red, with red in the lowest byte.
      EXPECT_EQ(d->Background, 0x00007Fu);
      continue;
    }
    // A fault may show as a failed Compile or as an entry in Errors, so either one is accepted
    // here.
    EXPECT_FALSE(ok && c.Errors.empty()) << k.body;
    std::string all;
    // The messages are joined from both places and searched for the expected one, so a case does
    // not depend on which of them reports it. The bar keeps two neighbouring messages from forming
    // a match together.
    for (const std::string& e : c.Errors) all += e + "|";
    all += w32::Cp1250ToUtf8(c.Error.Message);
    EXPECT_NE(all.find(k.message), std::string::npos) << k.body << ": " << all;
  }
}

// The names, flags and comments of an instrument's tables, in order.
std::vector<std::string> TableRows(vi_cnvs::CDraw* d) {
  // One text row per entry, expressions first and then colours, so that two instruments' tables
  // can be compared as plain lists. An instrument without tables gives no rows.
  std::vector<std::string> rows;
  if (d->ExpressionEntries)
    for (vlist::CListElem* l = d->ExpressionEntries->first; l; l = l->next) {
      auto* e = static_cast<vi_cnvs::CDrawExpressionEntry*>(l);
      char name[128] = "", comment[128] = "";
      // An expression's name and comment belong to its variable and not to the entry. If no
      // variable is found, both stay empty and the row still appears. Colours carry theirs in the
      // entry.
      if (qk_expr::CDataElement* variable = d->ResolveVariable(e)) {
        variable->GetId(127, name);
        variable->GetComment(127, comment);
      }
      rows.push_back(std::string("e ") + name + " " + std::to_string(e->Flags) + " " + w32::Cp1250ToUtf8(comment));
    }
  if (d->ColorTable)
    for (vlist::CListElem* l = d->ColorTable->first; l; l = l->next) {
      auto* e = static_cast<vi_cnvs::CDrawColorEntry*>(l);
      // The design colour is written as a decimal number: 0x00007F gives 127 and 0x007F00 gives
      // 32512.
      rows.push_back(std::string("c ") + e->Name + " " + std::to_string(e->Flags) + " " + w32::Cp1250ToUtf8(e->Comment) +
                     " " + std::to_string(e->Record.Design) + (e->Record.HasNoChanges() ? "" : " changes"));
    }
  return rows;
}

Bytes Chunks(vi_cnvs::CDraw* d) {
  // The order matters: the chunks stand one behind the other in the stream and are read in this
  // order, expressions before colours.
  vstream::CMemoryStream s;
  EXPECT_TRUE(d->WriteExpressionChunk(s));
  EXPECT_TRUE(d->WriteColorChunk(s));
  return Bytes(s.Data(), s.Data() + s.Size());
}

// A string in a chunk is its length in four bytes, lowest first, and then the characters without a
// terminator: "calm" becomes 4, 0, 0, 0, c, a, l, m.
void PutString(Bytes& b, const std::string& text) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(text.size() >> (8 * i)));
  b.insert(b.end(), text.begin(), text.end());
}

// A chunk is four tag characters, a version byte of 0, the length of the entries in four bytes,
// lowest first, and the entries: 9 bytes before the first entry.
void PutChunk(Bytes& b, const char* tag, const Bytes& entries) {
  b.insert(b.end(), tag, tag + 4);
  b.push_back(0);
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(entries.size() >> (8 * i)));
  b.insert(b.end(), entries.begin(), entries.end());
}

TEST_F(DrawInstrument, TheHiddenDataChunksCarryBothTables) {
  const std::string tables = Joined(std::vector<std::string>(kDrawSection.begin() + 6, kDrawSection.begin() + 17), "    ");
  vi_basic_test::CSectionCompiler source;
  ASSERT_TRUE(source.Compile(App(tables), true)) << source.FirstMessage();
  vi_cnvs::CDraw* from = Draw(source);
  ASSERT_NE(from, nullptr);
  const Bytes chunks = Chunks(from);
  // Two chunks without entries would take 2 * 9 = 18 bytes, so more than that means there is
  // content.
  ASSERT_GT(chunks.size(), 18u);
  // The chunks are kept (the first byte: the chunks' fuzz target's current
  // version), as the fuzz target's seed and as their golden.
  {
    Bytes kept = {3};
    kept.insert(kept.end(), chunks.begin(), chunks.end());
    const std::string file = std::string(QK_TEST_DATA_DIR) + "/fuzz/vi_cnvs_chunks/both_tables";
    // When goldens are updated the file is written first and then read back by the same check as
    // in a normal run.
    if (UpdateGoldens()) {
      std::FILE* f = std::fopen(file.c_str(), "wb");
      ASSERT_NE(f, nullptr) << file;
      std::fwrite(kept.data(), 1, kept.size(), f);
      std::fclose(f);
    }
    // The buffer has 16 bytes more than expected, so a stored file that is too long gives a longer
    // vector and fails the comparison instead of being cut to fit.
    Bytes stored(kept.size() + 16);
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr) << "missing " << file;
    stored.resize(std::fread(stored.data(), 1, stored.size(), f));
    std::fclose(f);
    EXPECT_EQ(stored, kept);
  }
  // The length 5 is given because the version byte is 0 and would otherwise end the string after
  // the tag.
  EXPECT_EQ(std::string(chunks.begin(), chunks.begin() + 5), std::string(".EXP\0", 5));
  const std::vector<std::string> rows = {"e half 0 Polovina hladiny", "e wide 0 ", "c alarm 0 Barva poplachu 127 changes",
                                         "c calm 0  32512"};
  EXPECT_EQ(TableRows(from), rows);

  // Read into an instrument without tables: the same rows, the stream at
  // the end, and the same bytes written again.
  vi_basic_test::CSectionCompiler target;
  ASSERT_TRUE(target.Compile(App(""), true)) << target.FirstMessage();
  vi_cnvs::CDraw* to = Draw(target);
  ASSERT_NE(to, nullptr);
  EXPECT_TRUE(Chunks(to).empty());  // no entries, no chunks
  vstream::CMemoryStream s;
  s.Init(chunks.data(), std::uint32_t(chunks.size()));
  // Each reader stops right behind its own chunk, so the second finds its tag where the first left
  // the stream, and the end is reached exactly.
  ASSERT_TRUE(to->ReadExpressionChunk(s, vi_cnvso::kVersionCurrent));
  ASSERT_TRUE(to->ReadColorChunk(s, vi_cnvso::kVersionCurrent));
  EXPECT_EQ(s.GetPos(), s.Size());
  EXPECT_EQ(TableRows(to), rows);
  EXPECT_EQ(Chunks(to), chunks);

  // Absent chunks leave the stream where it was: another tag, an older
  // version, fewer than five bytes.
  s.Init(chunks.data(), std::uint32_t(chunks.size()));
  // The stream stands at ".EXP", so the colour reader finds no chunk of its own and puts the
  // position back. It has still emptied the colour table by then: of the four rows the two
  // expressions remain.
  EXPECT_TRUE(to->ReadColorChunk(s, vi_cnvso::kVersionCurrent));
  EXPECT_EQ(s.GetPos(), 0u);
  EXPECT_TRUE(TableRows(to).size() == 2);  // the colours were discarded first
  EXPECT_TRUE(to->ReadExpressionChunk(s, 0x30001));
  EXPECT_EQ(s.GetPos(), 0u);

  // Length 0 is an empty table; a length beyond the bytes fails.
  Bytes empty;
  PutChunk(empty, ".EXP", {});
  s.Init(empty.data(), std::uint32_t(empty.size()));
  EXPECT_TRUE(to->ReadExpressionChunk(s, vi_cnvso::kVersionCurrent));
  EXPECT_EQ(s.GetPos(), s.Size());
  EXPECT_TRUE(TableRows(to).empty());
  // Twelve bytes hold the 9 of the header and 3 of the entries, while the length in the header
  // promises far more.
  Bytes cut(chunks.begin(), chunks.begin() + 12);
  s.Init(cut.data(), std::uint32_t(cut.size()));
  EXPECT_FALSE(to->ReadExpressionChunk(s, vi_cnvso::kVersionCurrent));
  EXPECT_LE(s.GetPos(), s.Size());

  // A name twice: the second entry is dropped whole, reading goes on.
  Bytes twice;
  // An expression entry is name, four bytes of flags, expression text and comment. The second "a"
  // has to be read to its end before it is dropped; otherwise "b" would start in the wrong place.
  for (const char* text : {"1 + 2", "level"}) {
    PutString(twice, "a");
    twice.insert(twice.end(), {0, 0, 0, 0});
    PutString(twice, text);
    PutString(twice, "");
  }
  PutString(twice, "b");
  twice.insert(twice.end(), {0, 0, 0, 0});
  PutString(twice, "x");
  PutString(twice, "");
  Bytes chunk;
  PutChunk(chunk, ".EXP", twice);
  s.Init(chunk.data(), std::uint32_t(chunk.size()));
  EXPECT_TRUE(to->ReadExpressionChunk(s, vi_cnvso::kVersionCurrent));
  EXPECT_EQ(TableRows(to), (std::vector<std::string>{"e a 0 ", "e b 0 "}));
  auto* a = static_cast<vi_cnvs::CDrawExpressionEntry*>(to->ExpressionEntries->first);
  char text[64] = "";
  to->Table->GetExpressionText(a->Expression, sizeof text - 1, text);
  EXPECT_STREQ(text, "1 + 2");  // the first entry's expression

  // With embedded content a library colour named as the source's keeps
  // the source's colour and takes the library's comment.
  from->ContentFlags |= vi_cnvs::kContentEmbedded;
  auto* calm = static_cast<vi_cnvs::CDrawColorEntry*>(from->ColorTable->last);
  Bytes library;
  PutString(library, "calm");
  library.insert(library.end(), {1, 0, 0, 0});
  PutString(library, "z knihovny");
  {
    vstream::CMemoryStream record;
    vi_cnvso::CColorRecord red;
    red.Design = 0x0000FF;
    // The record's bytes come from its own writer, so the hand-made entry follows the record's
    // format without repeating it here.
    ASSERT_TRUE(red.WriteStream(record, from, true));
    library.insert(library.end(), record.Data(), record.Data() + record.Size());
  }
  Bytes merge;
  PutChunk(merge, ".CLR", library);
  s.Init(merge.data(), std::uint32_t(merge.size()));
  ASSERT_TRUE(from->ReadColorChunk(s, vi_cnvso::kVersionCurrent));
  EXPECT_EQ(from->ColorTable->count, 2u);
  EXPECT_STREQ(calm->Comment, "z knihovny");
  // Still the source's green; the library's red 0x0000FF was read but not taken over.
  EXPECT_EQ(calm->Record.Design, 0x007F00u);

  // A name the table does not hold.
  char err[64] = "";
  vi_cnvso::CColorRecord target2;
  EXPECT_FALSE(from->CopyTableColorByName(5, "x", &target2, sizeof err - 1, err));
  EXPECT_EQ(w32::Cp1250ToUtf8(err), "Neexistující barva (x)");
}

TEST_F(DrawInstrument, ColourCommentsAreReadWithTheChunksReadingBoundAndWrittenWithItsWritingBound) {
  vi_basic_test::CSectionCompiler target;
  ASSERT_TRUE(target.Compile(App(""), true)) << target.FirstMessage();
  vi_cnvs::CDraw* to = Draw(target);
  ASSERT_NE(to, nullptr);
  vstream::CMemoryStream record;
  vi_cnvso::CColorRecord green;
  green.Design = 0x00FF00;
  // One record is written once and its bytes are used for the three entries, which also gives the
  // record size for the walk through the output below.
  ASSERT_TRUE(green.WriteStream(record, to, true));
  // Comments of 300, 3000 and 5000 characters: each is kept up to the
  // reading bound (4095 characters and a terminator), and written back up
  // to the writing bound (a full string of highest index 511).
  const struct {
    std::size_t length, kept, written;
  } cases[] = {{300, 300, 300}, {3000, 3000, 512}, {5000, 4095, 512}};
  Bytes entries;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    PutString(entries, "c" + std::to_string(i));
    entries.insert(entries.end(), {0, 0, 0, 0});
    // A different letter for each entry, so a comment that ran over into its neighbour would show
    // in the comparison.
    PutString(entries, std::string(cases[i].length, char('a' + i)));
    entries.insert(entries.end(), record.Data(), record.Data() + record.Size());
  }
  Bytes chunk;
  PutChunk(chunk, ".CLR", entries);
  vstream::CMemoryStream s;
  s.Init(chunk.data(), std::uint32_t(chunk.size()));
  ASSERT_TRUE(to->ReadColorChunk(s, vi_cnvso::kVersionCurrent));
  // The 905 characters of the third comment beyond the bound must be skipped, not left in the
  // stream; the record after them would otherwise be read out of the comment's text.
  EXPECT_EQ(s.GetPos(), s.Size());
  ASSERT_NE(to->ColorTable, nullptr);
  ASSERT_EQ(to->ColorTable->count, std::size(cases));
  std::size_t i = 0;
  for (vlist::CListElem* l = to->ColorTable->first; l; l = l->next, ++i) {
    auto* e = static_cast<vi_cnvs::CDrawColorEntry*>(l);
    EXPECT_EQ(std::string(e->Comment, rtbase::StrLength(vi_cnvs::kColorCommentHigh, e->Comment)),
              std::string(cases[i].kept, char('a' + i)))
        << e->Name;
  }

  // Written again and read by the chunk's layout: name, flags, comment.
  vstream::CMemoryStream out;
  ASSERT_TRUE(to->WriteColorChunk(out));
  const Bytes written(out.Data(), out.Data() + out.Size());
  // The entries are walked by hand here, since the reader's own bounds would hide how much the
  // writer put out.
  std::size_t at = 9;  // tag, version byte, length word
  const auto word = [&] {
    EXPECT_LE(at + 4, written.size());
    // EXPECT_LE notes the failure but does not stop, so this line keeps the four reads below
    // inside the vector.
    if (at + 4 > written.size()) return std::uint32_t(0);
    // The highest byte is widened before its shift: as an int, a value of 128 or more moved by 24
    // would reach the sign bit.
    const std::uint32_t w = written[at] | written[at + 1] << 8 | written[at + 2] << 16 | std::uint32_t(written[at + 3]) << 24;
    at += 4;
    return w;
  };
  for (i = 0; i < std::size(cases); ++i) {
    // word() moves the position past the length itself before the length is added, since the right
    // side of += is evaluated first. The position then stands behind the name.
    at += word();  // the name
    word();        // the flags
    const std::uint32_t length = word();
    EXPECT_EQ(length, cases[i].written) << "entry " << i;
    at += length + record.Size();
  }
  // Ending exactly on the last byte shows that the lengths and records add up and nothing follows
  // the third entry.
  EXPECT_EQ(at, written.size());
}

using vi_cnvs_test::PaintInstrument;

TEST_F(DrawInstrument, TheLooksPaintZoomed) {
  // Pattern and gradient papers, dashed and wide pens, shadows and a
  // filled text, at zoom 1 and 1.5.
  const std::string drawing =
      "    drawing\n"
      "      pen_style dash;\n"
      "      pen_width 2;\n"
      "      pattern_paper red : yellow : dot50;\n"
      "      box_border 5, 5, 60, 40;\n"
      "      fill\n        direction right;\n        color blue;\n        color white;\n      end;\n"
      "      ellipse_fill 110, 25, 35, 20;\n"
      "      pen_style full;\n"
      "      shade white : black;\n"
      "      frame_border 150, 5, 40, 40, 4;\n"
      "      polyline 4,\n        5, 60,\n        40, 90,\n        70, 60,\n        100, 90;\n"
      "      textcolor green;\n"
      "      fill\n        direction down;\n        color red;\n        color blue;\n      end;\n"
      "      text_fill 110, 60, \n        'Zoom' , \n        font = 'Liberation Sans', 20, bold;\n"
      "    end;\n";
  // The drawing is 200 by 100 both times; the instrument is 200 by 100 and then 300 by 150, which
  // gives zoom 1 and 1.5.
  for (const auto& [size, name] : {std::pair<int, const char*>{200, "draw_looks_zoom_1"}, {300, "draw_looks_zoom_1_5"}}) {
    vi_basic_test::CSectionCompiler c;
    const std::string app = "instrument\n  draw d;\n    position = 0, 0, " + std::to_string(size) + ", " +
                            std::to_string(size / 2) + ";\n    zoomable;\n    draw_size = 200, 100;\n" + drawing +
                            "  end_draw;\nend_instrument;\n";
    ASSERT_TRUE(c.Compile(app, true)) << c.FirstMessage();
    ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
    vi_cnvs::CDraw* d = Draw(c);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->ZoomX, float(size) / 200.0f);
    ExpectGolden(name, PaintInstrument(d), vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  }
  // What a paint sets in the graphics context is not the next drawing's
  // default: a drawing of default attributes compiled and painted after
  // these paints as it did before them.
  auto plain = [] {
    // This drawing sets no pen, paper or shade, so a setting left over from an earlier paint would
    // change its picture.
    vi_basic_test::CSectionCompiler c;
    const std::string app =
        "instrument\n  draw d;\n    position = 0, 0, 60, 40;\n    drawing\n"
        "      box_border 5, 5, 40, 20;\n      text 5, 25, 'A', font = 'Liberation Sans', 10, normal;\n"
        "    end;\n  end_draw;\nend_instrument;\n";
    EXPECT_TRUE(c.Compile(app, true)) << c.FirstMessage();
    return PaintInstrument(Draw(c));
  };
  const QImage before = plain();
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile("instrument\n  draw d;\n    position = 0, 0, 200, 100;\n" + drawing +
                          "  end_draw;\nend_instrument;\n", true));
    PaintInstrument(Draw(c));
  }
  // No difference is allowed here, unlike in the golden comparisons, because both pictures come
  // from the same process and fonts.
  EXPECT_TRUE(vtest::SameImage(plain(), before, 0, 0.0, nullptr));
}

TEST_F(DrawInstrument, TheDrawingPaintsInDesignAndRunTimeColours) {
  // Not transparent, so that the picture shows the background.
  std::vector<std::string> section(kDrawSection.begin() + 1, kDrawSection.end());
  section.erase(section.begin() + 3);  // no blink
  const std::string app = App(Joined(section, "    "));
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(app, true)) << c.FirstMessage();
    vi_cnvs::CDraw* d = Draw(c);
    ASSERT_NE(d, nullptr);
    const QImage design = PaintInstrument(d);
    ExpectGolden("draw_design_colours", design, vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
    // The point lies on the line from 10, 20 to 110, 20.
    EXPECT_EQ(design.pixel(50, 20), qRgb(127, 0, 0));     // the pipe in the alarm colour's design red
    // The tank starts at y 70 and is 40 high in the design picture, so y 105 is still inside; its
    // expression for the height has no effect yet.
    EXPECT_EQ(design.pixel(85, 105), qRgb(0, 128, 255));  // the tank 40 high
  }
  ASSERT_TRUE(vi_basic_test::RunText(*Host(), "draw_run", app)) << Host()->Error;
  qk_vinst::CInstrument* scene = Host()->TopInstrument("scene");
  ASSERT_NE(scene, nullptr);
  auto* d = dynamic_cast<vi_cnvs::CDraw*>(vi_basic_test::FindInstrument(scene, "d"));
  ASSERT_NE(d, nullptr);
  // The expression variables hold their values after the start.
  ASSERT_NE(d->ExpressionEntries, nullptr);
  std::vector<double> values;
  for (vlist::CListElem* l = d->ExpressionEntries->first; l; l = l->next) {
    auto* e = static_cast<vi_cnvs::CDrawExpressionEntry*>(l);
    ASSERT_NE(e->Variable, nullptr);
    qk_def::TValue v{};
    // The value is fetched into v, turned into a number and ended again; DoneValue must come after
    // the conversion.
    ASSERT_TRUE(e->Variable->GetValueIndex(v, 0, 0, d));
    values.push_back(qk_def::ValueToLongReal(v, 0));
    qk_def::DoneValue(&v);
  }
  // half = 60 / 2 = 30 and wide = 1.5 * 10 = 15, in the order of the table.
  EXPECT_EQ(values, (std::vector<double>{30.0, 15.0}));
  // Every object of the drawing section has its handle while it runs, the
  // group's members too.
  DWORD handles = 0;
  // A std::function, because the lambda calls itself for a group's members and needs a name it can
  // capture. A failed ASSERT leaves just the current call, and the total below then falls short.
  std::function<void(vlist::CBList&)> check = [&](vlist::CBList& list) {
    for (vlist::CBListElem* e = list.first; e; e = e->next) {
      auto* o = static_cast<vi_cnvso::CDrawObject*>(e);
      ASSERT_NE(o->Handle, vi_cnvso::kNoObjectHandle);
      EXPECT_EQ(d->GetObjectByHandle(o->Handle), o);
      EXPECT_TRUE(o->Flags & vi_cnvso::kObjectDeclared);
      ++handles;
      if (o->Kind == vi_cnvso::kObjectGroup) check(static_cast<vi_cnvso::CDrawGroup*>(o)->Members);
    }
  };
  check(d->Objects);
  // The 13 objects at the top, the 3 members of the group and the ellipse in the nested group.
  EXPECT_EQ(handles, 17u);
  d->Action(1);
  // x > 1: the alarm colour's change is active while the application
  // runs; the tank is half the level high.
  const QImage run = vtest::WindowImage(scene);
  ExpectGolden("draw_run_time_colours", run, vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  // The scene's picture is shifted by 10, so this is the point 50, 20 on the pipe: red in the
  // design, and dark blue now because x = 1.5 is above 1.
  EXPECT_EQ(run.pixel(60, 30), qRgb(0, 0, 127));
  // Point 85, 105 of the drawing. With half = 30 the tank ends at y 70 + 30 = 100, so the yellow
  // background shows here; the next check, at y 95, is still inside the tank.
  EXPECT_EQ(run.pixel(95, 115), qRgb(127, 127, 0));
  EXPECT_EQ(run.pixel(95, 105), qRgb(0, 128, 255));
  // The scene and d belong to the running application, so the host is stopped after the last look
  // at them.
  Host()->Stop();
}

}  // namespace
