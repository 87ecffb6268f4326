// The compiler's readers of fonts and receivers: a font written as one of
// the framework's font keywords or as face, size, resolution and style
// words (made as one of the framework's standard fonts where it can be, else
// from a logical font record), a receiver name resolved through the
// instrument administrator, and a receiver list.
#include <algorithm>
#include <string>
#include <string_view>

#include "bounded.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_tool/fonts.h"
#include "qk_vinst/instrument.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vgr.h"

namespace qk_comp {

// Helpers of this file only (a named namespace: the library is built in
// unity batches).
namespace fonts_ {

using bounded::Put;

// Texts kept of a face: what the source gives and the face name proper.
constexpr DWORD kFaceTextHigh = 79;
constexpr DWORD kCharSetNameHigh = 31;
constexpr DWORD kStyleWordHigh = 63;
// Resolutions outside this range count as none.
constexpr DWORD kLowestResolution = 1;
constexpr DWORD kHighestResolution = 512;
constexpr qk::INT kPointsPerInch = 72;
// Further style words after the weight.
constexpr int kFurtherStyleWords = 3;
// Output precision and quality of a logical font made here.
constexpr std::uint8_t kOutPrecision = 4;
constexpr std::uint8_t kQuality = 2;

struct TFontKeyword {
  std::string_view Word;
  vgr::HFONT (*Font)();
};
constexpr TFontKeyword kFontKeywords[] = {{"font_text", vgr::DefaultFont},
                                          {"font_caption", vgr::CaptionFont},
                                          {"font_small", vgr::SmallFont},
                                          {"font_monospaced", vgr::FixedFont},
                                          {"font_symbol", vgr::SymbolFont}};
constexpr std::string_view kFontKeywordStart = "fo";

// Sizes of the standard fonts (points).
constexpr DWORD kStandardSizes[] = {9, 10, 12, 14, 18, 24, 36};

// Case and blanks through the runtime library (code page 1250).
std::string Lower(std::string s) {
  rtbase::StrLower(DWORD(s.size()), s.data());
  return s;
}
std::string Upper(std::string s) {
  rtbase::StrUpper(DWORD(s.size()), s.data());
  return s;
}
std::string Trim(std::string_view text) {
  std::string s(text);
  rtbase::StrTrim(DWORD(s.size()), s.data());
  return std::string(s.c_str());
}

// The standard font family of a face the framework makes itself, or false
// when the face is none of them (or not at that size and weight).
bool StandardFamily(const std::string& face, DWORD size, qk::INT weight, std::uint32_t& family) {
  const std::string f = Upper(face);
  if (f == "SYSTEM") {
    if (size != 9 || weight != vgr::fwNormal) return false;
  } else if (f == "FIXED") {
    if (size != 12 || weight != vgr::fwNormal) return false;
  } else if (f != "TIMES" && f != "SWISS" && f != "COURIER") {
    return false;
  }
  // By the face's first letters.
  if (f[0] == 'C') family = vgr::ffCourier;
  else if (f[0] == 'F') family = vgr::ffFixed;
  else if (f.rfind("SW", 0) == 0) family = vgr::ffSwiss;
  else if (f[0] == 'S') family = vgr::ffSystem;
  else family = vgr::ffTimes;
  return true;
}

}  // namespace fonts_

bool CCompiler::ReadFontEx(DWORD high, char* errorText, vgr::TFontInfoEx& info, void*& font) {
  using namespace fonts_;
  vtape::TToken t;
  if (!ReadToken(high, errorText, t, true)) return false;
  if (t.Kind != vtape::tkIdentifier && t.Kind != vtape::tkString) {
    Put(high, errorText, qk_err_::_Expected_identifier);
    rtbase::StrAppend(high, errorText, 2, " '");
    return false;
  }
  ReadToken(high, errorText, t, false);
  const std::string text(t.Text, std::min<DWORD>(t.Length, kFaceTextHigh));
  if (t.Kind == vtape::tkIdentifier && text.rfind(kFontKeywordStart, 0) == 0)
    for (const TFontKeyword& k : kFontKeywords)
      if (text == k.Word) {
        vgr::HFONT f = k.Font();
        vgr::GetFontInfoEx(f, info);
        font = f;
        return true;
      }

  // A character set in parentheses behind the face.
  bool standard = true;
  std::uint8_t charSet = vgr::DefaultCharSet();
  std::string face = text;
  const auto open = text.find('(');
  if (open != std::string::npos) {
    const auto close = text.find(')', open);
    if (close != std::string::npos) {
      const std::string name = Trim(std::string_view(text).substr(open + 1, close - open - 1)).substr(0, kCharSetNameHigh);
      charSet = vgr::GetCharSetFromName(name.c_str());
      standard = false;
    }
    face = text.substr(0, open);
  }
  face = Trim(face).substr(0, vgr::kFaceNameSize - 1);

  // Size and resolution.
  DWORD size = 0, resolution = 0, ref = kLiteral;
  if (!ReadSomeToken(high, errorText, vtape::tkComma) || !ReadCardinal(high, errorText, false, size, ref)) return false;
  if (ReadToken(high, errorText, t, true) && t.Kind == vtape::tkLParen) {
    ReadToken(high, errorText, t, false);
    if (!ReadCardinal(high, errorText, false, resolution, ref) || !ReadSomeToken(high, errorText, vtape::tkRParen))
      return false;
    if (resolution < kLowestResolution || resolution > kHighestResolution) resolution = 0;
  }
  const qk::INT height =
      -qk_tool::MulDiv(qk::INT(size), resolution ? qk::INT(resolution) : vgr::GetResolution(), kPointsPerInch);

  // The weight, then further style words.
  auto unknownWord = [&] {
    AddCompileError2(-1, 0, 0, nullptr, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
  };
  if (!ReadSomeToken(high, errorText, vtape::tkComma) || !ReadSomeToken(high, errorText, vtape::tkIdentifier))
    return false;
  qk::INT weight = vgr::GetWeightFromName(TokenText());
  std::uint8_t italic = 0, underline = 0, strikeOut = 0;
  if (weight == 0) {
    const std::string w = Lower(TokenText());
    weight = vgr::fwNormal;
    if (w == "italic") {
      italic = 1;
    } else if (w == "bolditalic") {
      italic = 1;
      weight = vgr::fwBold;
    } else {
      unknownWord();
    }
  }
  for (int i = 0; i < kFurtherStyleWords; ++i) {
    if (!ReadToken(high, errorText, t, true) || t.Kind != vtape::tkComma) break;
    ReadToken(high, errorText, t, false);
    standard = false;
    if (!ReadSomeToken(high, errorText, vtape::tkIdentifier)) return false;
    const std::string w = Lower(std::string(TokenText()).substr(0, kStyleWordHigh));
    if (w == "italic") {
      italic = 1;
    } else if (w == "bolditalic") {
      italic = 1;
      weight = vgr::fwBold;
    } else if (w == "underline") {
      underline = 1;
    } else if (w == "strikeout") {
      strikeOut = 1;
    } else {
      unknownWord();
    }
  }

  // A standard font where it can be one, else a logical font record.
  bool sized = false;
  for (DWORD s : kStandardSizes) sized = sized || s == size;
  std::uint32_t family = 0;
  vgr::HFONT made = nullptr;
  vgr::TFontInfoEx record;
  bool fromRecord = false;
  if (standard && sized && (weight == vgr::fwNormal || weight == vgr::fwBold) &&
      StandardFamily(face, size, weight, family)) {
    const std::uint32_t style = italic ? (weight == vgr::fwBold ? vgr::fsBoldItalic : vgr::fsItalic)
                                       : (weight == vgr::fwBold ? vgr::fsBold : vgr::fsNormal);
    made = vgr::GetFont2(family, size, style, qk::INT(resolution));
  } else {
    record.Height = height;
    record.Weight = weight;
    record.Italic = italic;
    record.Underline = underline;
    record.StrikeOut = strikeOut;
    record.CharSet = charSet;
    record.OutPrecision = kOutPrecision;
    record.ClipPrecision = 0;
    record.Quality = kQuality;
    record.PitchAndFamily = 0;
    rtbase::StrAssign(vgr::kFaceNameSize - 1, record.FaceName, DWORD(face.size()), face.c_str());
    made = vgr::GetFontEx2(record, qk::INT(resolution));
    fromRecord = true;
  }
  // The framework gives its default font for one it cannot make.
  if (made == nullptr || made == vgr::DefaultFont()) {
    font = vgr::DefaultFont();
    return true;
  }
  if (fromRecord) info = record;
  else vgr::GetFontInfoEx(made, info);
  font = made;
  return true;
}

bool CCompiler::ReadReceiver(DWORD high, char* errorText, DWORD ownerHigh, const char* owner, INT& handle) {
  if (!ReadSomeToken(high, errorText, vtape::tkIdentifier)) return false;
  qk_expr::TStr63_ name{};
  bounded::Keep(name.Text, kTokenTextHigh, TokenText());
  DWORD module = qk_expr::kNoHandle;
  qk_expr::CIdTreeElem* e = nullptr;
  if (GlobalTree.SearchId(sizeof name.Text - 1, name.Text, e) && e && (e->GetIdKind() & qk_expr::ikSection) &&
      (e->Kind & qk_data::kModuleKind)) {
    module = e->Handle;
    if (!ReadSomeToken(high, errorText, vtape::tkPoint) || !ReadSomeToken(high, errorText, vtape::tkIdentifier))
      return false;
    bounded::Keep(name.Text, kTokenTextHigh, TokenText());
  }
  DWORD id = 0;
  const DWORD code = RemapInstrument(module, sizeof name.Text - 1, name.Text, false, PCompiledInstrument, ownerHigh,
                                     owner, id);
  if (code != 0) {
    qk_err::GetErrorMessage(code, high, errorText);
    return false;
  }
  handle = INT(id);
  return true;
}

bool CCompiler::ReadEquReceivers(DWORD high, char* errorText, DWORD ownerHigh, const char* owner,
                                 vlist::CList& receivers) {
  if (!ReadSomeToken(high, errorText, vtape::tkEqual)) return false;
  for (;;) {
    auto* elem = utilkit::StorageNew<qk_vinst::CReceiverListElem>();
    auto drop = [&] {
      void* block = elem;
      rtbase::StorageFree(block);
      return false;
    };
    vtape::TToken t;
    if (!ReadReceiver(high, errorText, ownerHigh, owner, elem->Receiver) || !ReadToken(high, errorText, t, false))
      return drop();
    if (t.Kind != vtape::tkSemicolon && t.Kind != vtape::tkComma) {
      bounded::Put(high, errorText, qk_err_::_Syntax_error);
      return drop();
    }
    receivers.Append(elem);
    if (t.Kind == vtape::tkSemicolon) return true;
  }
}

}  // namespace qk_comp
