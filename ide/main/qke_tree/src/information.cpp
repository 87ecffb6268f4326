// The information tree (qke_tree/tree_editor.h): what one chosen
// instrument reads, writes, activates and calls, and its procedures.
//
// Below the top element (the instrument) stand nine groups in this order:
// "Čtené elementy" (1), "Zapisované elementy" (2), "Aktivuje přístroje"
// (5), "Aktivován z přístrojů" (3), "Volá přístroje" (6), "Volán z
// přístrojů" (4), "Událostní procedury" (8), "Uživatelské procedury" (9)
// and "Nativní procedury" (7); group g is open when member g + 1 of the
// tree settings' "opening" is set, and a group the user selects keeps its
// state there. Data elements of the global sections are listed with their
// attribute and type (a written one under group 2 and, when it is read as
// well, under group 1 too); the receivers as the instrument administrator
// gives them (an activation entry with its receivers, calls under group
// 6); the transmitters once each text; the class's native procedures and
// the instrument's own procedures (the header without its final ";"),
// sorted by text with the window's "sort procedure names".
//
// The tree is rebuilt for the instrument of each edit-command update
// (notification 110) unless the update keeps it (a selection inside the
// trees) or it shows that instrument already.
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/idtree.h"
#include "qk_keyw/keywords.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/elements.h"
#include "qke_com/icons.h"
#include "qke_com/instrument_services.h"
#include "qke_com/texts.h"
#include "qke_tree/tree_editor.h"
#include "utilkit/dstring.h"

namespace qke_tree {

using qk_vinst::CInstrument;

namespace {

// The groups: number, text, icon, in their order below the top element.
struct TGroup {
  DWORD Number;
  const char* Text;
  vgr::TIcon* Icon;
};
// The longest text of an entry and of an attribute's name.
constexpr DWORD kEntryTextHigh = 511;
constexpr DWORD kAttributeNameHigh = 31;
// Entry flags: a data element; a receiver or transmitter (names an
// instrument); a native description; an own procedure.
constexpr DWORD kDataEntryFlags = 0x81000800;
constexpr DWORD kInstrumentEntryFlags = 0x88000000;
constexpr DWORD kNativeEntryFlags = 0x83000900;
constexpr DWORD kOwnProcedureFlags = 0x8B000900;
// The group numbers.
enum : DWORD { grRead = 1, grWritten = 2, grReceives = 3, grIsCalled = 4, grSends = 5, grCalls = 6,
               grNative = 7, grEvents = 8, grUser = 9 };
// An activation entry of the receivers takes this item and keeps its
// state in "opening" as group 5.
constexpr DWORD kActivationEntryItem = grSends;
// Data element flag words: written through its write name, an array, a
// local variable or parameter; the attribute types that name none.
constexpr DWORD kWriteNameKind = 1u << 23;
constexpr DWORD kArrayKind = 1u << 16;
constexpr DWORD kLocalRTFlag = 1u << 14;
constexpr DWORD kWriteNameMode = 3;
constexpr DWORD kNoAttributeType = 13;
// The first attribute of the name table.
constexpr DWORD kFirstNamedAttribute = 2;
// Value types.
enum : DWORD { vtBoolean = 2, vtBuffer = 12, vtUnknown = 13, vtString = 14 };
// Class procedure descriptions: listed, and shown in the darker colour.
constexpr DWORD kDescriptionListed = 1u << 3;
constexpr DWORD kDescriptionDarker = 1u << 5;
constexpr vgr::TColor kDarkerText = vgr::MakeRGB(96, 64, 64);
// A procedure's decoration ends its name at this character.
constexpr char kDecorationMark = '#';

const char* TypeKeyword(DWORD type) {
  switch (type) {
    case 2: return "boolean";
    case 3: return "shortcard";
    case 4: return "cardinal";
    case 5: return "longcard";
    case 6: return "shortint";
    case 7: return "integer";
    case 8: return "longint";
    case 9: return "shortreal";
    case 10: return "real";
    case 12: return "buffer";
    case 13: return "unknown";
    case 14: return "string";
    default: return nullptr;
  }
}

vgr::TIcon LocalIcon(DWORD type, bool array) {
  if (array) {
    if (type == vtBoolean) return qk_bmp::piDEVarLocParBoolArray;
    if (type == vtBuffer || type == vtUnknown) return qk_bmp::piDEVarLocParArray;
    if (type == vtString) return qk_bmp::piDEVarLocParStrArray;
    return qk_bmp::piDEVarLocParNumArray;
  }
  if (type == vtBoolean) return qk_bmp::piDEVarLocParBool;
  if (type == vtString) return qk_bmp::piDEVarLocParStr;
  return qk_bmp::piDEVarLocParNum;
}

std::string Cut(std::string text) {
  if (text.size() > kEntryTextHigh) text.resize(kEntryTextHigh);
  return text;
}

}  // namespace

CInstrument* CTreeEditor::InformationInstrument() const {
  if (Information == nullptr || Information->Roots().empty()) return nullptr;
  return static_cast<CInstrumentTreeElem*>(Information->Roots()[0].get())->Item;
}

bool CTreeEditor::InformationShows(const CInstrument* instrument) const {
  return instrument != nullptr && InformationInstrument() == instrument;
}

void CTreeEditor::OnNotify110(CInstrument* instrument, qk::BYTE keep, qk::BYTE several) {
  (void)several;
  if (keep != 0 || InformationShows(instrument)) return;
  ShowInformation(instrument);
}

void CTreeEditor::RememberOpening(CInstrumentTreeElem* e) {
  if (Settings == nullptr || e == nullptr || !HasFlag(e, efInformation) || e->Item != nullptr) return;
  const auto group = DWORD(e->Group);
  if (group < grRead || group > grUser) return;
  const DWORD member = 1u << (group + 1);
  if (e->Expanded()) Settings->Opening |= member;
  else Settings->Opening &= ~member;
}

void CTreeEditor::ShowInformation(CInstrument* instrument) {
  if (Information == nullptr) return;
  Information->DeleteTree(false);
  if (instrument == nullptr) {
    Information->TreeUpdated();
    return;
  }
  const DWORD opening = Settings != nullptr ? Settings->Opening : 0;
  // The top element: the instrument's element of this tree.
  std::string title = instrument->Name.Text;
  const DWORD base = Bit(efInformationTree) | kOtherTimingFlags;
  auto* top = static_cast<CInstrumentTreeElem*>(Information->Append(
      nullptr, title.substr(0, kElementTextHigh).c_str(), ClassIcon(instrument->ClassHandle), nullptr,
      vgr::CaptionFont(), CInstrumentTreeElem::kDefaultTextColor, true, false));
  top->Item = instrument;
  top->Flags = (base | Bit(efExpanded)) & ~(Bit(efDraggable) | Bit(efAcceptsDrops));
  const DWORD groupFlags = (top->Flags & ~(Bit(efExpanded) | Bit(efDraggable) | Bit(efAcceptsDrops))) |
                           Bit(efInformation) | Bit(efInformationTree);
  const TGroup groups[] = {
      {grRead, qke_msg_::sIDERead, &qke_bmp::piIDERead},
      {grWritten, qke_msg_::sIDEWrite, &qke_bmp::piIDEWrite},
      {grSends, qke_msg_::sISends, &qke_bmp::piIDESends},
      {grReceives, qke_msg_::sIReceives, &qke_bmp::piIDEReceives},
      {grCalls, qke_msg_::sICalls, &qke_bmp::piIDECalls},
      {grIsCalled, qke_msg_::sIIsCalled, &qke_bmp::piIDEIsCalled},
      {grEvents, qke_msg_::sIEventProcedures, &qk_bmp::piTreeProcEvent},
      {grUser, qke_msg_::sIUserProcedures, &qk_bmp::piTreeProcUser},
      {grNative, qke_msg_::sINativeProcedures, &qk_bmp::piTreeProcNative},
  };
  CInstrumentTreeElem* group[grUser + 1] = {};
  auto makeGroup = [&](const TGroup& g) {
    const bool open = (opening & (1u << (g.Number + 1))) != 0;
    auto* e = static_cast<CInstrumentTreeElem*>(
        Information->Append(top, g.Text, *g.Icon, nullptr, nullptr, CInstrumentTreeElem::kDefaultTextColor, open, false));
    e->Group = qk::INT(g.Number);
    e->Flags = groupFlags | (open ? Bit(efExpanded) : 0);
    group[g.Number] = e;
  };
  auto entry = [&](CInstrumentTreeElem* parent, const std::string& text, vgr::TIcon icon, DWORD flags,
                   CInstrument* item, bool sorted, vgr::TColor color) {
    vcont::CTreeViewerTreeElem* before = nullptr;
    if (sorted)
      for (const auto& c : parent->Children())
        if (c->Text > text) {
          before = c.get();
          break;
        }
    auto* e = static_cast<CInstrumentTreeElem*>(
        Information->Insert(parent, before, Cut(text).c_str(), icon, nullptr, nullptr, color, false));
    e->Flags = flags;
    e->Item = item;
    return e;
  };

  // 1. The data elements read and written.
  makeGroup(groups[0]);
  makeGroup(groups[1]);
  for (vlist::CListElem* l = instrument->DataElementList.first; l != nullptr; l = l->next) {
    const auto* ref = static_cast<const qk_vinst::CDataElementListElem*>(l);
    qk_expr::CDataElement* element = ref->PElement;
    if (element == nullptr) continue;
    qk_expr::CIdSection* section = element->GetSourceSection2();
    if (section == nullptr || !(section->SectionKind & qk_expr::skGlobal)) continue;
    char name[kEntryTextHigh + 1] = {};
    if (element->Kind & kWriteNameKind)
      element->GetWriteNameIExpr(kWriteNameMode, ref->IndexExpr, false, kEntryTextHigh, name);
    else
      element->GetDisplayNameIExpr(ref->IndexExpr, kEntryTextHigh, name);
    std::string text = name;
    const DWORD attribute = ref->Flags & qk_vinst::deAttributeMask;
    if (attribute != 0) {
      text += ":";
      const qk_err::TRecordRef* r = attribute >= kFirstNamedAttribute &&
                                            attribute - kFirstNamedAttribute < qk_keyw::kAttributeSlots
                                        ? &qk_keyw::attributes[attribute - kFirstNamedAttribute]
                                        : nullptr;
      if (r != nullptr && r->Text != nullptr && r->Text[0] != 0)
        text += std::string(r->Text, ::strnlen(r->Text, kAttributeNameHigh));
      else
        text += std::to_string(attribute);
    }
    if (text.empty()) continue;
    DWORD type = element->Type;
    if (attribute != 0) {
      const DWORD attributeType = qk_attr::GetAttributeType(attribute);
      if (attributeType != kNoAttributeType) type = attributeType;
    }
    if (const char* keyword = TypeKeyword(type)) text += std::string(" : ") + keyword;
    vgr::TIcon icon = (element->RTFlags & kLocalRTFlag) ? LocalIcon(element->Type, (element->Kind & kArrayKind) != 0)
                                                        : element->GetIcon();
    const bool read = (ref->Flags & qk_vinst::deRead) != 0;
    const bool written = (ref->Flags & qk_vinst::deWriteOnly) != 0;
    const auto shownIn = [&](CInstrumentTreeElem* g) {
      for (const auto& c : g->Children())
        if (c->Text == Cut(text)) return true;
      return false;
    };
    // Each text once a group: an element referred to more than once.
    if (written && !shownIn(group[grWritten]))
      entry(group[grWritten], text, icon, kDataEntryFlags, nullptr, false, CInstrumentTreeElem::kDefaultTextColor);
    if ((read || !written) && !shownIn(group[grRead]))
      entry(group[grRead], text, icon, kDataEntryFlags, nullptr, false, CInstrumentTreeElem::kDefaultTextColor);
  }

  // 2. What it activates and calls, and what activates and calls it.
  for (int g = 2; g < 6; ++g) makeGroup(groups[g]);
  qk_comp::CCompiler* compiler = Environment != nullptr ? Environment->Compiler : nullptr;
  auto receiverIcon = [&](CInstrument* i) { return i != nullptr ? ClassIcon(i->ClassHandle) : qk_bmp::sicSystem; };
  if (compiler != nullptr) {
    qk_comp::CInstrumentAdministrator& admin = compiler->Administrator;
    CInstrument* receiver = nullptr;
    char text[kEntryTextHigh + 1] = {};
    DWORD count = 0;
    bool isCall = false, newEntry = false;
    CInstrumentTreeElem* current = group[grSends];
    for (bool more = admin.GetFirstReceiver(instrument, receiver, kEntryTextHigh, text, count, isCall, newEntry);
         more; more = admin.GetNextReceiver(receiver, kEntryTextHigh, text, count, isCall, newEntry)) {
      if (newEntry && !isCall) {
        current = entry(group[grSends], text, qke_bmp::piIDESends,
                        (top->Flags & ~(Bit(efDraggable) | Bit(efAcceptsDrops))) | Bit(efInformation) |
                            Bit(efInformationTree),
                        nullptr, false, CInstrumentTreeElem::kDefaultTextColor);
        current->Group = qk::INT(kActivationEntryItem);
        current->Flags &= ~Bit(efExpanded);
      }
      entry(isCall ? group[grCalls] : current, text, receiverIcon(receiver), kInstrumentEntryFlags, receiver, false,
            CInstrumentTreeElem::kDefaultTextColor);
      text[0] = 0;
    }
    CInstrument* transmitter = nullptr;
    for (bool more = admin.GetFirstTransmitter(instrument, transmitter, kEntryTextHigh, text, isCall); more;
         more = admin.GetNextTransmitter(transmitter, kEntryTextHigh, text, isCall)) {
      CInstrumentTreeElem* target = group[isCall ? grIsCalled : grReceives];
      bool shown = false;
      for (const auto& c : target->Children()) shown = shown || c->Text == Cut(text);
      if (!shown)
        entry(target, text, receiverIcon(transmitter), kInstrumentEntryFlags, transmitter, false,
              CInstrumentTreeElem::kDefaultTextColor);
      text[0] = 0;
    }
  }

  // 3. The procedures: the class's native ones, then its own.
  for (int g = 6; g < 9; ++g) makeGroup(groups[g]);
  const bool sorted = Environment != nullptr && (Environment->EditorOptions & qke_com::eoSortEditorProcedures);
  qke_com::CInstrumentServices* services = Environment != nullptr ? Environment->InstrumentServices : nullptr;
  if (services != nullptr && instrument->ClassHandle >= 0) {
    services->DescribeClassProcedures(DWORD(instrument->ClassHandle));
    const qke_com::TInstrumentClassEntry* e = services->Entry(DWORD(instrument->ClassHandle));
    for (vlist::CListElem* l = e != nullptr && e->Procedures != nullptr ? e->Procedures->first : nullptr; l != nullptr;
         l = l->next) {
      const auto* p = static_cast<const qke_com::CProcedureListElem*>(l);
      if (!(p->Kind & kDescriptionListed) || p->Text == nullptr) continue;
      entry(group[grNative], std::string(p->Text->Chars(), p->Text->length), qk_bmp::piListBoxProcNative,
            kNativeEntryFlags, nullptr, sorted,
            (p->Kind & kDescriptionDarker) ? kDarkerText : CInstrumentTreeElem::kDefaultTextColor);
    }
  }
  for (vlist::CListElem* l = instrument->Procedures.first; l != nullptr; l = l->next) {
    const auto* p = static_cast<const qk_proc::CProcedureListElem*>(l);
    const std::string decoration(p->Decoration, ::strnlen(p->Decoration, sizeof p->Decoration));
    std::string text = decoration.substr(0, decoration.find(kDecorationMark));
    if (p->Procedure != nullptr) {
      char parameters[kEntryTextHigh + 1] = {};
      qk_proc::ParametersToString(p->Procedure->Parameters, p->Procedure->ResultType, kEntryTextHigh, parameters);
      std::string header = parameters;
      if (!header.empty()) header.pop_back();  // the closing ";"
      text += header;
    }
    // An event procedure, else one of the user's (the procedure list
    // marks no own procedure as native).
    const bool event = p->EventFlag != 0 || p->EventNumber != -1;
    entry(group[event ? grEvents : grUser], text, event ? qk_bmp::piListBoxProcEvent : qk_bmp::piListBoxProcUser,
          kOwnProcedureFlags, nullptr, sorted, CInstrumentTreeElem::kDefaultTextColor);
  }
  top->Flags |= Bit(efNamesInstrument);
  Information->TreeUpdated();
}

}  // namespace qke_tree
