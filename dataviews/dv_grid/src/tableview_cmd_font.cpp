// The table view's font commands — the four style toggles, the size steps
// and the size and face boxes of the tool box — and the constants and
// macros editors with the redefinition of the named values from the
// editor's lines.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cellcmd_walk.h"
#include "dv_grid/dlg_constants.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/items.h"
#include "rtbase/str.h"

namespace dv_grid {

namespace {

// Undo sub-kinds of the font commands: a style bit set (1 + bit) or
// cleared (5 + bit), a size, a face.
constexpr std::uint32_t kSetStyleKind = 1, kClearStyleKind = 5, kSizeKind = 9, kNameKind = 10;
// Highest index of a name or text in an editor line; the buffers are one larger for the closing
// zero.
constexpr std::uint32_t kAtomTextHigh = 255;
// Room of a style name chosen in the style box.
constexpr std::uint32_t kStyleBoxNameHigh = 80;
// Significant digits, not decimals: 0.1 is shown as 0.1, where 17 digits would give
// 0.10000000000000001.
constexpr std::uint32_t kRealDigits = 16;

// The font commands' frame: the walk over the marked cells, each cell's
// font in force (its style's when the style supplies it) given to next,
// which answers FALSE for no change.
void FontWalk(CTableView& v, std::uint32_t subKind, bool blockArea,
              const std::function<bool(const char* face, std::uint32_t size, std::uint32_t style, std::string& newFace,
                                       std::uint32_t& newSize, std::uint32_t& newStyle)>& next) {
  // Each cell's packed font is split into face, size and style, the callback changes its part, and
  // the three are packed again. PDTA is tested first because the walk reads the font list through
  // it.
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  if (v.PDTA == nullptr || !WritableAreas(v, areas, skipped)) return;
  CCellWalk walk(v, std::move(areas), skipped, sw_dta::ukFont, subKind, !blockArea);
  walk.Cells([&](std::int32_t, std::int32_t) {
    walk.SetAttribute(gr_dta::ppFont, [&](TFormat& f) {
      char face[81] = {};
      std::uint32_t size = 0, style = 0;
      v.PDTA->fontList->GetNameEx(f.font, face, size, style);
      // The new values start as the current ones, so a callback sets only the part its command is
      // about.
      std::string newFace = face;
      std::uint32_t newSize = size, newStyle = style;
      if (!next(face, size, style, newFace, newSize, newStyle)) return false;
      const std::uint32_t font = v.PDTA->fontList->PackedFont(newFace.c_str(), newSize, newStyle);
      // The packed value decides in the end: a request that packs to the font already in force
      // counts as no change, even if the callback answered TRUE.
      if (font == f.font) return false;
      f.font = std::uint16_t(font);
      return true;
    });
  });
  walk.Finish(true);
}

// The value of a named value as the editor's lines show it.
bool ValueText(const sw_expr::TValue& value, std::string& out) {
  // A value of any type other than these three has no text form; FALSE makes KeptValues leave it
  // out.
  char buf[64] = {};
  switch (value.type) {
    case sw_expr::vtBoolean: out = value.byte ? "TRUE" : "FALSE"; return true;
    case sw_expr::vtReal: std::snprintf(buf, sizeof buf, "%.*g", int(kRealDigits), value.real); out = buf; return true;
    case sw_expr::vtString: out = value.str != nullptr ? value.str : ""; return true;
    default: return false;
  }
}

struct TNamedText {
  std::string name, text;
};

// Copies the names and texts out of the tree, so the result outlives the ClearExpression that
// ApplyAtoms calls next.
std::vector<TNamedText> KeptValues(sw_expr::CTableExprEngine& e, vtree::CAVLTree& tree) {
  std::vector<TNamedText> out;
  vtree::CAVLTreeElem* x = nullptr;
  for (bool ok = tree.GetFirst(x); ok && x != nullptr; ok = tree.GetNext(x, x)) {
    const auto& c = *static_cast<sw_expr::CConstTreeElem*>(x);
    char name[sw_expr::kAtomNameMax + 1] = {};
    e.ownFrame.atoms.GetAtomNameA(c.atom, sw_expr::kAtomNameMax, name);
    TNamedText n{name, {}};
    // Nameless entries must not get through: ApplyAtoms passes name.size() - 1 as the highest
    // index, which would wrap around for an empty name.
    if (!n.name.empty() && ValueText(c.value, n.text)) out.push_back(std::move(n));
  }
  return out;
}

// Works through a fixed buffer, so a name longer than kAtomNameMax characters is also cut to that
// length.
void Upper(std::string& s) {
  char buf[sw_expr::kAtomNameMax + 1] = {};
  std::snprintf(buf, sizeof buf, "%s", s.c_str());
  rtbase::StrUpper(sizeof buf - 1, buf);
  s = buf;
}

// A string value over the text (at most 255 characters).
sw_expr::TValue StringValue(const std::string& text, char (&block)[sw_expr::kStringBlock]) {
  // The block is cleared first and its last byte never written, which keeps the string terminated.
  // The value points into the caller's block and is good only until that block is filled again.
  std::memset(block, 0, sizeof block);
  std::memcpy(block, text.data(), std::min<std::size_t>(text.size(), sizeof block - 1));
  sw_expr::TValue v;
  v.type = sw_expr::vtString;
  v.str = block;
  return v;
}

}  // namespace

// The direction comes from TextAttr, not from the single cells, and holds for the whole walk, so a
// mixed marking ends up uniform. With bit 1 the mask is 2: if TextAttr lacks it, every cell gets
// it, and a cell that has it already is passed over.
void CTableView::FontStyleCommand(std::uint32_t, std::uint32_t bit) {
  const std::uint32_t mask = 1u << bit;
  const bool set = (TextAttr & mask) == 0;
  if (set) TextAttr |= mask;
  else TextAttr &= ~mask;
  // The sub-kinds are 1 to 4 for setting and 5 to 8 for clearing, which leaves room for bits 0 to
  // 3 only; setting a bit 4 would collide with clearing bit 0.
  FontWalk(*this, (set ? kSetStyleKind : kClearStyleKind) + bit, false,
           [&](const char*, std::uint32_t, std::uint32_t style, std::string&, std::uint32_t&, std::uint32_t& next) {
             if (((style & mask) != 0) == set) return false;
             next = set ? style | mask : style & ~mask;
             return true;
           });
}

void CTableView::FontSizeCommand(std::uint32_t mode, const char* boxText) {
  // This size stays in force when the box text is missing, is no number, or is zero or negative. A
  // text of 12 with blanks around it is trimmed and gives 12.
  std::uint32_t typed = kFallbackFontSize;
  if (mode == fsBox && boxText != nullptr) {
    char digits[32] = {};
    std::snprintf(digits, sizeof digits, "%s", boxText);
    rtbase::StrTrim(sizeof digits - 1, digits);
    bool ok = false;
    const qk::LONG n = rtbase::StrToInt(sizeof digits - 1, digits, 10, ok);
    if (ok && digits[0] != 0 && n > 0) typed = std::uint32_t(n);
  }
  FontWalk(*this, kSizeKind, true,
           [&](const char*, std::uint32_t size, std::uint32_t, std::string&, std::uint32_t& next, std::uint32_t&) {
             if (mode == fsBox) {
               next = typed;
               return typed != size;
             }
             // Growing and shrinking move one entry along kFontSizes from each cell's own size, so
             // cells of different sizes stay different. A size not in the table, or already at the
             // end in that direction, is left alone.
             const auto* steps = std::begin(kFontSizes);
             const auto* end = std::end(kFontSizes);
             const auto* at = std::find(steps, end, size);
             if (at == end) return false;
             if (mode == fsGrow) {
               if (at + 1 == end) return false;
               next = *(at + 1);
             } else {
               if (at == steps) return false;
               next = *(at - 1);
             }
             return true;
           });
}

void CTableView::FontNameCommand(const char* face) {
  char name[81] = {};
  // The face is cut to 80 characters and trimmed before it is compared; the comparison is exact,
  // so another spelling in upper or lower case counts as a different face.
  std::snprintf(name, sizeof name, "%s", face != nullptr ? face : "");
  rtbase::StrTrim(sizeof name - 1, name);
  FontWalk(*this, kNameKind, false,
           [&](const char* current, std::uint32_t, std::uint32_t, std::string& next, std::uint32_t&, std::uint32_t&) {
             if (std::strcmp(current, name) == 0) return false;
             next = name;
             return true;
           });
}

// The style chosen by name in the style box, on the cursor cell or the
// marked areas.
void CTableView::StyleBoxCommand(const char* name) {
  if (PDTA == nullptr || PDTA->styleList == nullptr || name == nullptr) return;
  // The name has to be set first, because ApplyStyle gets the handle that is current in the style
  // list after this call.
  PDTA->styleList->SetStyleName(kStyleBoxNameHigh, name);
  ApplyStyle(PDTA->styleList->currentHandle);
}

// One handler for the three combo boxes of the tool box; the event's data pointer tells which of
// them was used.
void CTableView::FontBoxCommand(vcore::TEvent* event) {
  auto* box = static_cast<vcont::CComboBox*>(event->Data);
  if (box == nullptr) return;
  const std::string text = box->GetString(box->GetSelIndex());
  if (box == PFontCombo) {
    RefillSizeCombo();
    FontNameCommand(text.c_str());
  } else if (box == PSizeCombo) {
    FontSizeCommand(fsBox, text.c_str());
  } else if (box == PStyleCombo) {
    StyleBoxCommand(text.c_str());
  } else {
    return;
  }
  // After a choice the view is selected again, so that the keys go to the table and no longer to
  // the box. A box that is none of the three returns before this.
  Select();
}

namespace {

// Runs the atoms editor over the constants or the macros; it applies its
// lines by command 2505 while MacroArg names what it edits.
void RunAtomsEditor(CTableView& v, std::int32_t mode) {
  v.MacroArg = mode;
  TCellDialogRequest r;
  r.which = TCellDialog::Atoms;
  r.mode = std::uint32_t(mode);
  // The answer of the box is not needed, as the lines have been applied by the command while it
  // was open. MacroArg must be set before the box runs and reset only after it closes.
  RunCellDialog(v, r);
  v.MacroArg = maNone;
}

}  // namespace

void CTableView::EditConstants() { RunAtomsEditor(*this, maConstants); }

void CTableView::EditMacros() { RunAtomsEditor(*this, maMacros); }

// Redefines one kind of named value from the lines and carries the other kind over: everything is
// cleared, the lines are entered, then the kept values, and last the expressions are rebuilt and
// evaluated.
void CTableView::ApplyAtoms(std::int32_t mode, const std::vector<std::string>& lines) {
  if (mode != maConstants && mode != maMacros) return;
  sw_expr::CTableExprEngine& e = Expression;
  // The kind not being edited is saved: macros when constants are edited, constants when macros
  // are. This must come before ClearExpression.
  std::vector<TNamedText> kept = KeptValues(e, mode == maConstants ? e.macros : e.ownFrame.consts);
  e.ClearExpression();
  char msg[kTextHigh + 1] = {};
  // One buffer serves every string value below; each definition overwrites the text of the one
  // before.
  char block[sw_expr::kStringBlock];
  auto defineConst = [&](std::string name, const std::string& text) {
    Upper(name);
    sw_expr::TValue v;
    bool logical = false;
    bool ok = false;
    // The order of the tests decides the type: logical word, quoted string, number, then plain
    // string. So 12 becomes a number, while a quoted 12 stays a string because the quotes are
    // looked at first.
    if (!text.empty() && LogicalValue.IsLogicalItem(std::uint32_t(text.size() - 1), text.c_str(), logical)) {
      v.type = sw_expr::vtBoolean;
      v.byte = logical ? 1 : 0;
    } else if (std::string unquoted; sw_dlg2::UnquoteAtomString(text, unquoted)) {
      v = StringValue(unquoted, block);
    } else {
      double real = 0;
      if (!text.empty()) real = rtbase::StrToReal(std::uint32_t(text.size()), text.c_str(), ok);
      if (ok) {
        v.type = sw_expr::vtReal;
        v.real = real;
      } else {
        v = StringValue(text, block);
      }
    }
    e.AddConst(kTextHigh, msg, std::uint32_t(name.size() - 1), name.c_str(), v);
  };
  // A kept macro is stored in its relative form already.
  auto defineMacro = [&](std::string name, const std::string& text, bool relative) {
    char work[kAtomTextHigh + 1] = {};
    std::snprintf(work, sizeof work, "%s", text.c_str());
    // References typed in the editor are converted with the cursor cell as their base, so the same
    // line entered from another cell can give a different macro.
    if (!relative) e.ConvertMacroToRel(ActualLayer, ActualRow, ActualCol, kAtomTextHigh, work);
    Upper(name);
    e.AddMacro(kTextHigh, msg, std::uint32_t(name.size() - 1), name.c_str(), StringValue(work, block));
  };
  for (const std::string& line : lines) {
    char name[kAtomTextHigh + 1] = {}, text[kAtomTextHigh + 1] = {};
    // The line is split at the equals sign: RATE = 5 gives the name RATE and the text 5 once both
    // are trimmed.
    rtbase::StrItem(kAtomTextHigh, name, std::uint32_t(line.size()), line.c_str(), 0, "=", 0);
    rtbase::StrItem(kAtomTextHigh, text, std::uint32_t(line.size()), line.c_str(), 0, "=", 1);
    rtbase::StrTrim(kAtomTextHigh, name);
    rtbase::StrTrim(kAtomTextHigh, text);
    // Tested after trimming, so a line with only blanks before the equals sign is skipped too; an
    // empty name would make the length passed on wrap around.
    if (name[0] == 0) continue;
    if (mode == maConstants) defineConst(name, text);
    else defineMacro(name, text, false);
  }
  // The kept values are of the other kind, so each mode calls the definition opposite to the one
  // used for the lines.
  for (const TNamedText& n : kept)
    if (mode == maConstants) defineMacro(n.name, n.text, true);
    else defineConst(n.name, n.text);
  // The expressions are rebuilt only now, when both the new and the kept names are defined, and
  // evaluated after that.
  e.MakeExprList();
  e.EvaluateAll();
  // Brings the cursor cell back into PDTA->item after the evaluation.
  if (PDTA != nullptr) PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  InvalidateView();
}

}  // namespace dv_grid
