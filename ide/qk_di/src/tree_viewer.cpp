// The data inspector's tree viewer: its items, leading texts, selection
// paths, keys, and dragging data elements between sections.
#include "qk_di/tree_viewer.h"

#include <cstring>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_di/editor.h"
#include "qk_di/texts.h"
#include "qk_di/values.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qk_keyw/keywords.h"
#include "qke_com/editor_ide.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vdlg.h"
#include "views/vmsg.h"

namespace qk_dicom {

// Builds tree items that carry a kind, a data element kind and links to a section and an element,
// selects them by path, and moves or copies elements between lists by dragging. Place creates the
// items for AddTreeItem, InsertTreeItem and, through the latter, AddDroppedItem. During a drag
// DistributeDragAndDrop has MarkTargets recolour the possible targets; on release it hands over to
// Drop, which changes the compiler's GlobalTree before it adds the new item. The mark flag, the
// saved colours and targetsMarked are shared state, so UnmarkTargets has to run before targets are
// marked again.
const char* SectionKeyword(DWORD dek) {
  switch (dek) {
    case dekConstant: return qk_keyw::kwCONST;
    case dekVariable: return qk_keyw::kwVAR;
    case dekChannel: return qk_keyw::kwCHANNEL;
    case dekExpression: return qk_keyw::kwEXPRESSION;
    case dekScheduled: return qk_keyw::kwSCHEDULE;
    case dekArchived: return qk_keyw::kwARCHIVE;
    case dekAlarmed: return qk_keyw::kwALARM;
    case dekArchivedAndAlarmed: return qk_keyw::kwALARM_ARCHIVE;
    default: return nullptr;
  }
}

namespace {

// GetSelPath joins with this character and SetSelPath splits at it, so a path written by one can
// be read by the other.
constexpr char kPathSeparator = '\\';
// The highest index of a message or long name; the buffers are declared one larger, 256
// characters.
constexpr DWORD kMessageHigh = 255;

// The cast is unchecked and relies on NewElement creating CDITreeViewerItem objects. A null
// pointer stays null, so callers can test the result.
CDITreeViewerItem* AsItem(vcont::CTreeViewerTreeElem* e) { return static_cast<CDITreeViewerItem*>(e); }


// Ends an element that is in no tree.
}  // namespace

// A range test, so it depends on the list kinds staying contiguous in their enumeration, from
// tikSectionDataElements to tikBufferDataElements.
bool IsElementListKind(DWORD itemKind) {
  return itemKind >= tikSectionDataElements && itemKind <= tikBufferDataElements;
}

// --- Items ---------------------------------------------------------------------------------------

CDITreeViewerItem::~CDITreeViewerItem() {
  // The item owns its signature block and returns it to rtbase storage here. The element and
  // section pointers are not released, because the compiler's tree may still use what they refer
  // to.
  void* block = signature;
  if (block != nullptr) rtbase::StorageFree(block);
  signature = nullptr;
}

// The keyword comes with one trailing space, so Text can follow directly. Items that are not
// sections, and sections whose kind has no keyword, give an empty string.
std::string CDITreeViewerItem::LeadingText() const {
  const char* keyword = kind == tikSection ? SectionKeyword(dataElementKind) : nullptr;
  return keyword != nullptr ? std::string(keyword) + " " : std::string();
}

bool CDITreeViewerItem::HasLeadingText() const {
  return kind == tikSection && SectionKeyword(dataElementKind) != nullptr;
}

// The buffer is written even when there is no leading text; it then receives the empty string and
// the result is false.
bool CDITreeViewerItem::GetLeadingText(DWORD high, char* buffer) const {
  const std::string t = LeadingText();
  rtbase::StrAssign(high, buffer, DWORD(t.size()), t.c_str());
  return !t.empty();
}

// The keyword belongs to the part, so two sections with equal Text but different data element
// kinds remain distinguishable in a path.
std::string CDITreeViewerItem::PathPart() const { return LeadingText() + Text; }

void CDITreeViewerItem::CountDimension() {
  vcont::CTreeViewerTreeElem::CountDimension();
  if (!HasLeadingText()) return;
  const std::string lead = LeadingText();
  // Measured in the caption font because PaintContent draws the leading text in that font; with
  // different fonts the width would not fit what is painted.
  if (!lead.empty()) Width += vgr::GetTextW2(vgr::CaptionFont(), std::uint32_t(lead.size()), lead.data());
}

void CDITreeViewerItem::PaintContent(const vcont::TItemPaint& at) {
  const std::string lead = HasLeadingText() ? LeadingText() : std::string();
  if (lead.empty()) {
    vcont::CTreeViewerTreeElem::PaintContent(at);
    return;
  }
  const vcont::TTextPiece pieces[] = {{&lead, vgr::CaptionFont()}, {&Text, Font}};
  // An empty Text, as for an unnamed section, leaves just the leading text to paint, so one piece
  // is passed instead of two.
  PaintTexts(at, pieces, Text.empty() ? 1 : 2);
}

// --- Viewer --------------------------------------------------------------------------------------

void CDITreeViewer::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide) {
  diIDE = ide;
  vcont::CTreeViewer::Init(rect);
}

// Overriding the factory is what makes the casts in AsItem valid for the elements that Insert and
// Append create.
std::unique_ptr<vcont::CTreeViewerTreeElem> CDITreeViewer::NewElement() {
  return std::make_unique<CDITreeViewerItem>();
}

// Creates the framework element first and then fills in the fields of this class. The text is
// copied up to its terminator or textLength, and null counts as empty. The result is null if the
// framework made no element.
CDITreeViewerItem* CDITreeViewer::Place(DWORD itemKind, DWORD dek, CDITreeViewerItem* parent,
                                        CDITreeViewerItem* before, bool sorted, DWORD textLength, const char* text,
                                        vgr::TIcon icon, vgr::TIcon selectedIcon, vgr::HFONT font,
                                        vgr::TColor colour, bool update) {
  const std::string t = text != nullptr ? std::string(text, rtbase::StrLength(textLength, text)) : std::string();
  // An explicit before takes precedence over sorting. Otherwise the first sibling with a greater
  // text becomes the insertion point: "B" added to "A", "C" goes before "C". Equal texts do not
  // stop the search, so a duplicate lands after the existing one. Without a greater sibling the
  // item is appended.
  if (sorted && before == nullptr) {
    const auto& siblings = parent != nullptr ? parent->Children() : Roots();
    for (const auto& s : siblings)
      if (rtbase::StrCompare(DWORD(s->Text.size()), s->Text.c_str(), DWORD(t.size()), t.c_str()) > 0) {
        before = AsItem(s.get());
        break;
      }
  }
  vcont::CTreeViewerTreeElem* made =
      before != nullptr
          ? Insert(parent, before, t.c_str(), icon, selectedIcon != nullptr ? selectedIcon : icon, font, colour,
                   false)
          : Append(parent, t.c_str(), icon, selectedIcon != nullptr ? selectedIcon : icon, font, colour, false,
                   false);
  if (made == nullptr) return nullptr;
  CDITreeViewerItem* item = AsItem(made);
  item->kind = itemKind;
  item->dataElementKind = dek;
  item->parentItem = parent;
  item->savedTextColour = colour;
  item->Flags |= vcont::tfOwnItem;
  // The framework measured the item before it had its kind; an update
  // measures every item again.
  if (update) TreeUpdated();
  else if (item->kind == tikSection) item->CountDimension();
  return item;
}

CDITreeViewerItem* CDITreeViewer::AddTreeItem(DWORD itemKind, DWORD dek, CDITreeViewerItem* parent, DWORD textLength,
                                              const char* text, vgr::TIcon icon, vgr::TIcon selectedIcon,
                                              vgr::HFONT font, vgr::TColor colour, bool sorted, bool update) {
  return Place(itemKind, dek, parent, nullptr, sorted, textLength, text, icon, selectedIcon, font, colour, update);
}

// The unnamed flag has no effect: the position comes from before, and a null before appends the
// item.
CDITreeViewerItem* CDITreeViewer::InsertTreeItem(DWORD itemKind, DWORD dek, CDITreeViewerItem* parent,
                                                 CDITreeViewerItem* before, DWORD textLength, const char* text,
                                                 vgr::TIcon icon, vgr::TIcon selectedIcon, vgr::HFONT font,
                                                 vgr::TColor colour, bool, bool update) {
  return Place(itemKind, dek, parent, before, false, textLength, text, icon, selectedIcon, font, colour, update);
}

// Walks the tree from its first element and returns the first match. Id 0 means no object, so it
// is refused rather than matching items whose id was not set.
CDITreeViewerItem* CDITreeViewer::GetItemOfId(std::uintptr_t id) {
  if (id == 0) return nullptr;
  for (vcont::CTreeViewerTreeElem* e = GetFirst(); e != nullptr; e = GetNext(e))
    if (AsItem(e)->objectId == id) return AsItem(e);
  return nullptr;
}

CDITreeViewerItem* CDITreeViewer::Selected() const { return AsItem(GetSelectedItem()); }

// Climbs from the selected item to its root and puts each part in front of what is already there:
// "b", then its parent "a", gives "a\b". Without a selection the buffer receives an empty string.
void CDITreeViewer::GetSelPath(DWORD high, char* buffer) {
  std::string path;
  for (vcont::CTreeViewerTreeElem* e = GetSelectedItem(); e != nullptr; e = e->Parent())
    path = AsItem(e)->PathPart() + (path.empty() ? "" : std::string(1, kPathSeparator)) + path;
  rtbase::StrAssign(high, buffer, DWORD(path.size()), path.c_str());
}

// Follows the path down from the roots by exact comparison with PathPart. If a part is not found,
// the deepest item matched so far stays selected; if the first part already fails, the selection
// is left alone.
void CDITreeViewer::SetSelPath(DWORD high, const char* path) {
  const std::string p = path != nullptr ? std::string(path, rtbase::StrLength(high, path)) : std::string();
  if (p.empty()) return;
  const std::vector<std::unique_ptr<vcont::CTreeViewerTreeElem>>* siblings = &Roots();
  vcont::CTreeViewerTreeElem* matched = nullptr;
  std::size_t from = 0;
  // For "a\b" the parts start at 0 and 2, and from then becomes 4, past the size of 3, which ends
  // the loop. A trailing separator makes from equal to the size and yields one more, empty part.
  while (from <= p.size()) {
    std::size_t to = p.find(kPathSeparator, from);
    if (to == std::string::npos) to = p.size();
    const std::string part = p.substr(from, to - from);
    vcont::CTreeViewerTreeElem* found = nullptr;
    for (const auto& s : *siblings)
      if (AsItem(s.get())->PathPart() == part) {
        found = s.get();
        break;
      }
    if (found == nullptr) break;
    // A parent is expanded once a child on the path has been found, so the last matched item is
    // not expanded itself.
    if (matched != nullptr) Expand(matched, false, false);
    SelectItem(found);
    matched = found;
    siblings = &found->Children();
    from = to + 1;
  }
  if (matched != nullptr) TreeUpdated();
}

// The base class handles the event first. Insert and Delete without Ctrl or Alt are then turned
// into a notification for Receiver; other events end here.
void CDITreeViewer::ReceiveEvent(vcore::TEvent* event) {
  vcont::CTreeViewer::ReceiveEvent(event);
  if (event == nullptr || event->Kind != vcore::evKeyDown) return;
  const std::uint32_t vk = vcore::KeyVirtual(event->Code);
  if ((vk != vcore::VK_INSERT && vk != vcore::VK_DELETE) || (event->Code & (vcore::kcCtrl | vcore::kcAlt)) != 0)
    return;
  // The key counts as consumed even when there is no Receiver to notify.
  StopEvent(event);
  if (Receiver == nullptr) return;
  vcore::TEvent note;
  note.Kind = kNotificationKind;
  note.Code = vk == vcore::VK_INSERT ? kNotifyInsert : kNotifyDelete;
  note.Data = this;
  note.Target = Receiver;
  // The notification lives on the stack, so the receiver must not keep a pointer to it after the
  // call.
  Receiver->ReceiveEvent(&note);
}

// --- Dragging ------------------------------------------------------------------------------------

void CDITreeViewer::SetDragMouseCursor(bool copy) { vcont::CTreeViewer::SetDragMouseCursor(copy); }

// Recognises the kind of event that DistributeDragAndDrop composes for a tree item.
bool CDITreeViewer::ReactToDragAndDrop(vcore::TEvent* event) {
  return event != nullptr && event->Kind == vcore::evDragDrop && event->Info == vcont::ddTreeItem;
}

// Marks the places that could take the dragged element: lists of the same kind as its own, and
// other sections. Both need the data element kind of the element's present list, which is itself
// left out.
void CDITreeViewer::MarkTargets(CDITreeViewerItem* dragged) {
  CDITreeViewerItem* list = dragged != nullptr ? dragged->parentItem : nullptr;
  if (list == nullptr) return;
  for (vcont::CTreeViewerTreeElem* e = GetFirst(); e != nullptr; e = GetNext(e)) {
    CDITreeViewerItem* item = AsItem(e);
    if (item == list || item->dataElementKind != list->dataElementKind) continue;
    const bool sameList = item->kind == list->kind;
    const bool otherSection = item->kind == tikSection && item->section != dragged->section;
    if (!sameList && !otherSection) continue;
    item->Flags |= vcont::tfMarked;
    // The colour has to be saved before it is replaced. A second pass without UnmarkTargets in
    // between would save the mark colour as the original; targetsMarked guards against that in
    // DistributeDragAndDrop.
    item->savedTextColour = item->TextColor;
    item->TextColor = markColour;
  }
  targetsMarked = true;
  TreeUpdated();
}

// Goes by the flag on each item, so calling it with nothing marked changes no colours and skips
// the tree update.
void CDITreeViewer::UnmarkTargets() {
  bool any = false;
  for (vcont::CTreeViewerTreeElem* e = GetFirst(); e != nullptr; e = GetNext(e)) {
    CDITreeViewerItem* item = AsItem(e);
    if ((item->Flags & vcont::tfMarked) == 0) continue;
    item->Flags &= ~vcont::tfMarked;
    item->TextColor = item->savedTextColour;
    any = true;
  }
  targetsMarked = false;
  if (any) TreeUpdated();
}

void CDITreeViewer::DistributeDragAndDrop(std::int32_t x, std::int32_t y, bool drop) {
  CDITreeViewerItem* dragged = AsItem(DraggedItem());
  if (compiler == nullptr || dragged == nullptr) return;
  const bool copy = DragCopy();
  // Copying is not offered for an element whose section is missing or has no name; moving it is
  // still possible.
  const bool unnamed = dragged->section == nullptr || IdentifierName(dragged->section).empty();
  if (drop) {
    Drop(dragged, x, y, copy);
    return;
  }
  // Moving from an unnamed section passes this test, copying from one does not. Targets are marked
  // on the first step of the drag that gets here, and targetsMarked keeps later steps from
  // repeating it.
  if (dragged->dataElementKind != dekNone && (!copy || !unnamed)) {
    if (!targetsMarked && dragged->kind == tikElement && dragged->parentItem != nullptr) MarkTargets(dragged);
    vcore::TEvent ev;
    ev.Kind = vcore::evDragDrop;
    ev.Info = vcont::ddTreeItem;
    ev.Code = std::uint32_t(x);
    ev.Y = y;
    ev.Target = this;
    ReceiveEvent(&ev);
  } else if (copy && unnamed) {
    // Pressing the copy key in mid-drag can turn a permitted move into a refused copy, so marks
    // already shown are removed.
    UnmarkTargets();
  }
}

void CDITreeViewer::ErrorBox(const char* line1, const char* line2) {
  vdlg::DoMessageBox(this, vmsg_::_Error, line1, line2, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

// Shows an element that is already in the target's section: creates its item, selects it and marks
// the data page as unsaved.
void CDITreeViewer::AddDroppedItem(CDITreeViewerItem* dragged, CDITreeViewerItem* target,
                                   qk_expr::CDataElement* element) {
  const std::string name = IdentifierName(element);
  const auto& children = target->Children();
  // The new item goes in front of the list's last child: with children a, b, c the order becomes
  // a, b, new, c. In an empty list it becomes the first child.
  CDITreeViewerItem* before = children.empty() ? nullptr : AsItem(children.back().get());
  CDITreeViewerItem* item =
      InsertTreeItem(dragged->kind, dragged->dataElementKind, target, before, DWORD(name.size()), name.c_str(),
                     element->GetIcon(), nullptr, nullptr, vcont::CTreeViewerTreeElem::kDefaultTextColor, false,
                     false);
  if (item == nullptr) return;
  item->Flags |= vcont::tfDraggable;
  item->element = element;
  // The element's address serves as the id by which GetItemOfId can find this item.
  item->objectId = reinterpret_cast<std::uintptr_t>(element);
  item->section = target->section;
  if (diIDE != nullptr) diIDE->SetSaved(kDataPageSaved, false);
  SelectItem(item);
  TreeUpdated();
}

// Opens the item itself as well as its ancestors. It does not call TreeUpdated; after a successful
// drop AddDroppedItem does.
void CDITreeViewer::ExpandToItem(CDITreeViewerItem* item) {
  for (vcont::CTreeViewerTreeElem* e = item; e != nullptr; e = e->Parent())
    if (!e->Expanded()) Expand(e, false, false);
}

void CDITreeViewer::Drop(CDITreeViewerItem* dragged, std::int32_t x, std::int32_t y, bool copy) {
  // Comes before the checks, so the colours are restored however the drop ends.
  UnmarkTargets();
  CDITreeViewerItem* list = dragged->parentItem;
  qk_expr::CDataElement* element = dragged->element;
  if (list == nullptr || element == nullptr) return;
  if (copy && IdentifierName(dragged->section).empty()) return;
  CDITreeViewerItem* target = AsItem(ElementAtPoint(x, y));
  if (target == nullptr || target == dragged || target->dataElementKind != dragged->dataElementKind ||
      target == list)
    return;
  // A drop on something other than a matching list, such as a section, is redirected to a list
  // further on in tree order.
  if (target->kind != list->kind) {
    // The first list of the dragged element's kind among the items that
    // follow (the target's own lists first).
    vcont::CTreeViewerTreeElem* e = GetNext(target);
    while (e != nullptr && AsItem(e)->kind != list->kind) e = GetNext(e);
    target = AsItem(e);
    if (target == nullptr || target == list) return;
  }
  qk_expr::CDataElementSection* targetSection = target->section;
  if (targetSection == nullptr) return;
  char longName[kMessageHigh + 1];
  CreateDataElemLongName2(targetSection, DWORD(dragged->Text.size()), dragged->Text.c_str(), kMessageHigh, longName);
  const DWORD longHigh = DWORD(std::strlen(longName)) - 1;
  const std::string name = dragged->Text;  // the listed name (a channel's alias)
  const DWORD nameHigh = name.empty() ? 0 : DWORD(name.size()) - 1;
  // Starts out empty because the conflict checks fill it and ErrorBox then shows it as the second
  // line.
  char message[kMessageHigh + 1] = {};
  qk_expr::CIdTree& tree = compiler->GlobalTree;

  if (copy) {
    // A copy needs a named target section; a move has no such condition.
    if (IdentifierName(targetSection).empty()) {
      ErrorBox(qk_di_::_CannotCopyToUnnamedSection, nullptr);
      return;
    }
    DWORD bits = element->Kind;
    GetCreateDEKindOfDEK(dragged->dataElementKind, bits);
    qk_expr::CDataElement* made = nullptr;
    if (!compiler->CreateElement(0, 0, bits, list->kind == tikArrayDataElements, made) || made == nullptr) return;
    bool flag = false;
    // A nonzero result is a failure. Until AddElementToSection succeeds the new element belongs to
    // this method, so each exit from here to there has to dispose of it.
    if (made->CopyAttributes(element, flag) != 0) {
      DisposeElement(made);
      return;
    }
    made->SetId(nameHigh, name.c_str());
    // Two names must be free: the short one within the target section and the long one, section
    // and name joined by a dot.
    if (compiler->CheckNewIdConflictSection(kMessageHigh, message, targetSection, nameHigh, name.c_str(), made) ||
        compiler->CheckNewIdConflict(kMessageHigh, message, longHigh, longName, made)) {
      ErrorBox(qk_di_::_SameElementNameInSection, message);
      DisposeElement(made);
      return;
    }
    ExpandToItem(target);
    if (!tree.AddElementToSection(nameHigh, name.c_str(), targetSection, made)) {
      ErrorBox(qk_err_::_Identifier_redefined, nullptr);
      DisposeElement(made);
      return;
    }
    AddDroppedItem(dragged, target, made);
    return;
  }

  qk_expr::CIdSection* oldSection = element->Section;
  DWORD index = 0;
  // The index must be read before the removal, since putBack needs it to restore the old order: an
  // element at index 2 returns to index 2. Removing the element before the checks also keeps its
  // own entry from counting as a conflict.
  if (oldSection == nullptr || !oldSection->GetIndexOfElement(element, index) || !tree.RemoveElement(element))
    return;
  const auto putBack = [&] { tree.InsertElementIndexToSection(oldSection, index, element); };
  if (compiler->CheckIdConflictSection(kMessageHigh, message, targetSection, nameHigh, name.c_str()) ||
      compiler->CheckIdConflict(kMessageHigh, message, longHigh, longName)) {
    // The element is back in its old section before the box opens, so the tree is complete while
    // the user reads the message.
    putBack();
    ErrorBox(qk_di_::_SameElementNameInSection, message);
    return;
  }
  ExpandToItem(target);
  if (!tree.AddElementToSection(nameHigh, name.c_str(), targetSection, element)) {
    putBack();
    ErrorBox(qk_err_::_Identifier_redefined, nullptr);
    return;
  }
  AddDroppedItem(dragged, target, element);
  // Deleted last, because AddDroppedItem still reads the kinds from the dragged item. The element
  // survives, as the item's destructor frees just the signature.
  Delete(dragged, false, true);
}

}  // namespace qk_dicom
