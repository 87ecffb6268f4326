// Reading the declaration of a data element: the head, the positional form
// or the brace block of attribute assignments, the values of the
// attributes common to all elements (slot 67), the completion of the
// element and of a section's common container once everything was read, and
// the way back: describing the attributes to an enumerator and writing the
// declaration as source text.
#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_expr/element.h"
#include "qk_expr/messages.h"
#include "qk_expr/notify.h"
#include "qk_expr/section.h"
#include "qk_expr/server_lists.h"
#include "qk_expr/convert.h"
#include "qk_keyw/keywords.h"
#include "qk_tool/colors.h"
#include "qk_tool/fonts.h"
#include "qk_tool/literals.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_expr {

// Helpers of this file only (a named namespace: the library is built in
// unity batches).
namespace declaration_ {

using qk_err::TRecordRef;

// Flags of ReadSelf.
constexpr DWORD rsPositional = 1u << 3;
// ReadScalarHead expects this flag or rsNoHead from its caller and ends in an assertion when both
// are missing. When both are set, rsNoHead wins and no type is read.
constexpr DWORD rsTypeHead = 1u << 6;
constexpr DWORD rsNoHead = 1u << 7;
// Kind bits of elements that are neither static nor channels.
constexpr DWORD kStaticOrChannel = (1u << 9) | (1u << 10);
// Kinds that have an initial value: constants, variables, channels,
// archived and alarmed expressions.
constexpr DWORD kHasInitValue = dkConst | (1u << 9) | (1u << 10) | dkArchived | dkAlarmed;

// Property bits of the attribute table.
constexpr DWORD apForSections = 1u << 0;
// An attribute with this bit may be given repeatedly: ReadAttributesChain does not refuse it as
// already defined, and the describer passes its entries on one at a time.
constexpr DWORD apList = 1u << 1;
constexpr DWORD apForElements = 1u << 2;
// In an editing chain this bit lets an attribute past the section, element and kind checks. The
// checks for restricted sections and for an attribute already given still apply to it.
constexpr DWORD apWhileEditing = 1u << 5;

// Attributes read here.
enum : DWORD {
  // These numbers are the keys of the attribute records and of the bits in GivenAttributes, so
  // they must agree with qk_attr. The ranges and limits must also stay consecutive (43 to 46),
  // because expression slots are computed from them and DescribeAttributes loops over them.
  atScope = 7,
  atOpcScope = 8,
  atImportance = 10,
  atRequired = 11,
  atServer = 12,
  atClientAccess = 13,
  atDataFlowMode = 18,
  atType = 25,
  atInitValue = 27,
  atComment = 28,
  atBackuped = 29,
  atModulo = 30,
  atDeadBand = 37,
  atMask = 40,
  atColor = 41,
  atLoRange = 43,
  atHiRange = 44,
  atLoLimit = 45,
  atHiLimit = 46,
  atPeriod = 67,
  atHead = 1,
  atSectionName = 2,
  atJavaScope = 9,
  atPassive = 22,
  atName = 23,
  atLowIndex = 35,
  atHighIndex = 36,
  atBufferType = 38,
  atBufferLength = 39,
  atFont = 42,
  atDirection = 48,
  atSendSameData = 56,
  atTimeout = 59,
  atExpression = 66,
  atDsn = 75,
  atArchiveDsn = 91,
  atStorageMethod = 73,
  atAction = 142,
  atLastAttribute = 145,
};

// Slots of the edit data's expressions.
enum : DWORD { exInit = 0, exDeadBand = 1, exMask = 2, exUser0 = 3, exUser1 = 4, exLoRange = 5 };

// The data flow mode that reads the server's current values.
constexpr char kUseCurrentValues[] = "use_current_values";

// Scope bits beside those of qk_attr.
constexpr DWORD kScopeOpcShared = qk_attr::sfScopeExtra1;
// This bit counts only together with kScopeOpcShared: the describer tests the shared bit first and
// then uses this one to choose between shared_remotely and shared_locally.
constexpr DWORD kScopeOpcRemote = qk_attr::sfScopeExtra2;
// StateFlags bits a section's data flow mode sets.
constexpr DWORD kDataFlowBits = sfUseCurrentValues | sfServerDriven;

// The attributes a remote section's common container may be given.
bool AllowedInRemoteSection(DWORD a) {
  // ReadFinished tests the container's given attributes against this list only when the whole
  // section has been read, because the scope that makes a section remote may stand after the other
  // attributes. An attribute number missing here leads to an error for remote sections.
  switch (a) {
    case atSectionName:
    case atScope:
    case atImportance:
    case atRequired:
    case atServer:
    case qk_attr::atSelectServerAutomatically:
    case atDataFlowMode:
    case atType:
    case atLowIndex:
    case atHighIndex:
    case atSendSameData:
    case atTimeout:
      return true;
    default:
      return false;
  }
}

// The only attributes an element of a restricted (remote) section takes.
bool AllowedWhenRestricted(DWORD a) { return a == atInitValue || a == atComment || a == atMask || a == atColor; }

// N is deduced from the array and counts its terminator, so N - 1 characters are copied. The
// record must be passed as an array; a plain pointer would not match this template.
template <std::size_t N>
void Put(DWORD high, char* msg, const char (&record)[N]) {
  rtbase::StrAssign(high, msg, DWORD(N - 1), record);
}

// Compares the whole word with a keyword record, each side with its own upper bound for the
// length.
bool Is(const char* text, const TRecordRef& word) {
  return rtbase::StrEqual(qk_comp::kTokenTextHigh, text, word.High, word.Text);
}

// The caller's pointer is cleared before the storage is released, so the field never refers to
// freed text and a second call on it does nothing.
void FreeDeclText(vdstr::TDStringA*& s) {
  void* p = s;
  s = nullptr;
  if (p) rtbase::StorageFree(p);
}

// Places a new list entry of the kind in the list (servers: flag bit 16,
// client access: bit 17); without an entry the n-th entry of that kind is
// taken out instead. An entry not placed is freed.
void PlaceEntry(vlist::CList& list, qk_ipc::CDataListElem* entry, DWORD kind, INT position, bool run) {
  // An entry has to be finished with Done() before its storage is given back. The cast lets list
  // elements of other types through without that step.
  auto dispose = [](vlist::CListElem* e) {
    if (auto* d = dynamic_cast<qk_ipc::CDataListElem*>(e)) d->Done();
    StorageDelete(e);
  };
  // While running, entries are only added and the position is ignored. In edit mode the position
  // selects the entry to be replaced or taken out.
  if (run) {
    if (kind == lfServerItem) {
      // After the leading primary entries, a backup entry closes the list.
      vlist::CListElem* e = list.first;
      // The first loop stops at the first entry that is not a primary server, and the second looks
      // for a backup from there on. With primary, primary, backup in the list, a further server is
      // freed; with primary, primary, sibling it is appended.
      for (; e; e = e->next) {
        auto* s = dynamic_cast<CServerListElem*>(e);
        if (!s || !(s->ServerFlags & svPrimary)) break;
      }
      for (; e; e = e->next) {
        auto* s = dynamic_cast<CServerListElem*>(e);
        if (s && (s->ServerFlags & svBackup)) {
          // The new entry is released here because the list does not take it over; after the call
          // the caller must not use the pointer any more.
          dispose(entry);
          return;
        }
      }
    }
    if (entry) list.Append(entry);
    return;
  }
  vlist::CListElem* found = nullptr;
  // Only entries of the requested kind are counted. In a list of server, access, server, position
  // 1 of the server kind is the third element. A negative position matches nothing.
  if (position >= 0) {
    INT n = 0;
    for (vlist::CListElem* e = list.first; e; e = e->next) {
      auto* item = dynamic_cast<qk_ipc::CIPAddressListElem*>(e);
      if (!item || !(item->flags & kind)) continue;
      if (n++ == position) {
        found = e;
        break;
      }
    }
  }
  // No match, whether from a negative position or one past the last entry of the kind, means the
  // new entry goes to the end. When there is no entry either, the list stays as it is.
  if (found == nullptr) {
    if (entry) list.Append(entry);
    return;
  }
  // The replacement goes in at the place of the old entry before that one is taken out. The old
  // entry is located again after the insertion so that Remove acts on it and not on the new one.
  list.Locate(found);
  if (entry) list.Insert(entry);
  list.Locate(found);
  list.Remove();
  dispose(found);
}

// Servers and client access entries share one list, so a non-empty list does not tell whether a
// given kind is present. A null list holds nothing.
bool ListHoldsKind(const vlist::CList* list, DWORD kind) {
  if (list == nullptr) return false;
  for (vlist::CListElem* e = list->first; e; e = e->next) {
    auto* item = dynamic_cast<qk_ipc::CIPAddressListElem*>(e);
    if (item && (item->flags & kind)) return true;
  }
  return false;
}

}  // namespace declaration_

using namespace declaration_;

// --- The given-attribute set -------------------------------------------------------------

bool CDataElement::IsAttributeGiven(DWORD attribute) {
  // The set has 256 bits in words of 32. Attribute 67 is bit 3 of word 2, since 67 = 2 * 32 + 3.
  // Greater numbers count as not given.
  if (attribute >= 256) return false;
  return (EditData()->GivenAttributes[attribute / 32] >> (attribute % 32)) & 1u;
}

// The counterpart of IsAttributeGiven with the same word and bit arithmetic; numbers from 256 on
// are ignored without a message. The bits decide later what is refused as a repetition, what
// ReadFinished checks and what is written back as source.
void CDataElement::SetAttributeGiven(DWORD attribute, bool given) {
  if (attribute >= 256) return;
  std::uint32_t& word = EditData()->GivenAttributes[attribute / 32];
  if (given)
    word |= 1u << (attribute % 32);
  else
    word &= ~(1u << (attribute % 32));
}

// --- The declaration -----------------------------------------------------------------------

bool CDataElement::ReadSelf(DWORD high, char* msg, DWORD flags) {
  // Reads the head first, then looks at the next token without taking it and lets it choose the
  // rest: a comma for the positional form, a brace for the attribute block, a semicolon for a
  // declaration that ends with its head.
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return false;
  // The type of a constant follows from its value, so a type left from before must not take part
  // in the compatibility checks of the new declaration.
  if (Kind & dkConst) Type = qk_def::vtUnknown;
  // Kinds that are neither static nor channels start without a type as well, and they lose the
  // positional form whatever the caller allowed. A comma after their head then gives the message
  // that a brace was expected.
  if ((Kind & kStaticOrChannel) == 0) {
    Type = qk_def::vtUnknown;
    flags &= ~rsPositional;
  }
  // The compiler is told which element is being read before the head is touched, since the readers
  // called below work through the compiler.
  c->PCurrentElement = this;
  auto done = [&](bool ok) {
    c->PCurrentElement = nullptr;
    return ok;
  };
  if (!(IsArray() ? ReadArrayHead(high, msg, flags) : ReadScalarHead(high, msg, flags))) return done(false);
  vtape::TToken t;
  if (!c->ReadToken(high, msg, t, true)) return done(false);
  switch (t.Kind) {
    case vtape::tkComma:
      if (!(flags & rsPositional)) {
        Put(high, msg, qk_err_::_Expected_LCurlyBracket);
        return done(false);
      }
      c->ReadToken(high, msg, t, false);
      return ReadSelfPositional(high, msg);
    // The semicolon has only been looked at. It stays on the tape for the caller.
    case vtape::tkSemicolon:
      return done(true);
    case vtape::tkLBrace:
      c->ReadToken(high, msg, t, false);
      if (!ReadAttributesChain(high, msg, false, false)) return done(false);
      // ReadAttributesChain stops in front of the closing brace without taking it, so the brace is
      // taken here.
      return done(c->ReadSomeToken(high, msg, vtape::tkRBrace));
    default:
      Put(high, msg, qk_expr_::_Expected_semicolon_comma_lcurly);
      return done(false);
  }
}

// The head of a scalar is either skipped or consists of the type, which is read by the same code
// as the type attribute and is therefore marked as given too.
bool CDataElement::ReadScalarHead(DWORD high, char* msg, DWORD flags) {
  if (flags & rsNoHead) return true;
  if (flags & rsTypeHead) return ReadAttributeData(high, msg, atType, -1, false) != 0;
  AssertionFailed("ReadScalarHead");
  return false;
}

// ReadSelf comes here when IsArray() is true. This base version cannot read bounds and fails with
// a message, so an array kind has to bring its own reader.
bool CDataElement::ReadArrayHead(DWORD high, char* msg, DWORD) {
  Put(high, msg, qk_expr_::_Abstract_ReadArrayHead);
  return false;
}

// Reached after the comma has been taken. The base class knows no order of positional values and
// refuses the form.
bool CDataElement::ReadSelfPositional(DWORD high, char* msg) {
  Put(high, msg, qk_expr_::_Abstract_ReadSelfPositional);
  return false;
}

// Reads name = value pairs until the closing brace, which is left unread. An attribute that is not
// allowed here is reported and skipped so that the rest is still checked; a syntax error or a
// failed value ends the chain with false.
bool CDataElement::ReadAttributesChain(DWORD high, char* msg, bool forSection, bool editing) {
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return false;
  // A section's own container may come here without edit data, and the given-attribute bits and
  // the expressions live there, so it is created before the first attribute is looked up.
  if (RTFlags & rtfSectionSelf) CreateEditData();
  vtape::TToken t;
  for (;;) {
    if (!c->ReadToken(high, msg, t, true)) return false;
    if (t.Kind == vtape::tkRBrace) return true;
    if (t.Kind != vtape::tkIdentifier) {
      Put(high, msg, qk_err_::_Expected_attribute_or_rcurlybracket);
      return false;
    }
    CSourceTextBuffer* top = c->TopSource();
    // The offset is taken while the name has only been looked at, so that a refusal points to the
    // name and not to what follows it. Without a source the position is -1.
    const INT position = top ? INT(top->GetTapePosition().Offset) : -1;
    c->ReadToken(high, msg, t, false);
    char name[qk_comp::kTokenTextHigh + 1];
    rtbase::StrAssign(qk_comp::kTokenTextHigh, name, t.Length, t.Text);
    DWORD attribute = 0, type = 0;
    if (!qk_attr::IdentifyAttribute1(high, msg, nullptr, qk_comp::kTokenTextHigh, name, attribute, type)) {
      Put(high, msg, qk_err_::_Expected_attribute_or_rcurlybracket);
      return false;
    }
    const qk_attr::TAttributeRecord* record = qk_attr::GetAttributeRecord(attribute);
    // An attribute without a record has no property bits and is refused below as not defined,
    // apart from the exemptions for an element's period and for restricted sections.
    const DWORD props = record ? record->Properties : 0;
    const char* refusal = nullptr;
    DWORD refusalHigh = 0;
    auto refuse = [&](const char* text, DWORD textHigh) {
      // Only the first refusal is kept, so one attribute gives one message even if several rules
      // are against it.
      if (refusal == nullptr) refusal = text, refusalHigh = textHigh;
    };
#define QK_REFUSE(record_) refuse(record_, qk_err::High(record_))
    // The order of the tests decides which message the user sees: the restriction of the section
    // comes first, then the repetition, then whether the attribute fits a section or an element,
    // and last whether it fits the kind.
    if ((RTFlags & rtfRestricted) && !AllowedWhenRestricted(attribute))
      QK_REFUSE(qk_err_::_Attribute_disallowed_for_remote_section_elements);
    else if (IsAttributeGiven(attribute) && !(props & apList))
      QK_REFUSE(qk_err_::_Attribute_already_defined);
    else if (!(editing && (props & apWhileEditing))) {
      if (forSection) {
        if (!(props & apForSections)) {
          if (props & apForElements)
            QK_REFUSE(qk_err_::_This_attribute_is_not_allowed_for_sections);
          else
            QK_REFUSE(qk_err_::_This_attribute_is_not_defined_for_this_element);
        }
      } else if (!(props & apForElements) && attribute != atPeriod) {
        // The property bits separate an attribute that belongs to sections from one that is known
        // but fits neither, which gives the user a more exact message.
        if (props & apForSections)
          QK_REFUSE(qk_err_::_This_attribute_is_not_allowed_for_elements);
        else
          QK_REFUSE(qk_err_::_This_attribute_is_not_defined_for_this_element);
      }
      // Kinds is a mask of the kinds that take the attribute, and zero stands for no restriction.
      // One common bit between the mask and this element's kind is enough.
      if (refusal == nullptr && record && record->Kinds != 0 && (Kind & record->Kinds) == 0)
        QK_REFUSE(qk_err_::_This_attribute_is_not_defined_for_this_element);
    }
#undef QK_REFUSE
    if (refusal != nullptr) {
      AddError2(position, refusalHigh, refusal);
      // Skip to the next ";" (reading goes on) or "}" (the chain ends).
      for (;;) {
        if (!c->ReadToken(high, msg, t, true) || t.Kind == vtape::tkEnd ||
            (t.Kind == vtape::tkIdentifier && std::strstr(t.Text, "end_") != nullptr)) {
          rtbase::StrAssign(high, msg, refusalHigh, refusal);
          return false;
        }
        // The brace is left unread, as at the normal end of the chain. The result is true because
        // the refusal has already been reported as an error.
        if (t.Kind == vtape::tkRBrace) return true;
        c->ReadToken(high, msg, t, false);
        if (t.Kind == vtape::tkSemicolon) break;
      }
      continue;
    }
    if (!c->ReadSomeToken(high, msg, vtape::tkEqual)) return false;
    if (ReadAttributeData(high, msg, attribute, -1, false) == 0) return false;
    // The semicolon is optional here, so the last attribute may stand directly before the brace. A
    // token that cannot be read is not handled at this point, because the loop looks at it again
    // and returns.
    if (c->ReadToken(high, msg, t, true) && t.Kind == vtape::tkSemicolon) c->ReadToken(high, msg, t, false);
  }
}

// Reads a time in seconds and delivers milliseconds together with the expression it came from. An
// expression passed in is freed first, so the caller hands over ownership and gets back either the
// new tree or null.
bool CDataElement::ReadTimeAttribute(DWORD high, char* msg, TExprTreeRecord*& expression, DWORD& ms) {
  qk_comp::CCompiler* c = PExpressionEngine;
  vtape::TToken t;
  if (c == nullptr || !c->ReadToken(high, msg, t, true)) return false;
  if (expression != nullptr) {
    c->FreeExpression(expression);
    expression = nullptr;
  }
  // The keyword is kept as the largest DWORD and leaves no expression behind. DescribeTimeMS
  // recognizes that number and writes the word again.
  if (t.Kind == vtape::tkIdentifier && Is(t.Text, QK_RECORD_REF(qk_keyw::kwINFINITE))) {
    c->ReadToken(high, msg, t, false);
    ms = 0xFFFFFFFF;
    return true;
  }
  double seconds = 0;
  if (!c->ReadConstantExpressionToLongReal(high, msg, expression, seconds)) {
    // A reader that fails may have built part of a tree. It is freed and the pointer cleared so
    // that the caller does not keep it.
    if (expression != nullptr) c->FreeExpression(expression);
    expression = nullptr;
    AddError(qk_err::High(qk_err_::_Expected_time), qk_err_::_Expected_time);
    return false;
  }
  // Adding 0.5 rounds to the nearest millisecond, as the conversion itself cuts off the fraction:
  // 0.0126 s gives 12.6 + 0.5 = 13.1 and thus 13 ms.
  ms = DWORD(seconds * 1000 + 0.5);
  return true;
}

// A missing comma is not an error. The result says only whether a token could be read, and found
// says whether a comma was there and has been taken.
bool CDataElement::CheckAndReadComma(DWORD high, char* msg, bool& found) {
  found = false;
  qk_comp::CCompiler* c = PExpressionEngine;
  vtape::TToken t;
  if (c == nullptr || !c->ReadToken(high, msg, t, true)) return false;
  if (t.Kind == vtape::tkComma) {
    c->ReadToken(high, msg, t, false);
    found = true;
  }
  return true;
}

// --- Attribute values --------------------------------------------------------------------------

DWORD CDataElement::ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT position, bool remove) {
  // Reads the value of one attribute, stores it in the element or its section and marks the
  // attribute as given. Zero stops the chain with the text in msg. Errors that leave the reader at
  // a usable place are reported with AddError and still return 1, so the following attributes are
  // read too. Position and remove matter only for the two list attributes.
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return 0;
  CDataElementSection* section = DataSection();
  CDEEditData* edit = EditData();
  vtape::TToken t;
  // Takes over the tree in every case. A scratch slot does not store it, so the tree is freed at
  // once; any other slot frees its old tree before taking the new one.
  auto keep = [&](DWORD slot, TExprTreeRecord* tree) {
    if (IsScratchExpressionSlot(&edit->Expressions[slot])) {
      if (tree != nullptr) c->FreeExpression(tree);
      return;
    }
    if (edit->Expressions[slot] != nullptr) c->FreeExpression(edit->Expressions[slot]);
    edit->Expressions[slot] = tree;
  };
  // A reader that failed may still hand out what it read.
  auto drop = [&](TExprTreeRecord*& tree, qk_def::TValue* value) {
    if (tree != nullptr) c->FreeExpression(tree);
    tree = nullptr;
    if (value) qk_def::DoneValue(value);
  };
  auto given = [&] {
    // Every successful branch ends here, which makes a second mention of a non-list attribute a
    // repetition for ReadAttributesChain and lets the describer write it.
    SetAttributeGiven(attribute, true);
    return DWORD(1);
  };
  auto identifier = [&](char* out) {
    if (!c->ReadSomeToken(high, msg, vtape::tkIdentifier)) return false;
    rtbase::StrAssign(qk_comp::kTokenTextHigh, out, qk_comp::kTokenTextHigh, c->TokenText());
    return true;
  };
  char word[qk_comp::kTokenTextHigh + 1];
  switch (attribute) {
    case atScope: {
      if (section == nullptr) return 0;
      // The reader changes a plain DWORD through a reference, so it works on a copy. The copy is
      // stored back before the result is tested, which means that what was read before a failure
      // is kept.
      DWORD scope = section->Scope;
      const bool read = section->ReadScopeAttribute(high, msg, true, false, false, scope);
      section->Scope = scope;
      if (!read) return 0;
      // Three cases follow from two bits. Imported alone makes a remote section, imported and
      // shared together a synchronized one, and without the imported bit the section is local and
      // loses its remote marks.
      if (section->Scope & qk_attr::sfScopeImported) {
        section->Kind |= dkRemote;
        if (section->Scope & qk_attr::sfScopeShared) {
          // Synchronized: the section is served here as well.
          section->SectionKind &= ~skRemoteAttributes;
          if (section->SectionKind & dkConst) section->AddErrorCode(qk_err::ecConstantCannotBeSynchronized);
        } else {
          section->SectionKind |= skRemoteAttributes;
          section->StateFlags |= sfImportedOnly;
        }
        section->StateFlags |= sfDataFlowOn;
      } else {
        section->Kind &= ~dkRemote;
        section->SectionKind &= ~skRemoteAttributes;
        section->StateFlags &= ~(sfDataFlowOn | sfImportedOnly);
      }
      return given();
    }
    case atOpcScope: {
      if (section == nullptr || !identifier(word)) return 0;
      section->Scope &= ~kScopeOpcShared;
      if (Is(word, QK_RECORD_REF(qk_keyw::kwSHARED_LOCALLY)))
        section->Scope |= kScopeOpcShared;
      else if (Is(word, QK_RECORD_REF(qk_keyw::kwSHARED_REMOTELY)))
        section->Scope |= kScopeOpcShared | kScopeOpcRemote;
      else if (!Is(word, QK_RECORD_REF(qk_keyw::kwPRIVATE))) {
        Put(high, msg, qk_expr_::_Expected_opc_scope);
        return 0;
      }
      return given();
    }
    case atImportance:
    case atRequired: {
      if (section == nullptr) return 0;
      DWORD scope = section->Scope;
      const bool read = attribute == atImportance ? section->ReadImportanceAttribute(high, msg, false, scope)
                                                  : section->ReadRequiredAttribute(high, msg, false, scope);
      section->Scope = scope;
      if (!read) return 0;
      return given();
    }
    case atServer:
    case atClientAccess: {
      if (section == nullptr) return 0;
      const bool server = attribute == atServer;
      const DWORD kind = server ? lfServerItem : lfAccessItem;
      const bool run = (RTFlags & rtfRun) != 0;
      // Entries can be removed only in edit mode. Nothing is read from the source in this case.
      if (remove && !run) {
        if (section->Servers) PlaceEntry(*section->Servers, nullptr, kind, position, false);
        // The attribute counts as given until the last entry of its kind is gone. Removing one of
        // two servers leaves the bit set, and entries of the other kind in the same list do not
        // matter.
        if (!ListHoldsKind(section->Servers, kind)) SetAttributeGiven(attribute, false);
        return 1;
      }
      qk_ipc::CDataListElem* entry = nullptr;
      if (server) {
        // A server makes sense only for imported data, so without a scope the section is taken as
        // imported remotely. The bits set here also keep a second server entry from repeating the
        // warning. A scope written after the server comes too late to prevent it.
        if (!IsAttributeGiven(atScope) && !(section->Scope & qk_attr::sfScopeImported)) {
          AddWarning(qk_err::High(qk_err_::_Undefined_scope_assuming_remote), qk_err_::_Undefined_scope_assuming_remote);
          section->Scope |= qk_attr::sfScopeImported | qk_attr::sfScopeRemote;
          section->SectionKind |= skRemoteAttributes;
        }
        CServerListElem* s = nullptr;
        if (!ReadServerAttribute(high, msg, true, false, false, section, s)) return 0;
        entry = s;
      } else {
        // The mirror case: a client access entry without a scope makes the section shared
        // remotely, again with a single warning.
        if (!IsAttributeGiven(atScope) && !(section->Scope & qk_attr::sfScopeShared)) {
          AddWarning(qk_err::High(qk_err_::_Undefined_scope_assuming_shared), qk_err_::_Undefined_scope_assuming_shared);
          section->Scope |= qk_attr::sfScopeShared | qk_attr::sfScopeRemote;
        }
        auto* a = utilkit::StorageNew<CAccessListElem>();
        a->Engine = c;
        a->Section = section;
        CSourceTextBuffer* top = c->TopSource();
        // The offset is stored in the entry itself so that later messages about it can name its
        // place in the source.
        a->SourcePosition = top ? INT(top->GetTapePosition().Offset) : -1;
        if (!ReadClientAccessItem(high, msg, a, *c)) {
          // The entry is not in a list yet, so nobody else would release it when its text cannot
          // be read.
          a->Done();
          StorageDelete(a);
          return 0;
        }
        entry = a;
      }
      if (section->Servers == nullptr) section->Servers = utilkit::StorageNew<vlist::CList>();
      // PlaceEntry owns the entry from here on and may free it instead of adding it. The attribute
      // is marked as given either way.
      PlaceEntry(*section->Servers, entry, kind, position, run);
      return given();
    }
    case atSectionName:
    case atName: {
      if (!(RTFlags & rtfEdit)) {
        AssertionFailed("ReadAttributeData: renaming outside edit mode");
        return 0;
      }
      CIdTreeElem* target = this;
      // With a section name the section is renamed, not this element. If the target has an alias,
      // the alias is what the source declares, so the new name goes there.
      if (attribute == atSectionName) target = section;
      if (target == nullptr) return 0;
      CIdTreeElem* alias = nullptr;
      if (target->HaveAlias(alias) && alias != nullptr) target = alias;
      if (!identifier(word)) return 0;
      const DWORD length = rtbase::StrLength(qk_comp::kTokenTextHigh, word);
      CIdSection* enclosing = target->Section;
      if (enclosing != nullptr) {
        // The full name is checked: the enclosing section's identifier, "."
        // and the new identifier (the bare identifier at the top level).
        char full[2 * kSearchNameHigh + 2] = "";
        enclosing->GetId(kSearchNameHigh, full);
        if (full[0] != '\0') rtbase::StrAppend(2 * kSearchNameHigh + 1, full, 1, ".");
        rtbase::StrAppend(2 * kSearchNameHigh + 1, full, length, word);
        // The target itself is passed along so that the check can tell it from other holders of
        // the name. A conflict stops the renaming before the tree has been changed.
        if (c->CheckNewIdConflict(high, msg, rtbase::StrLength(2 * kSearchNameHigh + 1, full), full, target)) return 0;
      }
      // Renaming through the tree keeps the element's place in its section;
      // a name the tree already holds is not taken.
      target->SetIdAddress(word, length);
      // The renaming reports no result that could be tested here, so the name is read back from
      // the tree and compared. A difference means that the name was not taken.
      char now[qk_comp::kTokenTextHigh + 1] = "";
      target->GetId(qk_comp::kTokenTextHigh, now);
      if (!rtbase::StrEqual(qk_comp::kTokenTextHigh, now, qk_comp::kTokenTextHigh, word)) {
        Put(high, msg, qk_err_::_Element_name_redefined);
        return 0;
      }
      return given();
    }
    case qk_attr::atSelectServerAutomatically: {
      BYTE b = 0;
      DWORD constRef = 0;
      if (!c->ReadBoolean(high, msg, true, b, constRef)) return 0;
      if (section != nullptr) {
        if (b)
          section->Scope |= scSelectServerAutomatically;
        else
          section->Scope &= ~scSelectServerAutomatically;
      }
      return given();
    }
    case atPassive: {
      BYTE b = 0;
      DWORD constRef = 0;
      if (!c->ReadBoolean(high, msg, true, b, constRef)) return 0;
      // Only an element that may refuse marks can be passive.
      if (RTFlags & rtfMarkRefused) RTFlags = b ? (RTFlags | rtfPassive) : (RTFlags & ~rtfPassive);
      return given();
    }
    case atBufferType: {
      if (Type != 0 && Type != qk_def::vtBuffer && Type != qk_def::vtUnknown)
        AddError(qk_err::High(qk_err_::_Element_is_not_buffer), qk_err_::_Element_is_not_buffer);
      if (!c->ReadToken(high, msg, t, false)) return 0;
      DWORD type = 0;
      char err[kMessageHigh + 1] = "";
      // Returning 1 lets the chain go on with the next attribute, as the compiler has already
      // reported the token and it has been taken from the tape.
      if (!c->TokenToType(kMessageHigh, err, t, type)) return given();  // reported by the compiler
      if (qk_def::IsNumericType(type))
        InitValue.BufInfo.ElemType = std::uint8_t(type);
      else
        AddError(qk_err::High(qk_expr_::_Wrong_channel_type), qk_expr_::_Wrong_channel_type);
      return given();
    }
    case atBufferLength: {
      TExprTreeRecord* tree = nullptr;
      DWORD length = 0;
      if (!c->ReadConstantExpressionToCardinal(high, msg, tree, length)) {
        drop(tree, nullptr);
        Put(high, msg, qk_err_::_Expected_buffer_length);
        return 0;
      }
      // The buffer length uses the slot of the initial value. The two do not meet, since an
      // initial value is refused for the buffer type, and the describer reads the slot back by the
      // same rule.
      keep(exInit, tree);
      InitValue.BufInfo.Size = std::uint16_t(length & 0xFFFF);
      return given();
    }
    case atColor: {
      DWORD color = 0;
      if (!c->ReadColor(high, msg, color)) return 0;
      Color = INT(color);
      return given();
    }
    case atFont: {
      vgr::TFontInfoEx info{};
      void* font = nullptr;
      if (!c->ReadFontEx(high, msg, info, font)) return 0;
      Font = font;
      return given();
    }
    case atDataFlowMode:
      if (!identifier(word)) return 0;
      if (Is(word, TRecordRef{kUseCurrentValues, sizeof kUseCurrentValues - 1})) {
        // Both mode bits are cleared first because server_driven sets both. Without that, a change
        // from server_driven to use_current_values would leave the server bit standing.
        StateFlags = (StateFlags & ~kDataFlowBits) | sfUseCurrentValues;
      } else if (Is(word, QK_RECORD_REF(qk_keyw::kwSERVER_DRIVEN))) {
        StateFlags |= kDataFlowBits;
      } else {
        Put(high, msg, qk_err_::_Expected_data_flow_mode_keyword);
        return 0;
      }
      // The section takes over exactly the two mode bits of the element; its other state bits are
      // kept.
      if (section) section->StateFlags = (section->StateFlags & ~kDataFlowBits) | (StateFlags & kDataFlowBits);
      return given();
    case atType: {
      if (!c->ReadToken(high, msg, t, false)) return 0;
      DWORD type = Type;
      char err[kMessageHigh + 1] = "";
      if (!c->TokenToType(kMessageHigh, err, t, type)) return given();  // reported by the compiler
      Type = type;
      const DWORD held = InitValue.Type;
      // A value that no longer fits the new type is handled in two ways. If it came from an
      // expression in the source, that is the user's contradiction and is reported. A value
      // without an expression is simply replaced by the empty value of the new type.
      if (held != 0 && held != qk_def::vtUnknown && !qk_def::ValueCompatible(InitValue, Type)) {
        if (edit->Expressions[exInit] != nullptr)
          AddError(qk_err::High(qk_err_::_Init_expression_has_another_type), qk_err_::_Init_expression_has_another_type);
        else {
          qk_def::DoneValue(&InitValue);
          qk_def::SetValueType(&InitValue, 0, Type, 0, nullptr);
        }
      }
      return given();
    }
    case atInitValue: {
      if (!(Kind & kHasInitValue) || Type == qk_def::vtBuffer) {
        Put(high, msg, qk_err_::_The_element_has_not_init_value);
        return 0;
      }
      TExprTreeRecord* tree = nullptr;
      qk_def::TValue v{};
      // The detailed reason in msg goes to the error list first, because msg is then overwritten
      // with the general text that an initial value was expected.
      if (!c->ReadConstantExpressionToValue(high, msg, tree, v)) {
        drop(tree, &v);
        AddError(rtbase::StrLength(high, msg), msg);
        Put(high, msg, qk_err_::_Expected_init_value);
        return 0;
      }
      keep(exInit, tree);
      // A constant being edited takes its type from the new value. Other elements keep their
      // declared type, and a value that does not fit it is reported but stored all the same.
      if ((RTFlags & rtfEdit) && (Kind & dkConst))
        Type = v.Type;
      else if (Type != qk_def::vtUnknown && Type != 0 && !qk_def::ValueCompatible(v, Type))
        AddError(qk_err::High(qk_err_::_Init_expression_has_another_type), qk_err_::_Init_expression_has_another_type);
      qk_def::DoneValue(&InitValue);
      // The value is handed over by plain assignment, including whatever it holds, so v must not
      // be released after this line. The old value is released just before for the same reason.
      InitValue = v;
      return given();
    }
    case atComment:
      if (!c->ReadSomeToken(high, msg, vtape::tkString)) return 0;
      SetComment(qk_comp::kTokenTextHigh, c->TokenText());
      return given();
    case atBackuped:
    case atModulo: {
      if (!identifier(word)) return 0;
      // Each of the two attributes has three states in two bits. "default" sets the fallback bit
      // and leaves the other alone; "true" and "false" set or clear the value bit and remove the
      // fallback. A reader of the flags must therefore test the fallback bit first.
      const DWORD fallback = attribute == atBackuped ? rtfBackupedDefault : rtfModuloDefault;
      const DWORD bit = attribute == atBackuped ? rtfBackuped : rtfModulo;
      if (Is(word, QK_RECORD_REF(qk_keyw::kwDEFAULT)))
        RTFlags |= fallback;
      else if (Is(word, QK_RECORD_REF(qk_keyw::kwTRUE)))
        RTFlags = (RTFlags | bit) & ~fallback;
      else if (Is(word, QK_RECORD_REF(qk_keyw::kwFALSE)))
        RTFlags = RTFlags & ~(bit | fallback);
      else {
        Put(high, msg, qk_err_::_Expected_boolean);
        return 0;
      }
      return given();
    }
    case atDeadBand:
    case atLoRange:
    case atHiRange:
    case atLoLimit:
    case atHiLimit: {
      TExprTreeRecord* tree = nullptr;
      qk_def::TValue v{};
      if (!c->ReadConstantExpressionToValue(high, msg, tree, v)) return drop(tree, &v), 0;
      // The ranges and limits use neighbouring slots in the order of their numbers: atLoRange
      // gives 5, atHiRange 6, atLoLimit 7 and atHiLimit 8. The describer computes the same slots.
      const DWORD slot = attribute == atDeadBand ? exDeadBand : exLoRange + (attribute - atLoRange);
      keep(slot, tree);
      qk_def::TValue** holder = attribute == atDeadBand  ? &DeadBand
                                : attribute == atLoRange ? &LoRange
                                : attribute == atHiRange ? &HiRange
                                : attribute == atLoLimit ? &LoLimit
                                                         : &HiLimit;
      if (!qk_def::IsNumericValue(v)) {
        AddError(qk_err::High(qk_err_::_Expression_has_another_type), qk_err_::_Expression_has_another_type);
        // The value is released because no field takes it, while the expression stays in its slot.
        // The previous number of the element is left unchanged.
        qk_def::DoneValue(&v);
        return given();
      }
      // The holders are null until the attribute is first given, so a missing range can be told
      // from a range of zero. Later readings release the old value and use the same storage again.
      if (*holder == nullptr) *holder = utilkit::StorageNew<qk_def::TValue>();
      qk_def::DoneValue(*holder);
      **holder = v;
      return given();
    }
    case atMask:
    case qk_attr::atUser0:
    case qk_attr::atUser1: {
      TExprTreeRecord* tree = nullptr;
      vdstr::TDStringA* text = nullptr;
      if (!c->ReadConstantExpressionToDString(high, msg, tree, text)) {
        drop(tree, nullptr);
        // A failed mask keeps the message of the expression reader; the user attributes replace it
        // with their own.
        if (attribute != atMask) Put(high, msg, qk_err_::_Expected_user_expression);
        FreeDeclText(text);
        return 0;
      }
      keep(attribute == atMask ? exMask : attribute == qk_attr::atUser0 ? exUser0 : exUser1, tree);
      vdstr::TDStringA*& target = attribute == atMask ? Mask : attribute == qk_attr::atUser0 ? User0 : User1;
      // The old text is released only after the new one has been read, so an expression that fails
      // leaves the previous text in place.
      FreeDeclText(target);
      target = text;
      return given();
    }
    default:
      Put(high, msg, qk_err_::_Unknown_attribute_name);
      return 0;
  }
}

// --- Completion --------------------------------------------------------------------------------

DWORD CDataElement::ReadFinished(CDataElementSection* section, bool container) {
  // Called in two roles. For an ordinary element it fills in a missing initial value and passes
  // the backup mark on to the section. For the common container it checks the section as a whole,
  // when scope, servers and access entries are all known.
  if (!container) {
    if (InitValue.Type == 0 || InitValue.Type == qk_def::vtUnknown) {
      qk_def::DoneValue(&InitValue);
      // A value without a type would not fit the later compatibility checks, so it becomes an
      // empty value of the declared type, or of unknown type when none was declared.
      qk_def::SetValueType(&InitValue, 0, Type == 0 ? qk_def::vtUnknown : Type, 0, nullptr);
    }
    if (section && (RTFlags & rtfBackuped)) section->RTFlags |= rtfBackuped;
    return 0;
  }
  if (section == nullptr) return 0;
  using namespace qk_attr;
  // The tests below use this copy, so changes made to the section's scope on the way do not affect
  // them.
  const DWORD scope = section->Scope;
  // Remote: imported and not served here (the kind bit the scope reader sets).
  const bool remote = (section->SectionKind & skRemoteAttributes) != 0;
  char id[kSearchNameHigh + 1] = "";
  section->GetId(kSearchNameHigh, id);
  // Both ends find each other by name, so a section without one can be neither imported nor
  // exported. A section for which both hold gets both messages.
  if (id[0] == '\0') {
    if (remote)
      AddError(qk_err::High(qk_err_::_External_section_must_have_name), qk_err_::_External_section_must_have_name);
    if (scope & sfScopeShared)
      AddError(qk_err::High(qk_err_::_Exported_section_must_have_name), qk_err_::_Exported_section_must_have_name);
  }
  // Importance counts only for a section shared remotely, so both bits must be set. With
  // shared_locally only one of them is, and the user gets the warning.
  if (IsAttributeGiven(atImportance) && (scope & (sfScopeShared | sfScopeRemote)) != (sfScopeShared | sfScopeRemote))
    AddWarning(qk_err::High(qk_expr_::_Importance_ignored), qk_expr_::_Importance_ignored);
  if (IsAttributeGiven(atRequired) && !(remote && !(scope & sfScopeShared)))
    AddWarning(qk_err::High(qk_expr_::_Required_ignored), qk_expr_::_Required_ignored);
  if (scope & sfScopeShared) {
    // An exported section needs access rights: its own client_access
    // entries or the module's access settings.
    qk_comp::CCompiler* c = PExpressionEngine;
    const bool accessDefined =
        ListHoldsKind(section->Servers, lfAccessItem) ||
        (c != nullptr && (c->SettingsRecord.DefaultAccessPolicy != qk_comp::kAccessPolicyNone ||
                          (c->SettingsRecord.ClientAccess != nullptr && c->SettingsRecord.ClientAccess->first)));
    if ((scope & sfScopeImported) && section->Servers != nullptr && c != nullptr) {
      // A synchronized section does not serve itself: an entry on this
      // computer naming this very section is marked and reported.
      char ownModule[kSearchNameHigh + 1] = "";
      c->GetModuleId(kSearchNameHigh, ownModule);
      for (vlist::CListElem* e = section->Servers->first; e; e = e->next) {
        auto* s = dynamic_cast<CServerListElem*>(e);
        if (s == nullptr) continue;
        // An entry without a valid address, or with the address of another computer, cannot be
        // this section. The mark is cleared explicitly, so a result from an earlier completion
        // does not remain.
        if (!s->AddressValid || !IsAddressLocal(s->address)) {
          s->ServerFlags &= ~svLocalSelf;
          continue;
        }
        char module[kSearchNameHigh + 1] = "", name[kSearchNameHigh + 1] = "";
        s->GetModuleId(kSearchNameHigh, module, false, false);
        s->GetSectionId(kSearchNameHigh, name, false, false);
        // Module and section names must both match. Another section of this module, or the same
        // name in another module on this computer, is still a usable server.
        if (rtbase::StrEqual(kSearchNameHigh, module, kSearchNameHigh, ownModule) &&
            rtbase::StrEqual(kSearchNameHigh, name, kSearchNameHigh, id)) {
          // The copy goes on without that entry.
          s->ServerFlags |= svLocalSelf;
          AddWarningCode2(s->SourcePosition, qk_err::ecLocalSynchronizedServerWillBeIgnored);
        } else {
          s->ServerFlags &= ~svLocalSelf;
        }
      }
    }
    // The severity depends on the scope: an error for a synchronized section, a warning for one
    // shared remotely and no message for one shared only locally.
    if (!accessDefined) {
      if (scope & sfScopeImported)
        AddErrorCodeIfRun(qk_err::ecSynchronizedSectionMustHaveAccessRightsDefined);
      else if (scope & sfScopeRemote)
        AddWarningCode(qk_err::ecExternalSectionShouldHaveAccessRightDefined);
    }
  }
  if (remote) {
    // A remote section takes only the attributes that say where its data
    // come from.
    for (DWORD a = atSectionName; a <= atLastAttribute; ++a) {
      // The check runs over the given bits and not over stored values, so an attribute is reported
      // even when its value equals the default.
      if (!IsAttributeGiven(a) || AllowedInRemoteSection(a)) continue;
      if (a == atClientAccess)
        AddErrorIfRun(qk_err::High(qk_expr_::_Client_access_not_allowed_in_imported_section),
                      qk_expr_::_Client_access_not_allowed_in_imported_section);
      else
        AddErrorIfRun(qk_err::High(qk_err_::_This_attribute_is_not_allowed_here),
                      qk_err_::_This_attribute_is_not_allowed_here);
    }
  } else if (scope & sfScopeImported) {
    section->Scope &= ~(scImportedNoBackup1 | scImportedNoBackup2);
  }
  if (remote) {
    if (!ListHoldsKind(section->Servers, lfServerItem)) {
      // The default entry: any module of this section's name.
      auto* s = utilkit::StorageNew<CServerListElem>();
      s->Engine = PExpressionEngine;
      s->Section = section;
      // The mark svMadeBySection keeps this entry out of the described source. Otherwise a
      // declaration without a server would come back with one.
      s->ServerFlags = (scope & kScopeBits) | svMadeBySection;
      utilkit::DStrAssignArray(s->RemoteSectionName, kSearchNameHigh, id);
      utilkit::DStrAssignChars(s->ModulePath, "*", 1);
      if (scope & sfScopeRemote) utilkit::DStrAssignChars(s->AddressText, "*", 1);
      if (section->Servers == nullptr) section->Servers = utilkit::StorageNew<vlist::CList>();
      section->Servers->Append(s);
    }
    // Counts the real servers and fills in the names left out. An entry without a section name
    // means the section of the same name on the other side. The list exists here: either it held a
    // server or it has just been created.
    DWORD servers = 0;
    for (vlist::CListElem* e = section->Servers->first; e; e = e->next) {
      auto* s = dynamic_cast<CServerListElem*>(e);
      if (s == nullptr) continue;
      ++servers;
      if (utilkit::DStrIsEmpty(s->RemoteSectionName))
        utilkit::DStrAssignArray(s->RemoteSectionName, kSearchNameHigh, id);
    }
    // Several servers are an option of the remote scope only, so a section imported locally gets a
    // warning from the second entry on.
    if (servers > 1 && !(scope & sfScopeRemote))
      AddWarning(qk_err::High(qk_expr_::_Only_first_server_used), qk_expr_::_Only_first_server_used);
  } else if (!(scope & sfScopeImported) && ListHoldsKind(section->Servers, lfServerItem)) {
    AddWarning(qk_err::High(qk_expr_::_Servers_ignored_in_local_section), qk_expr_::_Servers_ignored_in_local_section);
  }
  // The container decides for the whole section here: without its own mark, the mark an element
  // has set on the section before is taken away again.
  if (!(RTFlags & rtfBackuped)) section->RTFlags &= ~rtfBackuped;
  return 0;
}


// --- Describing a declaration ------------------------------------------------------------------
//
// The reverse of the reader above: every attribute the element was given is
// handed to a description enumerator with its text, so that the source-text
// enumerator writes a declaration that reads back to the same element.

namespace declaration_ {

// Describe flags.
constexpr DWORD dfToString = 1u << 0;
// The describe flags go in two directions. The caller states with them which attributes and which
// parts of the description it wants, and DescribeAttribute returns its findings to the enumerator
// in the same word.
constexpr DWORD dfEnumeratorStart = 1u << 1;
constexpr DWORD dfName = 1u << 5;
constexpr DWORD dfHelp = 1u << 6;
constexpr DWORD dfText = 1u << 7;
constexpr DWORD dfEditInfo = 1u << 8;
// Together with dfSectionGiven and dfGiven this bit names the source of a value: not given, given
// by the section's container, or given by the element. The caller may ask for several, but one
// attribute is reported with at most one of them.
constexpr DWORD dfNotGiven = 1u << 9;
constexpr DWORD dfSectionGiven = 1u << 10;
constexpr DWORD dfGiven = 1u << 11;
constexpr DWORD dfAlsoNotGiven = 1u << 12;
constexpr DWORD dfOnlyFiltered27 = 1u << 16;
constexpr DWORD dfLeaveOut26 = 1u << 17;
constexpr DWORD dfSectionLevel = 1u << 18;
constexpr DWORD dfFilter19 = 1u << 19;
constexpr DWORD dfFurtherGeneral = 1u << 20;
// Set while a single list entry is described. DescribeAttributeData then writes the entry in
// gDescribedEntry instead of walking the list, which also ends the recursion.
constexpr DWORD dfListEntry = 1u << 21;
constexpr DWORD dfNoDefaults = 1u << 22;
constexpr DWORD dfContainer = 1u << 23;
constexpr DWORD dfPrivateDefault = 1u << 24;
constexpr DWORD dfNotOwnSection = 1u << 26;
// Bits of the caller's flags the element replaces with its findings.
constexpr DWORD dfFindings = dfEnumeratorStart | 0x1FFE00u;
// The top byte is the part of the answer of GetAttributeEditInfo that may enter the result; any
// lower bits it returns are masked off.
constexpr DWORD dfEditInfoBits = 0xFF000000u;
constexpr DWORD dfNotEditableInPlace = 1u << 25;
// The flags ToString describes with: source text, keyword, value, given.
constexpr DWORD dfToStringWalk = dfToString | dfName | dfText | dfGiven;

// Property bits used only by the describer.
constexpr DWORD apGeneral = 1u << 3;
constexpr DWORD apBit4 = 1u << 4;
constexpr DWORD apNeedsRebuild = 1u << 19;
constexpr DWORD apSectionDefault = 1u << 20;
constexpr DWORD apFilter26 = 1u << 26;
constexpr DWORD apFilter27 = 1u << 27;
constexpr DWORD apHidden28 = 1u << 28;
constexpr DWORD apHidden29 = 1u << 29;
constexpr DWORD apAlwaysGiven = 1u << 31;


constexpr DWORD kDescriptionHigh = 8191;
// Kind bits of a channel and of archived and alarmed expressions.
constexpr DWORD kChannelKind = 1u << 10;
constexpr DWORD kAlarmedKind = 1u << 22;
constexpr DWORD kArchivedAlarmedExpression = (1u << 11) | (1u << 20) | (1u << 21) | (1u << 22);
// Exclusive class of attributes with a fixed list of choices.
constexpr qk_desc::TExclusiveAttributes kExclusiveChoices = qk_desc::eaIdentifier;

// The list entry DescribeAttribute is passing on (describe flag 21); the
// describing runs on the engine's thread only.
vlist::CListElem* gDescribedEntry = nullptr;

// The choice list of a choice attribute, or null.
const char* Choices(DWORD attribute, DWORD kind, DWORD stateFlags) {
  // The texts must match the keywords the reader accepts, since a choice ends up as the
  // attribute's value. An attribute not listed here has no fixed choices, and the enumerator then
  // gets the class from its record.
  switch (attribute) {
    case atScope:
      return (stateFlags & sfDataFlowOn)
                 ? "private;shared_locally;shared_remotely;imported_locally;imported_remotely"
                 : "private;shared_locally;shared_remotely;imported_locally;imported_remotely;"
                   "synchronized_shared_remotely";
    case atOpcScope:
    case atJavaScope:
      return "private;shared_locally;shared_remotely";
    case atImportance:
      return "primary;sibling;backup";
    case atRequired:
      return "not_required;on_startup;continuously";
    case atDataFlowMode:
      return "use_current_values;server_driven";
    case atDirection:
      return "input;output;bidirectional";
    case atSendSameData:
      return "instrument_driven;on;off";
    case atStorageMethod:
      return "table;journal";
    case atAction:
      return (kind & kArchivedAlarmedExpression) == kArchivedAlarmedExpression
                 ? "enabled;disabled;only_archive;only_alarm"
                 : "enabled;disabled";
    default:
      return nullptr;
  }
}

// Help texts of the database attributes of alarmed elements.
const char* AlarmedHelp(DWORD attribute) {
  // A null result is not an error: DescribeAttribute falls back to the general help text of the
  // attribute.
  switch (attribute) {
    case 71: return "Jméno tabulky sledování"_cz;
    case 74: return "Stáří nejstaršího vzorku v archivační tabulce"_cz;
    case 75: return "Definice archivační databáze"_cz;
    case 76: return "Jméno uživatele pro přístup k archivační tabulce"_cz;
    case 77: return "Heslo pro přístup k archovační tabulce"_cz;
    case 88: return "Jméno databázové tabulky"_cz;
    case 90: return "Stáří nejstaršího vzorku v tabulce"_cz;
    case 91: return "Definice databáze"_cz;
    case 92: return "Jméno uživatele pro přístup k tabulce"_cz;
    case 93: return "Heslo pro přístup k tabulce"_cz;
    default: return nullptr;
  }
}

// The filter of describe bits 18-20 without source text: each of the bits
// that is clear needs one of its property bits.
bool PassesLevelFilter(DWORD flags, DWORD props) {
  // With only dfSectionLevel set, the second and third tests apply. An attribute for sections only
  // passes both, while one for elements only fails the second.
  if (!(flags & dfSectionLevel) && !(props & (apForElements | apGeneral | apWhileEditing))) return false;
  if (!(flags & dfFilter19) && !(props & (apForSections | apGeneral | apBit4))) return false;
  if (!(flags & dfFurtherGeneral) && !(props & (apForSections | apForElements | apBit4 | apWhileEditing)))
    return false;
  return true;
}

void Append(DWORD high, char* text, const char* s) { rtbase::StrAppend(high, text, rtbase::StrLength(high, s), s); }

}  // namespace declaration_

// Appends the source form of a stored expression. False means that there was none and that the
// text is unchanged, which DescribeHead uses to write a number instead.
bool CDataElement::DescribeExpression(DWORD high, char* text, DWORD, TExprTreeRecord* expression) {
  if (expression == nullptr || PExpressionEngine == nullptr) return false;
  PExpressionEngine->RebuildExpressionInternal(expression, true, high, text);
  return true;
}

// The infinite time has to be tested before the expression, because the reader stores none for it.
// For other times the expression is written as it stood in the source and the number is not used.
bool CDataElement::DescribeTimeMS(DWORD high, char* text, DWORD length, DWORD ms, TExprTreeRecord* expression) {
  if (ms == 0xFFFFFFFFu) {
    declaration_::Append(high, text, "infinite");
    return true;
  }
  return DescribeExpression(high, text, length, expression);
}

bool CDataElement::DescribeHead(DWORD high, char* text, TExprTreeRecord* low, TExprTreeRecord* highIndex) {
  using namespace declaration_;
  // The name as declared: an element named through an alias is declared
  // under the alias.
  char name[kAttributeTextHigh + 1] = "";
  GetName(kAttributeTextHigh, name, true);
  Append(high, text, name);
  // The parts after the name are tried in the order of what the declaration needs: bounds for an
  // array, the value for a constant, then an expression, and the type last. An element with none
  // of them is written as its name alone.
  bool isDefault = false;
  if (IsArray()) {
    // A bound without its source expression is written as its number.
    INT lowIndex = 0, highBound = -1;
    GetArrayRange(lowIndex, highBound);
    // An array from 0 to 9 without stored expressions is written as "name : array[ 0..9 ] of " and
    // its type. A bound with an expression keeps that expression, for example the name of a
    // constant.
    auto bound = [&](TExprTreeRecord* expression, INT number) {
      if (DescribeExpression(high, text, 0, expression)) return;
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", number);
      Append(high, text, digits);
    };
    Append(high, text, " : array[ ");
    bound(low, lowIndex);
    Append(high, text, "..");
    bound(highIndex, highBound);
    Append(high, text, " ] of ");
    DescribeAttributeData(atType, 0, nullptr, isDefault, high, text);
  } else if ((Kind & dkConst) && IsAttributeGiven(atInitValue)) {
    Append(high, text, " = ");
    DescribeAttributeData(atInitValue, 0, nullptr, isDefault, high, text);
  } else if (IsAttributeGiven(atExpression)) {
    Append(high, text, " = ");
    DescribeAttributeData(atExpression, 0, nullptr, isDefault, high, text);
  } else if (IsAttributeGiven(atType)) {
    Append(high, text, " : ");
    DescribeAttributeData(atType, 0, nullptr, isDefault, high, text);
  }
  return true;
}

DWORD CDataElement::DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                                          bool& isDefault, DWORD high, char* text) {
  using namespace declaration_;
  // Appends the value of one attribute to the text and returns 1, or returns 0 when there is
  // nothing to write. isDefault is set when the value is one that did not have to be given. The
  // list attributes return 0 after passing on their entries themselves.
  CDEEditData* edit = EditData();
  auto expression = [&](DWORD slot) -> DWORD { return DescribeExpression(high, text, 0, edit->Expressions[slot]); };
  auto boolean = [&](bool b) -> DWORD {
    Append(high, text, b ? "true" : "false");
    return 1;
  };
  char work[kAttributeTextHigh + 1] = "";
  switch (attribute) {
    case atHead:
      if (!(flags & dfToString)) return 0;
      return DescribeHead(high, text, nullptr, nullptr);
    case atSectionName: {
      CDataElementSection* section = DataSection();
      if (section == nullptr) return 0;
      section->GetName(kAttributeTextHigh, work, false);
      Append(high, text, work);
      return 1;
    }
    case atName:
      GetName(kAttributeTextHigh, work, true);
      Append(high, text, work);
      return 1;
    case atScope:
    case atOpcScope: {
      CDataElementSection* section = DataSection();
      const DWORD scope = section ? section->Scope.load() : 0;
      if (attribute == atOpcScope && (scope & kScopeOpcShared))
        return Append(high, text, (scope & kScopeOpcRemote) ? "shared_remotely" : "shared_locally"), 1;
      if (scope & (qk_attr::sfScopeImported | qk_attr::sfScopeShared)) {
        CIdTreeElem::ScopeAttributeToString(scope, 0, true, kAttributeTextHigh, work);
        Append(high, text, work);
        return 1;
      }
      // Private is the scope of a section without any scope bits. It is written only when the
      // caller asks for defaults, and is then marked as one.
      if (!(flags & dfPrivateDefault)) return 0;
      isDefault = true;
      Append(high, text, "private");
      return 1;
    }
    case atImportance:
    case atRequired: {
      CDataElementSection* section = DataSection();
      const DWORD scope = section ? section->Scope.load() : 0;
      if (attribute == atImportance) {
        if (!(scope & (qk_attr::sfImportancePrimary | qk_attr::sfImportanceSibling | qk_attr::sfImportanceBackup)))
          return 0;
        CIdTreeElem::ImportanceAttributeToString(scope, 0, true, kAttributeTextHigh, work);
      } else {
        CIdTreeElem::RequiredAttributeToString(scope, 0, true, kAttributeTextHigh, work);
      }
      Append(high, text, work);
      return 1;
    }
    case qk_attr::atSelectServerAutomatically: {
      CDataElementSection* section = DataSection();
      return boolean(section != nullptr && (section->Scope & scSelectServerAutomatically));
    }
    case atServer:
    case atClientAccess: {
      if (flags & dfListEntry) {
        if (attribute == atServer) {
          auto* server = dynamic_cast<CServerListElem*>(gDescribedEntry);
          // The entry the section made for itself is not written.
          if (server == nullptr || (server->ServerFlags & svMadeBySection)) return 0;
          CIdTreeElem::ServerAttributeToString(server, 0, true, true, false, high, text, DescribesSource(flags));
          return 1;
        }
        auto* access = dynamic_cast<CAccessListElem*>(gDescribedEntry);
        if (access == nullptr || PExpressionEngine == nullptr) return 0;
        CreateClientAccessString(access, true, high, text, *PExpressionEngine);
        return 1;
      }
      CDataElementSection* section = DataSection();
      if (section == nullptr || section->Servers == nullptr) return 0;
      // The entries of a section that is not imported or not exported are passed on only for
      // source text, where nothing that was declared may be lost.
      if ((flags & dfNotOwnSection) && !(flags & dfToString)) return 0;
      const DWORD kind = attribute == atServer ? lfServerItem : lfAccessItem;
      for (vlist::CListElem* e = section->Servers->first; e; e = e->next) {
        auto* item = dynamic_cast<qk_ipc::CIPAddressListElem*>(e);
        if (item == nullptr || !(item->flags & kind)) continue;
        // The previous entry is kept and restored, so a nested description leaves the outer one
        // with its own entry.
        vlist::CListElem* outer = gDescribedEntry;
        gDescribedEntry = e;
        DescribeAttribute(attribute, flags | dfListEntry, enumerator);
        gDescribedEntry = outer;
      }
      return 0;
    }
    case atBufferType: {
      if (Type != qk_def::vtBuffer) return 0;
      char err[kMessageHigh + 1] = "";
      if (!TypeToString(kMessageHigh, err, InitValue.BufInfo.ElemType, kAttributeTextHigh, work)) return 0;
      Append(high, text, work);
      return 1;
    }
    case atBufferLength:
      if (Type != qk_def::vtBuffer) return 0;
      return expression(exInit);
    case atColor:
      if (Color == -1) return 0;
      qk_tool::CreateColorString(DWORD(Color), true, high, text);
      return 1;
    case atFont:
      if (Font == nullptr) return 0;
      return qk_tool::CreateFontStringHandle(static_cast<vgr::HFONT>(Font), true, high, text) ? 1 : 0;
    case atDataFlowMode:
      // The server bit has to be tested first, because server_driven sets both bits and would
      // otherwise be written as use_current_values.
      if (StateFlags & sfServerDriven) return Append(high, text, "server_driven"), 1;
      if (StateFlags & sfUseCurrentValues) return Append(high, text, kUseCurrentValues), 1;
      return 0;
    case atPassive:
      return boolean(RTFlags & rtfPassive);
    case atType: {
      if (Type == 0 || Type == qk_def::vtUnknown) return 0;
      char err[kMessageHigh + 1] = "";
      if (!TypeToString(kMessageHigh, err, Type, kAttributeTextHigh, work)) return 0;
      Append(high, text, work);
      return 1;
    }
    case atInitValue: {
      if (InitValue.Type == 0 || InitValue.Type == qk_def::vtUnknown) return 0;
      // The expression is preferred to the value, so names and formulas from the source survive
      // instead of being replaced by their result.
      if (edit->Expressions[exInit] != nullptr) return expression(exInit);
      // A value without its expression (set from outside the source).
      qk_expr::ValueToString(InitValue, kAttributeTextHigh, work);
      Append(high, text, work);
      // Zero is judged from the text: exactly "0" for a number and an empty text for other types.
      // With dfNoDefaults the result is then 0, so source text leaves the attribute out. Other
      // enumerators still get the text, as it has been appended already.
      const bool zero = qk_def::IsNumericValue(InitValue) ? work[0] == '0' && work[1] == '\0' : work[0] == '\0';
      if ((flags & dfNoDefaults) && zero) {
        isDefault = true;
        return 0;
      }
      return 1;
    }
    case atComment:
      if (Comment == nullptr) return 0;
      {
        char literal[kDescriptionHigh + 1] = "";
        qk_tool::DStringToStringLiteral(kDescriptionHigh, literal, Comment);
        Append(high, text, literal);
      }
      return 1;
    case atBackuped:
    case atModulo: {
      const DWORD fallback = attribute == atBackuped ? rtfBackupedDefault : rtfModuloDefault;
      // The fallback bit is tested before the value bit, since reading "default" does not clear
      // the latter.
      if (RTFlags & fallback) return Append(high, text, "default"), 1;
      return boolean(RTFlags & (attribute == atBackuped ? rtfBackuped : rtfModulo));
    }
    case atDeadBand:
      return expression(exDeadBand);
    case atMask:
      return expression(exMask);
    case atLoRange:
    case atHiRange:
    case atLoLimit:
    case atHiLimit:
      return expression(exLoRange + (attribute - atLoRange));
    case qk_attr::atUser0:
      return expression(exUser0);
    case qk_attr::atUser1:
      return expression(exUser1);
    default:
      (void)enumerator;
      return 0;
  }
}

// Tells whether an attribute's value must not be edited in place. It answers only for attributes
// that have a value of some origin; a request for those also not given gets 0.
DWORD CDataElement::GetAttributeEditInfo(DWORD attribute, DWORD flags) {
  using namespace declaration_;
  if (flags & dfAlsoNotGiven) return 0;
  if (flags & (dfToString | dfSectionLevel)) {
    // For sections this concerns the name alone, and only when a scope was given that exports or
    // imports the section.
    if (attribute != atSectionName || !(flags & dfSectionLevel) || !IsAttributeGiven(atScope)) return 0;
    CDataElementSection* section = DataSection();
    const bool importedOrExported =
        section != nullptr && (section->Scope & (qk_attr::sfScopeShared | qk_attr::sfScopeImported)) != 0;
    return importedOrExported ? dfNotEditableInPlace : 0;
  }
  switch (attribute) {
    case atType:
    case atBufferType:
    case atBufferLength:
      return dfNotEditableInPlace;
    case atLowIndex:
    case atHighIndex:
      return IsArray() ? dfNotEditableInPlace : 0;
    default:
      return 0;
  }
}

// Writes the value that is in force for the section when the container itself was given none. For
// the attributes handled here the text is replaced; for all others it is left as
// DescribeAttributeData produced it.
void CDataElement::SectionLevelText(DWORD attribute, CDataElementSection* section, DWORD high, char* text) {
  using namespace declaration_;
  switch (attribute) {
    case atScope: {
      text[0] = '\0';
      const DWORD scope = section ? section->Scope.load() : 0;
      if (scope & (qk_attr::sfScopeImported | qk_attr::sfScopeShared))
        CIdTreeElem::ScopeAttributeToString(scope, 0, true, high, text);
      if (text[0] == '\0') Append(high, text, "private");
      return;
    }
    case atTimeout: {
      // Seconds with 15 significant digits.
      char seconds[kMessageHigh + 1] = "";
      // The timeout is kept in milliseconds and declared in seconds, so 1500 becomes "1.5". The
      // format writes no trailing zeros: 2000 becomes "2".
      std::snprintf(seconds, sizeof seconds, "%.15g", double(GetInputTimeout(section)) / 1000.0);
      rtbase::StrAssign(high, text, rtbase::StrLength(kMessageHigh, seconds), seconds);
      return;
    }
    case atDsn:
    case atArchiveDsn: {
      qk_comp::CCompiler* c = PExpressionEngine;
      text[0] = '\0';
      if (c != nullptr && c->SettingsRecord.DsnName != nullptr) {
        char literal[kDescriptionHigh + 1] = "";
        qk_tool::DStringToStringLiteral(kDescriptionHigh, literal, c->SettingsRecord.DsnName);
        Append(high, text, literal);
      }
      return;
    }
    default:
      return;
  }
}

void CDataElement::DescribeAttribute(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator) {
  using namespace declaration_;
  // Descriptions rely on the edit data, so outside edit mode nothing is passed on. Numbers outside
  // 1 to 145 are ignored, which lets callers loop without checks of their own.
  if (!(RTFlags & rtfEdit) || enumerator == nullptr || attribute == 0 || attribute > atLastAttribute) return;
  const qk_attr::TAttributeRecord* record = qk_attr::GetAttributeRecord(attribute);
  const DWORD props = record ? record->Properties : 0;
  // Hidden attributes are kept from the user's view but still written as source, otherwise they
  // would be lost on the next reading.
  if (!(flags & dfToString) && (props & (apHidden28 | apHidden29))) return;

  CDataElementSection* section = DataSection();
  CDataElement* container = section ? section->CommonContainer : nullptr;
  const bool given = attribute == atHead || IsAttributeGiven(attribute) || (props & apAlwaysGiven);
  bool sectionGiven = false;
  // Whether the section supplies the value is worked out only when the caller's flags need it. The
  // container is not its own source, so for itself the answer comes from the property bit instead.
  if (flags & (dfNotGiven | dfSectionGiven)) {
    if (flags & dfContainer)
      sectionGiven = (props & apSectionDefault) != 0;
    else
      sectionGiven = container != nullptr && container != this && container->IsAttributeGiven(attribute);
  }
  // A list that was not given has no entries to pass on one by one. The entry flag makes the
  // attribute itself pass the test for lists further down, so that it can still be offered for
  // adding.
  const DWORD notGiven = (props & apList) ? (dfNotGiven | dfListEntry) : dfNotGiven;
  DWORD result = 0;
  if ((flags & dfEditInfo) && (flags & dfNotOwnSection))
    result = notGiven;
  else if ((flags & dfGiven) && given)
    result = dfGiven;
  else if ((flags & dfSectionGiven) && sectionGiven)
    result = dfSectionGiven;
  else if ((flags & (dfNotGiven | dfAlsoNotGiven)) && !given && !sectionGiven)
    result = notGiven;

  if ((flags & dfOnlyFiltered27) && !(props & apFilter27)) result = 0;
  // Sending the same data and the timeout concern channels, so for other kinds they are left out
  // together with the attributes of filter bit 26.
  if ((flags & dfLeaveOut26) &&
      ((props & apFilter26) ||
       (!(Kind & kChannelKind) && (attribute == atSendSameData || attribute == atTimeout))))
    result = 0;
  if (!(flags & dfToString) && !PassesLevelFilter(flags, props)) result = 0;
  // A section may hold elements of several types with one common initial value. An element that
  // could not take it, such as a number under a text value, does not show it as its own.
  if ((result & dfSectionGiven) && attribute == atInitValue && container != nullptr &&
      !qk_def::ValueCompatible(container->InitValue, Type))
    result = 0;
  if (!(result & (dfNotGiven | dfSectionGiven | dfGiven))) return;
  // Flags of the caller outside dfFindings, such as dfText, dfListEntry and dfContainer, are
  // passed through. The finding bits are left out because only what was really found may reach the
  // enumerator.
  result |= flags & ~dfFindings;
  if (props & apFilter27) result |= 1u << 28;
  if (props & apFilter26) result |= 1u << 29;
  if (props & apNeedsRebuild) result |= 1u << 30;

  DWORD nameHigh = 0;
  const char* name = (flags & dfName) && attribute != atHead ? qk_attr::GetAttributeName(attribute, nameHigh) : nullptr;
  const char* help = nullptr;
  if (flags & dfHelp) {
    if (Kind & kAlarmedKind) help = AlarmedHelp(attribute);
    if (help == nullptr) help = qk_attr::GetAttributeHelp(attribute);
  }

  char text[kDescriptionHigh + 1] = "";
  if (flags & dfText) {
    bool isDefault = false;
    // An inherited value is stored in the container, so the container describes it. The element's
    // own fields hold nothing for that attribute.
    CDataElement* owner = (result & dfSectionGiven) && !(result & dfGiven) && container ? container : this;
    const DWORD wrote = owner->DescribeAttributeData(attribute, flags, enumerator, isDefault, kDescriptionHigh, text);
    if (!wrote || text[0] == '\0') {
      if (flags & dfToString) {
        // Source text has no place for an attribute without a value. Only the outer call of a list
        // goes on, as its entries were written by the inner calls; it ends at the list test below.
        if (!(props & apList) || (flags & dfListEntry)) return;
      } else if (flags & dfPrivateDefault) {
        isDefault = true;
      }
    }
    // On input the bit asks for defaults, on output it says that the text is one. It is removed as
    // soon as the value proves to be a real one.
    if ((flags & dfPrivateDefault) && !isDefault) result &= ~dfPrivateDefault;
  }
  // A common container describes what its section gives from the section
  // itself, whatever was read into the container.
  if ((flags & dfContainer) && (result & dfSectionGiven) && (flags & dfText))
    SectionLevelText(attribute, section, kDescriptionHigh, text);
  const char* hint = nullptr;
  if (result & dfEditInfo) {
    hint = Choices(attribute, Kind, StateFlags);
    // The level bits were removed from the result with the findings, so they are added again for
    // this call, which depends on them.
    result |= GetAttributeEditInfo(attribute, (flags & (dfSectionLevel | dfFilter19 | dfFurtherGeneral)) | result) &
              dfEditInfoBits;
  }
  // A list's entries were passed one by one while its text was produced.
  if ((props & apList) && !(result & dfListEntry) && (!(result & dfEditInfo) || (result & (dfGiven | dfSectionGiven))))
    return;
  // A missing record gives zeros for the type and syntax. If a choice list exists, its class
  // replaces the one from the record, so that the enumerator offers the choices.
  enumerator->Attribute(attribute, result, name, text, help, record ? record->Type : 0,
                        qk_desc::TSyntaxToken(record ? record->D1 : 0), record ? record->D2 : 0,
                        hint ? kExclusiveChoices : qk_desc::TExclusiveAttributes(record ? record->D3 : 0), hint);
}

// Walks the attributes in the order in which they are to be shown or written. DescribeAttribute
// decides for each whether it is passed on, so attributes that do not fit may be named here
// without harm. Prepare and Finish enclose the walk.
DWORD CDataElement::DescribeAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) {
  using namespace declaration_;
  if (!(RTFlags & rtfEdit) || flags == 0 || enumerator == nullptr) return 0;
  enumerator->Prepare(flags);
  const bool constant = (Kind & dkConst) != 0;
  if (flags & dfSectionLevel) {
    CDataElementSection* section = DataSection();
    if (flags & dfToString)
      DescribeAttribute(atHead, flags & ~(dfName | dfText), enumerator);
    else
      DescribeAttribute(atSectionName, flags, enumerator);
    DescribeAttribute(atScope, flags, enumerator);
    DescribeAttribute(atOpcScope, flags, enumerator);
    const bool imported = section != nullptr && (section->Scope & qk_attr::sfScopeImported);
    const bool exported = section != nullptr && (section->Scope & qk_attr::sfScopeShared);
    // The flag marks attributes without meaning for the present scope. Required and the servers
    // need an imported section, importance and client access an exported one, so it is set anew
    // between the two groups.
    if (!imported && !(flags & dfAlsoNotGiven)) flags |= dfNotOwnSection;
    DescribeAttribute(atRequired, flags, enumerator);
    DescribeAttribute(atServer, flags, enumerator);
    if (exported || (flags & dfAlsoNotGiven))
      flags &= ~dfNotOwnSection;
    else
      flags |= dfNotOwnSection;
    DescribeAttribute(atImportance, flags, enumerator);
    DescribeAttribute(atClientAccess, flags, enumerator);
    DescribeAttribute(qk_attr::atSelectServerAutomatically, flags, enumerator);
    // The flag belongs to the scope attributes only and must be gone before the general ones,
    // which would otherwise be reported as not given when edit information is asked for.
    flags &= ~dfNotOwnSection;
    if (!constant) DescribeAttribute(atDataFlowMode, flags, enumerator);
  } else if (flags & dfToString) {
    DescribeAttribute(atHead, flags & ~dfName, enumerator);
  } else {
    DescribeAttribute(atName, flags, enumerator);
  }
  // The attributes of the derived kind come after the head and before the general ones.
  DescribeSpecificAttributes(flags, enumerator);
  for (DWORD a : {DWORD(atComment), DWORD(atColor), DWORD(atMask), DWORD(atFont)}) DescribeAttribute(a, flags, enumerator);
  if (!constant) {
    // With dfNoDefaults these attributes are not offered at all, whatever value they have. The
    // ranges, limits and modulo between them are not affected.
    if (!(flags & dfNoDefaults)) {
      DescribeAttribute(atDeadBand, flags, enumerator);
      DescribeAttribute(atBackuped, flags, enumerator);
    }
    for (DWORD a = atLoRange; a <= atHiLimit; ++a) DescribeAttribute(a, flags, enumerator);
    DescribeAttribute(atModulo, flags, enumerator);
    if (!(flags & dfNoDefaults)) {
      DescribeAttribute(atPassive, flags, enumerator);
      DescribeAttribute(atSendSameData, flags, enumerator);
    }
  }
  DescribeAttribute(qk_attr::atUser0, flags, enumerator);
  DescribeAttribute(qk_attr::atUser1, flags, enumerator);
  // Adds the general attributes that no list above names. Those for elements, those for editing
  // and the hidden ones are skipped, and IsValidAttribute removes what does not fit this element.
  if (flags & dfFurtherGeneral) {
    for (DWORD a = atSectionName; a <= atLastAttribute; ++a) {
      const qk_attr::TAttributeRecord* r = qk_attr::GetAttributeRecord(a);
      if (r == nullptr || !(r->Properties & apGeneral) ||
          (r->Properties & (apForElements | apWhileEditing | apHidden28)))
        continue;
      char msg[kMessageHigh + 1] = "";
      DWORD type = 0;
      if (IsValidAttribute(kMessageHigh, msg, a, type)) DescribeAttribute(a, flags, enumerator);
    }
  }
  return enumerator->Finish(flags);
}

// Writes the declaration as source text by running the description with an enumerator that
// collects it in a local buffer. The result is the status of that enumerator's Finish, or 0 when
// nothing was described, for example outside edit mode.
DWORD CDataElement::ToString(DWORD high, char* text, DWORD flags) {
  using namespace declaration_;
  if (text == nullptr) return 0;
  // For a section's container the caller's text is continued, so the buffer must already hold a
  // terminated string. For other elements it is started anew and may be uninitialized.
  if (RTFlags & rtfSectionSelf)
    flags |= dfContainer;
  else
    text[0] = '\0';
  CSourceTextElementEnumerator enumerator;
  char out[CSourceTextElementEnumerator::kOutputHigh + 1] = "";
  enumerator.SetOutput(out);
  const DWORD status = DescribeAttributes(flags | dfToStringWalk, &enumerator);
  // The text is appended within the caller's own limit, which may be smaller than the enumerator's
  // buffer.
  rtbase::StrAppend(high, text, rtbase::StrLength(CSourceTextElementEnumerator::kOutputHigh, out), out);
  return status;
}

}  // namespace qk_expr
