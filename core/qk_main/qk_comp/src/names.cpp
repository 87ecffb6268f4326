// Module lookup and name resolution of the compiler: the files of the
// modules a project names, the path and module name of the text being
// compiled, and the data element a written name denotes.
#include <string>
#include <string_view>

#include "qk_comp/compiler.h"
#include "bounded.h"
#include "qk_comp/messages.h"
#include "qk_core/core.h"
#include "qk_data/channel.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "rtbase/storage.h"
#include "utilkit/list.h"
#include "qk_main/log.h"
#include "qk_main/project.h"
#include "qk_tool/sourcetext.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"

namespace qk_comp {

namespace {

using bounded::Put;
using bounded::View;

constexpr DWORD kExtHigh = 63;
constexpr char kFirstExtension[] = "qk";
constexpr char kSecondExtension[] = "qkx";

// Section flags that name resolution reads.
constexpr DWORD kSectionDriver = 1u << 6;
constexpr DWORD kSectionImportedRemote = 0x20000000u | 0x20u;
constexpr DWORD kSectionRequired = 0x300000u;
// foundSet bits.
constexpr DWORD kFoundAlias = 1u << 1;
constexpr DWORD kFoundThis = 1u << 2;
constexpr char kThis[] = "this";
constexpr DWORD kCodeTextHigh = 255;
// The kind of the stand-in for an element that an imported remote section
// does not define: a remote variable of no type.
constexpr DWORD kPlaceholderKind = qk_expr::dekVar | qk_expr::dkRemote;

// Ends an element that never reached a tree.
void Dispose(qk_expr::CDataElement* e) {
  e->Done();
  rtbase::StorageFree(e);
}
// A driver channel number: decimal digits that fit 32 bits.
bool ParseChannelNumber(const char* text, DWORD& channel) {
  if (!text[0]) return false;
  qk::ULONGLONG v = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    v = v * 10 + qk::ULONGLONG(*c - '0');
    if (v > 0xFFFFFFFFull) return false;
  }
  channel = DWORD(v);
  return true;
}

bool ImportedRemote(const qk_expr::CIdSection* s) {
  return s && (s->Kind & kSectionImportedRemote) == kSectionImportedRemote;
}

template <std::size_t N>
void Log(const char (&record)[N]) {
  qk_main::AddLogMessage(0, qk_err::High(record), record);
}

}  // namespace

// --- Module files and names -------------------------------------------------------------

bool CCompiler::ExpandExtensionAndFindPath(DWORD high, char* name, bool& extensionGiven) {
  char ext[kExtHigh + 1] = {};
  rtbase::PathGetExt(high, name, kExtHigh, ext);
  extensionGiven = ext[0] != 0;
  char base[kPathHigh + 1] = {};
  rtbase::StrAssign(kPathHigh, base, high, name);
  char tried[kPathHigh + 1] = {};
  rtbase::StrAssign(kPathHigh, tried, high, name);
  char found[kPathHigh + 1] = {};
  bool ok = false;
  if (!extensionGiven) {
    // Try one extension: the name with it, looked up through the rules.
    auto attempt = [&](DWORD extHigh, const char* extension) {
      rtbase::StrAssign(kPathHigh, tried, kPathHigh, base);
      rtbase::PathSetExt(kPathHigh, tried, extHigh, extension);
      return Redirection.GetFullPath(kPathHigh, tried, kPathHigh, found) != 0;
    };
    qk_main::CProjectManager* pm = qk_main::GetProjectManager();
    qk_main::CProjectElement* top = nullptr;
    if (pm && pm->GetTopElement(top) && top) {
      char topPath[kPathHigh + 1] = {};
      top->GetFilePath(kPathHigh, topPath);
      char topExt[kExtHigh + 1] = {};
      rtbase::PathGetExt(kPathHigh, topPath, kExtHigh, topExt);
      if (topExt[0] && attempt(kExtHigh, topExt)) {
        ok = true;
        Log(qk_comp_::_Module_extension_TOP);
      }
    }
    if (!ok && attempt(qk_err::High(kFirstExtension), kFirstExtension)) {
      ok = true;
      Log(qk_comp_::_Module_extension_1ST);
    }
    if (!ok && attempt(qk_err::High(kSecondExtension), kSecondExtension)) {
      ok = true;
      Log(qk_comp_::_Module_extension_2ND);
    }
    if (!ok)
      qk_main::AddLogError(0, qk_err::High(qk_comp_::_Module_extension_unknown), qk_comp_::_Module_extension_unknown);
  }
  if (!ok) ok = Redirection.GetFullPath(kPathHigh, tried, kPathHigh, found) != 0;
  if (!ok) {
    Redirection.FullPath(kPathHigh, tried, kPathHigh, found);
    ok = rtbase::FileExists(kPathHigh, found) != 0;
  }
  if (ok) rtbase::StrAssign(high, name, kPathHigh, found);
  return ok;
}

void CCompiler::GetFilePath(DWORD high, char* buf) {
  if (high == 0 && buf) buf[0] = 0;
  if (!buf) return;
  buf[0] = 0;
  if (PModuleElement) {
    PModuleElement->GetFilePath(high, buf);
    return;
  }
  // Without a module element (the development environment compiling its
  // editor's text) the path is that of the file the compiled text view
  // shows, so the application's files are found beside it.
  rtbase::StrAssign(high, buf, kPathHigh, rootTextPath_);
}

void CCompiler::GetModuleId(DWORD high, char* buf) {
  char path[kPathHigh + 1] = {}, dir[kPathHigh + 1] = {}, file[kPathHigh + 1] = {};
  GetFilePath(kPathHigh, path);
  rtbase::PathSplitName(kPathHigh, path, kPathHigh, dir, kPathHigh, file);
  qk_tool::GetModuleName(kPathHigh, file, high, buf);
}

// --- Data elements ----------------------------------------------------------------------
//
// The module's own identifiers are its global tree. A name is an element
// name, or a section name and an element name joined by a dot; elements
// whose name also stands in another section require the section's name.

qk_expr::CDataElement* CCompiler::IdentifyDataElement(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name,
                                                      DWORD& foundSet) {
  foundSet = 0;
  const std::string_view written = View(nameHigh, name);
  auto fail = [&](DWORD textHigh, const char* text) -> qk_expr::CDataElement* {
    std::string m(text, rtbase::StrLength(textHigh, text));
    m += " (";
    m += written;
    m += ')';
    rtbase::StrAssign(errHigh, errBuf, DWORD(m.size()), m.c_str());
    return nullptr;
  };
  auto failWith = [&](const auto& record) { return fail(qk_err::High(record), record); };
  auto finish = [&](qk_expr::CIdTreeElem* e) -> qk_expr::CDataElement* {
    e->StateFlags |= qk_expr::sfReferenced;
    qk_expr::CIdTreeElem* self = e;
    if (e->GetIdKind() & qk_expr::ikAlias) {
      foundSet |= kFoundAlias;
      if (!e->GetSelf(self) || !self || !(self->GetIdKind() & qk_expr::ikDataElement))
        return failWith(qk_err_::_Identifier_is_not_dataelement);
      // The element a line reaches through its alias is used as well.
      self->StateFlags |= qk_expr::sfReferenced;
    }
    return static_cast<qk_expr::CDataElement*>(self);
  };
  auto isData = [](qk_expr::CIdTreeElem* e) {
    return (e->GetIdKind() & (qk_expr::ikDataElement | qk_expr::ikAlias)) != 0;
  };

  if (PThisElement && written == kThis) {
    foundSet |= kFoundThis;
    return finish(PThisElement);
  }
  qk_tool::TNamePart p1, p2, p3;
  if (const DWORD code = qk_tool::SplitByDotAndCopy(nameHigh, name, p1, p2, p3)) {
    char text[kCodeTextHigh + 1] = {};
    qk_err::GetErrorMessage(code, kCodeTextHigh, text);
    return fail(kCodeTextHigh, text);
  }
  const bool qualified = p2[0] != 0;
  const char* sectionName = qualified ? p1 : "";
  const char* elementName = qualified ? p2 : p1;
  const DWORD elementHigh = rtbase::StrLength(qk_tool::kNamePartHigh, elementName);
  // The module's section of the given name, null when there is none.
  qk_expr::CIdSection* named = nullptr;
  if (qualified) {
    qk_expr::CIdSection* s = nullptr;
    if (sectionName[0] &&
        SearchSectionOfKind(qk_expr::ssGlobalTree, 0, 0, 0, 0, qk_tool::kNamePartHigh, sectionName, s))
      named = s;
  }
  bool qualifiedBefore = false;

  // The frames from the top; the module's own identifiers are the global frame.
  for (vlist::CListElem* f = Stack.first; f; f = f->next) {
    auto* frame = static_cast<qk_expr::CStackFrame*>(f);
    qk_expr::CIdTreeElem* e = nullptr;
    if (frame != &GlobalFrame) {
      if (!frame->Identifiers.SearchId(elementHigh, elementName, e) || !e) continue;
      if (!isData(e)) return failWith(qk_err_::_Identifier_is_not_dataelement);
      if (!qualified) return finish(e);
      continue;
    }
    if (!GlobalTree.SearchId(elementHigh, elementName, e) || !e) continue;
    if (named) {
      qk_expr::CIdTreeElem* inNamed = nullptr;
      if (GlobalTree.SearchIdSection(elementHigh, elementName, named, inNamed) && inNamed) e = inNamed;
    }
    if (!isData(e)) return failWith(qk_err_::_Identifier_is_not_dataelement);
    if (!(e->Kind & qk_expr::kKindQualifiedName)) {
      if (!qualified || (named && e->Section == named)) return finish(e);
      if (!ImportedRemote(named)) return failWith(qk_err_::_Unknown_element_name);
      break;
    }
    qualifiedBefore = true;
    qk_expr::CIdSection* in = qualified ? named : GlobalTree.CurrentSection;
    if (!qualified && !in) return failWith(qk_err_::_Element_requires_qualification);
    if (qualified && (!in || (in->Kind & kSectionDriver))) return failWith(qk_err_::_Unknown_element_section);
    qk_expr::CIdTreeElem* inSection = nullptr;
    if (GlobalTree.SearchIdSection(elementHigh, elementName, in, inSection) && inSection) return finish(inSection);
    if (!ImportedRemote(in))
      return qualified ? failWith(qk_err_::_Unknown_element_name) : failWith(qk_err_::_Element_requires_qualification);
    break;
  }

  // Not among the identifiers in scope.
  if ((Flags & kModeNoRemote) || !qualified) return failWith(qk_err_::_Unknown_identifier);
  if (!named) return failWith(qk_err_::_Unknown_element_name);
  if (named->SectionKind & kSectionDriver) {
    DWORD channel = 0;
    if (!ParseChannelNumber(elementName, channel)) return failWith(qk_err_::_Direct_channel_must_be_numbered);
    auto* driver = dynamic_cast<qk_data::CDriversTreeElem*>(named);
    qk_expr::CDataElement* e = nullptr;
    if (!driver || !CreateElement(0, 0, qk_expr::dekChannel, false, e) || !e)
      return failWith(qk_err_::_Unknown_element_name);
    // The driver's channel map gives the channel its number, type and
    // direction; a number the map does not offer is the map's error.
    auto* ch = dynamic_cast<qk_data::CChannel*>(e);
    char why[kCodeTextHigh + 1] = {};
    if (!ch || !driver->AssignChannel(kCodeTextHigh, why, ch, channel, false, false)) {
      Dispose(e);
      return ch ? fail(kCodeTextHigh, why) : failWith(qk_err_::_Unknown_element_name);
    }
    ch->PDriverElem = driver;
    e->SetId(elementHigh, elementName);
    if (!GlobalTree.AddElementToSection(elementHigh, elementName, named, e)) {
      Dispose(e);
      return failWith(qk_err_::_Unknown_element_name);
    }
    return finish(e);
  }
  if (ImportedRemote(named)) {
    if (!(named->Kind & kSectionRequired)) return failWith(qk_err_::_Unknown_element_in_not_required_section);
    if (Flags & kModeRunBuild) {
      if (Flags & kModeNameMessages) return failWith(qk_err_::_Unknown_element_name);
      return failWith(qk_err_::_External_element_cannot_be_used_in_data_sections);
    }
    qk_expr::CDataElement* e = nullptr;
    if (!CreateElement(0, 0, kPlaceholderKind, false, e) || !e) return failWith(qk_err_::_Unknown_element_name);
    e->Type = qk_def::vtUnknown;
    e->SetId(elementHigh, elementName);
    char conflict[kCodeTextHigh + 1] = {};
    if (CheckNewIdConflictSection(kCodeTextHigh, conflict, named, elementHigh, elementName, e)) {
      Dispose(e);
      return fail(kCodeTextHigh, conflict);
    }
    if (qualifiedBefore) e->Kind |= qk_expr::kKindQualifiedName;
    if (!GlobalTree.AddElementToSection(elementHigh, elementName, named, e)) {
      Dispose(e);
      return failWith(qk_err_::_Unknown_element_name);
    }
    return finish(e);
  }
  return failWith(qk_err_::_Unknown_element_name);
}

// --- Channels by mask ------------------------------------------------------------------

namespace {

// A channel whose long name fits the mask (case-sensitive wildcards).
bool IsMaskChannel(qk_expr::CIdTreeElem* e, DWORD maskHigh, const char* mask) {
  if (!(e->GetIdKind() & qk_expr::ikDataElement) || (e->Kind & qk_expr::kDEKindMask) != qk_expr::dekChannel)
    return false;
  const qk_expr::TStr128_ name = e->GetLongName2(false);
  return qk_tool::MatchCS(sizeof name.Text - 1, name.Text, maskHigh, mask);
}

}  // namespace

bool CCompiler::GetFirstMaskChannel(qk_expr::TDEParseData& pd, DWORD maskHigh, const char* mask,
                                    qk_expr::CDataElement*& channel) {
  // Every section of the global tree (none has a zero section kind), no
  // filter by kind.
  qk_expr::CIdTreeElem* e = nullptr;
  if (!GetFirstElementOfKind(pd, qk_expr::ssGlobalTree, ~qk_expr::skFilterByKind, 0, 0, 0, e)) return false;
  if (IsMaskChannel(e, maskHigh, mask)) {
    channel = static_cast<qk_expr::CDataElement*>(e);
    return true;
  }
  return GetNextMaskChannel(pd, maskHigh, mask, channel);
}

bool CCompiler::GetNextMaskChannel(qk_expr::TDEParseData& pd, DWORD maskHigh, const char* mask,
                                   qk_expr::CDataElement*& channel) {
  qk_expr::CIdTreeElem* e = nullptr;
  while (GetNextElementOfKind(pd, e)) {
    if (!IsMaskChannel(e, maskHigh, mask)) continue;
    channel = static_cast<qk_expr::CDataElement*>(e);
    return true;
  }
  return false;
}



TPathRecord CCompiler::GetFilePath2() {
  TPathRecord r{};
  GetFilePath(kPathHigh, r.Text);
  return r;
}

qk_expr::TStr63_ CCompiler::GetModuleId2() {
  qk_expr::TStr63_ r{};
  GetModuleId(sizeof r.Text - 1, r.Text);
  return r;
}

bool CCompiler::GetDataElementName(qk_expr::TDELongHandle reference, DWORD high, char* buf) {
  // Forms of the written name (the element's GetWriteName flags).
  constexpr DWORD kFormLong = 1, kFormAlias = 2, kFormPlain = 0;
  buf[0] = 0;
  if (reference == qk_expr::kEmptyReference) return false;
  qk_expr::CDataElement* e = qk_expr::GetDEElem(reference);
  if (!e || e->PExpressionEngine != this) return false;
  const DWORD flags = qk_expr::GetDEKind(reference);
  const DWORD form = (flags & qk_expr::rfQualified) ? kFormLong : (flags & qk_expr::rfAlias) ? kFormAlias : kFormPlain;
  e->GetWriteName(form, false, high, buf);
  return buf[0] != 0;
}

bool CCompiler::HaveBackup() { return PBackupStorage != nullptr && BackupIndex != -1; }

bool CCompiler::StepUnderWay() {
  return PCore != nullptr ? PCore->InsideStep() : qk_expr::CExpressionEngine::StepUnderWay();
}

}  // namespace qk_comp
