// Attribute values of data sections and elements: cell texts and colours,
// the mark of an attribute that does not apply, value editors, writing an
// edited value back, the rejected value, the sheets' settings names.
#include "qk_di/attributes.h"


#include <cstring>
#include <typeinfo>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_desc/property_views.h"
#include "qk_di/completeness.h"
#include "qk_di/editor.h"
#include "qk_di/kinds.h"
#include "qk_di/settings.h"
#include "qk_di/texts.h"
#include "qk_di/tree_viewer.h"
#include "qk_di/values.h"
#include "qk_expr/element.h"
#include "qk_expr/notify.h"
#include "qk_expr/section.h"
#include "qk_net/value.h"
#include "views/vcont.h"

using namespace qk::literals;

namespace qk_dide {

namespace {

// Stands in the cell for a required value that is missing and cannot be determined; CellText puts
// it there in the disabled colour.
const char* const kNotDetermined = "<nelze určit>"_cz;
const char* const kValueExpected = "<očekávána hodnota>"_cz;
// Joined values of a multi-valued attribute: each at most this long.
constexpr std::size_t kJoinedValueLimit = 255;
// The mark: the multiplication sign (CP1250) in the list sheet's grey and
// the justifications of the two sheets.
constexpr char kMark[] = "\xD7";
constexpr vgr::TColor kListMarkColour = 0x7F7F7F;
constexpr std::uint32_t kListMarkJustify = vgr::tjBaseline | vgr::tjCenter;  // 36
constexpr std::uint32_t kItemMarkJustify = vgr::tjBaseline | vgr::tjLeft;    // 34
// Taken off on both sides, so an item sheet's cell at x 10 with width 100 paints its mark from x
// 14 in a width of 92.
constexpr std::int32_t kItemMarkInset = 4;
// The view option bit that turns a value editor's completion on.
constexpr std::uint32_t kAutocompleteOption = 1u << 16;
// The exclusive class whose combo box keeps its own mode.
constexpr DWORD kListOnlyExclusiveClass = 3;
constexpr DWORD kErrorHigh = 255;

std::string_view View(vdstr::TDStringA* s) { return CAttributeTreeElem::View(s); }

// The event lives on the stack and is delivered by a direct call, so the receiver has finished
// with the news when this returns and must not keep the pointer. Without a receiver nothing is
// sent.
void Notify(view::CEventHandler* receiver, std::uint32_t code) {
  if (receiver == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = qk_dicom::kNotificationKind;
  ev.Code = code;
  ev.Target = receiver;
  receiver->ReceiveEvent(&ev);
}

}  // namespace

// Cuts a joined text back into its values, trimmed of blanks and tabs: "a; b;;c" gives "a", "b"
// and "c". An item of blanks alone ends the list, so "a; ;b" gives just "a". An empty text gives
// no items, which WriteBack takes as a reset.
std::vector<std::string> SplitValueItems(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ';') ++at;  // ";;" separates like ";"
    if (at >= text.size()) break;
    std::size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(at, end - at);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!item.empty() && blank(item.front())) item.erase(0, 1);
    while (!item.empty() && blank(item.back())) item.pop_back();
    if (item.empty()) break;
    out.push_back(item);
    // Left on the separator itself; the skipping loop at the top of the next round steps over it
    // and over repeated ones.
    at = end;
  }
  return out;
}

// --- CCellError ----------------------------------------------------------------------------------

void CCellError::SetError(DWORD errorRow, DWORD errorColumn, const std::string& value) {
  // The cell and its text are stored before the receiver is told, so that it can already read them
  // while handling the notification.
  row = errorRow;
  column = errorColumn;
  text = value;
  Notify(receiver, ntRejected);
}

// The notification goes out even when no refused value was held, so the receiver may hear it after
// an edit that changed nothing.
void CCellError::ClearError() {
  row = column = 0;
  text.clear();
  Notify(receiver, ntRejectedCleared);
}

// --- Trees ---------------------------------------------------------------------------------------

CAttributeCells::~CAttributeCells() {
  possible.DisposeTree();
  values.DisposeTree();
}

// The state bits say what is shown, the purpose bits what is left out, hence the inversion: with
// neither option on, both exclusions are returned.
DWORD CAttributeCells::OptionPurpose() const {
  DWORD p = 0;
  if ((state & ssExpert) == 0) p |= kPurposeNoExpert;
  if ((state & ssNetwork) == 0) p |= kPurposeNoNetwork;
  return p;
}

// Fills the tree of columns that the data element kind can have. The old tree goes first, so
// without an engine it stays empty and each later Find answers false.
void CAttributeCells::DescribePossible(DWORD purpose) {
  possible.DisposeTree();
  if (engine == nullptr) return;
  DWORD bits = 0;
  qk_dicom::GetCreateDEKindOfDEK(dataElementKind, bits);
  qk_ild::CAttributeEnumerator e;
  e.Init(&possible);
  engine->DescribeAllPossibleAttributes(bits, purpose, &e);
}

void CAttributeCells::SetItem(qk_expr::CDataElementSection* itemSection, qk_expr::CDataElement* itemElement) {
  section = itemSection;
  element = itemElement;
  DescribeValues();
}

// Rebuilds the tree of the current item's values, or leaves it empty when there is no item.
// Pointers that Find gave out as values must not be used after this call; those to possible
// attributes stay usable, as that tree is not touched.
void CAttributeCells::DescribeValues() {
  values.DisposeTree();
  qk_ild::CAttributeEnumerator e;
  e.Init(&values);
  if (SectionMode()) {
    if (section != nullptr) section->DescribeAttributes(valuePurpose, &e);
  } else if (element != nullptr) {
    element->DescribeAttributes(valuePurpose, &e);
  }
}

// The trees are searched in two orders: Find1 here goes by column number, Find2 elsewhere by the
// key made of attribute and index.
CAttributeTreeElem* CAttributeCells::PossibleAt(DWORD sequence) {
  CAttributeTreeElem key;
  key.column = sequence;
  vtree::CAVLTreeElem2* found = nullptr;
  return possible.Find1(&key, found) ? static_cast<CAttributeTreeElem*>(found) : nullptr;
}

// TRUE with a null value means that the column exists but the current item has no such attribute.
// CellText answers FALSE for that case, and for an unknown column, without touching the text or
// the colour.
bool CAttributeCells::Find(DWORD sequence, CAttributeTreeElem*& attribute, CAttributeTreeElem*& value) {
  value = nullptr;
  attribute = PossibleAt(sequence);
  if (attribute == nullptr) return false;
  CAttributeTreeElem key;
  key.key = attribute->key;
  vtree::CAVLTreeElem2* found = nullptr;
  if (values.Find2(&key, found)) value = static_cast<CAttributeTreeElem*>(found);
  return true;
}

std::string CAttributeCells::Title(CAttributeTreeElem* attribute) {
  std::string t(View(attribute->name));
  if ((attribute->flags & afMultiValued) != 0) t += " [+]";
  return t;
}

// --- Cells ---------------------------------------------------------------------------------------

bool CAttributeCells::CellText(DWORD sequence, std::string& text, vgr::TColor& colour) {
  CAttributeTreeElem *attribute = nullptr, *value = nullptr;
  if (!Find(sequence, attribute, value) || value == nullptr) return false;
  // The colour is set only by the branches below; when none of them applies, the caller's colour
  // stands.
  text.assign(View(value->text));
  const DWORD f = value->flags;
  if ((f & afMultiValued) != 0) {
    CAttributeTreeElem key;
    vtree::CAVLTreeElem2* found = nullptr;
    // Further values are looked up by rising index until the first gap, so "a" at 0 and "b" at 1
    // read as "a; b", a form SplitValueItems can take apart again.
    for (DWORD i = value->index + 1;; ++i) {
      key.key = qk_ild::CreateAttributeKey2(value->attribute, i);
      if (!values.Find2(&key, found)) break;
      const std::string_view more = View(static_cast<CAttributeTreeElem*>(found)->text);
      text += "; ";
      text += more.substr(0, kJoinedValueLimit);
    }
  }
  const bool mandatoryMissing = (f & afRequired) != 0 && (f & afMissing) != 0;
  const bool forEditor = (state & ssReadingForEditor) != 0;
  // Comes before the test for an editor, so this text replaces the value in both kinds of reading.
  if (mandatoryMissing && (f & afUndetermined) != 0) {
    text = kNotDetermined;
    colour = settings->colorDisabled;
  } else if (mandatoryMissing && forEditor) {
  } else if (mandatoryMissing) {
    // A placeholder for display only. The branch before it keeps the stored text for an editor,
    // where the placeholder would otherwise be taken for a typed value.
    text = kValueExpected;
    colour = settings->colorRequired;
  } else if ((f & afInvalid) != 0) {
    // The order of these tests is the precedence of the colours: a value both invalid and
    // inherited is shown as invalid.
    colour = settings->colorInvalid;
  } else if ((f & afInherited) != 0) {
    colour = settings->colorInherited;
  } else if ((f & afUndetermined) != 0) {
    colour = settings->colorDisabled;
  } else if ((f & afExplicit) != 0) {
    colour = settings->colorDefault;
  }
  // The substitute for an unnamed section is likewise withheld from an editor, which would offer
  // it as the section's real name.
  if (kind == skList && SectionMode() && !forEditor && value->attribute == atSectionName && text.empty())
    text = qk_di_::_NoName;
  return true;
}

void CAttributeCells::PaintMark(const vcore::TRect& rect) const {
  const bool list = kind == skList;
  vgr::SetGCTextColor(list ? kListMarkColour : settings->colorDisabled);
  vgr::SetGCTextJustify(list ? kListMarkJustify : kItemMarkJustify);
  const std::int32_t inset = list ? 0 : kItemMarkInset;
  // A cell narrower than the two insets would give a negative width: 6 less 8 is -2, taken as 0.
  vgr::OutTextXYWD(rect.x + inset, rect.y, std::max(0, rect.w - 2 * inset), rect.h, 0, kMark);
}

void SetComboMode(view::CView* editor, DWORD exclusiveClass, const qk_dicom::CInspectorSettings& settings) {
  // The null test must come first, since typeid of a dereferenced null pointer throws. The type is
  // compared exactly, so editors derived from the combo box keep their own mode.
  if (editor == nullptr || typeid(*editor) != typeid(vcont::CComboBox) || exclusiveClass == kListOnlyExclusiveClass)
    return;
  static_cast<vcont::CComboBox*>(editor)->SetEditable(!settings.dropDownList);
}

// Makes the editor for a cell, or answers null when the column is unknown, its flags forbid
// editing or no view could be made. The view is handed over to the caller; WriteBack is the
// counterpart that reads, ends and deletes it.
view::CView* CAttributeCells::OpenEditor(const vcore::TRect& rect, DWORD row, DWORD column, DWORD sequence) {
  CAttributeTreeElem *attribute = nullptr, *value = nullptr;
  if (!Find(sequence, attribute, value)) return nullptr;
  // The item's own value decides whether it may be edited; the flags of the possible attribute
  // count only when the item has none.
  const CAttributeTreeElem* described = value != nullptr ? value : attribute;
  if ((described->flags & kNoEditorFlags) != 0) return nullptr;
  std::string text;
  // A refused text returns to the cell it was typed in, so the user can correct it instead of
  // starting again from the stored value.
  if (error.HasError() && error.row == row && error.column == column) {
    text = error.text;
  } else {
    vgr::TColor colour = 0;
    // The bit must be on only during this one call; left on, painted cells would lose their
    // placeholders.
    state |= ssReadingForEditor;
    CellText(sequence, text, colour);
    state &= ~ssReadingForEditor;
  }
  // Cut exactly as in WriteBack, so that the view is read with the same choices it was made with.
  const std::string_view list = View(attribute->choiceList);
  const std::string choices(list.substr(0, qk_desc::kPropertyTextHigh));
  char err[kErrorHigh + 1] = {};
  view::CView* v = qk_desc::CreateView(rect, engine, DWORD(text.size()), text.c_str(), attribute->token,
                                       attribute->choices, attribute->exclusive, DWORD(choices.size()),
                                       choices.c_str(), (state & ssEditorFlag) != 0, kErrorHigh, err);
  if (v == nullptr) return nullptr;
  SetComboMode(v, DWORD(attribute->exclusive), *settings);
  if (settings->autocomplete) v->Options |= kAutocompleteOption;
  else v->Options &= ~kAutocompleteOption;
  return v;
}

// --- Writing back --------------------------------------------------------------------------------

DWORD CAttributeCells::Set(DWORD attribute, DWORD index, const std::string& text, bool& others) {
  // The setters take a writable buffer, hence the copy with its own ending zero. The section or
  // element must not be null here; WriteBack checks that first. An answer of 0 means stored, and
  // others collects the changes over several calls.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  bool changed = false;
  const DWORD r = SectionMode() ? section->SetAttributeData(0, attribute, qk::INT(index), buffer.data(), changed)
                                : element->SetAttributeData(0, attribute, qk::INT(index), buffer.data(), changed);
  others = others || changed;
  return r;
}

DWORD CAttributeCells::Reset(DWORD attribute, DWORD index, bool& others) {
  bool changed = false;
  const DWORD r = SectionMode() ? section->ResetAttributeData(0, attribute, qk::INT(index), changed)
                                : element->ResetAttributeData(0, attribute, qk::INT(index), changed);
  others = others || changed;
  return r;
}

// Ends an edit: reads the editor, stores the text when it counts as a change, and keeps a refused
// one for the next OpenEditor. The editor is destroyed and set to null on each path, also when
// cancelled.
CAttributeCells::TWriteBack CAttributeCells::WriteBack(DWORD row, DWORD column, DWORD sequence, view::CView*& editor,
                                                       bool cancelled) {
  TWriteBack result;
  CAttributeTreeElem *attribute = nullptr, *value = nullptr;
  const bool found = Find(sequence, attribute, value);
  // 1. The edited text, whole; the editor goes.
  std::string t;
  bool read = false;
  if (editor != nullptr) {
    char err[kErrorHigh + 1] = {};
    if (found) {
      const std::string_view list = View(attribute->choiceList);
      const std::string choices(list.substr(0, qk_desc::kPropertyTextHigh));
      read = qk_desc::ReadDataFromView(editor, engine, attribute->token, attribute->choices, attribute->exclusive,
                                       DWORD(choices.size()), choices.c_str(), t, kErrorHigh, err);
    }
    editor->Done();
    delete editor;
    editor = nullptr;
  }
  // 2. Only a new text, or any text into an invalid value, is written.
  std::string current;
  // The stored text is read in the same mode as for the editor, so a text left as it was compares
  // equal and is not written.
  vgr::TColor colour = 0;
  state |= ssReadingForEditor;
  const bool haveCurrent = found && CellText(sequence, current, colour);
  state &= ~ssReadingForEditor;
  const bool item = SectionMode() ? section != nullptr : element != nullptr;
  // A cell that holds a refused value is in an invalid state too: the
  // value typed over it is written even when it equals the stored one.
  const bool pending = error.HasError() && error.row == row && error.column == column;
  const bool invalid = pending || (value != nullptr && (value->flags & afInvalid) != 0);
  if (cancelled || !read || engine == nullptr || !item || !haveCurrent || (t == current && !invalid)) {
    // Cancelling over a refused value thus forgets the refused text too, and the cell shows the
    // stored value again.
    error.ClearError();
    return result;
  }
  result.reached = true;
  const DWORD a = attribute->attribute;
  result.attribute = a;
  // A refused value corrected back to the stored one: nothing to store
  // (the core would refuse to rename an item to its own name), but the
  // change is told as an accepted one.
  if (pending && t == current && (value == nullptr || (value->flags & afInvalid) == 0)) {
    result.stored = true;
    error.ClearError();
    if (SectionMode()) IsSectionComplete(section, receiver);
    else IsElementComplete(element, receiver);
    return result;
  }
  // 3. String literals are corrected.
  if (DWORD(attribute->token) == kStringLiteralToken && !t.empty()) {
    // Room for the worst case, a text of nothing but apostrophes: each doubled, two around them
    // and the ending zero. For "it's" that is 11 characters, of which 'it''s' and its zero use 8.
    std::vector<char> buffer(t.size() * 2 + 3, 0);
    std::memcpy(buffer.data(), t.data(), t.size());
    qk_dicom::CorrectStringLiteral(DWORD(buffer.size() - 1), buffer.data());
    t = buffer.data();
  }
  // 4. A type change: the initial value is kept aside and the element's
  // value released, to be given back as the new type allows.
  bool typeChange = false;
  DWORD oldType = 0;
  std::string initialText;
  DWORD initialIndex = 0;
  const bool typeAttribute =
      a == atType || (kind == skList && dataElementKind == qk_dicom::dekChannel && a == atChannelType);
  if (!SectionMode() && typeAttribute) {
    CAttributeTreeElem key;
    key.key = qk_ild::CreateAttributeKey2(atInitialValue, 0);
    vtree::CAVLTreeElem2* found27 = nullptr;
    if (values.Find2(&key, found27)) {
      auto* initial = static_cast<CAttributeTreeElem*>(found27);
      typeChange = true;
      // The old type and the initial value's text are copied now, because storing the new type and
      // describing the values again replace both.
      oldType = element->Type;
      initialText.assign(View(initial->text));
      initialIndex = initial->index;
      qk_def::DoneValue(&element->InitValue);
      // Cleared after the release, so that the element holds no remains of the old value while its
      // type changes.
      std::memset(&element->InitValue, 0, sizeof element->InitValue);
      if (element->PEditData != nullptr && element->PEditData->Expressions[0] != nullptr) {
        engine->FreeExpression(element->PEditData->Expressions[0]);
        element->PEditData->Expressions[0] = nullptr;
      }
    }
  }
  // 5. The value is stored: a multi-valued attribute item by item.
  bool others = false;
  bool ok = true;
  if ((attribute->flags & afMultiValued) != 0) {
    const std::vector<std::string> items = SplitValueItems(t);
    // Stops at the first refused item; those before it stay stored and those after it are not
    // tried.
    for (DWORD i = 0; ok && i < items.size(); ++i) ok = Set(a, i, items[i], others) == 0;
    if (ok) {
      // Every further value that exists goes; an empty text resets index 0.
      CAttributeTreeElem key;
      vtree::CAVLTreeElem2* further = nullptr;
      // The tree still holds the values from before the write: "x" typed over "a; b; c" sets index
      // 0, then resets 1 and 2 and stops at 3.
      for (DWORD i = DWORD(items.size());; ++i) {
        key.key = qk_ild::CreateAttributeKey2(a, i);
        if (!values.Find2(&key, further)) break;
        Reset(a, i, others);
      }
      // For an empty text, this reset of index 0 decides whether the edit was accepted; the
      // answers of the resets in the loop are not looked at.
      if (items.empty()) ok = Reset(a, 0, others) == 0;
    }
  } else {
    const DWORD index = value != nullptr ? value->index : 0;
    // An empty text is not stored as a value but resets the attribute.
    ok = (t.empty() ? Reset(a, index, others) : Set(a, index, t, others)) == 0;
  }
  if (ok) {
    // 6. The initial value follows the new type when it can.
    if (typeChange) {
      // Whether the initial value is taken over does not affect the outcome: the new type stays
      // accepted even if this text is refused.
      if (qk_def::TypesCompatible(oldType, element->Type) != 0 && !initialText.empty())
        Set(atInitialValue, initialIndex, initialText, others);
      else
        Reset(atInitialValue, initialIndex, others);
    }
    // Read again before the error is cleared, so a receiver that repaints on the notification
    // finds the new values.
    DescribeValues();
    error.ClearError();
  } else {
    // 7. A refused value is kept for the next editor of its cell.
    if (typeChange && !initialText.empty()) Set(atInitialValue, initialIndex, initialText, others);
    // Needed after a refusal as well, since some items of a multi-valued attribute may already be
    // stored and the initial value has been written back.
    DescribeValues();
    // The text is kept as corrected in step 3, so a refused literal typed as it's reappears as
    // 'it''s'.
    error.SetError(row, column, t);
  }
  result.stored = ok;
  // The attribute belongs to the tree of possible ones and outlives DescribeValues; the value
  // pointer does not and must not be read from here on.
  result.othersChanged = others || (attribute->flags & afChangesOthers) != 0;
  // 8. The item's completeness is told to the inspector.
  if (SectionMode()) IsSectionComplete(section, receiver);
  else IsElementComplete(element, receiver);
  return result;
}

// Builds the name from the sheet, the section keyword if the kind has one, and the list kind: kind
// 2 gives "sheets\data element\const" for a single element and "sheets\data elements\const\scalar"
// for a list of scalars. Settings saved under a name are found again only while its spelling stays
// the same.
std::string CAttributeCells::SettingsName(bool single, bool sectionMode, DWORD dataElementKind, DWORD listKind) {
  std::string name = single ? (sectionMode ? "sheets\\data section" : "sheets\\data element")
                            : (sectionMode ? "sheets\\data sections" : "sheets\\data elements");
  if (const char* keyword = qk_dicom::SectionKeyword(dataElementKind)) name += std::string("\\") + keyword;
  if (!single) {
    if (listKind == qk_dicom::tikScalarDataElements) name += "\\scalar";
    if (listKind == qk_dicom::tikArrayDataElements) name += "\\array";
    if (listKind == qk_dicom::tikBufferDataElements) name += "\\buffer";
  }
  return name;
}

}  // namespace qk_dide
