// The active_x instrument in applications of the test host, with
// vi_comhost joined to its run directory and the test component
// registered under the host's own QK_HOME: a fixture by ProgID and by
// class identifier with its log and panel picture, the automation text
// box of a class without "Control", the section's faults at their
// entries, the event and by-reference mends, and the inspector's class
// cell and information tab.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "golden_files.h"
#include "pdf_text.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "qk_desc/procedures.h"
#include "qk_vinst/description.h"
#include "qk/cp1250.h"
#include "qk_vinst/methods.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "vi_comhost/panes.h"
#include "vi_comhost/activex.h"
#include "views/vtest.h"
#include "w32/codepage.h"
#include "w32/message.h"
#include "w32/module.h"
#include "w32/registry.h"
#include "w32/window.h"

namespace {

using vi_basic_test::CTestHost;
using vi_comhost::CActiveX;

const char kComponent[] = "{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B24}";

void ClassKey(const std::string& path, const char* value = nullptr) {
  w32::HKEY k = nullptr;
  ASSERT_EQ(w32::RegCreateKeyExA(w32::HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, w32::KEY_ALL_ACCESS, nullptr, &k,
                                 nullptr),
            w32::ERROR_SUCCESS);
  if (value) {
    ASSERT_EQ(w32::RegSetValueExA(k, nullptr, 0, w32::REG_SZ, reinterpret_cast<const w32::BYTE*>(value),
                                  w32::DWORD(std::strlen(value) + 1)),
              w32::ERROR_SUCCESS);
  }
  w32::RegCloseKey(k);
}

// The component under the host's stores, a visual control or not.
void RegisterComponent(bool visual) {
  ClassKey("Quorvik.TestControl\\CLSID", kComponent);
  ClassKey(std::string("CLSID\\") + kComponent, "Test control");
  ClassKey(std::string("CLSID\\") + kComponent + "\\InProcServer32", TEST_CONTROL);
  const std::string control = std::string("CLSID\\") + kComponent + "\\Control";
  if (visual) {
    ClassKey(control);
  } else {
    w32::RegDeleteKeyA(w32::HKEY_CLASSES_ROOT, control.c_str());
  }
}

std::string ComponentLog() {
  w32::HMODULE m = w32::GetModuleHandleA(TEST_CONTROL);
  auto fn = m ? reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(w32::GetProcAddress(m, "TestControlLog")))
              : nullptr;
  return fn ? fn() : "";
}

bool StartHost(CTestHost& host, std::string& error) {
  return vi_frame_test::StartWithLibraries(host, {"vi_comhost.so"}, error);
}

// The instrument's class lives in the library: its fields are read here,
// its operations reached through the base.
CActiveX* Find(const char* name) {
  return static_cast<CActiveX*>(vi_basic_test::FindInstrument(qk_main::PBackground, name));
}

TEST(ActiveX, AFixtureHostsTheComponentByNameAndByClassId) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(StartHost(host, error)) << error;
  RegisterComponent(true);
  ComponentLog();
  const auto dir = vi_basic_test::NewTempFolder("activex");
  ASSERT_TRUE(vi_frame_test::RunUntilEnd(host, vi_frame_test::PlaceFixture("activex.qk", dir), error)) << error;
  vi_frame_test::ExpectGoldenLines("activex.txt", host.DebugLines);
  CActiveX* ctl = Find("ctl");
  ASSERT_NE(ctl, nullptr);
  EXPECT_EQ(ctl->EventArgCount, 2u);  // grown once, to the event's two arguments
  // The event fired with one argument was refused with its count.
  EXPECT_NE(ComponentLog().find("Changed -> 0x8002000E"), std::string::npos);
  ExpectGolden("activex_panel", vtest::WindowImage(host.TopInstrument("scene")), vi_basic_test::kTextChannelDiff,
               vi_basic_test::kTextShare);

  // Printed, the instrument is the control's own drawing: its caption on
  // the page; rendered into a picture, its light yellow paper.
  {
    const std::string pdf = (dir / "print.pdf").string();
    ::setenv("QK_PRINT_FILE", pdf.c_str(), 1);
    view::CView* shown = ctl;
    EXPECT_TRUE(shown->Print(nullptr));
    ::unsetenv("QK_PRINT_FILE");
    EXPECT_NE(PdfText(pdf).find("Dobrý den"), std::string::npos) << PdfText(pdf);
    QImage image(ctl->Rect.w, ctl->Rect.h, QImage::Format_RGB32);
    image.fill(Qt::black);
    shown->Render(&image, 0, 0);
    EXPECT_EQ(image.pixelColor(ctl->Rect.w / 2, ctl->Rect.h - 3), QColor(0xFF, 0xFF, 0x80));
  }
  // Selected, the instrument stays unmarked: the control has the focus in
  // its own window.
  ctl->Select();
  EXPECT_FALSE(ctl->IsSelected());

  // Twice([in, out] v) answers through its retval and doubles v: the one
  // supplied argument, the last, comes back.
  qk_def::TValue args[1];
  qk_def::InitValue(&args[0]);
  qk_def::SetValueInt32(&args[0], 21);
  qk_def::TValue result;
  qk_def::InitValue(&result);
  char err[256] = "";
  qk_vinst::CInstrument* instrument = ctl;
  const qk::DWORD twice = instrument->GetIdOfName(63, "Twice#I#s", false, 63, nullptr);
  ASSERT_NE(twice, qk_vinst::kNoMethod);
  ASSERT_TRUE(instrument->Invoke(twice, args, result, sizeof err - 1, err)) << err;
  EXPECT_EQ(qk_def::ValueToInt32(args[0], 0), 42);
  char text[16] = "";
  qk_def::GetValueString(result, 15, text);
  EXPECT_STREQ(text, "21");
  qk_def::DoneValue(&result);
  qk_def::DoneValue(&args[0]);

  // The window's messages: shown, focused, unfocused, hidden.
  ComponentLog();
  qk::LRESULT answer = 1;
  EXPECT_TRUE(instrument->ReceiveMsg(vi_comhost::kMsgShowWindow, 1, 0, answer));
  EXPECT_EQ(answer, 0);
  instrument->ReceiveMsg(vi_comhost::kMsgSetFocus, 0, 0, answer);
  instrument->ReceiveMsg(vi_comhost::kMsgKillFocus, 0, 0, answer);
  instrument->ReceiveMsg(vi_comhost::kMsgShowWindow, 0, 0, answer);
  EXPECT_EQ(ComponentLog(),
            "SetExtent 3968x1587\nSetObjectRects 0,0,150,60\nDoVerb -1 0,0,150,60\nDoVerb -4 0,0,150,60\n"
            "UIDeactivate\nDoVerb -3 0,0,150,60\n");
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

// The control lives in the instrument's window: the view letting its
// window go parks it with the control hidden, and the view's next window
// is that same one, with the control shown at the instrument's rectangle
// and the window's messages reaching the instrument again; only the
// instrument's end destroys it.
TEST(ActiveX, TheControlKeepsItsWindowWhileTheViewHasNone) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(StartHost(host, error)) << error;
  RegisterComponent(true);
  const auto dir = vi_basic_test::NewTempFolder("activex");
  ASSERT_TRUE(vi_frame_test::RunUntilEnd(host, vi_frame_test::PlaceFixture("activex.qk", dir), error)) << error;
  CActiveX* ctl = Find("ctl");
  ASSERT_NE(ctl, nullptr);
  view::CView* view = ctl;
  const w32::HWND window = view->GetWndHandle();
  ASSERT_NE(window, nullptr);
  qk::LRESULT answer = 1;
  static_cast<qk_vinst::CInstrument*>(ctl)->ReceiveMsg(vi_comhost::kMsgShowWindow, 1, 0, answer);
  ComponentLog();

  view->DeletePeerWindow();
  EXPECT_EQ(view->GetHWnd(), nullptr);
  EXPECT_TRUE(w32::IsWindow(window));
  EXPECT_NE(ComponentLog().find("DoVerb -3"), std::string::npos);  // hidden

  ASSERT_TRUE(view->CreatePeerWindow());
  EXPECT_EQ(view->GetHWnd(), window);
  const std::string shown = ComponentLog();
  EXPECT_NE(shown.find("SetObjectRects 0,0,150,60"), std::string::npos) << shown;
  EXPECT_NE(shown.find("DoVerb -1"), std::string::npos) << shown;
  EXPECT_EQ(w32::SendMessageW(window, vi_comhost::kMsgShowWindow, 0, 0), 0);
  const std::string hidden = ComponentLog();
  EXPECT_NE(hidden.find("DoVerb -3"), std::string::npos) << hidden;

  host.Stop();
  EXPECT_FALSE(w32::IsWindow(window));
}

TEST(ActiveX, AClassWithoutControlShowsTheAutomationBox) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(StartHost(host, error)) << error;
  RegisterComponent(false);
  ASSERT_TRUE(vi_basic_test::RunText(host, "automation", R"(instrument
  panel scene; owner = background; position = 0, 0, 170, 80; colors; color = white; end_colors; end_panel;
  active_x holder; owner = scene; position = 10, 10, 150, 60; name = 'Quorvik.TestControl'; end_active_x;
end_instrument;
)")) << host.Error;
  // The application runs; the picture paints what is pending.
  ExpectGolden("activex_automation", vtest::WindowImage(host.TopInstrument("scene")), vi_basic_test::kTextChannelDiff,
               vi_basic_test::kTextShare);
  host.Stop();
  RegisterComponent(true);
}

// The compile errors with the offsets they were raised at.
class CPlacedCompiler : public vi_basic_test::CSectionCompiler {
 public:
  std::vector<qk::INT> Positions;
  void AddCompileError(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                       const char* message) override {
    Positions.push_back(position);
    CSectionCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
};

TEST(ActiveX, SectionFaultsAreReportedAtTheirEntries) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(StartHost(host, error)) << error;
  RegisterComponent(true);
  ClassKey("Quorvik.NoServer\\CLSID", "{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B28}");
  ClassKey("CLSID\\{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B28}", "no server");
  ClassKey("Quorvik.Loop\\CLSID", "{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B29}");
  ClassKey("CLSID\\{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B29}\\AutoConvertTo", "{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B2A}");
  ClassKey("CLSID\\{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B2A}\\AutoConvertTo", "{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B29}");
  const struct {
    const char* Body;  // the entry in question is marked by "@"
    const char* Message;
    bool Reads;        // the section reads (the fault is a compile error)
  } rows[] = {
      {"name = @'Nobody.Class';", "Jméno ActiveX komponenty nenalezeno ve Windows Registry", true},
      {"name = @'Quorvik.NoServer';", "Zadaná ActiveX komponenta neposkytuje lokální server (InProcServer32)", true},
      {"name = @'Quorvik.Loop';", "Nelze vytvořit ActiveX komponentu", true},
      {"CLSID = '6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B24';",
       "Špatné CLSID. CLSID očekáváno ve tvaru {HHHHHHHH-HHHH-HHHH-HHHH-HHHHHHHHHHHH}", false},
      {"name = 'Quorvik.TestControl'; properties Caption = @v; end_properties;",
       "Caption - inicializační hodnota musí být konstantní", false},
      {"name = 'Quorvik.TestControl'; properties Count = @3; end_properties;",
       "Count - nelze nastavit vlastnost jen ke čtení", true},
      {"name = 'Quorvik.TestControl'; properties Nothing = @3; end_properties;",
       "Nothing - vlastnost ActiveX komponenty neexistuje", true},
      {"name = 'Quorvik.TestControl'; properties Value = @'abc'; end_properties;",
       "Value - nerozpoznán typ vlastnosti ActiveX komponenty", true},
      {"speed = 1;", "Neznámé klíčové slovo", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Body);
    std::string body = r.Body;
    const std::size_t mark = body.find('@');
    if (mark != std::string::npos) body.erase(mark, 1);
    const std::string head = "var v : real {init_value = 1}; end_var;\ninstrument\n  active_x a; ";
    CPlacedCompiler c;
    const bool compiled = c.Compile(head + body + " end_active_x;\nend_instrument;\n");
    EXPECT_EQ(c.FirstMessage(), r.Message);
    if (r.Reads) {
      ASSERT_EQ(c.Positions.size(), 1u);
      // The offset in the code page 1250 text: the entry's, after its
      // word (a property's) or after its "=" (the class's), before the
      // value.
      const std::string before = w32::Utf8ToCp1250(head + body.substr(0, mark));
      EXPECT_GE(c.Positions[0], qk::INT(before.rfind('=')) - 1);
      EXPECT_LE(c.Positions[0], qk::INT(before.size()));
    } else {
      EXPECT_FALSE(compiled);
    }
  }
  host.Stop();
}

TEST(ActiveX, TheSectionIsWrittenBackAsItWasRead) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(StartHost(host, error)) << error;
  RegisterComponent(true);
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(R"(instrument
  active_x ctl; position = 0, 0, 100, 40; name = 'Quorvik.TestControl';
    properties Caption = 'Dobrý den'; Value = 2 + 3; end_properties;
  end_active_x;
  active_x byid; position = 0, 50, 100, 40; CLSID = '{6b1d2f3c-8e4a-4f72-ac9b-3d5e7f901b24}'; end_active_x;
end_instrument;
)");
  ASSERT_TRUE(trip.Ok) << trip.Message;
  EXPECT_EQ(trip.First, trip.Second);
  for (const char* line : {"name = 'Quorvik.TestControl';", "Caption = 'Dobrý den';",
                           "CLSID = '{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B24}';"})
    EXPECT_NE(trip.First.find(line), std::string::npos) << line << "\n" << trip.First;
  EXPECT_TRUE(vi_basic_test::HasLineOf(trip.First, "properties")) << trip.First;
  EXPECT_NE(trip.First.find("Value = "), std::string::npos) << trip.First;
  host.Stop();
}

// The procedures as the development environment lists them.
class CListedProcedures : public qk_desc::CProcedureEnumerator {
 public:
  struct TEntry {
    bool Implemented;
    qk::DWORD Kinds;
    std::string Signature;
    std::string Names;
  };
  std::vector<TEntry> Entries;
  void EnumeratedSignature2(bool implemented, qk::DWORD kinds, qk::DWORD sigHigh, const char* signature,
                            qk::DWORD namesHigh, const char* names, const vdstr::TDStringA*, void*) override {
    Entries.push_back({implemented, kinds, std::string(signature, ::strnlen(signature, sigHigh + 1)),
                       names ? std::string(names, ::strnlen(names, namesHigh + 1)) : ""});
  }
  const TEntry* Find(const std::string& signature) const {
    for (const auto& e : Entries)
      if (e.Signature == signature) return &e;
    return nullptr;
  }
};

TEST(ActiveX, TheEnvironmentListsTheBuiltInsTheMethodsAndTheEvents) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(StartHost(host, error)) << error;
  RegisterComponent(true);
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(R"(instrument
  active_x bound; position = 0, 0, 100, 40; name = 'Quorvik.TestControl';
    procedure Changed(value : longint; text : string); begin end_procedure;
  end_active_x;
  active_x unbound; position = 0, 50, 100, 40; name = 'Quorvik.TestControl'; end_active_x;
end_instrument;
)",
                          true))
        << c.FirstMessage();
    for (const char* name : {"bound", "unbound"}) {
      SCOPED_TRACE(name);
      qk_vinst::CInstrument* i = c.Instrument(name);
      ASSERT_NE(i, nullptr);
      CListedProcedures listed;
      i->DescribeProcedures(qk_vinst::dpMethods | qk_vinst::dpEvents, &listed);
      const struct {
        const char* Signature;
        const char* Names;
      } builtIns[] = {
          {"SetProperty#s*", "PropertyName PropertyValue"},
          {"SetProperty#s*I", "PropertyName PropertyValue index"},
          {"SetProperty#s*II", "PropertyName PropertyValue index1 index2"},
          {"SetProperty#s*III", "PropertyName PropertyValue index1 index2 index3"},
          {"GetProperty#s&*", "PropertyName PropertyValue"},
          {"GetProperty#s&*I", "PropertyName PropertyValue index"},
          {"GetProperty#s&*II", "PropertyName PropertyValue index1 index2"},
          {"GetProperty#s&*III", "PropertyName PropertyValue index1 index2 index3"},
      };
      for (const auto& b : builtIns) {
        const auto* e = listed.Find(b.Signature);
        ASSERT_NE(e, nullptr) << b.Signature;
        EXPECT_EQ(e->Names, b.Names);
        EXPECT_TRUE(e->Implemented);
      }
      const auto* add = listed.Find("Add#II#I");
      ASSERT_NE(add, nullptr);
      EXPECT_EQ(add->Names, "a b c ");
      const auto* changed = listed.Find("Changed#Is");
      ASSERT_NE(changed, nullptr);
      EXPECT_EQ(changed->Names, "value text ");
      // The event is implemented where the instrument has its procedure.
      EXPECT_EQ(changed->Implemented, std::string(name) == "bound");
    }
  }
  host.Stop();
}

// What the host writes to its standard error while f runs.
std::string CapturedErrors(const std::function<void()>& f) {
  std::fflush(stderr);
  char name[] = "/tmp/activex_err_XXXXXX";
  const int file = ::mkstemp(name);
  const int saved = ::dup(2);
  ::dup2(file, 2);
  f();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(file);
  const std::string text = vi_basic_test::ReadFile(name);  // the host writes UTF-8
  ::unlink(name);
  return text;
}

// The inspector's panes of an instrument hosting the test component.
struct TPanes : qk_vinst::IRuleReceiver {
  view::CView* Cell = nullptr;
  view::CView* Tab = nullptr;
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD, qk::DWORD, const char*, qk::DWORD, const char*, std::uint64_t,
            qk_desc::TExclusiveAttributes, qk::DWORD, const char*, view::CView* pane) override {
    if (token == qk_desc::stCellPane) Cell = pane;
    if (token == qk_desc::stTabPane) Tab = pane;
  }
  ~TPanes() override {
    for (view::CView* v : {Cell, Tab})
      if (v) {
        v->Done();
        delete v;
      }
  }
};

// The texts of a list box's entries, in order.
std::vector<std::string> Entries(const vcont::CListBox& list) {
  std::vector<std::string> out;
  for (std::int32_t i = 1; i <= list.Count(); ++i) out.push_back(list.GetString(i));
  return out;
}

// The class cell's pop-up lists the registered controls, each as its
// name, a blank and its class identifier: never a class that converts to
// another or has no in-process server, an automation class only with the
// check box ticked. A typed identifier selects its entry and names the
// class; a chosen entry fills both boxes.
TEST(ActiveX, TheClassCellListsTheRegisteredControls) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(StartHost(host, error)) << error;
  RegisterComponent(true);
  const struct {
    const char* Id;
    const char* Name;
    bool Control, Server, Converts;
  } classes[] = {
      {"{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B31}", "Automation only", false, true, false},
      {"{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B32}", "Converted control", true, true, true},
      {"{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B33}", "Control without server", true, false, false},
  };
  for (const auto& c : classes) {
    const std::string key = std::string("CLSID\\") + c.Id;
    ClassKey(key, c.Name);
    if (c.Control) ClassKey(key + "\\Control");
    if (c.Server) ClassKey(key + "\\InProcServer32", TEST_CONTROL);
    if (c.Converts) ClassKey(key + "\\AutoConvertTo", kComponent);
  }
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile("instrument\n  active_x x; position = 0, 0, 100, 40; name = 'Quorvik.TestControl';\n"
                          "  end_active_x;\nend_instrument;\n",
                          true))
        << c.FirstMessage();
    TPanes panes;
    qk_vinst::CInspectorEnumerator e;
    e.Init(&panes);
    c.Instrument("x")->DescribeProperties(16, &e);
    ASSERT_NE(panes.Cell, nullptr);
    // The pane's operations are the library's, reached through its base.
    auto* pane = static_cast<vi_comhost::CClassIdPane*>(panes.Cell);
    qk_sdi::CCellEditPane* cell = pane;
    cell->CreatePopUpViews();
    ASSERT_NE(pane->ClassList, nullptr);
    const std::string control = std::string("Test control ") + kComponent;
    EXPECT_EQ(Entries(*pane->ClassList), std::vector<std::string>{control});

    pane->InvisibleBox->SetChecked(true);
    vcore::TEvent ticked{vcore::evCommand, vcont::ncCheckChanged};
    ticked.Data = pane->InvisibleBox;
    cell->ReceiveEvent(&ticked);
    const std::vector<std::string> all = Entries(*pane->ClassList);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_NE(std::find(all.begin(), all.end(), control), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), std::string("Automation only ") + classes[0].Id), all.end());

    vdstr::TDStringA* typed = nullptr;
    utilkit::DStrAssignChars(typed, classes[0].Id, qk::DWORD(std::strlen(classes[0].Id)));
    cell->SetPropertyString(typed);
    void* block = typed;
    rtbase::StorageFree(block);
    ASSERT_GT(pane->ClassList->GetSelIndex(), 0);
    EXPECT_EQ(pane->ClassList->GetString(pane->ClassList->GetSelIndex()), std::string("Automation only ") + classes[0].Id);
    EXPECT_EQ(pane->ClassNameBox->Text(), "Automation only ");

    pane->ClassList->SetSelIndex(std::int32_t(std::find(all.begin(), all.end(), control) - all.begin()) + 1);
    vcore::TEvent chosen{vcore::evCommand, vcont::ncSelectionMoved};
    chosen.Data = pane->ClassList;
    cell->ReceiveEvent(&chosen);
    EXPECT_EQ(pane->ClassIdBox->Text(), kComponent);
    EXPECT_EQ(pane->ClassNameBox->Text(), "Test control ");
  }
  for (const auto& c : classes) {
    const std::string key = std::string("CLSID\\") + c.Id;
    for (const char* sub : {"\\Control", "\\InProcServer32", "\\AutoConvertTo", ""})
      w32::RegDeleteKeyA(w32::HKEY_CLASSES_ROOT, (key + sub).c_str());
  }
  host.Stop();
}

// The information tab: the class's registered name over its properties
// ("name : type", read-only and help marked), the built-in procedures and
// methods, and the events; the branches open when it was left are open
// again the next time.
TEST(ActiveX, TheInfoTabListsTheMembersAndKeepsItsOpenBranches) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(StartHost(host, error)) << error;
  RegisterComponent(true);
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(std::string("instrument\n  active_x x; position = 0, 0, 100, 40; CLSID = '") + kComponent + "';\n"
                          "  end_active_x;\nend_instrument;\n",
                          true))
        << c.FirstMessage();
    TPanes panes;
    qk_vinst::CInspectorEnumerator e;
    e.Init(&panes);
    c.Instrument("x")->DescribeProperties(16, &e);
    ASSERT_NE(panes.Tab, nullptr);
    auto* info = static_cast<vi_comhost::CInfoPane*>(panes.Tab);
    qk_sdi::CTabEditPane* tab = info;
    // Left once with every branch closed: none is remembered open.
    ASSERT_TRUE(tab->Activate(c.Instrument("x"), 0, nullptr));
    ASSERT_TRUE(tab->Deactivate(0, nullptr));
    ASSERT_TRUE(tab->Activate(c.Instrument("x"), 0, nullptr));
    const auto texts = [](const vcont::CTreeViewerTreeElem* e) {
      std::vector<std::string> out;
      for (const auto& child : e->Children()) out.push_back(child->Text);
      return out;
    };
    const vcont::CTreeViewerTreeElem* root = info->Branches[vi_comhost::ibProperties]->Parent();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Text, "Test control");
    EXPECT_EQ(texts(root), (std::vector<std::string>{"Active X vlastnosti", "Active X metody", "Active X události"_cz}));
    const std::vector<std::string> properties = texts(info->Branches[vi_comhost::ibProperties]);
    for (const std::string& want : {std::string("Caption : string (Text)"),
                                    std::string("Count : longint (pouze čtení) (Calls of Add)"_cz)})
      EXPECT_NE(std::find(properties.begin(), properties.end(), want), properties.end()) << want;
    const std::vector<std::string> methods = texts(info->Branches[vi_comhost::ibMethods]);
    ASSERT_GE(methods.size(), std::size_t(vi_comhost::kBuiltInProcedures) + 1);
    EXPECT_EQ(methods[0].rfind("SetProperty", 0), 0u) << methods[0];
    EXPECT_NE(std::find_if(methods.begin(), methods.end(), [](const std::string& m) { return m.rfind("Add", 0) == 0; }),
              methods.end());
    EXPECT_FALSE(info->Branches[vi_comhost::ibMethods]->Expanded());

    // The methods' branch opened and the tab left: it opens again, alone.
    info->Tree->SetExpanded(info->Branches[vi_comhost::ibMethods], true, false);
    ASSERT_TRUE(tab->Deactivate(0, nullptr));
    ASSERT_TRUE(tab->Activate(c.Instrument("x"), 0, nullptr));
    EXPECT_TRUE(info->Branches[vi_comhost::ibMethods]->Expanded());
    EXPECT_FALSE(info->Branches[vi_comhost::ibProperties]->Expanded());
    EXPECT_FALSE(info->Branches[vi_comhost::ibEvents]->Expanded());
    info->Tree->SetExpanded(info->Branches[vi_comhost::ibMethods], false, false);
    tab->Deactivate(0, nullptr);
  }
  host.Stop();
}

TEST(ActiveX, ASectionWithoutAClassFailsOnlyWhenRun) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(StartHost(host, error)) << error;
  const std::string text = "instrument\n  active_x empty; position = 0, 0, 50, 50; end_active_x;\nend_instrument;\n";
  {
    vi_basic_test::CSectionCompiler edit;
    EXPECT_TRUE(edit.Compile(text, true)) << edit.FirstMessage();
    EXPECT_TRUE(edit.Errors.empty());
  }
  bool ran = true;
  const std::string errors = CapturedErrors([&] { ran = vi_basic_test::RunText(host, "empty", text); });
  EXPECT_FALSE(ran);
  EXPECT_NE(errors.find("error: empty: Nezadáno ani jméno ani CLSID ActiveX komponenty"), std::string::npos) << errors;
  host.Stop();
}

}  // namespace
