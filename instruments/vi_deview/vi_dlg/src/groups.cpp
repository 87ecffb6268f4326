// Data groups of the viewers: the source block, the settings form, the
// expansion of masks and the group argument of procedures.
#include "vi_dlg/groups.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "qk/cp1250.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_net/value.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "vchtool/settings.h"
#include "vi_cdeview/form.h"
#include "vi_dlg/names.h"
#include "vi_dlg/readers.h"
#include "views/vtape.h"

namespace vi_dlg {

namespace {

constexpr char kwDATA_GROUP[] = "data_group";
constexpr char kwEND_DATA_GROUP[] = "end_data_group";
constexpr char kwITEM[] = "item";
constexpr char kwTITLE[] = "title";
constexpr DWORD kGroupWordHigh = 255;
// The same limit serves for writing and reading an item line, so a line cut on writing still fits
// the buffer on reading.
constexpr DWORD kLineHigh = vchtool::kSettingsValueChars;
// Used by ResolveItemColour when neither the item nor its data element has a colour.
constexpr std::int32_t kDefaultColour = 0xFF0000;
constexpr INT kDefaultWidth = 2;

const char* OutOfRange() { return "Index do pole mimo definovamý rozsah"_cz; }

// Asked at each use, because the form decides whether an item line carries the axis field.
bool Is3DForm() { return vi_cdeview::ViewerForm().Form == vi_cdeview::TViewerFormKind::k3D; }

// Strips blanks and tabs from both ends. A text of nothing else gives an empty string.
std::string Trim(std::string_view s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

// For callers that only need to know whether the element exists: the error text goes into a local
// buffer and is dropped. No engine or an empty name gives null.
qk_expr::CDataElement* Identify(qk_expr::CExpressionEngine* engine, const char* name) {
  if (engine == nullptr || name[0] == 0) return nullptr;
  char err[kGroupWordHigh + 1] = {};
  DWORD found = 0;
  return engine->IdentifyDataElement(kGroupWordHigh, err, DWORD(std::strlen(name)), name, found);
}

}  // namespace

// --- Source form ---------------------------------------------------------------------------

bool ReadDataGroupBlock(qk_vinst::CInstrument* in, const char* endKeyword, CViewerGroup& group, DWORD errHigh,
                        char* err) {
  // Uses the standard item reader. The overload below lets a caller supply another one for the
  // item blocks.
  return ReadDataGroupBlock(in, endKeyword, group, errHigh, err, ReadItemBlock);
}

// Reads token by token up to the end keyword and its semicolon. A word it does not know is passed
// over and reading goes on with the next token. A clause that fails ends the block with false, its
// message in err.
bool ReadDataGroupBlock(qk_vinst::CInstrument* in, const char* endKeyword, CViewerGroup& group, DWORD errHigh,
                        char* err, TItemBlockReader items) {
  group.SourcePosition = INT(in->GetCurrentTapeReaderOffset());
  // The item reader gets *group.Items, so the list has to exist before the loop.
  group.EnsureItems();
  for (;;) {
    vtape::TToken t;
    if (!in->ReadToken(errHigh, err, t, false)) return true;
    const std::string word(t.Text, t.Length);
    DWORD constElem = kNoConstant;
    bool ok = true;
    if (word == endKeyword) return in->ReadSemicolon(errHigh, err);
    if (word == "group_name") {
      // A name gives a better position than the start of the block, so it replaces the one taken
      // above.
      group.SourcePosition = INT(in->GetCurrentTapeReaderOffset());
      ok = ReadEquString(in, errHigh, err, true, sizeof group.Name - 1, group.Name, constElem);
    } else if (word == kwTITLE) {
      char title[64] = {};
      ok = ReadEquString(in, errHigh, err, true, sizeof title - 1, title, constElem);
      if (ok) vchtool::SetText(group.Title, static_cast<const char*>(title));
    } else if (word == kwITEM || word == "data_element_list") {
      // While the group has no name, the item block marks its position. A group_name that follows
      // overrides it.
      if (group.Name[0] == 0) group.SourcePosition = INT(in->GetCurrentTapeReaderOffset());
      char end[kGroupWordHigh + 1] = {};
      MakeEndKeyword(DWORD(word.size() - 1), word.c_str(), kGroupWordHigh, end);
      // The block start must be read before the items; if it fails, the item reader is not called.
      ok = in->ReadBlockStart(errHigh, err) && items(in, kGroupWordHigh, end, *group.Items, errHigh, err);
    }
    if (!ok) return false;
  }
}

// --- Settings form -------------------------------------------------------------------------

void ItemToText(qk_expr::CExpressionEngine* engine, const vchart::CGroupItem& item, DWORD high, char* text) {
  // Only an element that the engine knows as an array gets an index. In the 2D form, item 3 of an
  // array s.p gives a line such as "s.p[3], axis, 2, #FF0000, mask, description".
  std::string name(item.Name);
  INT low = 0, up = 0;
  if (GetArrayBounds(engine, item.Name, low, up)) name += "[" + std::to_string(item.ArrayIndex) + "]";
  // Room for the hash sign, at most eight hex digits and the terminator. The cast to unsigned
  // makes a negative colour print as hex digits too.
  char colour[16];
  std::snprintf(colour, sizeof colour, "#%X", unsigned(item.Color));
  // The 3D viewer binds no series to axes by name: its lines leave the
  // axis field out.
  const std::string axis = Is3DForm() ? std::string() : std::string(item.AxisName) + ", ";
  const std::string s = name + ", " + axis + std::to_string(item.LineWidth) + ", " + colour + ", " + item.Mask + ", " +
                        item.Description;
  rtbase::StrAssign(high, text, DWORD(s.size()), s.c_str());
}

void CViewerGroup::WriteSettings(qk_expr::CExpressionEngine* engine, vchtool::CSettingsFile& file,
                                 DWORD indent) const {
  // An unnamed group is written under kNoName, which ReadGroupSettings turns back into an empty
  // name.
  file.WriteItem(kwDATA_GROUP, Name[0] != 0 ? Name : kNoName, indent);
  if (Items != nullptr)
    for (vlist::CListElem* e = Items->first; e != nullptr; e = e->next) {
      char text[kLineHigh + 1] = {};
      ItemToText(engine, *vchart::ItemOf(e), kLineHigh, text);
      file.WriteItem(kwITEM, text, indent + 2);
    }
  file.WriteBlock(kwEND_DATA_GROUP, indent);
}

// Replaces the items of the group with those in the file. Reading stops at the end keyword or when
// the file has no more keys, and unknown keys are skipped.
void CViewerGroup::ReadSettings(qk_vinst::CInstrument* in, qk_expr::CExpressionEngine* engine,
                                vchtool::CSettingsFile& file) {
  EnsureItems().Clear();
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[kLineHigh + 1] = {};
  while (file.GetNextKey(sizeof key - 1, key, sizeof value - 1, value)) {
    const std::string_view k(key);
    if (k == kwEND_DATA_GROUP) return;
    if (k == kwTITLE) {
      vchtool::SetText(Title, static_cast<const char*>(value));
      continue;
    }
    if (k != kwITEM) continue;
    // Splits at each comma and keeps empty fields in place: "a, , 2" gives "a", "" and "2", so a
    // missing value does not shift those behind it.
    std::vector<std::string> fields;
    std::string_view v(value);
    for (;;) {
      const std::size_t c = v.find(',');
      fields.push_back(Trim(v.substr(0, c)));
      if (c == std::string_view::npos) break;
      v.remove_prefix(c + 1);
    }
    // The 2D line holds the axis name second; the 3D viewer's five fields
    // have none, and it drops the axis of a 2D file's six.
    if (Is3DForm() && fields.size() >= 6) fields.erase(fields.begin() + 1);
    // Puts an empty axis name at position 1, so that from here on both forms have the same six
    // positions: name, axis, width, colour, mask, description.
    if (Is3DForm()) fields.insert(fields.begin() + 1, std::string());
    // A short line is filled up with empty fields, which makes the fixed indices below valid.
    // Fields beyond the sixth are dropped.
    fields.resize(6);
    char name[kEntryNameHigh + 2] = {};
    INT index = 0;
    // A name without brackets gets index 0.
    SplitIndexedName(fields[0].c_str(), kEntryNameHigh, name, index);
    // Only arrays have bounds to break, so a plain or unknown element passes with any index. A bad
    // index costs this one line: it is logged if there is an instrument, and reading goes on.
    if (!IndexInBounds(engine, name, index)) {
      const std::string line = std::string(name) + ": " + OutOfRange();
      if (in != nullptr) in->AddLogMessage(qk_vinst::lkError, false, DWORD(line.size()), line.c_str());
      continue;
    }
    vchart::CGroupItem* item = nullptr;
    // A repeated name and index updates the item already there, so the later line wins and the
    // item keeps its place. A new item belongs to the list once appended.
    if (!FindItem(name, index, item)) {
      item = new vchart::CGroupItem;
      vchtool::SetText(item->Name, static_cast<const char*>(name));
      item->ArrayIndex = index;
      Items->Append(item);
    }
    vchtool::SetText(item->AxisName, fields[1].c_str());
    DWORD width = kDefaultWidth;
    char* end = nullptr;
    const unsigned long w = std::strtoul(fields[2].c_str(), &end, 10);
    // Takes the number only if the whole field was digested and it fits 32 bits. strtoul would
    // accept a minus sign and wrap the value, hence the separate test. "3" gives 3, while "", "-3"
    // and "3x" give the default 2.
    if (!fields[2].empty() && end != nullptr && *end == 0 && fields[2][0] != '-' && w <= 0xFFFFFFFFul) width = DWORD(w);
    item->LineWidth = INT(width);
    DWORD colour = 0;
    vchtool::TextToColor(fields[3].data(), colour);
    item->Color = std::int32_t(colour);
    vchtool::SetText(item->Mask, fields[4].c_str());
    vchtool::SetText(item->Description, fields[5].c_str());
  }
}

void CViewerGroupList::WriteSettings(qk_expr::CExpressionEngine* engine, vchtool::CSettingsFile& file,
                                     DWORD indent) const {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next)
    static_cast<const CViewerGroup*>(e)->WriteSettings(engine, file, indent);
}

// Finds the group by name or appends a new one, then reads its block. A group that exists keeps
// its place in the list.
void CViewerGroupList::ReadGroupSettings(qk_vinst::CInstrument* in, qk_expr::CExpressionEngine* engine,
                                         vchtool::CSettingsFile& file, const char* name) {
  const char* own = std::strcmp(name, kNoName) == 0 ? "" : name;
  vchart::CDataGroup* group = nullptr;
  if (!FindGroup(own, group)) {
    auto* g = new CViewerGroup;
    vchtool::SetText(g->Name, own);
    g->EnsureItems();
    Append(g);
    group = g;
  }
  // The downcast requires every group in this list to be a CViewerGroup, as those appended above
  // are.
  static_cast<CViewerGroup*>(group)->ReadSettings(in, engine, file);
}

// --- Expansion of masks ---------------------------------------------------------------------

void ResolveItemColour(qk_expr::CExpressionEngine* engine, const char* name, std::int32_t& colour) {
  // A colour of -1 means not set. The item's own colour comes first, then that of the data
  // element, then the default, so the result is never -1.
  if (colour != -1) return;
  if (qk_expr::CDataElement* e = Identify(engine, name); e != nullptr && e->Color != -1) colour = e->Color;
  if (colour == -1) colour = kDefaultColour;
}

void CViewerGroupList::ExpandAllGroupMasks(qk_vinst::CInstrument* in, qk_expr::CExpressionEngine* engine) {
  // Group numbers start at 1. Expansion changes the items and not the number of groups, so count
  // stays valid during the loop.
  for (DWORD n = 1; n <= count; ++n) ExpandGroupMasks(in, engine, n);
}

// Builds a new item list in which each mask is replaced, at its position, by the elements it
// matches. Plain items are moved over, not copied, and keep their order.
void CViewerGroupList::ExpandGroupMasks(qk_vinst::CInstrument* in, qk_expr::CExpressionEngine* engine, DWORD number) {
  vchart::CDataGroup* group = GroupAt(number);
  if (group == nullptr || group->Items == nullptr) return;
  auto* expanded = new vchart::CGroupItemList;
  vchart::CGroupItemList& old = *group->Items;
  vlist::CListElem* e = old.first;
  // Holds the mask items until the walk is over, because their clones are made from them and they
  // must be deleted afterwards.
  vchart::CGroupItemList masks;
  while (e != nullptr) {
    // Saved first, since the element is cut loose here and appended to another list.
    vlist::CListElem* next = e->next;
    vchart::CGroupItem* item = vchart::ItemOf(e);
    e->next = nullptr;
    if (!IsMask(item->Name)) {
      ResolveItemColour(engine, item->Name, item->Color);
      expanded->Append(item);
    } else {
      masks.Append(item);
      ForEachMaskMatch(engine, item->Name, [&](const char* section, const char* element) {
        char name[kEntryNameHigh + 2] = {};
        vchtool::MakeQualifiedName(section, element, kEntryNameHigh, name);
        INT low = 0, up = 0;
        // Arrays are left out of the expansion, as are names already in the new list, so two
        // overlapping masks add an element once. Returning true asks for the next match.
        if (GetArrayBounds(engine, name, low, up) || expanded->Contains(name, 0)) return true;
        vchart::CGroupItem* clone = item->CloneAs(name, 0, *item);
        ResolveItemColour(engine, clone->Name, clone->Color);
        // The elements behind a mask become known only now, so they are added here to the
        // instrument's list of elements it reads.
        if (qk_expr::CDataElement* de = Identify(engine, clone->Name); de != nullptr && in != nullptr)
          in->AddToDataElementList(qk_vinst::deRead, de, 0, nullptr);
        expanded->Append(clone);
        return true;
      });
    }
    e = next;
  }
  // The items have moved to the other two lists. The old list must forget them before it is
  // deleted, or they would be destroyed with it.
  old.Reset();
  masks.Clear();
  delete group->Items;
  group->Items = expanded;
}

// --- Procedures ---------------------------------------------------------------------------

INT CViewerGroupList::GroupFromValue(const qk_def::TValue& value) {
  if (value.Type == qk_def::vtDrvBuffer || value.Type == qk_def::vtString) {
    if (value.Type == qk_def::vtDrvBuffer && value.DrvBuffer == nullptr) return kNoGroup;
    if (value.Type == qk_def::vtString && value.String == nullptr) return kNoGroup;
    char text[kLineHigh + 1] = {};
    if (value.Type == qk_def::vtDrvBuffer)
      rtbase::StrAssign(kLineHigh, text, kLineHigh, value.DrvBuffer);
    else
      qk_expr::ValueToString(value, kLineHigh, text);
    const std::string name = Trim(text);
    DWORD number = 0;
    return FindNumber(name.c_str(), number) ? INT(number) : kNoGroup;
  }
  const DWORD n = qk_expr::ValueToCard32(value);
  return n >= 1 && n <= count ? INT(n) : kNoGroup;
}

}  // namespace vi_dlg
