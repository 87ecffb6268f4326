// Channels and data-mode channels (see qk_data/channel.h).
#include "qk_data/channel.h"

#include <cstdio>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_data/icons.h"
#include "qk_data/reading.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_expr/convert.h"
#include "qk_expr/engine.h"
#include "qk_expr/factory.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_data {

using qk_def::TValue;
using namespace qk_expr;

namespace {

// The bitmap holds 32 attributes to a word: attribute 37 lands in word 1 as bit 5. The element
// must already have its edit data, because EditData() is dereferenced without a test.
void SetGiven(CDataElement* e, DWORD attribute, bool on) {
  std::uint32_t& w = e->EditData()->GivenAttributes[attribute / 32];
  const std::uint32_t bit = 1u << (attribute % 32);
  w = on ? (w | bit) : (w & ~bit);
}

bool IsGivenOn(CDataElement* e, DWORD attribute) {
  return (e->EditData()->GivenAttributes[attribute / 32] >> (attribute % 32)) & 1u;
}

// The channel of the common container of the element's section.
CChannel* ContainerOf(CDataElement* e) {
  // The result can be e itself when e is the common container, so callers compare it with this
  // before inheriting anything. A container that is not a channel gives null through the
  // dynamic_cast.
  CDataElementSection* s = e->DataSection();
  return s ? dynamic_cast<CChannel*>(s->CommonContainer) : nullptr;
}

// Records the error on the element and lets reading go on, unlike SetMessage followed by
// kAttrFailed. The text length is capped at 0xFFFF.
void ReportError(CDataElement* e, const char* text) { e->AddError(rtbase::StrLength(0xFFFF, text), text); }

}  // namespace

// Each tree pointer is cleared after it is released, so a second call finds nothing left to free.
// The channel's own trees go first, then the base record's.
void CChannelEditData::Done(CExpressionEngine* engine) {
  for (TExprTreeRecord** t : {&NumberExpression, &HighExpression, &PeriodExpression}) {
    if (*t && engine) engine->FreeExpression(*t);
    *t = nullptr;
  }
  CValueElementEditData::Done(engine);
}

// --- CChannel --------------------------------------------------------------------------------

CChannel::CChannel() {
  RTFlags |= rtfCommunicated;
  Kind = kChannelKind;
}

// The icon family of a channel: output without a read area, bidirectional
// with both, else input.
const TIconFamily& ChannelFamily(DWORD kind) {
  // Input is tested first, so a kind with neither direction bit also gets the output family.
  if (!(kind & qk_expr::dkInput)) return kOutchan;
  if (kind & qk_expr::dkOutput) return kBidichan;
  return kInpchan;
}

// PDriverElem holds one of two things: a driver tree element in an ordinary channel, or a
// TDStringA with the driver's name in a remote stub. Driver() gives null for a stub so that the
// string is not taken for a tree element; code that needs the name must test IsRemoteStub() and
// cast for itself.
CDriversTreeElem* CChannel::Driver() const {
  return IsRemoteStub() ? nullptr : static_cast<CDriversTreeElem*>(PDriverElem);
}

// Gives null without rtfEdit or when the record is of another class, so callers test the result
// before they keep an expression tree in it.
CChannelEditData* CChannel::ChannelEditData() {
  return (RTFlags & rtfEdit) ? dynamic_cast<CChannelEditData*>(PEditData) : nullptr;
}

bool CChannel::Given(DWORD attribute) { return IsGivenOn(this, attribute); }

// Cleans up by ownership. The stub's driver name is the channel's and is released, while a real
// driver element is only referred to and merely forgotten. An alias entered in a tree is left to
// that tree.
void CChannel::Done() {
  if (IsRemoteStub()) {
    auto* name = static_cast<vdstr::TDStringA*>(PDriverElem);
    utilkit::DStrAssign(name, nullptr);
  }
  PDriverElem = nullptr;
  // An alias not yet entered in a tree is still the channel's.
  if (PAlias && PAlias->LinkedTree == nullptr) {
    PAlias->Done();
    StorageDelete(PAlias);
  }
  PAlias = nullptr;
  CValueElement::Done();
}

// On false the alias argument is left untouched, so the caller must not read it then.
bool CChannel::HaveAlias(CIdTreeElem*& alias) {
  if (PAlias == nullptr) return false;
  alias = PAlias;
  return true;
}

// A channel with both an alias and a driver lives under the driver in the global tree, where
// ReadFinished enters it by number; the declared name stays with the alias in the original
// section.
bool CChannel::GetOwnSection(CIdSection*& section) {
  if (PAlias == nullptr || Driver() == nullptr) return false;
  section = Driver();
  return true;
}

DWORD CChannel::CreateEditData() {
  // The channel's record is made before the base runs, so that the base works on a
  // CChannelEditData, the class ChannelEditData() casts to.
  if (PEditData == nullptr) PEditData = utilkit::StorageNew<CChannelEditData>();
  return CValueElement::CreateEditData();
}

// Moves the declared name from the channel to a new alias that targets it, which frees the
// channel's own id for the driver number given in ReadFinished. After that the direction and
// driver of the section's container are inherited.
void CChannel::InitElement(CDataElementSection* section) {
  CValueElement::InitElement(section);
  if (IsRemoteStub()) return;
  const char* chars = nullptr;
  DWORD length = 0;
  GetIdAddress(chars, length);
  // An unnamed channel needs no alias, and one that already has an alias must not get a second.
  if (length > 0 && PAlias == nullptr) {
    auto* alias = utilkit::StorageNew<CIdAlias>();
    alias->RTFlags = RTFlags;
    alias->Kind |= Kind & dkSectionChild;
    alias->PExpressionEngine = PExpressionEngine;
    alias->Target = this;
    // The name is copied because chars refers to the channel's id, which is cleared below before
    // the alias is entered.
    std::string name(chars, length);
    // Tree and section are noted before RemoveElement, so the alias goes back to the same place
    // whatever the removal does to the channel's links.
    CIdTree* tree = LinkedTree;
    CIdSection* declaring = Section;
    if (tree) {
      tree->RemoveElement(this);
      SetIdAddress(nullptr, 0);
      alias->SetIdAddress(name.data(), DWORD(name.size()));
      // The alias takes the channel's old place under the same name, so a search by the declared
      // name now finds the alias and reaches the channel through Target.
      tree->AddElementToSection(DWORD(name.size()), name.c_str(), declaring, alias);
    } else {
      // Without a tree the alias only remembers its section. Its LinkedTree stays null, which
      // tells Done() that the channel still has to delete it.
      alias->SetIdAddress(name.data(), DWORD(name.size()));
      alias->Section = declaring;
      SetIdAddress(nullptr, 0);
    }
    PAlias = alias;
  }
  if (section && section->CommonContainer && section->CommonContainer != this) {
    auto* c = dynamic_cast<CChannel*>(section->CommonContainer);
    // The direction bits are replaced, not merged: an output channel in an input section becomes
    // input until its own direction is read.
    Kind = (Kind & ~dkDirectionMask) | (section->CommonContainer->Kind & dkDirectionMask);
    // The driver inherited here does not set the channel's own given bit, which is why
    // ReadFinished tests PDriverElem as well as Given(vaDriver).
    if (c) PDriverElem = c->PDriverElem;
  }
}

bool CChannel::IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) {
  // These four are accepted without touching type or msg, so a caller cannot count on type being
  // filled in for them.
  if (attribute == vaInitValue || attribute == vaBufferType || attribute == vaBufferLength || attribute == vaDriver)
    return true;
  return CValueElement::IsValidAttribute(high, msg, attribute, type);
}

void CChannel::SwitchDataFlow(bool on, bool keep, bool local) {
  CValueElement::SwitchDataFlow(on, keep, local);
  // The rest applies only when the flow is switched off and not locally. It takes the communicator
  // from the driver again and restores the flow bits by direction: a bidirectional array gets
  // dkReadableOnDemand, dkDataFlowArray and dkDataFlow.
  if (on || local) return;
  if (CDriversTreeElem* d = Driver(); d && d->PCommunicator) PCommunicator = d->PCommunicator;
  if (Kind & dkInput) Kind |= dkReadableOnDemand | (IsArray() ? dkDataFlowArray : 0);
  if (Kind & dkOutput) Kind |= dkDataFlow;
}

// --- Data areas ------------------------------------------------------------------------------

void CChannel::AllocateRDataArea(DWORD count) {
  // Without an engine there is no value memory to draw from, and the area keeps its present value.
  if (PExpressionEngine) PExpressionEngine->ValueMemAllocC(count, RDataArea);
}

void CChannel::AllocateWDataArea(DWORD count) {
  if (PExpressionEngine == nullptr) return;
  PExpressionEngine->ValueMemAllocC(count, WDataArea);
  // An output-only channel reads back what was last written to it.
  if (!(Kind & dkInput)) RDataArea = WDataArea;
}

void CChannel::FreeRDataArea() {
  if (PExpressionEngine) PExpressionEngine->ValueMemFreeC(RDataArea);
}

void CChannel::FreeWDataArea() {
  if (PExpressionEngine) PExpressionEngine->ValueMemFreeC(WDataArea);
  // For an output-only channel RDataArea is the same area as WDataArea, so it is reset here too;
  // otherwise it would refer to memory just freed.
  if (!(Kind & dkInput)) RDataArea = kNoArea;
}

bool CChannel::BufferAllocated(DWORD high, char* msg, DWORD channel, DWORD bufferType, DWORD length, void* buffer) {
  CDriversTreeElem* d = Driver();
  qk_drv::CDriver* driver = d ? d->PDriver : nullptr;
  // The generic code is set beforehand so that a missing driver, where neither call below runs,
  // still yields a message.
  DWORD error = qk_err::ecGenericRuntimeError;
  // The driver has to accept the buffer's type and length before it is given the address; if the
  // first call fails, the second is not made.
  if (driver && driver->BufferInfo(error, channel, bufferType, length) &&
      driver->SetBufferAddr(error, channel, buffer))
    return true;
  qk_err::GetErrorMessage(error, high, msg);
  return false;
}

// --- Attributes ---------------------------------------------------------------------------

DWORD CChannel::GetAttributeErrorString(DWORD high, char* msg, TValue& value, INT index, DWORD attribute) {
  // Only the driver name is handled here, as a string of at most 63 characters. A channel without
  // a driver answers with an empty string and still reports kAttrDone.
  if (attribute != vaDriver) return CValueElement::GetAttributeErrorString(high, msg, value, index, attribute);
  char name[64] = "";
  // The name is read between the same Enter and Leave calls that the setter uses while it replaces
  // a stub's string.
  EnterDataArea(false);
  if (IsRemoteStub())
    utilkit::DStrToArray(63, name, static_cast<vdstr::TDStringA*>(PDriverElem));
  else if (CDriversTreeElem* d = Driver())
    d->GetId(63, name);
  LeaveDataArea(false);
  // The old content is released before the value is blanked, since blanking first would lose
  // whatever it owned.
  qk_def::DoneValue(&value);
  value = TValue{};
  qk_def::SetValueString(&value, rtbase::StrLength(63, name), name);
  return kAttrDone;
}

DWORD CChannel::SetAttributeErrorString(DWORD high, char* msg, const TValue& value, INT index, DWORD attribute) {
  if (attribute != vaDriver) return CValueElement::SetAttributeErrorString(high, msg, value, index, attribute);
  // Only a remote stub that is not a container takes a driver name. In other channels PDriverElem
  // is a tree element, and the cast to a string below would be wrong.
  if (!IsRemoteStub() || IsContainer()) return kAttrNotMine;
  EnterDataArea(false);
  // A second write replaces the first name (the string is reused).
  auto* name = static_cast<vdstr::TDStringA*>(PDriverElem);
  vdstr::TDStringA* text = nullptr;
  ValueToDString(value, text);
  utilkit::DStrAssign(name, text);
  // text was a temporary made by ValueToDString; its reference is dropped once name has been
  // assigned from it.
  utilkit::DStrAssign(text, nullptr);
  // Written back because name may have been null before the first write, and the assignment then
  // gives it a new string.
  PDriverElem = name;
  LeaveDataArea(false);
  return kAttrDone;
}

// --- Reading the source ---------------------------------------------------------------------

CDriversTreeElem* CChannel::AssigningDriver() {
  if (CDriversTreeElem* d = Driver()) return d;
  CChannel* c = ContainerOf(this);
  return c && c != this ? c->Driver() : nullptr;
}

// Reads the array bounds and element type in source order. The bounds, kind and type of the
// channel change only after the whole head has passed its checks, although the expression trees
// are kept as soon as they are read.
bool CChannel::ReadArrayHead(DWORD high, char* msg, DWORD) {
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return false;
  auto* ed = ChannelEditData();
  if (!ReadWord(c, high, msg, "array", qk_err_::_Expected_ARRAY)) return false;
  if (!c->ReadSomeToken(high, msg, vtape::tkLBracket)) return false;
  DWORD low = 0, hi = 0;
  TExprTreeRecord* lt = nullptr;
  TExprTreeRecord* ht = nullptr;
  if (!c->ReadConstantExpressionToCardinal(high, msg, lt, low)) return false;
  // Without edit data there is no slot for the tree, and KeepTree gets null in its place.
  KeepTree(c, ed ? &ed->NumberExpression : nullptr, lt);
  if (!c->ReadSomeToken(high, msg, vtape::tkRange)) return false;
  if (!c->ReadConstantExpressionToCardinal(high, msg, ht, hi)) return false;
  KeepTree(c, ed ? &ed->HighExpression : nullptr, ht);
  if (!c->ReadSomeToken(high, msg, vtape::tkRBracket)) return false;
  // The order matters: hi < low is ruled out before the subtraction, and the count is taken in 64
  // bits so that adding 1 cannot wrap. Bounds 3 and 10 give 8 elements; equal bounds give a valid
  // array of one.
  if (hi < low || hi > DWORD(kMaxHighIndex) || qk::ULONGLONG(hi) - low + 1 > kMaxArrayElements) {
    SetMessage(high, msg, "Nesprávný rozsah pole"_cz);
    return false;
  }
  if (!ReadWord(c, high, msg, "of", qk_err_::_Expected_OF)) return false;
  DWORD type = 0;
  if (!ReadTypeWord(c, high, msg, type)) return false;
  if (!IsArrayElementType(type)) {
    SetMessage(high, msg, qk_err_::_Invalid_type);
    return false;
  }
  LowIndex = INT(low);
  HighIndex = INT(hi);
  Kind = (Kind | dkArray) & ~dkScalar;
  SetElementType(this, type);
  // Both bounds count as given from here on; ReadFinished looks at vaLowIndex to decide whether an
  // array has its number.
  SetGiven(this, vaLowIndex, true);
  SetGiven(this, vaHighIndex, true);
  return true;
}

// Handles the attributes from vaInitValue to vaDriver by their numeric order and passes the others
// to the base. Each case reads its value from the compiler's token stream, so it must consume
// exactly the tokens of its attribute.
DWORD CChannel::ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) {
  qk_comp::CCompiler* c = PExpressionEngine;
  if (attribute < vaInitValue || attribute > vaDriver || c == nullptr)
    return CValueElement::ReadAttributeData(high, msg, attribute, index, flag);
  auto* ed = ChannelEditData();
  switch (attribute) {
    case vaInitValue:
      if (Type == qk_def::vtBuffer) {
        SetMessage(high, msg, qk_err_::_The_element_has_not_init_value);
        return kAttrFailed;
      }
      if (!ReadInitialValue(this, high, msg)) return kAttrFailed;
      return kAttrDone;
    case vaDriverIndex:
    case vaLowIndex: {
      // An index of the wrong sort is reported but still read, so that its tokens are consumed and
      // the reader stays in step with the source.
      if (IsArray() && attribute == vaDriverIndex) ReportError(this, qk_err_::_Driver_index_is_disallowed_for_arrays);
      if (!IsArray() && attribute == vaLowIndex) ReportError(this, qk_err_::_Low_index_is_disallowed_for_scalars);
      // The old tree is dropped before reading, so a failed read does not leave an expression that
      // no longer matches the source.
      if (ed) KeepTree(c, &ed->NumberExpression, nullptr);
      // The flag describes the latest attempt only. While it is set, GetAttributeEditInfo marks
      // the index attributes as failed and ReadFinished makes no assignment.
      RTFlags &= ~rtfAssignFailed;
      DWORD number = 0;
      TExprTreeRecord* tree = nullptr;
      char scratch[kMessageHigh + 1] = "";
      // The compiler's own message goes to scratch and is discarded; the user sees the text about
      // the expected channel number instead.
      if (!c->ReadConstantExpressionToCardinal(kMessageHigh, scratch, tree, number)) {
        SetMessage(high, msg, qk_err_::_Expected_channel_number);
        RTFlags |= rtfAssignFailed;
        return kAttrFailed;
      }
      KeepTree(c, ed ? &ed->NumberExpression : nullptr, tree);
      SetGiven(this, attribute, true);
      // The driver can be asked now only if it is already known, be it the channel's own or the
      // container's. Otherwise the number waits in LowIndex, which also holds the driver number of
      // a scalar, until vaDriver or ReadFinished assigns it.
      CDriversTreeElem* d = (RTFlags & rtfTextReader) ? AssigningDriver() : nullptr;
      if (d && !IsContainer()) {
        char why[kMessageHigh + 1] = "";
        if (d->AssignChannel(kMessageHigh, why, this, number, false, false)) {
          // The given bits for type and direction are worked out afresh against the container once
          // the driver has accepted the channel.
          AdjustDriverAttributes(nullptr);
        } else {
          RTFlags |= rtfAssignFailed;
          SetMessage(high, msg, why);
          return kAttrFailed;
        }
      } else {
        LowIndex = INT(number);
      }
      return kAttrDone;
    }
    case vaHighIndex: {
      DWORD number = 0;
      TExprTreeRecord* tree = nullptr;
      char scratch[kMessageHigh + 1] = "";
      // For a scalar the test stops before any token is read.
      if (!IsArray() || !c->ReadConstantExpressionToCardinal(kMessageHigh, scratch, tree, number)) {
        SetMessage(high, msg, qk_err_::_Expected_channel_number);
        RTFlags |= rtfAssignFailed;
        return kAttrFailed;
      }
      KeepTree(c, ed ? &ed->HighExpression : nullptr, tree);
      HighIndex = INT(number);
      SetGiven(this, attribute, true);
      return kAttrDone;
    }
    case vaDirection: {
      vtape::TToken t;
      if (!c->ReadToken(high, msg, t, false)) return kAttrFailed;
      const std::string_view w(t.Text);
      // The old direction is removed first, so the new word replaces it instead of adding to it.
      Kind &= ~dkDirectionMask;
      if (t.Kind == vtape::tkIdentifier && w == "input") {
        Kind |= kInputChannelKind;
        // An input channel's initial value is never taken from the source.
        SetElementType(this, Type);
      } else if (t.Kind == vtape::tkIdentifier && w == "output") {
        Kind |= kOutputChannelKind;
      } else if (t.Kind == vtape::tkIdentifier && w == "bidirectional") {
        Kind |= kBidirectionalChannelKind;
      } else {
        // An unknown word is reported and consumed, and reading goes on. The channel is left with
        // no direction bits, and the attribute is not marked as given.
        ReportError(this, "Nesprávný směr kanálu"_cz);
        return kAttrDone;
      }
      SetGiven(this, attribute, true);
      return kAttrDone;
    }
    case vaTimer: {
      DWORD ms = 0;
      TExprTreeRecord* tree = nullptr;
      if (!ReadTimeValue(c, high, msg, ms, tree)) return kAttrFailed;
      // A plain channel keeps only the expression of the period and drops the value in ms;
      // CDataModeChannel overrides this case and stores it.
      KeepTree(c, ed ? &ed->PeriodExpression : nullptr, tree);
      if (!(c->Flags & efDataMode)) {
        const char* w = "atribut \"period\" kanálu je v realtime módu aplikace ignorován"_cz;
        AddWarning(rtbase::StrLength(0xFFFF, w), w);
      }
      SetGiven(this, attribute, true);
      return kAttrDone;
    }
    case vaDriver: {
      vtape::TToken t;
      if (!c->ReadToken(high, msg, t, false)) return kAttrFailed;
      CIdTreeElem* found = nullptr;
      CDriversTreeElem* d = nullptr;
      // The name must be found in the global tree and belong to a driver element; an identifier of
      // another class fails in the same way as an unknown one.
      if (t.Kind == vtape::tkIdentifier && c->GlobalTree.SearchId(t.Length, t.Text, found))
        d = dynamic_cast<CDriversTreeElem*>(found);
      if (d == nullptr) {
        SetMessage(high, msg, "Neznámý ovladač"_cz);
        return kAttrFailed;
      }
      // Kept so that a refused assignment can put the earlier driver back, which may be the one
      // inherited from the section.
      void* previous = PDriverElem;
      PDriverElem = d;
      SetGiven(this, attribute, true);
      const DWORD numberAttr = IsArray() ? DWORD(vaLowIndex) : DWORD(vaDriverIndex);
      CChannel* container = ContainerOf(this);
      // The number may come from the channel or from its section's container. An array is numbered
      // by its low index, a scalar by its driver index.
      const bool numberGiven = Given(numberAttr) || (container && container != this && IsGivenOn(container, numberAttr));
      // Number and driver can be read in either order, and the one that comes second triggers the
      // assignment. When these conditions do not hold, it is left to ReadFinished.
      if ((RTFlags & rtfEdit) && (RTFlags & rtfTextReader) && !IsContainer() && numberGiven) {
        char why[kMessageHigh + 1] = "";
        if (!d->AssignChannel(kMessageHigh, why, this, DWORD(LowIndex), false, false)) {
          PDriverElem = previous;
          SetMessage(high, msg, why);
          return kAttrFailed;
        }
      }
      return kAttrDone;
    }
    default: return CValueElement::ReadAttributeData(high, msg, attribute, index, flag);
  }
}

// Reads the attributes by position. A buffer has length, type, index, driver, direction; a scalar
// has index, driver, direction; an array starts at the driver, since its bounds stand in the head.
// Output channels that are not buffers add an initial value, and a timeout and comment may follow.
bool CChannel::ReadSelfPositional(DWORD high, char* msg) {
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return false;
  auto item = [&](DWORD attribute) { return ReadAttributeValue(this, high, msg, attribute); };
  auto comma = [&] { return c->ReadSomeToken(high, msg, vtape::tkComma); };
  if (Type == qk_def::vtBuffer) {
    SetElementType(this, qk_def::vtBuffer);
    if (!item(vaBufferLength) || !comma() || !item(vaBufferType) || !comma() || !item(vaDriverIndex) || !comma())
      return false;
  } else if (!IsArray()) {
    if (!item(vaDriverIndex) || !comma()) return false;
  }
  if (!item(vaDriver) || !comma() || !item(vaDirection)) return false;
  // This test relies on the direction read just above; a bidirectional channel has the output bit
  // and therefore needs an initial value too.
  if (Type != qk_def::vtBuffer && (Kind & dkOutput)) {
    if (!comma() || !item(vaInitValue)) return false;
  }
  vtape::TToken t;
  // With true as its last argument ReadToken only looks ahead, and with false it takes the token.
  // If no comma follows, the definition is complete and the token stays for the caller.
  if (!c->ReadToken(high, msg, t, true) || t.Kind != vtape::tkComma) return true;
  c->ReadToken(high, msg, t, false);
  if (!c->ReadToken(high, msg, t, true)) return false;
  // A string straight after the comma is the comment, with the timeout left out. Anything else is
  // read as the timeout, after which a comment may still come.
  if (t.Kind == vtape::tkString) {
    c->ReadToken(high, msg, t, false);
    SetCommentAddress(t.Text, t.Length);
    SetGiven(this, vaComment, true);
    return true;
  }
  if (!item(vaTimeout)) return false;
  return ReadOptionalComment(this, high, msg);
}

// --- Describing ------------------------------------------------------------------------------

void CChannel::DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) {
  auto describe = [&](DWORD attribute) { DescribeAttribute(attribute, flags, enumerator); };
  // In the text form the type and bounds are left out here, because the vaHead case of
  // DescribeAttributeData writes them as part of the head.
  if (!(flags & dseToString)) {
    describe(vaType);
    if (IsArray()) {
      describe(vaLowIndex);
      describe(vaHighIndex);
    }
  }
  if (Type == qk_def::vtBuffer) {
    describe(vaBufferType);
    describe(vaBufferLength);
  } else {
    describe(vaInitValue);
  }
  // A section's common attributes have their own order and include the validity time; the
  // container lookup below is not needed for them.
  if (flags & dseSectionLevel) {
    describe(vaDriver);
    describe(vaTimeout);
    describe(vaDirection);
    describe(IsArray() ? vaLowIndex : vaDriverIndex);
    describe(vaValidityTime);
    return;
  }
  CChannel* container = ContainerOf(this);
  // A driver given by the section is described last instead of first, so the channel's own
  // attributes come ahead of the inherited one.
  const bool driverFromSection = container && container != this && IsGivenOn(container, vaDriver);
  if (!driverFromSection) describe(vaDriver);
  if (!IsArray()) describe(vaDriverIndex);
  describe(vaDirection);
  describe(vaTimeout);
  if (driverFromSection) describe(vaDriver);
}

// Returns 1 when text was appended and 0 when there is nothing to describe, for instance a channel
// with no direction or no driver name.
DWORD CChannel::DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                                      bool& isDefault, DWORD high, char* text) {
  CChannelEditData* ed = ChannelEditData();
  TExprTreeRecord* number = ed ? ed->NumberExpression : nullptr;
  TExprTreeRecord* last = ed ? ed->HighExpression : nullptr;
  auto append = [&](const char* word) {
    rtbase::StrAppend(high, text, rtbase::StrLength(high, word), word);
    return DWORD(1);
  };
  switch (attribute) {
    case vaHead:
      if (!(flags & dseToString)) return 0;
      return DescribeHead(high, text, number, last) ? 1 : 0;
    case vaLowIndex:
    case vaDriverIndex:
      AppendNumberText(this, LowIndex, number, high, text);
      return 1;
    case vaHighIndex:
      AppendNumberText(this, HighIndex, last, high, text);
      return 1;
    case vaDirection:
      // Both bits are compared at once, so bidirectional is matched only when input and output are
      // set together.
      switch (Kind & dkReadWrite) {
        case dkReadWrite: return append("bidirectional");
        case qk_expr::dkInput: return append("input");
        case qk_expr::dkOutput: return append("output");
        default: return 0;
      }
    case vaDriver: {
      char name[qk_expr::kSearchNameHigh + 1] = "";
      if (CDriversTreeElem* d = Driver()) {
        d->GetName(qk_expr::kSearchNameHigh, name, false);
      } else if (IsRemoteStub() && PDriverElem != nullptr) {
        utilkit::DStrToArray(qk_expr::kSearchNameHigh, name, static_cast<vdstr::TDStringA*>(PDriverElem));
      }
      if (name[0] == '\0') return 0;
      return append(name);
    }
    default:
      return CValueElement::DescribeAttributeData(attribute, flags, enumerator, isDefault, high, text);
  }
}

// The channel's bits are added to those of its base.
DWORD CChannel::GetAttributeEditInfo(DWORD attribute, DWORD flags) {
  const DWORD base = CValueElement::GetAttributeEditInfo(attribute, flags);
  // A container gets the base bits alone, without the channel's editing rules.
  if (IsContainer()) return base;
  DWORD own = 0;
  switch (attribute) {
    case vaType:
      own = eiOwnChoice;
      break;
    case vaLowIndex:
    case vaHighIndex:
    case vaDriverIndex:
      // After a failed assignment all three index attributes are marked. Otherwise only those that
      // fit the shape are: low and high index for an array, driver index for a scalar.
      if (RTFlags & rtfAssignFailed)
        own = eiNotInPlace | eiAssignFailed;
      else if (IsArray() ? attribute != vaDriverIndex : attribute == vaDriverIndex)
        own = eiNotInPlace;
      break;
    case vaDirection:
      // A direction or driver that comes from the section gets no editing bits of its own in the
      // channel.
      if (!(flags & dseSectionGiven)) own = eiOwnChoice | eiNotInPlace;
      break;
    case vaDriver:
      if (!(flags & dseSectionGiven)) own = eiNotInPlace;
      break;
    default:
      break;
  }
  return base | own;
}

// Differs from GetIcon() only in the last argument; the family follows the current direction bits,
// so a changed direction changes the icon.
vgr::TIcon CChannel::GetIconOfKind() { return ClassIcon(this, qk_bmp::piDEChanSection, ChannelFamily(Kind), false); }

vgr::TIcon CChannel::GetIcon() { return ClassIcon(this, qk_bmp::piDEChanSection, ChannelFamily(Kind), true); }

void CDataModeChannel::DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) {
  CChannel::DescribeSpecificAttributes(flags, enumerator);
  DescribeAttribute(vaTimer, flags, enumerator);
}

DWORD CDataModeChannel::DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                                              bool& isDefault, DWORD high, char* text) {
  if (attribute != vaTimer) return CChannel::DescribeAttributeData(attribute, flags, enumerator, isDefault, high, text);
  CChannelEditData* ed = ChannelEditData();
  AppendTimeText(this, Period, ed ? ed->PeriodExpression : nullptr, high, text);
  return 1;
}

// Decides whether type and direction count as the channel's own. If the container gives the
// attribute with the same value, the bit is cleared; if the value differs or the container does
// not give it, the bit is set. An input channel in a section that gives input thus has its
// direction bit cleared. A null section stands for the element's own.
void CChannel::AdjustDriverAttributes(CDataElementSection* section) {
  if (section == nullptr) section = DataSection();
  CDataElement* container = section ? section->CommonContainer : nullptr;
  if (container == this) container = nullptr;
  SetGiven(this, vaType, !(container && IsGivenOn(container, vaType) && container->Type == Type));
  SetGiven(this, vaDirection,
        !(container && IsGivenOn(container, vaDirection) && (container->Kind & dkReadWrite) == (Kind & dkReadWrite)));
}

// Completes the channel after its attributes are read: it checks driver and number, assigns the
// channel, then enters it under the driver by number. Without a driver the name moves back from
// the alias. A nonzero result from the base, a container, or a channel already finished ends the
// work at once.
DWORD CChannel::ReadFinished(CDataElementSection* section, bool container) {
  DWORD r = CValueElement::ReadFinished(section, container);
  if (r != 0 || container || (RTFlags & rtfReadFinishedDone)) return r;
  CChannel* cont = ContainerOf(this);
  if (cont == this) cont = nullptr;
  const DWORD numberAttr = IsArray() ? DWORD(vaLowIndex) : DWORD(vaDriverIndex);
  const bool driverGiven = PDriverElem != nullptr || Given(vaDriver);
  const bool numberGiven = Given(numberAttr) || (cont && IsGivenOn(cont, numberAttr));
  CDriversTreeElem* d = Driver();
  if (!driverGiven) {
    const char* w = "Kanál nemá definován ovladač (atribut driver)"_cz;
    AddErrorIfRun(rtbase::StrLength(0xFFFF, w), w);
  } else if (numberGiven && d) {
    char why[kMessageHigh + 1] = "";
    // The check comes ahead of the assignment, and its failure sets rtfAssignFailed, which keeps
    // the block below from assigning.
    if (!d->CheckChannel(kMessageHigh, why, this)) {
      RTFlags |= rtfAssignFailed;
      AddErrorIfRun(rtbase::StrLength(kMessageHigh, why), why);
    }
  } else if (!numberGiven) {
    const char* w = IsArray()
                        ? "Kanál nemá definován dolní nebo horní index pole (atribut low_index nebo high_index)"_cz
                        : "Kanál nemá definováno číslo kanálu ovladače (atribut driver_index)"_cz;
    AddError(rtbase::StrLength(0xFFFF, w), w);
  }
  if (!(RTFlags & rtfNoAssignment) && driverGiven && numberGiven && !(RTFlags & rtfAssignFailed)) {
    char why[kMessageHigh + 1] = "";
    // A driver may count as given with no tree element behind it, as in a remote stub. Nothing is
    // assigned then, but the given bits are still adjusted.
    if (d == nullptr || d->AssignChannel(kMessageHigh, why, this, DWORD(LowIndex), false, false))
      AdjustDriverAttributes(section);
  }
  qk_comp::CCompiler* c = PExpressionEngine;
  if (d && c) {
    PCommunicator = d->PCommunicator;
    Kind |= dkSectionChild;
    char id[kArrayChannelIdHigh + 1] = "";
    // The id is the key in the driver's section. A scalar with number 7 gets "7", so two channels
    // on one number collide and are detected. An array gets "A-" and its own address, which no
    // other live object shares, so it needs no search.
    if (IsArray())
      std::snprintf(id, sizeof id, "A-%llu", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    else
      std::snprintf(id, sizeof id, "%u", unsigned(LowIndex));
    const DWORD len = rtbase::StrLength(kArrayChannelIdHigh, id);
    CIdTreeElem* existing = nullptr;
    if (!IsArray() && c->GlobalTree.SearchIdSection(len, id, d, existing) && existing != this) {
      auto* holder = dynamic_cast<CChannel*>(existing);
      if (holder && (holder->Kind & dkPlaceholder)) {
        // Tells the caller that this object is not the one to keep, since the placeholder already
        // in the tree carries on in its place.
        r = qk_err::ecDiscard;
        // The placeholder takes over this channel's definition and owns it.
        holder->Kind = Kind & ~dkPlaceholder;
        holder->Type = Type;
        // The holder's old value is released before the plain copy overwrites it; blanking
        // InitValue afterwards leaves a single owner.
        qk_def::DoneValue(&holder->InitValue);
        holder->InitValue = InitValue;
        InitValue = TValue{};
        holder->Timeout = Timeout;
        Timeout = kTimeUndefined;
        holder->PAlias = PAlias;
        // The alias must point to the holder, or the declared name would still lead to the
        // discarded channel. Clearing PAlias then keeps Done() from touching an alias that is no
        // longer this channel's.
        if (PAlias) PAlias->Target = holder;
        PAlias = nullptr;
        if (PEditData) {
          if (holder->PEditData) {
            holder->PEditData->Done(c);
            StorageDelete(holder->PEditData);
          }
          holder->PEditData = PEditData;
          holder->RTFlags |= RTFlags & rtfEdit;
          PEditData = nullptr;
        }
        return r;
      }
      // The number belongs to a real channel, so this one is not entered under the driver.
      AddErrorCode(qk_err::ecChannelWithSameDriverNumberAlreadyExists);
      return qk_err::ecChannelWithSameDriverNumberAlreadyExists;
    }
    // The channel leaves its old tree while it still has its old id, and the new id is set only
    // afterwards.
    if (LinkedTree) LinkedTree->RemoveElement(this);
    SetIdAddress(id, len);
    c->GlobalTree.AddElementToSection(len, id, d, this);
    return r;
  }
  // Without a driver entry the channel takes its name back.
  if (PAlias) {
    CIdAlias* alias = PAlias;
    PAlias = nullptr;
    const char* chars = nullptr;
    DWORD length = 0;
    alias->GetIdAddress(chars, length);
    // Copied now, because chars refers to the alias's id and the alias is deleted in both branches
    // below.
    std::string name(chars ? chars : "", length);
    CIdSection* declaring = alias->Section;
    CIdTree* tree = alias->LinkedTree;
    if (tree) {
      // The alias must be gone before the channel is added, since both use the same name in the
      // same section.
      tree->DeleteElement(alias);
      SetIdAddress(name.data(), DWORD(name.size()));
      tree->AddElementToSection(DWORD(name.size()), name.c_str(), declaring, this);
    } else {
      alias->Done();
      StorageDelete(alias);
      SetIdAddress(name.data(), DWORD(name.size()));
    }
  }
  // Bidirectional channels are excluded from the warning; it concerns those that can only be read.
  if (c && (c->Flags & efDataMode) && (Kind & dkInput) && !(Kind & dkOutput)) {
    const char* w = "použití vstupních kanálů není v aplikaci řízené daty doporučeno, použijte sekci schedule"_cz;
    AddWarning(rtbase::StrLength(0xFFFF, w), w);
  }
  return r;
}

// --- CDataModeChannel ------------------------------------------------------------------------

void CDataModeChannel::InitElement(CDataElementSection* section) {
  CChannel::InitElement(section);
  if (section)
    if (auto* c = dynamic_cast<CDataModeChannel*>(section->CommonContainer); c && c != this) {
      Period = c->Period;
      TimingChanged();
    }
}

bool CDataModeChannel::GetPeriod1(DWORD& period, DWORD& offset) {
  // The period is stored even when the result is false, whereas offset is then left as it was.
  // False means the channel has no regular timing.
  period = Period;
  if (Period == kTimeUndefined || Period == kTimeInfinite) return false;
  offset = kTimeUndefined;
  return true;
}

namespace {
// t + shift, held at the largest value (which means "never due").
TTime64 Later(TTime64 t, TTime64 shift) {
  constexpr TTime64 kNever = 0x7FFFFFFFFFFFFFFFull;
  // Testing t first keeps kNever - t from wrapping. With t five below the limit and a shift of 10,
  // the sum would pass it, so kNever is returned.
  return t >= kNever || shift >= kNever - t ? kNever : t + shift;
}
}  // namespace

// Returns true when the channel is due, and otherwise lowers nearest to its due time. With
// NextTime 1000 and shift 200 it is due at 1200: at 1100 the result is false and a nearest of 5000
// becomes 1200; at 1200 the result is true and nearest stays.
bool CDataModeChannel::IsNextTimeLE1(TTime64 now, TTime64 shift, TTime64& nearest) {
  if (Period == kTimeUndefined || Period == kTimeInfinite) return false;
  const TTime64 due = Later(NextTime, shift);
  if (now >= due) return true;
  if (due < nearest) nearest = due;
  return false;
}

void CDataModeChannel::IncrementNextTime1(TTime64 now, TTime64 shift, TTime64& nearest, bool) {
  const TTime64 delay = PExpressionEngine ? PExpressionEngine->ActivationDelay : 0;
  // The next time counts from now, not from the previous NextTime, so missed periods are not made
  // up. At 1300 with period 500 and no delay it becomes 1800, and with shift 200 the channel is
  // due at 2000. Undefined and infinite periods are not tested here, only in IsNextTimeLE1.
  NextTime = Later(Later(now, Period), delay);
  const TTime64 due = Later(NextTime, shift);
  if (due < nearest) nearest = due;
}

bool CDataModeChannel::IsChained(DWORD chain) {
  // Chain 1 is kept in ChainNext, the others in the base. kNotChainedElement means outside the
  // chain, while null means chained with no successor, so a null link still counts as chained.
  if (chain == 1) return ChainNext != kNotChainedElement;
  return CChannel::IsChained(chain);
}

void CDataModeChannel::SetChainNext(DWORD chain, CDataElement* next) {
  if (chain == 1)
    ChainNext = next;
  else
    CChannel::SetChainNext(chain, next);
}

bool CDataModeChannel::GetChainNext(DWORD chain, CDataElement*& next) {
  if (chain != 1) return CChannel::GetChainNext(chain, next);
  // Both markers end the walk: an element outside the chain and the last one in it have no next
  // element, and next is left unchanged.
  if (ChainNext == kNotChainedElement || ChainNext == nullptr) return false;
  next = ChainNext;
  return true;
}

DWORD CDataModeChannel::GetAttributeErrorString(DWORD high, char* msg, TValue& value, INT index, DWORD attribute) {
  if (attribute == vaTimer) {
    char text[32];
    // The two special values have fixed texts; other periods are given in seconds, so 1500 ms
    // reads "1.5". vaTimer answers with a string and vaPeriod below with a number.
    if (Period == kTimeUndefined) std::snprintf(text, sizeof text, "4294967.294");
    else if (Period == kTimeInfinite) std::snprintf(text, sizeof text, "4294967.295");
    else std::snprintf(text, sizeof text, "%.15g", double(Period) / 1000.0);
    qk_def::DoneValue(&value);
    value = TValue{};
    qk_def::SetValueString(&value, rtbase::StrLength(31, text), text);
    return kAttrDone;
  }
  if (attribute == vaPeriod) {
    qk_def::DoneValue(&value);
    value = TValue{};
    qk_def::SetValueLongReal(&value, TimeToSeconds(Period));
    return kAttrDone;
  }
  return CChannel::GetAttributeErrorString(high, msg, value, index, attribute);
}

DWORD CDataModeChannel::SetAttributeErrorString(DWORD high, char* msg, const TValue& value, INT index,
                                                DWORD attribute) {
  // Only vaPeriod can be written here; a write to vaTimer goes on to the base.
  if (attribute == vaPeriod) {
    Period = ValueToTimeMS(value);
    TimingChanged();
    return kAttrDone;
  }
  return CChannel::SetAttributeErrorString(high, msg, value, index, attribute);
}

DWORD CDataModeChannel::ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) {
  // Replaces the plain channel's vaTimer case: the value is stored in Period as well as its tree,
  // and the warning about an ignored period is not given.
  if (attribute != vaTimer || PExpressionEngine == nullptr)
    return CChannel::ReadAttributeData(high, msg, attribute, index, flag);
  DWORD ms = 0;
  TExprTreeRecord* tree = nullptr;
  if (!ReadTimeValue(PExpressionEngine, high, msg, ms, tree)) return kAttrFailed;
  auto* ed = ChannelEditData();
  KeepTree(PExpressionEngine, ed ? &ed->PeriodExpression : nullptr, tree);
  Period = ms;
  TimingChanged();
  SetGiven(this, vaTimer, true);
  return kAttrDone;
}

DWORD CDataModeChannel::ReadFinished(CDataElementSection* section, bool container) {
  // A channel with no period takes its timeout, or 0 if that is undefined too; a timeout of 2000
  // ms gives a period of 2000 ms. This must come before the base call, which may hand Timeout to a
  // placeholder and reset it to undefined.
  if (!container && Period == kTimeUndefined) {
    Period = Timeout == kTimeUndefined ? 0 : Timeout;
    TimingChanged();
  }
  return CChannel::ReadFinished(section, container);
}

// --- Creators --------------------------------------------------------------------------------

namespace {
CDataElement* NewChannel() { return utilkit::StorageNew<CChannel>(); }
CDataElement* NewDataModeChannel() { return utilkit::StorageNew<CDataModeChannel>(); }
}  // namespace

// Ties each class code to the function that allocates its element; this has to run before elements
// of these two classes are created through the registered creators.
void RegisterChannelCreators() {
  SetElementCreator(dcChannel, &NewChannel);
  SetElementCreator(dcDataModeChannel, &NewDataModeChannel);
}

}  // namespace qk_data
