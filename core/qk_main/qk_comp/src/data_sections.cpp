// Data sections: reading one section of data element declarations into the
// identifier tree of the compiler's top frame (the section chosen, its
// common attribute head, each element's name and head form, where each
// finished element is stored, the end word and the recovery after a faulty
// element), and writing the sections of the top frame back as source text.
#include <string>
#include <string_view>
#include <vector>

#include "bounded.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_comp/data_sections.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_expr/reference.h"
#include "qk_expr/section.h"
#include "qk_keyw/keywords.h"
#include "qk_sys/scheduler.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_comp {

// These names are the section titles used in error messages and passed to the recovery; the words
// that end a section come from qk_keyw.
QK_RECORD(kwConstSection, "const section");
QK_RECORD(kwConstBlock, "constant block");
QK_RECORD(kwVariableSection, "variable section");
QK_RECORD(kwVariableBlock, "variable block");
QK_RECORD(kwStaticBlock, "static block");
QK_RECORD(kwChannelSection, "channel section");
QK_RECORD(kwExpressionSection, "expression section");
QK_RECORD(kwScheduleSection, "schedule section");
QK_RECORD(kwArchiveSection, "archive section");
QK_RECORD(kwAlarmSection, "alarm section");
QK_RECORD(kwArchiveAlarmSection, "alarn_and_archive section");

// Helpers of this file only (a named namespace: the library is built in
// unity batches).
namespace sections_ {

using bounded::Put;
using bounded::View;
using bounded::Keep;
using qk_err::TRecordRef;

// The words of one section kind: block names in the section form (in a
// `data` block) and the block form, and the end word.
struct TSectionWords {
  // Compared with the masked kind, so a row must hold no bits outside kSectionKindMask.
  DWORD Kind;
  TRecordRef Section;
  TRecordRef Block;
  TRecordRef End;
};

// The table is static, so the returned pointer stays valid. Only constants and variables differ
// between the two forms; the other kinds repeat one name.
const TSectionWords* WordsOfKind(DWORD kind) {
  static const TSectionWords words[] = {
      {kSectionConst, QK_RECORD_REF(kwConstSection), QK_RECORD_REF(kwConstBlock),
       QK_RECORD_REF(qk_keyw::kwEND_CONST)},
      {kSectionVar, QK_RECORD_REF(kwVariableSection), QK_RECORD_REF(kwVariableBlock),
       QK_RECORD_REF(qk_keyw::kwEND_VAR)},
      {kSectionStatic, QK_RECORD_REF(kwStaticBlock), QK_RECORD_REF(kwStaticBlock),
       QK_RECORD_REF(qk_keyw::kwEND_STATIC)},
      {kSectionChannel, QK_RECORD_REF(kwChannelSection), QK_RECORD_REF(kwChannelSection),
       QK_RECORD_REF(qk_keyw::kwEND_CHANNEL)},
      {kSectionExpression, QK_RECORD_REF(kwExpressionSection), QK_RECORD_REF(kwExpressionSection),
       QK_RECORD_REF(qk_keyw::kwEND_EXPRESSION)},
      {kSectionSchedule, QK_RECORD_REF(kwScheduleSection), QK_RECORD_REF(kwScheduleSection),
       QK_RECORD_REF(qk_keyw::kwEND_SCHEDULE)},
      {kSectionArchive, QK_RECORD_REF(kwArchiveSection), QK_RECORD_REF(kwArchiveSection),
       QK_RECORD_REF(qk_keyw::kwEND_ARCHIVE)},
      {kSectionAlarm, QK_RECORD_REF(kwAlarmSection), QK_RECORD_REF(kwAlarmSection),
       QK_RECORD_REF(qk_keyw::kwEND_ALARM)},
      {kSectionAlarmArchive, QK_RECORD_REF(kwArchiveAlarmSection), QK_RECORD_REF(kwArchiveAlarmSection),
       QK_RECORD_REF(qk_keyw::kwEND_ALARM_ARCHIVE)},
  };
  // Bits outside the mask are ignored in the search; a kind without a row gives null, which
  // ReadDataSection refuses before it touches the tree.
  for (const TSectionWords& w : words)
    if (w.Kind == (kind & kSectionKindMask)) return &w;
  return nullptr;
}

// Section kinds of the sections this reader makes: in a `data` block and
// elsewhere.
constexpr DWORD kDataBlockSectionKind = 0x40000022;
constexpr DWORD kPlainSectionKind = 0x22;
// Kind bit of an element or section that is never written back.
constexpr DWORD kNotWritten = qk_expr::dkSystem;
// Element text flags of the writer.
constexpr DWORD kTextFlagsInitial = 1u << 3;
constexpr DWORD kTextOutsideData = 1u << 22;
constexpr DWORD kTextModeFlag = 1u << 2;
// Added only for the common container's text, so that ToString can tell a section head from an
// ordinary element.
constexpr DWORD kTextContainer = 1u << 18;
// Engine mode bits under which every section gets a common container.
constexpr DWORD kModeEmptyContainer = (1u << 3) | qk_expr::efDescriptions;
constexpr DWORD kModeWriteInData = 1u << 24;
constexpr DWORD kModeWriteOutside = 1u << 25;
// The section kinds the writer gives back (any of the bits).
constexpr DWORD kWrittenKinds = 0xF00;
// The longest line of an element's text.
constexpr DWORD kLineHigh = 16383;
constexpr DWORD kKeywordHigh = 63;

constexpr std::string_view kArray = "array";

// Ends an element that no tree holds (its unentered alias goes with it), or
// takes it out of its tree and ends it there.
void Discard(qk_expr::CIdTreeElem*& element) {
  // Null is accepted, so the recovery can call this whether or not an element is being built.
  if (element == nullptr) return;
  if (element->LinkedTree) {
    element->LinkedTree->DeleteElement(element);
  } else {
    // Done ends the element before its block goes back to StorageFree; no delete is used on it. An
    // element in a tree must go through DeleteElement instead, or the tree would keep a pointer to
    // freed storage.
    element->Done();
    void* block = element;
    rtbase::StorageFree(block);
  }
  element = nullptr;
}

// An element without a name address gives an empty string, which the writer takes as an unnamed
// section.
std::string NameOf(qk_expr::CIdTreeElem* e) {
  const char* chars = nullptr;
  DWORD length = 0;
  e->GetIdAddress(chars, length);
  return chars ? std::string(chars, length) : std::string();
}

}  // namespace sections_

// Works in three steps: choose the section, read its attribute head, then loop over declarations
// until the end word. A faulty declaration does not end the read as long as the recovery finds a
// place to go on. True therefore does not mean that there were no errors, as many are just
// recorded in the compile error list.
bool CCompiler::ReadDataSection(DWORD high, char* errorText, DWORD flags, DWORD sectionFlags, DWORD kind) {
  using namespace sections_;
  const TSectionWords* words = WordsOfKind(kind);
  if (words == nullptr) {
    Put(high, errorText, qk_err_::_Unknown_section_kind);
    return false;
  }
  const TRecordRef title = (flags & rdDataBlock) ? words->Section : words->Block;
  const TRecordRef end = words->End;
  qk_expr::CIdTree& tree = TopFrame()->Identifiers;

  // The section that receives the elements.
  qk_expr::CIdSection* section = nullptr;
  if (flags & rdNewSection) {
    section = tree.AddSection(0, (flags & rdDataBlock) ? kDataBlockSectionKind : kPlainSectionKind, kind, 0, "");
  } else if ((flags & rdReuseSection) && !(flags & rdDataBlock)) {
    // Looks for the first section of this kind directly under the root; a new one is added only
    // when there is none. Inside a data block this search is not made, and without rdNewSection
    // the current section is used.
    for (DWORD i = 0; i < tree.RootSection.NumberOfElements() && section == nullptr; ++i) {
      auto* s = dynamic_cast<qk_expr::CIdSection*>(tree.RootSection.Slot(i));
      if (s && (s->Kind & kSectionKindMask) == kind) section = s;
    }
    // AddElement stores into the current section, so a reused section has to be made current
    // before any element is read.
    if (section) tree.SetSection(section);
    else section = tree.AddSection(0, kPlainSectionKind, kind, 0, "");
  } else {
    section = tree.CurrentSection;
  }
  if (section == nullptr) {  // no module provides the section class of the kind
    Put(high, errorText, qk_err_::_Unknown_section_kind);
    rtbase::StrAppend(high, errorText, title.High, title.Text);
    return false;
  }
  // Flags are added and never cleared, so a reused section keeps those from earlier reads.
  section->SectionKind |= sectionFlags;
  if (flags & rdDataBlock) flags |= rdSectionWordsEnd;
  // Null when the section is not a data element section; the common container, the demanded test
  // and the closing ReadFinished are then passed over.
  auto* data = dynamic_cast<qk_expr::CDataElementSection*>(section);

  // Owned by this function from its creation until a tree holds it or it is discarded. It is null
  // at the start of each pass of the loop.
  qk_expr::CIdTreeElem* element = nullptr;  // the element being built
  // Shared way out of a faulty declaration: drops the element half built and has
  // RecoverDataSectionId look for a place to go on. False ends the whole read, true lets the loop
  // continue. The two end flags are removed so that the recovery runs without them.
  auto recover = [&]() {
    PCurrentDataSection = nullptr;
    Discard(element);
    return RecoverDataSectionId(high, errorText, title.High, title.Text, end.High, end.Text,
                                flags & ~(rdConsumeEnd | rdReportEnd));
  };

  // The common attribute head.
  vtape::TToken t;
  // The brace is consumed only after it has been seen. A caller that sets rdCommonHead itself must
  // already have read the brace, since the branch below starts with the attributes.
  if ((flags & rdCommonHeadMay) && ReadToken(high, errorText, t, true) && t.Kind == vtape::tkLBrace) {
    ReadToken(high, errorText, t, false);
    flags |= rdCommonHead;
  }
  // Failures are collected here so that each of them goes through the one recovery after the head.
  bool headFailed = false;
  if (data && (flags & rdCommonHead)) {
    qk_expr::CDataElement* container = nullptr;
    if (!data->CreateCommonContainer(false, container)) {
      rtbase::StrAssign(high, errorText, title.High, title.Text);
      headFailed = true;
    } else if (!container->ReadAttributesChain(high, errorText, true, false)) {
      // Discard takes a reference to a base class pointer, so the container needs a variable of
      // that type. The section is then told that it has no container.
      qk_expr::CIdTreeElem* dropped = container;
      Discard(dropped);
      data->CommonContainerRead(nullptr);
      headFailed = true;
    } else {
      data->CommonContainerRead(container);
      // The container already belongs to the section at this point, so a missing brace or
      // semicolon starts the recovery without taking the attributes away.
      headFailed = !ReadSomeToken(high, errorText, vtape::tkRBrace) ||
                   !ReadSomeToken(high, errorText, vtape::tkSemicolon);
    }
  } else if (data && (Flags & kModeEmptyContainer)) {
    qk_expr::CDataElement* container = nullptr;
    // With no head written, these modes still give the section a container, an empty one. If none
    // can be created, reading goes on without it.
    if (data->CreateCommonContainer(false, container)) data->CommonContainerRead(container);
  }
  if (headFailed && !recover()) return false;
  // A head only call stops before PCurrentDataSection is set; declarations and the end word are
  // left in the source, and ReadFinished is not called.
  if (!headFailed && (flags & rdHeadOnly)) return true;

  section->SourcePosition = PRootSource ? INT(PRootSource->GetReadOutPos()) : -1;
  // Set while the declarations are read, and cleared at the end word and by the recovery.
  PCurrentDataSection = section;
  const bool imported = (section->SectionKind & qk_expr::skRemoteAttributes) != 0;
  const bool demanded = data && (data->Scope & qk_attr::kRequiredBits) != 0;

  // Each pass looks at one token before consuming it and handles a stray semicolon, a procedure,
  // the end word or one declaration. The loop is left only by a return.
  for (;;) {
    if (!ReadToken(high, errorText, t, true)) {
      if (!recover()) return false;
      continue;
    }
    if (t.Kind == vtape::tkSemicolon) {
      // Empty declarations are allowed, so two semicolons in a row cause no error.
      ReadToken(high, errorText, t, false);
      continue;
    }
    if (t.Kind != vtape::tkIdentifier) {
      Put(high, errorText, qk_err_::_Expected_identifier);
      if (!recover()) return false;
      continue;
    }
    // Copied because the next ReadToken overwrites t, while the name is needed until the element
    // is stored.
    const std::string id(t.Text, t.Length);
    // Tested before the end word and the element name, so inside a data block this word cannot
    // name an element. Elsewhere it is treated like any other identifier.
    if ((flags & rdDataBlock) && id == View(qk_err::High(qk_keyw::kwPROCEDURE), qk_keyw::kwPROCEDURE)) {
      ReadToken(high, errorText, t, false);
      if (PScheduler == nullptr) {
        Put(high, errorText, qk_err_::_UnableToReadProcedure);
        if (!recover()) return false;
      } else if (!PScheduler->ReadProcedure(high, errorText, tree.CurrentSection) && !recover()) {
        return false;
      }
      continue;
    }
    // Must come before the identifier is taken as a name, or the end word would be read as a new
    // element. rdReportEnd is added for this call alone.
    if (CheckAndReadOutDataSectionIdentifier(high, errorText, DWORD(id.size()), id.c_str(), title.High, title.Text,
                                             end.High, end.Text, flags | rdReportEnd)) {
      PCurrentDataSection = nullptr;
      // An imported section that demands nothing and holds nothing gets a warning; the opposite
      // case, demanded but not empty, is handled just below.
      if (imported && !demanded && section->NumberOfElements() == 0)
        AddCompileWarningCode(-1, qk_err::ecExternalUnconnectedSectionShouldNotBeEmpty);
      // A code from ReadFinished is recorded as an error, but the section still counts as read.
      if (data)
        if (const DWORD code = data->ReadFinished(); code != 0) AddCompileErrorCode(-1, code);
      return true;
    }
    if (imported && demanded) {
      const char* text = qk_err_::_External_section_must_be_empty_or_not_required;
      // When building to run, this is an error and the declaration is skipped by the recovery. In
      // other modes it is a warning, given for each declaration, and the element is read as usual.
      if (Flags & kModeRunBuild) {
        AddCompileError(-1, title.High, title.Text, qk_err::High(qk_err_::_External_section_must_be_empty_or_not_required),
                        text);
        Put(high, errorText, qk_err_::_Expected_);
        rtbase::StrAppend(high, errorText, end.High, end.Text);
        if (!recover()) return false;
        continue;
      }
      AddCompileWarning(-1, title.High, title.Text,
                        qk_err::High(qk_err_::_External_section_must_be_empty_or_not_required), text);
    }

    // The name, checked against the names visible from the frame.
    ReadToken(high, errorText, t, false);
    qk_expr::TStr63_ name{};
    Keep(name.Text, DWORD(id.size()), id.c_str());
    // Measured in the buffer and not taken from id, so length and text agree even if the copy
    // holds less than the whole name.
    const DWORD nameLength = rtbase::StrLength(sizeof name.Text - 1, name.Text);
    qk_expr::CSearchHelperIdTreeElem probe;
    // Checked before an element is created, so a name already in use leaves nothing to undo. The
    // probe also brings back the qualified name bit, which is copied to the element later.
    if (CheckNewIdConflictSection(high, errorText, nullptr, sizeof name.Text - 1, name.Text, &probe)) {
      if (!recover()) return false;
      continue;
    }

    // The head form.
    bool array = false;
    if (!ReadToken(high, errorText, t, true)) {
      if (!recover()) return false;
      continue;
    }
    // flags lives across the loop, so the form of the previous declaration has to go first.
    // Otherwise an element with a brace after one with a colon would carry both forms.
    flags &= ~rdHeadForms;
    if (t.Kind == vtape::tkColon || t.Kind == vtape::tkEqual) {
      // The colon or equals sign is consumed here, while a brace or the word "array" is only
      // looked at and left for ReadSelf. The array answer is needed before that, because
      // CreateElement takes it.
      flags |= rdHeadTyped | (t.Kind == vtape::tkColon ? rdHeadColon : rdHeadEquals);
      ReadToken(high, errorText, t, false);
      if (ReadToken(high, errorText, t, true) && t.Kind == vtape::tkIdentifier &&
          std::string_view(t.Text, t.Length) == kArray)
        array = true;
    } else if (t.Kind == vtape::tkLBrace) {
      flags |= rdHeadBraced;
    } else {
      Put(high, errorText, qk_err_::_Expected_colon_equals_lcurlybracket);
      if (!recover()) return false;
      continue;
    }

    // The element reads itself.
    qk_expr::CDataElement* made = nullptr;
    if (!CreateElement(0, 0, kind, array, made) || made == nullptr) {
      Put(high, errorText, qk_err_::_Unknown_section_kind);
      rtbase::StrAppend(high, errorText, title.High, title.Text);
      if (!recover()) return false;
      continue;
    }
    // From here on the recovery also destroys this element.
    element = made;
    made->Kind |= probe.Kind & qk_expr::kKindQualifiedName;
    made->SetIdAddress(name.Text, nameLength);
    made->InitElement(data);
    if (!made->ReadSelf(high, errorText, flags)) {
      if (!recover()) return false;
      continue;
    }
    // Fetched before ReadFinished because that call may pass the alias to another element; the two
    // pointers are compared when the element is stored.
    qk_expr::CIdTreeElem* alias = nullptr;
    made->HaveAlias(alias);
    const DWORD code = made->ReadFinished(data, false);
    // The semicolon is required before the code from ReadFinished is acted on; without it the
    // element is dropped, whatever the code says.
    if (!ReadSomeToken(high, errorText, vtape::tkSemicolon)) {
      if (!recover()) return false;
      continue;
    }

    // Storing the element.
    auto addFailed = [&]() {
      AddCompileError(-1, title.High, title.Text, qk_err::High(qk_err_::_Identifier_redefined),
                      qk_err_::_Identifier_redefined);
    };
    qk_expr::CIdTreeElem* aliasNow = nullptr;
    made->HaveAlias(aliasNow);
    if (code == 0) {
      if (aliasNow == nullptr) {
        // An element that ReadFinished has already put into a tree must not be entered again,
        // hence the LinkedTree test.
        if (!made->LinkedTree && !tree.AddElement(nameLength, name.Text, made)) {
          addFailed();
          Discard(element);
        }
      } else {
        // With an alias, it is the alias that takes the name in the current section; the element
        // itself goes into its own section below.
        if (!aliasNow->LinkedTree && !tree.AddElement(nameLength, name.Text, aliasNow)) {
          addFailed();
          Discard(element);  // the alias, not entered, goes with it
        } else {
          qk_expr::CIdSection* own = nullptr;
          if (made->GetOwnSection(own) && own) {
            if (!made->LinkedTree) {
              qk_expr::CIdSection* current = tree.CurrentSection;
              // AddElement has no section argument, so the element's own section is made current
              // for this one call. The former section is restored before the result is tested, so
              // a failure cannot leave the wrong one current.
              tree.SetSection(own);
              const bool added = tree.AddElement(nameLength, name.Text, made);
              tree.SetSection(current);
              if (!added) {
                addFailed();
                // The alias is already in the tree and outlives the element, so its target is
                // cleared first; otherwise it would point to freed storage.
                if (auto* a = dynamic_cast<qk_expr::CIdAlias*>(aliasNow)) a->Target = nullptr;
                Discard(element);
              }
            }
          } else {
            if (auto* a = dynamic_cast<qk_expr::CIdAlias*>(aliasNow)) a->Target = nullptr;
            Discard(element);
          }
        }
      }
    } else if (code == qk_err::ecDiscard) {
      // Another element took the alias over; the alias is entered for it.
      if (alias && alias != aliasNow && !alias->LinkedTree && !tree.AddElement(nameLength, name.Text, alias)) {
        addFailed();
        Discard(alias);
      }
      // When the alias has moved to another element, this one no longer holds it, so discarding
      // the element leaves the alias alone.
      Discard(element);
    } else {
      Discard(element);
    }
    // A stored element now belongs to its tree. Without this, the next faulty declaration would
    // make the recovery delete it.
    element = nullptr;
  }
}

// Walks the non-empty sections of the wanted kinds and writes head line, elements and, if asked
// for, end word. A data block adds the enclosing words, blank lines, procedures and progress.
// False comes only from a kind without a keyword, and lines added before that stay written.
bool CCompiler::WriteDataSections(DWORD high, char* errorText, bool withDataBlock, bool withEndWords,
                                  bool withSectionNames) {
  using namespace sections_;
  DWORD textFlags = kTextFlagsInitial;
  if (!withDataBlock) textFlags |= kTextOutsideData;
  // The two forms have separate mode bits, and whichever applies ends up as the same text flag.
  if (Flags & (withDataBlock ? kModeWriteInData : kModeWriteOutside)) textFlags |= kTextModeFlag;
  // Section words start at column 2 in a data block and 4 outside it, and elements stand two
  // further in, at 4 or 6.
  const std::string headIndent(withDataBlock ? 2 : 4, ' ');
  const std::string elementIndent(withDataBlock ? 4 : 6, ' ');
  if (withDataBlock) AddLine(qk_err::High(qk_keyw::kwDATA), qk_keyw::kwDATA);

  // One buffer of 16384 characters serves every container and element. Its first character is
  // cleared before each ToString, so a call that writes nothing cannot repeat the previous text.
  std::vector<char> line(kLineHigh + 1);
  // Returns false in every case, so the callers can return its result directly.
  auto unknownKind = [&](qk_expr::CIdSection* s) {
    Put(high, errorText, qk_err_::_Unknown_section_kind);
    const std::string n = NameOf(s);
    rtbase::StrAppend(high, errorText, DWORD(n.size()), n.c_str());
    return false;
  };

  // Carries the position of the walk from GetFirstSectionOfKind to each GetNextSectionOfKind, so
  // it must live as long as the loop.
  qk_expr::TSectionParseData pd;
  qk_expr::CIdSection* s = nullptr;
  bool any = false;
  for (bool more = GetFirstSectionOfKind(pd, qk_expr::ssFrames, qk_expr::skFilterByKind, kWrittenKinds, kNotWritten,
                                         0, s);
       more; more = GetNextSectionOfKind(pd, s)) {
    auto* data = dynamic_cast<qk_expr::CDataElementSection*>(s);
    // Tested before any output, so an empty section leaves no line behind and does not set any.
    if (data == nullptr || data->IsEmpty()) continue;
    if (withDataBlock) AddEOL();
    any = true;

    char keyword[kKeywordHigh + 1] = "";
    if (!qk_expr::DEKindToStartKeyword(s->Kind, kKeywordHigh, keyword)) return unknownKind(s);
    std::string head = headIndent + keyword;
    const std::string name = NameOf(s);
    const bool named = withSectionNames && !name.empty();
    if (named) head += " " + name;
    bool described = false;
    if (data->CommonContainer) {
      line[0] = '\0';
      const DWORD status = data->CommonContainer->ToString(kLineHigh, line.data(), textFlags | kTextContainer);
      // The attributes are left out both when the container reports that it has nothing to
      // describe and when its text is empty.
      described = status != qk_err::ecNothingDescribed && line[0] != '\0';
      if (described) head += line.data();
    }
    // The semicolon closes a name or attributes; a keyword standing alone is written without one.
    if (named || described) head += ";";
    AddLine(DWORD(head.size()), head.c_str());

    for (DWORD i = 0; i < s->NumberOfElements(); ++i) {
      qk_expr::CIdTreeElem* e = nullptr;
      // Elements marked kNotWritten are passed over and do not count in the progress either.
      if (!s->GetIndex(i, e) || e == nullptr || (e->Kind & kNotWritten)) continue;
      line[0] = '\0';
      e->ToString(kLineHigh, line.data(), textFlags);
      const std::string text = elementIndent + line.data() + ";";
      AddLine(DWORD(text.size()), text.c_str());
      if (withDataBlock) SetBarPosition(++ProgressCounter);
    }
    // Procedures follow the elements and precede the end word, a place where ReadDataSection
    // accepts them in a data block. Without a source text the readable form is not asked for.
    if (withDataBlock && PScheduler) PScheduler->WriteProcedures(s, PSourceText && PSourceText->HumanReadable());
    if (withEndWords) {
      char endWord[kKeywordHigh + 1] = "";
      if (!qk_expr::DEKindToEndKeyword(s->Kind, kKeywordHigh, endWord)) return unknownKind(s);
      const std::string text = headIndent + endWord + ";";
      AddLine(DWORD(text.size()), text.c_str());
    }
  }
  // A data block gets its end word even when no section was written; only the blank line before it
  // depends on any.
  if (withDataBlock) {
    if (any) AddEOL();
    const std::string endData = std::string(qk_keyw::kwEND_DATAELEMENT) + ";";
    AddLine(DWORD(endData.size()), endData.c_str());
    AddEOL();
  } else if (any) {
    // Outside a data block the closing blank line appears only if something was written, so an
    // empty frame adds nothing at all.
    AddEOL();
  }
  return true;
}

}  // namespace qk_comp
