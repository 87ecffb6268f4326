// The appearance rows of the property tree: the sub-table an object's
// appearance row opens (outline, fill, pattern, gradient, shadows and text
// colour, rows 40000-40035) built from its attribute record, the
// conditional colours of every colour row, the gradient's colour rows,
// which rows the fill mode and fill kind show, and the new attribute
// record the rows are written back into.
#include <cstring>

#include "qk/cp1250.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvsi/property_tree.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/gradient.h"

namespace vi_cnvsi {

namespace {

using vi_cnvso::KindBit;

// The attribute kind a colour row shows (kColorKinds: none).
DWORD AppearanceColorKind(DWORD id) {
  // Rows that are no single colour, among them the gradient's list row, fall to kColorKinds. That
  // value lies past the last valid index of Colors, so callers must compare with it before they
  // index the array.
  switch (id) {
    case kIdOutlineColor:
      return vi_cnvso::kKindInk;
    case kIdFillColor:
      return vi_cnvso::kKindSolidPaper;
    case kIdPatternBack:
      return vi_cnvso::kKindPatternBack;
    case kIdPatternFore:
      return vi_cnvso::kKindPatternFore;
    case kIdTopShadow:
      return vi_cnvso::kKindTopShadow;
    case kIdBottomShadow:
      return vi_cnvso::kKindBottomShadow;
    case kIdTextColor:
      return vi_cnvso::kKindText;
    default:
      return vi_cnvso::kColorKinds;
  }
}

constexpr DWORD kFillBits = KindBit(1) | KindBit(2) | KindBit(3) | KindBit(7) | KindBit(8) | KindBit(9);
constexpr DWORD kPatternBits = KindBit(vi_cnvso::kKindPatternBack) | KindBit(vi_cnvso::kKindPatternFore);

// A row is made when the object's mask shares at least one bit with Needs and, where AlsoNeeds is
// not 0, at least one bit with that as well. A mask of KindBit(0) | KindBit(4), for instance,
// yields five rows: the outline title, colour, width and style, then the text colour.
struct TAppearanceRow {
  DWORD Id;
  const char* Caption;
  const char* Description;
  DWORD Type;
  DWORD Needs;   // any of these mask bits (0: the fill rows' bits and the next word)
  DWORD AlsoNeeds;  // with the fill bits: any of these too (0: none)
};

// The order here is the order of the rows in the tree, because ExpandAppearance appends them as it
// walks the table. A new fill row also belongs in kFillRows below, or the fill mode will not hide
// it.
const TAppearanceRow kAppearanceRows[] = {
    {kIdOutlineTitle, "Obrys", "", pvtNone, KindBit(0), 0},
    {kIdOutlineColor, "Barva čáry"_cz, "Barva čáry obrysu"_cz, pvtColor, KindBit(0), 0},
    {kIdLineWidth, "Tloušťka čáry"_cz, "Síla čáry"_cz, pvtNumber, KindBit(0), 0},
    {kIdLineStyle, "Styl čáry"_cz, "Styl čáry obrysu"_cz, pvtLineStyle, KindBit(0), 0},
    {kIdFillTitle, "Výplň"_cz, "", pvtNone, kFillBits, 0},
    {kIdFillKind, "Typ výplně"_cz, "Typ výplně"_cz, pvtFillKind, kFillBits, 0},
    {kIdFillColor, "Barva výplně"_cz, "Barva výplně"_cz, pvtColor, kFillBits, KindBit(1)},
    {kIdPattern, "Vzorek", "Vzorek", pvtPattern, kFillBits, kPatternBits},
    {kIdPatternBack, "Barva pozadí"_cz, "Barva pozadí"_cz, pvtColor, kFillBits, kPatternBits},
    {kIdPatternFore, "Barva popředí"_cz, "Barva popředí"_cz, pvtColor, kFillBits, kPatternBits},
    {kIdGradientStyle, "Styl", "Styl", pvtGradientStyle, kFillBits, KindBit(7)},
    {kIdGradientDirection, "Směr"_cz, "Směr"_cz, pvtGradientDirection, kFillBits, KindBit(7)},
    {kIdGradientColors, "Barva přechodu"_cz, "Barva přechodu"_cz, pvtColor, kFillBits, KindBit(7)},
    {kIdTopShadow, "Horní stín"_cz, "Horní stín"_cz, pvtColor, KindBit(5), 0},
    {kIdBottomShadow, "Dolní stín"_cz, "Dolní stín"_cz, pvtColor, KindBit(6), 0},
    {kIdTextColor, "Barva textu", "Barva textu", pvtColor, KindBit(4), 0},
};

// Hidden unless the fill mode has the outline bit, or the fill bit.
const DWORD kOutlineRows[] = {kIdOutlineTitle, 40001, kIdOutlineColor, kIdLineWidth, kIdLineStyle};
// The fill bit of the mode shows or hides this whole group first; UpdateVisibility then narrows it
// to the rows of the current fill kind.
const DWORD kFillRows[] = {kIdFillTitle,   kIdFillKind,          kIdFillColor,       kIdPattern,       kIdPatternFore,
                           kIdPatternBack, kIdGradientStyle, kIdGradientDirection, kIdGradientColors};

template <size_t N>
bool AppearanceIn(const DWORD (&ids)[N], DWORD id) {
  for (DWORD i : ids)
    if (i == id) return true;
  return false;
}

// Changes the hidden bit alone, so the title, no-swatch and other bits of State survive each
// change of visibility.
void AppearanceShow(CPropertyRow& r, bool shown) {
  if (shown)
    r.State &= ~kRowHidden;
  else
    r.State |= kRowHidden;
}

}  // namespace

// Gives the id that the conditional rows below a colour row carry. It is the next number for all
// but the pattern's foreground, which has its own constant. A result of 0 means the row is not one
// of these colours; the list row kIdGradientColors is such a case, as opposed to a single
// kIdGradientColor.
DWORD ColorChangeId(DWORD colorId) {
  switch (colorId) {
    case kIdOutlineColor:
    case kIdFillColor:
    case kIdPatternBack:
    case kIdGradientColor:
    case kIdTopShadow:
    case kIdBottomShadow:
    case kIdTextColor:
      return colorId + 1;
    case kIdPatternFore:
      return kIdPatternForeChange;
    default:
      return 0;
  }
}

// Builds the sub-table once: when one exists the call returns at once, so values already edited in
// the rows are not overwritten from the record. The object's attribute record itself is touched
// too, since the missing attributes are created in it before the rows read them.
void CPropertyRow::ExpandAppearance(vi_cnvs::CDrawHost* instrument) {
  if (SubTable || !Attributes) return;
  vi_cnvso::CObjectCommon* a = Attributes;
  // Every attribute of the mask gets its record, the fill kind kept.
  const DWORD fillKind = a->GetPaperType();
  a->EnsureAttributes(Mask, false);
  if (Mask & kFillBits) a->SetPaperType(fillKind);

  SubTable = std::make_unique<CPropertyTable>();
  SubTable->ColumnCount = 3;
  SubTable->SetColumn(1, "", 1, 0);
  SubTable->SetColumn(2, "", 0, kColumnOwnerPainted);
  for (const TAppearanceRow& d : kAppearanceRows) {
    // Both tests ask for any shared bit, not for all of them. The fill title and fill kind
    // therefore appear for any fill bit, while the pattern rows also need one of the two pattern
    // bits.
    if (!(Mask & d.Needs) || (d.AlsoNeeds && !(Mask & d.AlsoNeeds))) continue;
    auto owned = std::make_unique<CPropertyRow>();
    CPropertyRow& r = *owned;
    r.Id = d.Id;
    r.Caption = d.Caption;
    r.Description = d.Description;
    r.SetValueType(d.Type);
    switch (d.Id) {
      case kIdOutlineTitle:
      case kIdFillTitle:
        r.State |= kRowTitle;
        break;
      case kIdLineWidth: {
        // The row keeps the plain number and the expression's source side by side, and
        // StoreAttribute writes both back.
        r.Number = INT(a->PenWidth);
        vi_cnvse::TExprEntry* e = nullptr;
        a->GetPenWidthExpression(e);
        r.Text = ExpressionSourceText(instrument, e);
        r.Valid = true;
        break;
      }
      case kIdLineStyle:
        a->GetPenStyle(r.Value);
        break;
      case kIdFillKind:
        r.Mask = Mask;
        // Uses the kind read before EnsureAttributes ran. UpdateVisibility later takes the kind
        // from this row and not from the record, so a new choice in the row decides what is shown.
        r.Value = fillKind;
        break;
      case kIdPattern:
        a->GetPattern(r.Pattern);
        break;
      case kIdGradientStyle:
        r.Value = a->GetGradientOption(vi_cnvso::kKindGradient);
        break;
      case kIdGradientDirection:
        r.Value = a->GetGradientDirection(vi_cnvso::kKindGradient);
        break;
      case kIdGradientColors:
        r.State |= kRowNoSwatch;
        // The list row gets a table of stops in place of conditional colours, which is why it is
        // handled apart from the other pvtColor rows.
        r.BuildGradientColors(instrument, a->Gradient);
        break;
      default: {
        const DWORD kind = AppearanceColorKind(d.Id);
        if (kind < vi_cnvso::kColorKinds) r.BuildColorChanges(instrument, a->Colors[kind], ColorChangeId(d.Id));
        break;
      }
    }
    SubTable->Append(std::move(owned));
  }
  // Has to follow the loop, because it looks up the fill kind row among the finished rows.
  UpdateVisibility();
}

// Fills a colour row from its record: the current colour, the link to a colour table entry, and
// one child row for each conditional colour in list order, closed by a placeholder. Two conditions
// thus add three rows. A null colour leaves Color and Entry as they are and adds just the
// placeholder.
void CPropertyRow::BuildColorChanges(vi_cnvs::CDrawHost* instrument, const vi_cnvso::CColorRecord* color, DWORD id) {
  if (!SubTable) {
    SubTable = std::make_unique<CPropertyTable>();
    SubTable->EditableList = true;
    SubTable->ColumnCount = 3;
    SubTable->SetColumn(1, "", 0, 0);
    SubTable->SetColumn(2, "Výraz"_cz, 0, 0);
    SubTable->SetColumn(3, "Barva", 0, kColumnOwnerPainted);
  }
  bool bound = false;
  if (color) {
    Color = vi_cnvso::GetColorValue(color);
    Entry = color->TableEntry;
    bound = Entry != nullptr;
    SubTable->Bound = bound;
  }
  // A colour bound to a table entry takes its conditions from that entry, so its child rows, the
  // placeholder included, are read-only.
  const DWORD readOnly = bound ? kRowReadOnly : 0;
  CPropertyRow* first = nullptr;
  if (color && color->Changes) {
    for (vlist::CListElem* e = color->Changes->first; e; e = e->next) {
      const auto* c = static_cast<const vi_cnvso::CColorChange*>(e);
      auto r = std::make_unique<CPropertyRow>();
      r->Id = id;
      r->SetValueType(pvtColorChange);
      r->Color = c->Color;
      r->Text = ExpressionSourceText(instrument, c->Condition);
      r->Valid = true;
      r->State = readOnly;
      CPropertyRow* made = SubTable->Append(std::move(r));
      if (!first) first = made;
    }
  }
  // The empty row at the end of the list is marked by its state bit, and StoreColor skips it by
  // that mark, so its white never becomes a condition's colour.
  auto placeholder = std::make_unique<CPropertyRow>();
  placeholder->Id = id;
  placeholder->SetValueType(pvtColorChange);
  placeholder->Color = kWhite;
  placeholder->Valid = true;
  placeholder->State = kRowPlaceholder | readOnly;
  CPropertyRow* made = SubTable->Append(std::move(placeholder));
  Renumber(first ? first : made);
}

// Makes a fresh table with one row per gradient stop in list order. Each stop row gets its own
// table of conditional colours, so these sit one level deeper than those of an ordinary colour
// row. A null gradient gives a table with just the placeholder.
void CPropertyRow::BuildGradientColors(vi_cnvs::CDrawHost* instrument, vi_cnvso::CGradient* gradient) {
  SubTable = std::make_unique<CPropertyTable>();
  SubTable->EditableList = true;
  SubTable->ColumnCount = 2;
  SubTable->SetColumn(1, "", 0, 0);
  SubTable->SetColumn(2, "Barva", 0, kColumnOwnerPainted);
  if (gradient) {
    for (vlist::CBListElem* e = gradient->Stops.first; e; e = e->next) {
      auto* stop = static_cast<vi_cnvso::CGradientColor*>(e);
      auto r = std::make_unique<CPropertyRow>();
      r->Id = kIdGradientColor;
      r->SetValueType(pvtColor);
      r->Color = vi_cnvso::GetColorValue(&stop->Color);
      r->BuildColorChanges(instrument, &stop->Color, kIdGradientColorChange);
      SubTable->Append(std::move(r));
    }
  }
  auto placeholder = std::make_unique<CPropertyRow>();
  placeholder->Id = kIdGradientColor;
  placeholder->SetValueType(pvtColor);
  placeholder->Color = kWhite;
  placeholder->State = kRowPlaceholder;
  SubTable->Append(std::move(placeholder));
  Renumber(nullptr);
}

// Works in two passes over each row: the mode bits decide on the outline and fill groups, then the
// fill kind on the rows within the fill group. With only the fill bit set and a solid paper, the
// outline rows are hidden, the fill title, kind and colour are shown, and the pattern and gradient
// rows are hidden. Shadow and text colour rows are in neither group and keep their state.
void CPropertyRow::UpdateVisibility() {
  if (Id != vi_cnvso::kRowLook || Type != pvtAppearance || !SubTable) return;
  const bool outline = (FillMode & kFillModeOutline) != 0;
  const bool fill = (FillMode & kFillModeFill) != 0;
  DWORD kind = 0;
  for (const auto& r : SubTable->Rows)
    if (r->Id == kIdFillKind) kind = r->Value;
  for (auto& r : SubTable->Rows) {
    if (AppearanceIn(kOutlineRows, r->Id)) AppearanceShow(*r, outline);
    if (AppearanceIn(kFillRows, r->Id)) AppearanceShow(*r, fill);
    // Without the fill bit the group has just been hidden; going on to the switch would show the
    // rows of the current kind again.
    if (!fill) continue;
    switch (r->Id) {
      case kIdFillColor:
        AppearanceShow(*r, kind == vi_cnvso::kPaperSolid);
        break;
      case kIdPattern:
      case kIdPatternFore:
      case kIdPatternBack:
        AppearanceShow(*r, kind == vi_cnvso::kPaperPattern);
        break;
      case kIdGradientStyle:
      case kIdGradientDirection:
      case kIdGradientColors:
        AppearanceShow(*r, kind == vi_cnvso::kPaperGradient);
        break;
      default:
        break;
    }
  }
}

// Writes the rows into a new record and hands it over through data.Attributes; it is not released
// here, so whoever takes the data takes the record too. When the rows were never expanded, or
// there is no attribute record, it returns false and leaves data unchanged.
bool CPropertyRow::AppearanceToData(vi_cnvs::CDrawHost* instrument, TPropertyData& data) {
  if (!SubTable || !Attributes) return false;
  auto* record = utilkit::StorageNew<vi_cnvso::CObjectCommon>();
  record->EnsureAttributes(Mask, true);
  // A starting value for when no fill kind row exists, with pattern before solid before gradient.
  // The loop replaces it through the pointer as soon as it meets the fill kind row.
  DWORD fillKind = (Mask & KindBit(2))   ? vi_cnvso::kPaperPattern
                   : (Mask & KindBit(1)) ? vi_cnvso::kPaperSolid
                   : (Mask & KindBit(7)) ? vi_cnvso::kPaperGradient
                                         : vi_cnvso::kPaperPattern;
  for (const auto& row : SubTable->Rows) {
    const CPropertyRow& r = *row;
    // StoreAttribute answers false for the titles and for the gradient's list row, and only the
    // latter goes on to the lines below. The gradient must exist in the record before its stops
    // can be stored.
    if (r.StoreAttribute(instrument, *record, &fillKind) || r.Id != kIdGradientColors) continue;
    record->EnsureAttributes(KindBit(vi_cnvso::kKindGradient), false);
    r.StoreGradient(instrument, record->Gradient);
  }
  // A bitmap fill has no rows of its own: it stays the object's.
  if (fillKind == vi_cnvso::kPaperBitmap && Attributes->BitmapFill && record->BitmapFill) {
    // The two pointers are exchanged, not the contents copied, so each record still holds exactly
    // one bitmap fill and neither is shared.
    std::swap(record->BitmapFill, Attributes->BitmapFill);
  }
  if (Mask & kFillBits) {
    // The paper type is set once, after all rows have added their attributes, so the position of
    // the fill kind row in the table does not matter.
    record->SetPaperType(fillKind);
    record->SaveDesignPaperType();
  } else {
    // Nothing of this object is filled: no paper is made for it.
    record->PaperType = Attributes->PaperType;
    record->DesignPaperType = Attributes->DesignPaperType;
  }
  // Some fields carry something other than their names suggest: Style holds the attribute mask,
  // Look the fill mode and AttributeSet the allowed fill modes.
  data.Kind = pkAppearance;
  data.Attributes = record;
  data.Style = Mask;
  data.Look = FillMode;
  data.AttributeSet = AllowedFillModes;
  return true;
}

// Writes one row into the record and returns whether the row was one it handles. With a fillKind
// pointer the chosen kind is only reported to the caller; with null it goes straight into the
// record. Most cases first ensure their attribute, so they also work on a record that lacks it.
bool CPropertyRow::StoreAttribute(vi_cnvs::CDrawHost* instrument, vi_cnvso::CObjectCommon& record,
                                  DWORD* fillKind) const {
  switch (Id) {
    case kIdLineWidth:
      // Number is signed; without the clamp a width of -1 would turn into 4294967295 in the
      // conversion.
      record.SetPenWidth(Number < 0 ? 0 : DWORD(Number));
      record.SetPenWidthExpression(CompileExpressionText(instrument, Text));
      return true;
    case kIdLineStyle:
      record.SetPenStyle(Value);
      return true;
    case kIdFillKind:
      if (fillKind) {
        *fillKind = Value;
      } else {
        record.SetPaperType(Value);
        record.SaveDesignPaperType();
      }
      return true;
    case kIdPattern:
      record.EnsureAttributes(kPatternBits, false);
      record.SetPattern(Pattern);
      return true;
    case kIdGradientStyle:
      record.EnsureAttributes(KindBit(vi_cnvso::kKindGradient), false);
      record.SetGradientOption(vi_cnvso::kKindGradient, Value);
      return true;
    case kIdGradientDirection:
      record.EnsureAttributes(KindBit(vi_cnvso::kKindGradient), false);
      record.SetGradientDirection(vi_cnvso::kKindGradient, Value);
      return true;
    default: {
      const DWORD kind = AppearanceColorKind(Id);
      if (kind >= vi_cnvso::kColorKinds) return false;
      record.EnsureAttributes(KindBit(kind), false);
      StoreColor(instrument, record.Colors[kind]);
      return true;
    }
  }
}

// Replaces the colour completely. Old conditions and the old table link go first, then the row's
// own colour is set as the fallback. If the instrument still knows the row's entry, the entry's
// record is copied over it and the child rows are ignored; otherwise the conditions are compiled
// from the child rows.
void CPropertyRow::StoreColor(vi_cnvs::CDrawHost* instrument, vi_cnvso::CColorRecord* color) const {
  if (Type != pvtColor || !color) return;
  color->FreeChanges(instrument);
  color->TableEntry = nullptr;
  color->SetColorValue(Color);
  if (Entry && instrument && instrument->IsColorEntry(Entry)) {
    Entry->Record.CopyTo(instrument, color);
    color->TableEntry = Entry;
    return;
  }
  if (!SubTable) return;
  for (const auto& r : SubTable->Rows)
    if (r->Type == pvtColorChange && !r->Placeholder()) {
      vi_cnvse::TExprEntry* condition = CompileExpressionText(instrument, r->Text);
      // A text that compiles to no expression drops its row, colour included, as a change needs a
      // condition.
      if (condition) color->AddChange(condition, r->Color);
    }
}

// Rebuilds the stops from nothing in row order, so three colour rows and the placeholder give
// three stops. Any pointer to an earlier stop is invalid afterwards.
void CPropertyRow::StoreGradient(vi_cnvs::CDrawHost* instrument, vi_cnvso::CGradient* gradient) const {
  if (Id != kIdGradientColors || !gradient || !SubTable) return;
  gradient->DeleteAllColors(instrument);
  for (const auto& r : SubTable->Rows) {
    if (r->Type != pvtColor || r->Placeholder()) continue;
    gradient->AddColor();
    // AddColor appends at the end, so the stop just made is fetched as the last list element
    // before it is filled.
    vlist::CBListElem* last = nullptr;
    if (!gradient->Stops.GetLast(last)) continue;
    auto* stop = static_cast<vi_cnvso::CGradientColor*>(last);
    stop->Color.SetColorValue(r->Color);
    // The same rule as in StoreColor: an entry the instrument still knows wins over the stop's own
    // conditional colours, and an unknown one leaves the plain colour and the child rows in force.
    if (r->Entry && instrument && instrument->IsColorEntry(r->Entry)) {
      r->Entry->Record.CopyTo(instrument, &stop->Color);
      stop->Color.TableEntry = r->Entry;
      continue;
    }
    if (!r->SubTable) continue;
    for (const auto& c : r->SubTable->Rows)
      if (c->Type == pvtColorChange && !c->Placeholder()) {
        vi_cnvse::TExprEntry* condition = CompileExpressionText(instrument, c->Text);
        if (condition) stop->Color.AddChange(condition, c->Color);
      }
  }
}

}  // namespace vi_cnvsi
