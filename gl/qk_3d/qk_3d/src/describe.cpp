// What a 3D instrument tells the inspector and the source writer about
// its 3D entries: the instrument's own section (its sub-sections, the
// space, the orthographic rotation, the switches and modes), the location
// the groups with their items and transform blocks, the materials with
// their edit panes, and the lights.
#include <cstring>

#include "glview/glsettings.h"
#include "qk_3d/instrument.h"
#include "qk_3d_/keywords.h"
#include "qk_3de/value_pane.h"
#include "qk_3dm/material_pane.h"
#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "qk_desc/enumerators.h"
#include "rtbase/str.h"

namespace qk_3d {

namespace {

// The section ids of the 3D entries.
constexpr DWORD kOwnSection = 16;
constexpr DWORD kLocationSection = 4097;
constexpr DWORD kGroupSection = 4098;
constexpr DWORD kItemSection = 4099;
// The four ids from here to kScaleSection must stay consecutive and in the order of
// kBlockDescriptions: DescribeGroupItem adds a table index to this id and DescribeProperties
// subtracts it again. Id 4102 is thus index 2, the rotation centre.
constexpr DWORD kTranslateSection = 4100;
constexpr DWORD kScaleSection = 4103;
constexpr DWORD kMaterialSection = 4104;
constexpr DWORD kMaterialItemSection = 4105;
constexpr DWORD kFirstLightSection = qk_3dm::kFirstLightId;
// Inclusive, hence the minus one; DescribeProperties tests the range with <=.
constexpr DWORD kLastLightSection = qk_3dm::kFirstLightId + glview::kLightCount - 1;
// The option of a scene root that is a 3D instrument's group.
constexpr DWORD goInstrumentRoot = 0;
// The order of the words has to agree with the kSync codes, since the code is handed over together
// with this list. The code 0 counts as not given.
constexpr char kSyncWords[] = "parallel;lock_on_collision;lock";
constexpr char kAngleLabel[] = "úhel :";
constexpr char kEqu[] = " = ";
constexpr char kComma[] = ",";
// The highest index of a number's text, not its size: the buffer has one char more for the
// terminating zero, 64 in all.
constexpr DWORD kNumberHigh = 63;

DWORD Len(const char* text) { return DWORD(std::strlen(text)); }

constexpr char kAliasHead[] = "alias{";
// Limits the caption before its closing brace is added. The name comparison in DescribeGroups
// looks at one char more, 256 in all.
constexpr DWORD kAliasHigh = 255;
// Equals -1 seen as a DWORD, which is what the constructor of CExprListElem puts into InitConsts.
// A missing item and an item without a constant therefore hand over the same value.
constexpr DWORD kNoHandle = 0xFFFFFFFF;

// The four transform blocks of a group item in their section order.
struct TBlockDescription {
  const char* Keyword;
  const char* Hint;
  // An index into the Values and InitValues of an item and into kInitComponents, which share one
  // numbering: translation 0 to 2, angle 3, rotation axis 4 to 6, rotation centre 7 to 9, scale 10
  // to 12.
  DWORD First;    // the block's first component
  bool HasAngle;  // "rotate": the angle, then the axis
};
const TBlockDescription kBlockDescriptions[] = {
    {qk_3d_::kwTRANSLATE, qk_3d_::kwTRANSLATEc, ciTranslateX, false},
    {qk_3d_::kwROTATE, qk_3d_::kwROTATEc, ciRotateAngle, true},
    {qk_3d_::kwROTATE_CENTER, qk_3d_::kwROTATE_CENTERc, ciRotateCenterX, false},
    {qk_3d_::kwSCALE, qk_3d_::kwSCALEc, ciScaleX, false},
};
// The rotate block spans four components, 3 to 6, and the others three, such as 10 to 12 for
// scale.
DWORD BlockComponents(const TBlockDescription& b) { return b.HasAngle ? 4 : 3; }

// Whether a group item's block holds anything to write: a value in one of
// its axes, or an initial value other than the block's default (the
// source writer writes only a marked block, so a block of initial values
// alone is marked too, or they would be lost at the next save).
bool BlockGiven(const CExprListElem* item, const TBlockDescription& b) {
  // A group without an item has no block to mark, so callers may pass a null DescribedItem.
  if (item == nullptr) return false;
  // A value object that exists but is not defined does not count as given. The initial values are
  // compared exactly, by the same test that marks the single lines in DescribeTransformBlock, so
  // that a block and its lines agree.
  for (DWORD i = b.First; i < b.First + BlockComponents(b); ++i)
    if ((item->Values[i] != nullptr && item->Values[i]->IsDefined()) || item->InitValues[i] != kInitComponents[i])
      return true;
  return false;
}

// Whether a group item gives its group anything but its name: a
// visibility, a mode of its own or a transform block. An item of the name
// alone changes nothing of the scene, and the inspector writes one for
// every group it lists (the name of an item is always written): the
// source writer leaves such items out, and the group block with them when
// no item gives anything, so that an edit in the inspector saves no block
// the section never had.
bool ItemGiven(const CExprListElem* item) {
  // Each mode has its own "automatic" code, which ConnectExprListToGroups skips, leaving the
  // group's mode as it is; such a code is therefore nothing to save.
  if (item->Visibility != nullptr || item->RuntimeSelectionMode != kAutomaticSelectionMode ||
      item->InstrumentSelectionMode != kAutomaticSelectionMode || item->GroupSelectionMode != kAutomaticSelectionMode ||
      item->BoundingBoxMode != kAutomaticBoundingBoxMode)
    return true;
  for (const TBlockDescription& b : kBlockDescriptions)
    if (BlockGiven(item, b)) return true;
  return false;
}

// Whether any item of a group list gives its group anything.
bool AnyItemGiven(const vlist::CListElem* first) {
  for (const vlist::CListElem* e = first; e != nullptr; e = e->next)
    if (ItemGiven(static_cast<const CExprListElem*>(e))) return true;
  return false;
}

}  // namespace

// Emits the parts of one line in order: keyword, equal sign, then the numbers with separators
// between them. The values 1, 2, 3 give three numbers and two commas. The given mark sits on the
// keyword alone. The arrays values and labels must both hold at least count entries.
void C3DInstrument::DescribeKeywordEquComponents(qk_desc::CPropertiesEnumerator* e, const char* keyword,
                                                 const char* hint, bool defined, const float* values,
                                                 const char* const* labels, int count) {
  Rule(qk_desc::stKeyword, 0, Len(keyword), keyword, Len(hint), hint, defined ? kAttrDefined : 0, qk_desc::eaNone, 0,
       "", nullptr, e);
  Rule(qk_desc::stEqual, 0, Len(kEqu), kEqu, 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
  for (int i = 0; i < count; ++i) {
    if (i > 0) Rule(qk_desc::stSeparator, 0, Len(kComma), kComma, 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    char text[kNumberHigh + 1] = "";
    GLRealText(values[i], qk_vinst::kLiteralConst, kNumberHigh, text);
    // The last number gets an attribute of its own, which marks the end of the component list; for
    // three values, indices 0 and 1 are kAttrComponent and index 2 is kAttrLastComponent.
    Rule(qk_desc::stNumber, 0, Len(text), text, Len(labels[i]), labels[i],
         i + 1 < count ? kAttrComponent : kAttrLastComponent, qk_desc::eaNone, 0, "", nullptr, e);
  }
}

// The angle comes before the axis, as in the component numbering, where the angle is 3 and the
// axis starts at 4.
void C3DInstrument::DescribeAngleAxis(qk_desc::CPropertiesEnumerator* e, const char* keyword, const char* hint,
                                      bool defined, float angle, const glview::TVertex& axis) {
  const float values[] = {angle, axis.x, axis.y, axis.z};
  const char* const labels[] = {kAngleLabel, "x :", "y :", "z :"};
  DescribeKeywordEquComponents(e, keyword, hint, defined, values, labels, 4);
}

// Always marks the keyword as given, so a caller with an optional vector has to use another way,
// as the origin in the location section does.
void C3DInstrument::DescribeXYZ(qk_desc::CPropertiesEnumerator* e, const char* keyword, const char* hint,
                                const glview::TVertex& v) {
  const float values[] = {v.x, v.y, v.z};
  const char* const labels[] = {"x :", "y :", "z :"};
  DescribeKeywordEquComponents(e, keyword, hint, true, values, labels, 3);
}

// Describes one section per call, chosen by its id. The blocks announced in one section carry the
// id under which their contents are described here, so a new block needs both its Rule and a
// branch below. An id that matches no branch adds nothing to what the base class described.
void C3DInstrument::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  // The base class is called before the null test, so it also receives a null enumerator.
  qk_vinst::CNodeInstrument::DescribeProperties(part, e);
  if (e == nullptr) return;
  glview::CGroup* root = PGroupNode;
  if (part == kOwnSection) {
    // A complete description is one for an undefined enumerator outside the inspector. It includes
    // both the location and the lights, which otherwise exclude each other: the location needs an
    // instrument without a position, the lights one with a position.
    const bool complete = e->Undefined() && !e->ForInspector();
    const bool positioned = (InstrumentOptions & qk_vinst::ioNoPosition) == 0;
    // The inspector shows the items the instrument holds; the source
    // writer writes those that give something.
    const bool groupGiven = e->ForInspector() ? !ExprList.IsEmpty() : AnyItemGiven(ExprList.first);
    Rule(qk_desc::stBlock, kGroupSection, Len(qk_3d_::kwGROUP), qk_3d_::kwGROUP, Len(qk_3d_::kwGROUPc),
         qk_3d_::kwGROUPc, groupGiven ? kAttrDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
    if (Has3DState(s3AllowsMaterials))
      Rule(qk_desc::stBlock, kMaterialSection, Len(qk_3d_::kwMATERIAL), qk_3d_::kwMATERIAL, Len(qk_3d_::kwMATERIALc),
           qk_3d_::kwMATERIALc, MatList.IsEmpty() ? 0 : kAttrDefined, qk_desc::eaNone, 0, "", nullptr, e);
    if ((!positioned && Has3DState(s3DataViewer)) || complete) {
      Rule(qk_desc::stBlock, kLocationSection, Len(qk_3d_::kwLOCATION), qk_3d_::kwLOCATION, Len(qk_3d_::kwLOCATIONc),
           qk_3d_::kwLOCATIONc, kAttrDefined, qk_desc::eaNone, 0, "", nullptr, e);
      // Compared byte by byte, so even a zero of the other sign makes the space count as given.
      const bool spaceGiven = std::memcmp(&Space, &DefaultSpace, sizeof Space) != 0;
      // Space holds half of the described size: a stored x of 1.5 is described as 3. Code that
      // reads the value back has to halve it.
      DescribeKeywordEquVertex(e, Len(qk_3d_::kwSPACE), qk_3d_::kwSPACE, Len(qk_3d_::kwSPACEc), qk_3d_::kwSPACEc,
                               spaceGiven, glview::TVertex{Space.x * 2, Space.y * 2, Space.z * 2}, SpaceHandles);
    }
    if (positioned || complete)
      Rule(qk_desc::stBlock, qk_3dm::kLightSectionId, Len(qk_3d_::kwLIGHT), qk_3d_::kwLIGHT, Len(qk_3d_::kwLIGHTc),
           qk_3d_::kwLIGHTc, Light.IsAnyDefined() ? kAttrDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
    // The cast of a null root gives null, so the test of group below also guards the access to
    // root->OptionsBits.
    auto* group = dynamic_cast<C3DInstrumentGroup*>(root);
    if (positioned && !complete && group != nullptr && ((root->OptionsBits >> goInstrumentRoot) & 1u))
      DescribeAngleAxis(e, qk_3d_::kwORTHO_ROTATE, qk_3d_::kwORTHO_ROTATEc, group->OrthoRotateAngle != 0,
                        group->OrthoRotateAngle, group->OrthoRotateAxis);
    if (root != nullptr) {
      DescribeFlag(e, Len(qk_3d_::kwDISABLE_PLANAR_SHADOWS), qk_3d_::kwDISABLE_PLANAR_SHADOWS,
                   Len(qk_3d_::kwDISABLE_PLANAR_SHADOWSc), qk_3d_::kwDISABLE_PLANAR_SHADOWSc,
                   (root->OptionsBits >> glview::goNoOption15Passes) & 1u);
      DescribeFlag(e, Len(qk_3d_::kwDISABLE_VOLUMETRIC_SHADOWS), qk_3d_::kwDISABLE_VOLUMETRIC_SHADOWS,
                   Len(qk_3d_::kwDISABLE_VOLUMETRIC_SHADOWSc), qk_3d_::kwDISABLE_VOLUMETRIC_SHADOWSc,
                   (root->OptionsBits >> glview::goCastsNoShadow) & 1u);
      // Stored the other way round than the two switches above: the bit enables the mapping, so
      // the keyword is given when the bit is clear.
      DescribeFlag(e, Len(qk_3d_::kwDISABLE_ENVIRONMENT_MAPPING), qk_3d_::kwDISABLE_ENVIRONMENT_MAPPING,
                   Len(qk_3d_::kwDISABLE_ENVIRONMENT_MAPPINGc), qk_3d_::kwDISABLE_ENVIRONMENT_MAPPINGc,
                   !((root->TexturingEnables >> kEnvironmentMappingBit) & 1u));
    }
    // This switch is a state of the instrument and not of the root group, so it is described even
    // without a root.
    DescribeFlag(e, Len(qk_3d_::kwDISABLE_LAUNCH_REPAINT), qk_3d_::kwDISABLE_LAUNCH_REPAINT,
                 Len(qk_3d_::kwDISABLE_LAUNCH_REPAINTc), qk_3d_::kwDISABLE_LAUNCH_REPAINTc,
                 Has3DState(s3DisableLaunchRepaint));
    if (InstrumentOptions & ioOwnsInstruments)
      DescribeFlag(e, Len(qk_3d_::kwSOLVE_MOUSE_CLICKS), qk_3d_::kwSOLVE_MOUSE_CLICKS,
                   Len(qk_3d_::kwSOLVE_MOUSE_CLICKSc), qk_3d_::kwSOLVE_MOUSE_CLICKSc,
                   Has3DState(s3SolveMouseClicksGiven));
    if (root != nullptr) {
      const char* const modes[] = {qk_3d_::kwRUNTIME_SELECTION_MODE, qk_3d_::kwINSTRUMENT_SELECTION_MODE,
                                   qk_3d_::kwGROUP_SELECTION_MODE};
      const char* const hints[] = {qk_3d_::kwRUNTIME_SELECTION_MODEc, qk_3d_::kwINSTRUMENT_SELECTION_MODEc,
                                   qk_3d_::kwGROUP_SELECTION_MODEc};
      // The order 4, 6, 5 is intended: runtime is SelectionMode4, instrument SelectionMode6 and
      // group SelectionMode5, the same pairs that FinalizeReadSelf and ConnectExprListToGroups
      // use. Sorting the numbers would describe the instrument mode as the group mode.
      const DWORD codes[] = {root->SelectionMode4, root->SelectionMode6, root->SelectionMode5};
      // Len counts up to the terminating zero, so the text behind data() has to end in one.
      const char* list = glview::SelectionModeString.data();
      for (int i = 0; i < 3; ++i)
        DescribeKeywordEquIdentifier(e, Len(modes[i]), modes[i], Len(hints[i]), hints[i], codes[i] != 0, codes[i],
                                     Len(list), list);
      const char* boxes = glview::BoundingBoxModeString.data();
      DescribeKeywordEquIdentifier(e, Len(qk_3d_::kwBOUNDING_BOX_MODE), qk_3d_::kwBOUNDING_BOX_MODE,
                                   Len(qk_3d_::kwBOUNDING_BOX_MODEc), qk_3d_::kwBOUNDING_BOX_MODEc,
                                   root->BoundingBox.Mode != 0, root->BoundingBox.Mode, Len(boxes), boxes);
    }
    // The lock wins when both states are set, the same precedence as in EvaluateExprList. With
    // neither state the result is parallel.
    const DWORD sync = Has3DState(s3SyncLock) ? qk_3d_::kSyncLock
                       : Has3DState(s3SyncLockOnCollision) ? qk_3d_::kSyncLockOnCollision
                                                           : qk_3d_::kSyncParallel;
    DescribeKeywordEquIdentifier(e, Len(qk_3d_::kwSYNCHRONIZATION), qk_3d_::kwSYNCHRONIZATION,
                                 Len(qk_3d_::kwSYNCHRONIZATIONc), qk_3d_::kwSYNCHRONIZATIONc, sync != 0, sync,
                                 Len(kSyncWords), kSyncWords);
    return;
  }
  if (part == kLocationSection) {
    if (root == nullptr) return;
    // Translation, rotation and scale are marked as given whatever their values; the origin below
    // is marked when one of its coordinates is not zero.
    DescribeXYZ(e, qk_3d_::kwTRANSLATE, qk_3d_::kwTRANSLATEc, root->LocationPosition);
    DescribeAngleAxis(e, qk_3d_::kwROTATE, qk_3d_::kwROTATEc, true, root->LocationAngle, root->LocationAxis);
    DescribeXYZ(e, qk_3d_::kwSCALE, qk_3d_::kwSCALEc, root->LocationScale);
    DescribeKeywordEquVertex(e, Len(qk_3d_::kwORIGIN), qk_3d_::kwORIGIN, Len(qk_3d_::kwORIGINc), qk_3d_::kwORIGINc,
                             Origin.x != 0 || Origin.y != 0 || Origin.z != 0, Origin, OriginHandles);
    return;
  }
  if (part == kMaterialSection) {
    DescribeMaterials(e);
    return;
  }
  if (part == kGroupSection) {
    DescribeGroups(e);
    return;
  }
  // Describes the group that DescribeGroups has put into DescribedGroup. Outside that walk the
  // pointer is null and nothing is written; the same holds for the transform blocks.
  if (part == kItemSection) {
    DescribeGroupItem(e);
    return;
  }
  // Turns the id into a table index: 4100 becomes 0 for translate, 4103 becomes 3 for scale.
  if (part >= kTranslateSection && part <= kScaleSection) {
    DescribeTransformBlock(part - kTranslateSection, e);
    return;
  }
  if (part == qk_3dm::kLightSectionId) {
    Light.DescribeSections(this, e);
    return;
  }
  if (part >= kFirstLightSection && part <= kLastLightSection) Light.DescribeSectionProperties(this, part, e);
}

// Announces one item block for each group in the handle table, whether or not an item names it, so
// that the inspector can offer every group. DescribedGroup and DescribedItem carry the current
// pair to DescribeGroupItem and DescribeTransformBlock, so they must be set before the Rule call.
void C3DInstrument::DescribeGroups(qk_desc::CPropertiesEnumerator* e) {
  if (PGroupNode == nullptr) return;
  // The handle table's walk: the root, then each group before its children.
  const DWORD none = CGroupMapper::kNoHandle;
  for (DWORD h = 0; h != none; ++h) {
    // Builds the handle table on first use, with the root at handle 0.
    glview::CGroup* group = GroupMapper.GetGroupAddress(h, PGroupNode);
    if (group == nullptr) break;
    DescribedGroup = group;
    // Reset for each group, or a group without an item would show the item of the group before it.
    DescribedItem = nullptr;
    for (auto* item = static_cast<CExprListElem*>(ExprList.first); item != nullptr;
         item = static_cast<CExprListElem*>(item->next)) {
      // The first item with the group's name wins; later duplicates in the list are not described.
      if (std::strncmp(item->Name, group->Name.data(), kAliasHigh + 1) == 0) {
        DescribedItem = item;
        break;
      }
    }
    // The inspector marks a group as soon as it has an item; the source writer also wants the item
    // to give something besides the name.
    const bool given = DescribedItem != nullptr && (e->ForInspector() || ItemGiven(DescribedItem));
    std::string alias = std::string(kAliasHead) + group->Name.data();
    // Cut before the brace is added, so the brace survives: a name of 300 chars makes 306 with the
    // head, is cut to 255 and ends at 256. A group named Wheel gives alias{Wheel}.
    if (alias.size() > kAliasHigh) alias.resize(kAliasHigh);
    alias += "}";
    Rule(qk_desc::stBlock, kItemSection, Len(qk_3d_::kwITEM), qk_3d_::kwITEM, Len(qk_3d_::kwITEMc_group),
         qk_3d_::kwITEMc_group, kAttrAliasCaption | (given ? kAttrDefined : 0), qk_desc::eaNone,
         DWORD(alias.size()), alias.c_str(), nullptr, e);
    if (h == GroupMapper.LastHandle) break;
  }
  // Ends the validity of the pair; a later call for an item section then returns early instead of
  // using a group that may have been disposed.
  DescribedGroup = nullptr;
  DescribedItem = nullptr;
}

// Walks the materials of the scene, not those of MatList, and makes one edit pane per material.
// The list serves to decide whether a material counts as defined. The info object belongs to this
// method, which disposes its data and deletes it after the loop.
void C3DInstrument::DescribeMaterials(qk_desc::CPropertiesEnumerator* e) {
  qk_3dm::CMaterialInfo* info = GetMaterialInfo();
  if (info == nullptr) return;
  glview::CMaterial* material = nullptr;
  for (bool more = info->GetFirstMaterial(material); more; more = info->GetNextMaterial(material)) {
    char name[glview::kMaterialNameMax + 1] = "";
    material->GetName(sizeof name - 1, name);
    bool defined = false;
    // Matches by exact name and stops at the first hit through the loop condition.
    for (auto* m = static_cast<qk_3dm::CMatListElem*>(MatList.first); m != nullptr && !defined;
         m = static_cast<qk_3dm::CMatListElem*>(m->next)) {
      char listed[glview::kMaterialNameMax + 1] = "";
      m->Material->GetName(sizeof listed - 1, listed);
      defined = std::strcmp(listed, name) == 0;
    }
    auto* pane = new qk_3dm::CMaterialEditPane;
    pane->Init(material, PRed, PCompiler, defined);
    if (e->ForInspector()) {
      // The inspector owns the pane from here.
      Rule(qk_desc::stSheetPane, kMaterialItemSection, Len(qk_3d_::kwITEM), qk_3d_::kwITEM,
           Len(qk_3d_::kwITEMc_material), qk_3d_::kwITEMc_material, kAttrLoneValue | kAttrDefined, qk_desc::eaNone,
           0, "", pane, e);
      // Skips the writing and the delete below, which would otherwise free a pane that has been
      // handed over.
      continue;
    }
    // The source writer: the pane writes the item itself.
    pane->PrepareWriteSelf(0, PCompiler, e, nullptr);
    // On this path the pane stays with this method: it has been prepared just before, writes
    // itself, is closed with Done and then deleted.
    pane->WriteSelf(e);
    pane->Done();
    delete pane;
  }
  info->DisposeData();
  delete info;
}

// Works with or without an item: without one it shows the group's own name and leaves everything
// unmarked, so that the lines are there to be filled in.
void C3DInstrument::DescribeGroupItem(qk_desc::CPropertiesEnumerator* e) {
  CExprListElem* item = DescribedItem;
  if (DescribedGroup == nullptr) return;
  const char* name = item != nullptr ? item->Name : DescribedGroup->Name.data();
  DescribeKeywordEquStringIAttr(e, Len(qk_3d_::kwNAME), qk_3d_::kwNAME, Len(qk_3d_::kwNAMEc), qk_3d_::kwNAMEc,
                                item != nullptr, Len(name), name, item != nullptr ? DWORD(item->NameConst) : kNoHandle,
                                kAttrGroupName);
  DescribeKeywordEquExpression(e, Len(qk_3d_::kwVISIBILITY), qk_3d_::kwVISIBILITY, Len(qk_3d_::kwVISIBILITYc),
                               qk_3d_::kwVISIBILITYc, item != nullptr ? item->Visibility : nullptr);
  const char* const modes[] = {qk_3d_::kwRUNTIME_SELECTION_MODE, qk_3d_::kwINSTRUMENT_SELECTION_MODE,
                               qk_3d_::kwGROUP_SELECTION_MODE};
  const char* const hints[] = {qk_3d_::kwRUNTIME_SELECTION_MODEc, qk_3d_::kwINSTRUMENT_SELECTION_MODEc,
                               qk_3d_::kwGROUP_SELECTION_MODEc};
  // Without an item the code is -1, which becomes 0xFFFFFFFF as a DWORD. The separate test of item
  // keeps it from being marked as given, whatever the automatic code is.
  const INT codes[] = {item != nullptr ? item->RuntimeSelectionMode : -1,
                       item != nullptr ? item->InstrumentSelectionMode : -1,
                       item != nullptr ? item->GroupSelectionMode : -1};
  // A group item has its own word lists, not those of the instrument's section, so the two must
  // not be exchanged.
  const char* list = glview::SelectionModeStringGr.data();
  for (int i = 0; i < 3; ++i)
    DescribeKeywordEquIdentifier(e, Len(modes[i]), modes[i], Len(hints[i]), hints[i],
                                 item != nullptr && codes[i] != kAutomaticSelectionMode, DWORD(codes[i]), Len(list),
                                 list);
  const char* boxes = glview::BoundingBoxModeStringGr.data();
  const INT box = item != nullptr ? item->BoundingBoxMode : -1;
  DescribeKeywordEquIdentifier(e, Len(qk_3d_::kwBOUNDING_BOX_MODE), qk_3d_::kwBOUNDING_BOX_MODE,
                               Len(qk_3d_::kwBOUNDING_BOX_MODEc), qk_3d_::kwBOUNDING_BOX_MODEc,
                               item != nullptr && box != kAutomaticBoundingBoxMode, DWORD(box), Len(boxes), boxes);
  for (DWORD b = 0; b < std::size(kBlockDescriptions); ++b) {
    const TBlockDescription& block = kBlockDescriptions[b];
    Rule(qk_desc::stBlock, kTranslateSection + b, Len(block.Keyword), block.Keyword, Len(block.Hint), block.Hint,
         BlockGiven(item, block) ? kAttrDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
  }
}

// Writes the initial values first and then the value expressions of one block. The argument is the
// table index, not the section id.
void C3DInstrument::DescribeTransformBlock(DWORD block, qk_desc::CPropertiesEnumerator* e) {
  if (block >= std::size(kBlockDescriptions) || DescribedGroup == nullptr) return;
  const TBlockDescription& b = kBlockDescriptions[block];
  CExprListElem* item = DescribedItem;
  // The first axis component: the rotate block starts with its angle at 3, so its axis is 4 to 6;
  // elsewhere the axis starts with the block.
  const DWORD axis = b.HasAngle ? b.First + 1 : b.First;
  auto init = [&](const char* keyword, const char* hint, DWORD i) {
    // Without an item the defaults stand in, so no line is marked as given.
    const double value = item != nullptr ? item->InitValues[i] : kInitComponents[i];
    DescribeKeywordEquReal(e, Len(keyword), keyword, Len(hint), hint, value != kInitComponents[i], value,
                           item != nullptr ? DWORD(item->InitConsts[i]) : kNoHandle);
  };
  if (b.HasAngle) init(qk_3d_::kwANGLE_INIT, qk_3d_::kwANGLE_INITc, b.First);
  init(qk_3d_::kwX_INIT, qk_3d_::kwX_INITc, axis);
  init(qk_3d_::kwY_INIT, qk_3d_::kwY_INITc, axis + 1);
  init(qk_3d_::kwZ_INIT, qk_3d_::kwZ_INITc, axis + 2);
  auto value = [&](const char* keyword, const char* hint, DWORD i) {
    qk_3de::DescribeAxisValue(e, Len(keyword), keyword, Len(hint), hint, this,
                              item != nullptr ? item->Values[i] : nullptr);
  };
  value(qk_3d_::kwX, qk_3d_::kwXc, axis);
  value(qk_3d_::kwY, qk_3d_::kwYc, axis + 1);
  value(qk_3d_::kwZ, qk_3d_::kwZc, axis + 2);
  // The angle closes the value lines although it opens the initial ones and has the lowest index
  // of the block.
  if (b.HasAngle) value(qk_3d_::kwANGLE, qk_3d_::kwANGLEc, b.First);
}

}  // namespace qk_3d
