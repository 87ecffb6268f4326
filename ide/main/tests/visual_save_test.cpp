// A save from the visual editor on the plant example (examples/plant)
// changes only what the editor changed: each instrument in turn moved by
// the arrow keys on the visual page and saved by Ctrl+S leaves every other
// section of the file its own text, byte for byte; the moved one keeps
// what was written in it; the saved file compiled by the real compiler
// describes every instrument as the original does but for the moved one's
// position; and the move back saved gives the file as it was. An
// attribute set in the inspector rewrites its instrument's section in the
// environment's layout: the rest of the file keeps its text, the written
// section means what it meant but for that attribute and keeps what the
// layout holds of what was written; on the 3D tab it gains no group block
// that the section did not have.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../../core/qk_main/qk_comp/tests/string_output.h"
#include "compiled_fixture.h"
#include "dv_note/textview.h"
#include "ide_host.h"
#include "inspect.h"
#include "inspector_cells.h"
#include "plant_fixture.h"
#include "qk_comp/compiler.h"
#include "qk_comp/textbuffer.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "qke_com/com_ide.h"
#include "qke_lay/layout_editor.h"
#include "qke_zoom/selection_frame.h"
#include "rtbase/str.h"
#include "views/vdata.h"
#include "views/vtest.h"

namespace visual_save_tests {

using qk_vinst::CInstrument;

std::string ClassOf(CInstrument* i) {
  char name[256] = {};
  qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager();
  if (manager == nullptr || !manager->GetClassName(i->ClassHandle, sizeof name - 1, name)) return {};
  return name;
}

// The instruments below a root, each before its own instruments.
std::vector<CInstrument*> Below(CInstrument* root) {
  std::vector<CInstrument*> out;
  qk::DWORD cursor = 0;
  CInstrument* child = nullptr;
  while (root->IEnumerate(cursor, child)) {
    out.push_back(child);
    for (CInstrument* c : Below(child)) out.push_back(c);
  }
  return out;
}

// Every attribute an instrument describes, defined or not, with its value
// (the source writer's lines with the undefined ones listed), by name.
struct TDescribed {
  std::map<std::string, std::string> Of;
  std::string Error;
};

// The compiler that keeps its messages.
class CKeepingCompiler : public qk_comp::CCompiler {
 public:
  std::string Messages;
  void AddCompileError(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                       const char* message) override {
    Messages += std::to_string(position) + " " + w32::Cp1250ToUtf8(label) + ": " + w32::Cp1250ToUtf8(message) + "\n";
    CCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
  void AddCompileErrorCode(qk::INT position, qk::DWORD code) override {
    Messages += std::to_string(position) + " code " + std::to_string(code) + "\n";
    CCompiler::AddCompileErrorCode(position, code);
  }
};

// The text compiled as the file's (its driver's files lie beside it).
TDescribed Describe(const std::string& text, const std::filesystem::path& file) {
  TDescribed d;
  auto* view = static_cast<dv_note::CTextView*>(dv_note::InitDataView());
  rtbase::StrCopyCut(view->FileName, file.string().c_str());
  view->InsertText(text.data(), qk::DWORD(text.size()));
  qk_comp::CTextBuffer buffer;
  buffer.Init(view);
  CKeepingCompiler compiler;
  CInstrument* root = ide_test::CompileBufferForEditing(&compiler, &buffer, d.Error);
  if (!d.Error.empty()) d.Error += "\n" + compiler.Messages;
  if (root == nullptr) {
    if (d.Error.empty()) d.Error = "no root";
    return d;
  }
  for (CInstrument* i : Below(root)) {
    qk_test::CStringOutput out;
    qk_expr::CSourceTextBuffer* buffer = &out;
    char error[qk_vinst::kErrorTextHigh + 1] = {};
    if (!compiler.WriteInstrumentToBuffer(qk_vinst::kErrorTextHigh, error, buffer, true, i,
                                          qk_vinst::woHumanReadable | qk_vinst::woUndefined))
      d.Error += std::string(i->Name.Text) + ": " + error + "\n";
    d.Of[i->Name.Text] = out.Text;
  }
  compiler.Clear();
  buffer.Done();
  auto* data = static_cast<vdata::CDataView*>(view);
  vdata::DoneDataView(data);
  return d;
}

// The lines of a text.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t nl = text.find('\n', p);
    out.push_back(text.substr(p, nl == std::string::npos ? std::string::npos : nl - p));
    p = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

// Where an instrument's section lies in a source: from its heading line
// "CLASS NAME;" past the line of its "end_CLASS;" ({npos, npos} when not
// found).
std::pair<std::size_t, std::size_t> SectionOf(const std::string& text, const std::string& cls, const std::string& name) {
  const std::string heading = cls + " " + name + ";", closing = "end_" + cls + ";";
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t nl = text.find('\n', p);
    const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
    const std::size_t first = text.find_first_not_of(" \t", p);
    if (first < end && text.compare(first, heading.size(), heading) == 0) {
      for (std::size_t q = p; q < text.size();) {
        const std::size_t qn = text.find('\n', q);
        const std::size_t qe = qn == std::string::npos ? text.size() : qn + 1;
        const std::string line = text.substr(q, qe - q);
        // "end_panel;", not the end of "trend_panel;".
        for (std::size_t at = line.find(closing); at != std::string::npos; at = line.find(closing, at + 1))
          if (at == 0 || !(std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_'))
            return {p, qe};
        q = qe;
      }
      break;
    }
    p = end;
  }
  return {std::string::npos, std::string::npos};
}

// The statements of a section's text with the blanks between tokens
// gone, in their order (apostrophes keep what lies between them).
std::vector<std::string> Statements(const std::string& section) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false;
  for (const char c : section) {
    if (c == '\'') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) continue;
    current += c;
    if (!quoted && c == ';') {
      out.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// Whether a described line is the position's.
// Whether a described line is the instrument's position (at the
// indentation of its statements, below its heading).
bool IsPosition(const std::string& line) { return line.compare(0, 15, "    position = ") == 0; }

// The statements of a section but its position.
std::vector<std::string> BesidesPosition(const std::string& section) {
  std::vector<std::string> s = Statements(section);
  std::erase_if(s, [](const std::string& x) { return x.rfind("position=", 0) == 0; });
  return s;
}

// The lines of a description but those of a keyword.
std::vector<std::string> Besides(const std::string& text, const std::string& keyword) {
  std::vector<std::string> lines = LinesOf(text);
  std::erase_if(lines, [&](const std::string& l) {
    const std::size_t first = l.find_first_not_of(' ');
    return first != std::string::npos && l.compare(first, keyword.size() + 3, keyword + " = ") == 0;
  });
  return lines;
}

// An attribute of an instrument set in its inspector.
struct TInspectorEdit {
  const char *cls, *name, *keyword, *value;
  const char* kept;    // a statement of the section its layout keeps
  const char* absent;  // a block the layout must not add
};

class VisualSave : public plant_tests::PlantFixture {
 protected:
  std::string Save() {
    vtest::KeyPress(ide, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
    vtest::KeyRelease(ide, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
    host.Settle();
    return ide_test::ReadFile(app);
  }
  // The instrument's section in now and in was, every other text of the
  // two files the same.
  void ExpectOnlyItsSection(const std::string& was, const std::string& now, const std::string& cls,
                            const std::string& name, std::string& sectionWas, std::string& sectionNow) {
    const auto [from, to] = SectionOf(was, cls, name);
    const auto [nowFrom, nowTo] = SectionOf(now, cls, name);
    ASSERT_NE(std::string::npos, from);
    ASSERT_NE(std::string::npos, nowFrom);
    EXPECT_EQ(was.substr(0, from), now.substr(0, nowFrom));
    EXPECT_EQ(was.substr(to), now.substr(nowTo));
    sectionWas = was.substr(from, to - from);
    sectionNow = now.substr(nowFrom, nowTo - nowFrom);
  }
  // The edit made in the instrument's inspector, applied and saved over
  // the file current (compiled: before): every other section keeps its
  // text; the instrument's section (was: section, now: now) holds the
  // attribute's statement and the kept one, not the absent block; the
  // saved file compiled (after) describes every instrument as before, the
  // edited one but for the attribute's lines.
  void SaveInspectorEdit(const TInspectorEdit& c, const std::string& current, const TDescribed& before,
                         std::string& saved, TDescribed& after, std::string& section, std::string& now) {
    qk_sdi::CInstrumentInspector* i = ide_test::InspectNamed(host, c.name);
    ASSERT_NE(nullptr, i);
    qk_sdi::CSyntaxListElem* cell = ide_test::ValueCell(i->CellTree, c.keyword);
    ASSERT_NE(nullptr, cell);
    ide_test::EditCell(cell, c.value);
    ide_test::ApplyInspector(host, i);
    ide_test::CloseInspector(host, i);
    saved = Save();
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyItsSection(current, saved, c.cls, c.name, section, now));
    EXPECT_NE(std::string::npos, now.find(std::string(c.keyword) + " = " + c.value + ";")) << now;
    EXPECT_NE(std::string::npos, now.find(c.kept)) << now;
    if (c.absent != nullptr) {
      EXPECT_EQ(std::string::npos, now.find(c.absent)) << now;
    }
    after = Describe(saved, app);
    ASSERT_EQ("", after.Error);
    for (const auto& [n, text] : before.Of) {
      const auto it = after.Of.find(n);
      ASSERT_NE(after.Of.end(), it) << n;
      if (n != c.name) {
        EXPECT_EQ(text, it->second) << n;
      } else {
        EXPECT_EQ(Besides(text, c.keyword), Besides(it->second, c.keyword)) << text << "---\n" << it->second;
      }
    }
  }
  // Each edit in turn from the file as opened on the visual page, checked
  // as SaveInspectorEdit checks it and then by more (with the edit and
  // its index, its section was and now, the descriptions before and
  // after).
  using TMoreChecks = std::function<void(const TInspectorEdit&, std::size_t, const std::string&, const std::string&,
                                         const TDescribed&, const TDescribed&)>;
  void SaveInspectorEdits(const std::vector<TInspectorEdit>& edits, const TMoreChecks& more = {}) {
    std::string current = ide_test::ReadFile(app);
    TDescribed before = Describe(current, app);
    ASSERT_EQ("", before.Error);
    ToPage(qke_com::pgVisual);
    for (std::size_t k = 0; k < edits.size(); ++k) {
      SCOPED_TRACE(edits[k].name);
      std::string saved, section, now;
      TDescribed after;
      ASSERT_NO_FATAL_FAILURE(SaveInspectorEdit(edits[k], current, before, saved, after, section, now));
      if (more) more(edits[k], k, section, now, before, after);
      current = saved;
      before = after;
    }
  }
};

TEST_F(VisualSave, EachMovedInstrumentChangesOnlyItsPositionInTheFile) {
  const std::string original = ide_test::ReadFile(app);
  ASSERT_FALSE(original.empty());
  const TDescribed before = Describe(original, app);
  ASSERT_EQ("", before.Error);
  ToPage(qke_com::pgVisual);
  auto* editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
  ASSERT_NE(nullptr, editor);
  ASSERT_NE(nullptr, editor->WorkArea);
  const std::vector<CInstrument*> instruments = Below(editor->WorkArea);
  ASSERT_GE(instruments.size(), 40u);
  ASSERT_EQ(instruments.size(), before.Of.size());
  std::string current = original;
  for (CInstrument* i : instruments) {
    const std::string name = i->Name.Text, cls = ClassOf(i);
    SCOPED_TRACE(cls + " " + name);
    // Selected as the instruments tree selects it, moved a point right by
    // Shift and the arrow (off the grid, so that it moves back as it came).
    editor->MarkInstrument(i, qke_lay::mfLayout);
    host.Settle();
    ASSERT_EQ(i, editor->Frame->OnlySelected());
    const view::TRect was = i->Rect;
    Key(vcore::VK_RIGHT, vcore::kcShift);
    ASSERT_EQ(was.x + 1, i->Rect.x);
    const std::string moved = Save();
    // Every other section keeps its text; the moved one every statement
    // written in it but its position.
    std::string section, now;
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyItsSection(current, moved, cls, name, section, now));
    EXPECT_EQ(BesidesPosition(section), BesidesPosition(now)) << section << "---\n" << now;
    // Compiled, every instrument describes what it described, the moved
    // one at its new place.
    const TDescribed after = Describe(moved, app);
    ASSERT_EQ("", after.Error);
    ASSERT_EQ(before.Of.size(), after.Of.size());
    for (const auto& [n, text] : before.Of) {
      const auto it = after.Of.find(n);
      ASSERT_NE(after.Of.end(), it) << n;
      if (n != name) {
        EXPECT_EQ(text, it->second) << n;
        continue;
      }
      const std::vector<std::string> a = LinesOf(text), b = LinesOf(it->second);
      ASSERT_EQ(a.size(), b.size()) << text << "---\n" << it->second;
      for (std::size_t k = 0; k < a.size(); ++k) {
        if (!IsPosition(a[k])) {
          EXPECT_EQ(a[k], b[k]);
        } else {
          EXPECT_NE(a[k], b[k]);
        }
      }
    }
    // Moved back and saved: again only its section differs, and the file
    // describes every instrument as the original does.
    Key(vcore::VK_LEFT, vcore::kcShift);
    ASSERT_EQ(was.x, i->Rect.x);
    const std::string back = Save();
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyItsSection(current, back, cls, name, section, now));
    EXPECT_EQ(BesidesPosition(section), BesidesPosition(now)) << section << "---\n" << now;
    const TDescribed again = Describe(back, app);
    ASSERT_EQ("", again.Error);
    EXPECT_TRUE(before.Of == again.Of);
    current = back;
  }
}

TEST_F(VisualSave, AnAttributeSetInTheInspectorRewritesItsSectionWithItsMeaning) {
  SaveInspectorEdits({
      {"draw", "piping", "color", "yellow", "draw_size = 250, 280;", nullptr},
      {"table", "shift_table", "editable", "true", "save_file = ticks >= 1;", "errors"},
  });
}

// The instruments of the 3D tab: an attribute set in the inspector saves
// no group block the section never had (the inspector writes an item for
// every group of the scene, each with its name alone); a changed statement
// takes its new text in its place and a new one comes as a line of its
// own, every other line of the section (combined ones, the material's
// items, range_from and range_to) staying as it was; and the saved file
// compiled means what the original meant but for that attribute.
TEST_F(VisualSave, AnAttributeSetInTheInspectorOnThe3DTabSavesNoGroupBlock) {
  // A text of the section that the save keeps.
  const char* const own[] = {nullptr, nullptr, nullptr, "material item", "range_from = 0; range_to"};
  // The section's lines but those of the attribute (and the empty remark
  // the inspector's apply gives an instrument whose bubble it sets: a
  // statement of the structures, not of the save).
  const auto without = [](const std::string& text, const std::string& keyword) {
    std::vector<std::string> lines;
    for (const std::string& l : LinesOf(text))
      if (l.find(keyword + " =") == std::string::npos && (keyword != "bubble" || l != "    rem = '';"))
        lines.push_back(l);
    return lines;
  };
  SaveInspectorEdits(
      {
          // A changed statement alone takes its new text.
          {"gl_pointer", "temperature_3d", "dec_places", "3", "range_from = 0; range_to = 100; high_limit = 80;",
           "end_group;"},
          {"gl_tank", "tank_3d", "high_limit", "90", "range_from = 0; range_to = 100; low_limit = 20;", "end_group;"},
          {"gl_pipe", "pipe_3d", "synchronization", "lock_on_collision", "expression = pump_running;", "end_group;"},
          // A new statement comes as a line of its own.
          {"gl_valve", "valve_3d", "bubble", "'Ventil'", "expression = pump_running;", "end_group;"},
          {"gl_pointer", "temperature_3d", "bubble", "'Teplota'", "high_limit = 80;", "end_group;"},
      },
      [&](const TInspectorEdit& edit, std::size_t k, const std::string& section, const std::string& now,
          const TDescribed& before, const TDescribed& after) {
        ASSERT_LT(k, std::size(own));
        EXPECT_NE(before.Of.at(edit.name), after.Of.at(edit.name));
        EXPECT_EQ(without(section, edit.keyword), without(now, edit.keyword)) << section << "---\n" << now;
        if (own[k] != nullptr) {
          EXPECT_NE(std::string::npos, section.find(own[k])) << section;
          EXPECT_NE(std::string::npos, now.find(own[k])) << now;
        }
      });
}

}  // namespace visual_save_tests
