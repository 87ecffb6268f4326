// The httpd instrument described to the development environment's
// inspector (vi_websrv/httpd.h): the simple keys of its section, then each
// list as a block whose items are blocks of their fields. Part 16 holds the
// keys and the list blocks, part 17 + list the items of a list, part 27 +
// list the fields of one item.
#include <cstring>
#include <string>

#include "qk_comp/acl.h"
#include "qk_vinst/description.h"
#include "rtbase/convert.h"
#include "vi_frame/reading.h"
#include "vi_websrv/httpd.h"
#include "vi_websrv/texts.h"

namespace vi_websrv {

namespace {

constexpr DWORD kListPart = qk_vinst::kFirstClassPart + 1;
constexpr DWORD kItemPart = kListPart + kListCount;
// Attributes of an item block: defined, and first, further or the only
// (undefined) one of its list.
constexpr std::uint64_t kFirstItem = qk_vinst::rfDefined | (1u << 2);
constexpr std::uint64_t kFurtherItem = qk_vinst::rfDefined | (1u << 3);
constexpr std::uint64_t kOnlyItem = 1u << 2;
constexpr DWORD kAccessTextHigh = 255;

std::string Quoted(const std::vector<std::string>& strings) {
  std::string text;
  for (const std::string& s : strings) {
    if (!text.empty()) text += ", ";
    text += "'" + s + "'";
  }
  return text;
}

}  // namespace

void CHttpd::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  using vi_frame::TextHigh;
  const auto str = [&](const TRecordRef& kw, const TRecordRef& hint, const char* text, DWORD constRef = qk_vinst::kLiteralConst) {
    DescribeKeywordEquString(e, kw.High, kw.Text, hint.High, hint.Text, text[0] != '\0', TextHigh(text), text, constRef);
  };
  if (part == qk_vinst::kFirstClassPart) {
    DescribeKeywordEquDirectory(e, kwROOT_DIR.High, kwROOT_DIR.Text, htROOT_DIR.High, htROOT_DIR.Text,
                                TextHigh(RootDir), RootDir, RootDirConst);
    str(kwINDEX_FILE, htINDEX_FILE, IndexFile, IndexFileConst);
    DescribeKeywordEquCardinal(e, kwCONNECTIONS.High, kwCONNECTIONS.Text, htCONNECTIONS.High, htCONNECTIONS.Text,
                               ConnectionsPosition >= 0, Connections, ConnectionsConst);
    DescribeKeywordEquCardinal(e, kwIP_PORT.High, kwIP_PORT.Text, htIP_PORT.High, htIP_PORT.Text, PortPosition >= 0,
                               Port, PortConst);
    str(kwIP_ADDRESS, htIP_ADDRESS, AddressText);
    DescribeKeywordEquReal(e, kwCACHE_TIME.High, kwCACHE_TIME.Text, htCACHE_TIME.High, htCACHE_TIME.Text,
                           CacheTimePosition >= 0, CacheTime, CacheTimeConst);
    for (DWORD l = 0; l < kListCount; ++l)
      Rule(qk_desc::stBlock, kListPart + l, kLists[l].Word->High, kLists[l].Word->Text, kLists[l].Help->High,
           kLists[l].Help->Text, qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
    return;
  }
  if (part >= kListPart && part < kItemPart) {
    const DWORD list = part - kListPart;
    std::vector<const void*> items;
    switch (list) {
      case lsExpressions: for (auto& i : Expressions) items.push_back(&i); break;
      case lsCalls: for (auto& i : Calls) items.push_back(&i); break;
      case lsPages: for (auto& i : Pages) items.push_back(&i); break;
      case lsInstruments: for (auto& i : Instruments) items.push_back(&i); break;
      case lsReceivers: for (auto& i : Receivers) items.push_back(&i); break;
      case lsForms: for (auto& i : Forms) items.push_back(&i); break;
      case lsFormReceivers: for (auto& i : FormReceivers) items.push_back(&i); break;
      case lsFormCalls: for (auto& i : FormCalls) items.push_back(&i); break;
      case lsFiles: for (auto& i : Files) items.push_back(&i); break;
      case lsFolders: for (auto& i : Folders) items.push_back(&i); break;
      default: break;
    }
    DescribedList = list;
    if (items.empty()) {
      DescribedItem = nullptr;
      Rule(qk_desc::stBlock, kItemPart + list, kwITEM.High, kwITEM.Text, 0, "", kOnlyItem, qk_desc::eaNone, 0, "",
           nullptr, e);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      DescribedItem = items[i];
      Rule(qk_desc::stBlock, kItemPart + list, kwITEM.High, kwITEM.Text, 0, "", i == 0 ? kFirstItem : kFurtherItem,
           qk_desc::eaNone, 0, "", nullptr, e);
    }
    DescribedItem = nullptr;
    return;
  }
  if (part < kItemPart || part >= kItemPart + kListCount) return;
  const DWORD list = part - kItemPart;
  const void* item = list == DescribedList ? DescribedItem : nullptr;
  vlist::CList none;
  // An access list as the base describes its own: the list's text, edited
  // as an access list.
  const auto access = [&](const qk_comp::TACL* acl, DWORD count) {
    const bool defined = acl != nullptr;
    if (!defined && !e->Undefined()) return;
    char text[kAccessTextHigh + 1] = "";
    if (defined && PCompiler != nullptr) qk_comp::RebuildACL(acl, count, kAccessTextHigh, text, *PCompiler);
    Rule(qk_desc::stKeyword, 0, kwACCESS.High, kwACCESS.Text, htACCESS.High, htACCESS.Text,
         defined ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stEqual, 0, TextHigh(vi_frame::kEqualSign), vi_frame::kEqualSign, 0, "", 0, qk_desc::eaNone, 0, "",
         nullptr, e);
    Rule(qk_desc::stChoice, 0, TextHigh(text), text, 0, "", qk_vinst::rfEndOfStatement, qk_desc::eaAccess, 0, "",
         nullptr, e);
  };
  const auto call = [&](const TRecordRef& hint, qk_expr::TExprTreeRecord* tree) {
    DescribeKeywordEquExpression(e, kwCALL.High, kwCALL.Text, hint.High, hint.Text, tree);
  };
  switch (list) {
    case lsExpressions: {
      const auto* x = static_cast<const TExpressionItem*>(item);
      str(kwID, htID_PAGE, x != nullptr ? x->Id : "");
      DescribeKeywordEquExpression(e, kwEXPRESSION.High, kwEXPRESSION.Text, htEXPRESSION.High, htEXPRESSION.Text,
                                   x != nullptr ? x->Expression : nullptr);
      str(kwMASK, htMASK, x != nullptr ? x->Mask : "");
      const std::string strings = x != nullptr ? Quoted(x->Strings) : "";
      str(kwSTRINGS, htSTRINGS, strings.c_str());
      break;
    }
    case lsCalls: {
      const auto* c = static_cast<const TCallItem*>(item);
      str(kwID, htID_PAGE, c != nullptr ? c->Id : "");
      call(htCALL_CALLS, c != nullptr ? c->Call : nullptr);
      break;
    }
    case lsPages: {
      const auto* p = static_cast<const TPageItem*>(item);
      str(kwPATH, htPATH_PAGES, p != nullptr ? p->Path : "");
      call(htCALL_PAGES, p != nullptr ? p->Call : nullptr);
      break;
    }
    case lsInstruments: {
      const auto* i = static_cast<const TInstrumentItem*>(item);
      str(kwPATH, htPATH_INSTRUMENTS, i != nullptr ? i->Path : "");
      str(kwINSTRUMENT, htINSTRUMENT, i != nullptr ? i->InstrumentName : "");
      const DWORD options = i != nullptr ? i->Options : 0;
      DescribeKeywordEquBitset(e, kwOPTIONS.High, kwOPTIONS.Text, htOPTIONS.High, htOPTIONS.Text, options != 0,
                               options, kOptionNames.High, kOptionNames.Text, kOptionNames.High, kOptionNames.Text);
      break;
    }
    case lsReceivers: {
      const auto* r = static_cast<const TReceiversItem*>(item);
      str(kwID, htID_PAGE, r != nullptr ? r->Id : "");
      DescribeKeywordEquReceivers(e, kwRECEIVERS.High, kwRECEIVERS.Text, htRECEIVERS_PAGE.High,
                                  htRECEIVERS_PAGE.Text,
                                  r != nullptr ? const_cast<vlist::CList*>(&r->Receivers) : &none);
      break;
    }
    case lsFormReceivers: {
      const auto* r = static_cast<const TFormReceiversItem*>(item);
      str(kwID, htID_FORM, r != nullptr ? r->Id : "");
      DescribeKeywordEquReceivers(e, kwRECEIVERS.High, kwRECEIVERS.Text, htRECEIVERS_FORM.High,
                                  htRECEIVERS_FORM.Text,
                                  r != nullptr ? const_cast<vlist::CList*>(&r->Receivers) : &none);
      break;
    }
    case lsForms: {
      const auto* f = static_cast<const TFormItem*>(item);
      str(kwID, htID_FORM, f != nullptr ? f->Id : "");
      DescribeKeywordEquDataElement(e, kwOUTPUT.High, kwOUTPUT.Text, htOUTPUT.High, htOUTPUT.Text,
                                    f != nullptr ? f->Output : qk_expr::kEmptyReference,
                                    f != nullptr ? f->Index : nullptr, 0);
      break;
    }
    case lsFormCalls: {
      const auto* c = static_cast<const TFormCallItem*>(item);
      str(kwID, htID_FORM, c != nullptr ? c->Id : "");
      call(htCALL_FORM_CALLS, c != nullptr ? c->Call : nullptr);
      break;
    }
    case lsFiles: {
      const auto* f = static_cast<const TFileEntry*>(item);
      str(kwPATH, htPATH, f != nullptr ? f->Path : "");
      const bool own = f != nullptr && (f->Flags & feOwnCacheTime);
      DescribeKeywordEquReal(e, kwCACHE_TIME.High, kwCACHE_TIME.Text, htCACHE_TIME_FILES.High,
                             htCACHE_TIME_FILES.Text, own, own ? double(f->CacheTimeMs) / kMsPerSecond : 0,
                             qk_vinst::kLiteralConst);
      access(f != nullptr && (f->Flags & feOwnAccess) ? f->ACL : nullptr, f != nullptr ? f->ACLCount : 0);
      break;
    }
    case lsFolders: {
      const auto* f = static_cast<const TFolderItem*>(item);
      str(kwPATH, htPATH, f != nullptr ? f->Path : "");
      access(f != nullptr ? f->ACL : nullptr, f != nullptr ? f->ACLCount : 0);
      break;
    }
    default: break;
  }
}

}  // namespace vi_websrv
