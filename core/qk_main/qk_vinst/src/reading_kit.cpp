// The reading kit of the instrument base: single tokens and punctuation,
// values through the compiler's typed readers, expressions recorded for
// binding, positions, the recovery to the next ";" and the "Equ" entries
// that read "=", a value and ";" and turn a faulty entry into one compile
// error.
#include <cstring>
#include <string>
#include <string_view>

#include "qk_comp/acl.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/engine.h"
#include "qk_expr/tree.h"
#include "qk_serv/icons.h"
#include "qk_vinst/messages.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/cmdline.h"
#include "utilkit/storage_new.h"

namespace qk_vinst {

namespace {

// The local buffer of the recovery.
constexpr DWORD kRecoveryTextHigh = 511;
// Blink rates of `ReadEquBlinkRate`.
constexpr char kBlinkRates[] = "slow;normal;quick";
// The longest rate has six letters, so a word that fills this buffer cannot match any of them.
constexpr DWORD kBlinkRateHigh = 31;
// The output of utilkit::FormatArgs (256 characters) and an argument's share.
constexpr DWORD kFormatResultHigh = 255;
constexpr DWORD kFormatArgumentHigh = 255;

// Returns false in every case, so that readers can set their message and fail in one statement. N
// - 1 leaves out the literal's terminator.
template <size_t N>
bool KitFail(DWORD high, char* err, const char (&text)[N]) {
  rtbase::StrAssign(high, err, N - 1, text);
  return false;
}

// The common answer of the readers below when the instrument has no compiler: a generic message
// and false instead of a call through a null pointer.
bool NoCompiler(DWORD high, char* err) { return KitFail(high, err, qk_err_::_ecGenericCompileError); }

// Peeks at the next token; true when it is of the kind, which is then consumed.
bool ReadKind(CInstrument* self, DWORD high, char* err, DWORD kind, DWORD textHigh, const char* text) {
  vtape::TToken t;
  if (!self->ReadToken(high, err, t, true)) return false;
  // A token of another kind stays unread. ReadSemicolon that meets a "," leaves the comma in
  // place, and the recovery starts with it.
  if (t.Kind != kind) {
    rtbase::StrAssign(high, err, textHigh, text);
    return false;
  }
  return self->ReadToken(high, err, t, false);
}

// The position of a word in a ";"-separated list of names (items trimmed,
// the list ending at the first empty item); -1 when absent.
INT IndexInList(DWORD namesHigh, const char* names, std::string_view word) {
  // In "slow;normal;quick" the word "quick" gives 2. Items are compared exactly, including case,
  // once the blanks around them are removed.
  const std::string_view list(names, rtbase::StrLength(namesHigh, names));
  INT index = 0;
  size_t from = 0;
  for (;;) {
    const size_t end = list.find(';', from);
    std::string_view item = list.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    // Tested before the comparison, so an empty word never matches, and in "a;;b" the item b is
    // out of reach.
    if (item.empty()) return -1;
    if (item == word) return index;
    if (end == std::string_view::npos) return -1;
    // After a trailing ";" from equals the length of the list. substr then gives an empty item and
    // the search ends with -1.
    from = end + 1;
    ++index;
  }
}

}  // namespace

// --- Tokens ------------------------------------------------------------------------------------

bool CInstrument::ReadToken(DWORD high, char* err, vtape::TToken& token, bool peek) {
  // The kit's own punctuation and identifier readers fetch their tokens here, so this one test
  // covers them when there is no compiler. With peek the token stays unread.
  if (!PCompiler) return NoCompiler(high, err);
  return PCompiler->ReadToken(high, err, token, peek);
}

bool CInstrument::ReadEqu(DWORD high, char* err) {
  return ReadKind(this, high, err, vtape::tkEqual, qk_err::High(qk_err_::_Expected_equ), qk_err_::_Expected_equ);
}

bool CInstrument::ReadSemicolon(DWORD high, char* err) {
  return ReadKind(this, high, err, vtape::tkSemicolon, qk_err::High(qk_err_::_Expected_semicolon),
                  qk_err_::_Expected_semicolon);
}

// The ";" after a block heading is optional: it is consumed when present, and any other token is
// left as the first one of the block.
bool CInstrument::ReadBlockStart(DWORD high, char* err) {
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return false;
  if (t.Kind == vtape::tkSemicolon) ReadToken(high, err, t, false);
  return true;
}

bool CInstrument::ReadComma(DWORD high, char* err) {
  return ReadKind(this, high, err, vtape::tkComma, qk_err::High(qk_err_::_Expected_comma), qk_err_::_Expected_comma);
}

bool CInstrument::ReadPoint(DWORD high, char* err) {
  return ReadKind(this, high, err, vtape::tkPoint, qk_err::High(qk_err_::_Expected_point), qk_err_::_Expected_point);
}

bool CInstrument::ReadIdentifier(DWORD high, char* err, DWORD nameHigh, char* name) {
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return false;
  // The word was just peeked at, so a token that is not an identifier remains for the caller or
  // the recovery.
  if (t.Kind != vtape::tkIdentifier) return KitFail(high, err, qk_err_::_Expected_identifier);
  // At most nameHigh characters and a terminator: callers compare the word
  // as a C string.
  rtbase::StrExtract(nameHigh, name, t.Length, t.Text, 0, nameHigh);
  return ReadToken(high, err, t, false);
}

// --- Values --------------------------------------------------------------------------------------

bool CInstrument::ReadReal(DWORD high, char* err, bool allowConst, double& value, DWORD& ref) {
  // Like the typed readers that follow, this passes straight through to the compiler. Without one
  // the outputs keep their former values.
  return PCompiler ? PCompiler->ReadReal(high, err, allowConst, value, ref) : NoCompiler(high, err);
}

bool CInstrument::ReadTimeMS(DWORD high, char* err, bool allowConst, DWORD& ms, DWORD& ref) {
  return PCompiler ? PCompiler->ReadTimeMS(high, err, allowConst, ms, ref) : NoCompiler(high, err);
}

bool CInstrument::ReadInteger(DWORD high, char* err, bool allowConst, INT& value, DWORD& ref) {
  return PCompiler ? PCompiler->ReadInteger(high, err, allowConst, value, ref) : NoCompiler(high, err);
}

bool CInstrument::ReadCardinal(DWORD high, char* err, bool allowConst, DWORD& value, DWORD& ref) {
  return PCompiler ? PCompiler->ReadCardinal(high, err, allowConst, value, ref) : NoCompiler(high, err);
}

bool CInstrument::ReadBoolean(DWORD high, char* err, bool allowConst, BYTE& value, DWORD& ref) {
  return PCompiler ? PCompiler->ReadBoolean(high, err, allowConst, value, ref) : NoCompiler(high, err);
}

bool CInstrument::ReadString(DWORD high, char* err, bool allowConst, DWORD textHigh, char* text, DWORD& ref) {
  return PCompiler ? PCompiler->ReadString(high, err, allowConst, textHigh, text, ref) : NoCompiler(high, err);
}

bool CInstrument::ReadColor(DWORD high, char* err, DWORD& color) {
  return PCompiler ? PCompiler->ReadColor(high, err, color) : NoCompiler(high, err);
}

bool CInstrument::ReadReceiver(DWORD high, char* err, INT& handle) {
  return PCompiler ? PCompiler->ReadReceiver(high, err, 0, "", handle) : NoCompiler(high, err);
}

bool CInstrument::ReadXYWD(DWORD high, char* err, INT& x, INT& y, INT& width, INT& height) {
  return PCompiler ? PCompiler->ReadXYWD(high, err, x, y, width, height) : NoCompiler(high, err);
}

bool CInstrument::ReadXY(DWORD high, char* err, INT& x, INT& y) {
  // One ref serves both numbers because named constants are not allowed here and its value is
  // dropped. When the comma or y is faulty, x has already been changed.
  DWORD ref = kLiteralConst;
  return ReadInteger(high, err, false, x, ref) && ReadComma(high, err) && ReadInteger(high, err, false, y, ref);
}

bool CInstrument::ReadReal2(DWORD high, char* err, double& value, qk_expr::TExprTreeRecord*& tree) {
  // This reader and the next three take a constant expression and return its tree along with the
  // value.
  return PCompiler ? PCompiler->ReadConstantExpressionToLongReal(high, err, tree, value) : NoCompiler(high, err);
}

bool CInstrument::ReadInteger2(DWORD high, char* err, INT& value, qk_expr::TExprTreeRecord*& tree) {
  return PCompiler ? PCompiler->ReadConstantExpressionToInteger(high, err, tree, value) : NoCompiler(high, err);
}

bool CInstrument::ReadCardinal2(DWORD high, char* err, DWORD& value, qk_expr::TExprTreeRecord*& tree) {
  return PCompiler ? PCompiler->ReadConstantExpressionToCardinal(high, err, tree, value) : NoCompiler(high, err);
}

bool CInstrument::ReadDString(DWORD high, char* err, vdstr::TDStringA*& text, qk_expr::TExprTreeRecord*& tree) {
  return PCompiler ? PCompiler->ReadConstantExpressionToDString(high, err, tree, text) : NoCompiler(high, err);
}

// --- Expressions -----------------------------------------------------------------------------------

bool CInstrument::ReadConstantExpression(DWORD high, char* err, qk_expr::TExprTreeRecord*& tree, DWORD type) {
  if (!PCompiler) return NoCompiler(high, err);
  tree = PCompiler->ReadExpression(high, err, type);
  if (!tree) return false;
  // On this failure tree stays set, so callers must go by the return value and not by the pointer.
  // Unlike ReadExpression, this reader records nothing in PReadExpressions.
  if (!PCompiler->IsConstantExpression(tree)) return KitFail(high, err, qk_err_::_Expected_constant_expression);
  return true;
}

bool CInstrument::ReadExpression(DWORD high, char* err, qk_expr::TExprTreeRecord*& tree, DWORD type) {
  if (!PCompiler) return NoCompiler(high, err);
  const bool inProcedure = (OptionFlags & ofReadingProcedure) != 0;
  // Taken before the expression is read; afterwards the offset would lie behind it and the
  // recorded position would no longer show where it begins.
  const DWORD position = GetCurrentTapeReaderOffset();
  tree = PCompiler->ReadExpression(high, err, type);
  if (!tree) return false;
  // Expressions inside a procedure body are not recorded here. Outside, each is kept with its type
  // and position, and the list is created with the first one.
  if (!inProcedure) {
    if (!PReadExpressions) PReadExpressions = new vlist::CBList;
    auto* r = utilkit::StorageNew<CReadExpressionElem>();
    r->Expression = tree;
    r->Type = type;
    r->Position = position;
    PReadExpressions->Append(r);
  }
  // Done in both cases, so data elements used in procedure bodies enter the instrument's list too.
  AppendExprToDataElementList(tree);
  return true;
}

void CInstrument::AppendExprToDataElementList(qk_expr::TExprTreeRecord* tree) {
  using namespace qk_expr;
  // A null operand ends its branch here, so the recursive calls below need no test of their own.
  if (!tree) return;
  switch (tree->Kind) {
    case etElement:
      // The element is entered together with its index tree, and then the index is walked itself.
      // For a[i] + b this enters a, i and b.
      AddToDataElementList(deRead, ElementOf(tree), 0, Sub(tree, 2));
      AppendExprToDataElementList(Sub(tree, 2));
      return;
    case etAttribute:
      // An attribute is entered like its element, with the attribute number from word 3 of the
      // node in place of the 0 used above.
      AddToDataElementList(deRead, ElementOf(tree), Word(tree, 3), Sub(tree, 2));
      AppendExprToDataElementList(Sub(tree, 2));
      return;
    case etCall:
    case etRand:
    case etLast_error:
    case etLoindex:
    case etHiindex:
      return;  // nothing below these is read as data
    default:
      break;
  }
  // Kinds outside this range have no operands to walk, so the recursion stops at them.
  if (tree->Kind < etAdd || tree->Kind > kLastNodeKind) return;
  // A kind in the range that none of the three tests recognises is walked as if it had two
  // operands. Operands are numbered from 1.
  const int operands = IsTernaryKind(tree->Kind) ? 3 : IsBinaryKind(tree->Kind) ? 2 : IsUnaryKind(tree->Kind) ? 1 : 2;
  for (int i = 1; i <= operands; ++i) AppendExprToDataElementList(Sub(tree, i));
}

bool CInstrument::ReadACL(DWORD high, char* err, qk_comp::TACL*& acl, DWORD& count) {
  if (!PCompiler) return NoCompiler(high, err);
  // Read into locals first, so that acl and count change just when the whole list was read.
  qk_comp::TACL* list = nullptr;
  DWORD n = 0;
  if (!qk_comp::ReadACL(high, err, list, n, *PCompiler)) return false;
  acl = list;
  count = n;
  return true;
}

// --- Positions -------------------------------------------------------------------------------------

bool CInstrument::ReadPosition(DWORD high, char* err, INT& x, INT& y) {
  if (!ReadXY(high, err, x, y)) return false;
  // Set after a successful read, when the reader stands behind the coordinates; a faulty position
  // leaves both PlacePosition and Position as they were.
  if (PCompiler) PCompiler->PlacePosition = INT(GetCurrentTapeReaderOffset());
  Position = {x, y};
  return true;
}

bool CInstrument::ReadRectangle(DWORD high, char* err, INT& x, INT& y, INT& width, INT& height) {
  if (!ReadXYWD(high, err, x, y, width, height)) return false;
  if (PCompiler) PCompiler->PlacePosition = INT(GetCurrentTapeReaderOffset());
  // Position keeps the coordinates as written, while x and y go back to the caller adjusted to the
  // origin. Of the adjusted rectangle just x and y are copied back; width and height stay as read.
  Position = {x, y};
  view::TRect r{x, y, width, height};
  AdjustRectToOrigin(r);
  x = r.x;
  y = r.y;
  return true;
}

// --- Recovery ----------------------------------------------------------------------------------------

bool CInstrument::RecoverToSemicolon(DWORD high, char* err) {
  // err must already hold the message on entry. The position is taken before the skip, so the
  // error is shown where the reading stopped. True means that the error has been reported and the
  // next entry can be read; false means that the skip failed too and err now holds its message.
  const INT position = INT(GetCurrentTapeReaderOffset());
  if (!PCompiler) return NoCompiler(high, err);
  // The skip writes its messages here, because err still has to be reported once the ";" is found.
  char text[kRecoveryTextHigh + 1];
  for (;;) {
    vtape::TToken t;
    // A failed peek may simply be the end of the input and goes on to the test below, while a
    // token that was peeked at but cannot be read fails at once.
    if (!ReadToken(kRecoveryTextHigh, text, t, true)) break;
    if (!ReadToken(kRecoveryTextHigh, text, t, false)) {
      rtbase::StrAssign(high, err, kRecoveryTextHigh, text);
      return false;
    }
    if (t.Kind == vtape::tkSemicolon) {
      AddCompileError(position, high, err);
      return true;
    }
  }
  // At the protected end there is no ";" left to find. The entry's error is still reported and the
  // reading counts as recovered.
  if (PCompiler->ProtectedEndReached) {
    AddCompileError(position, high, err);
    return true;
  }
  rtbase::StrAssign(high, err, kRecoveryTextHigh, text);
  return false;
}

// --- The "Equ" entries ---------------------------------------------------------------------------------

#define QK_EQU_ENTRY(value) \
  ((ReadEqu(high, err) && (value) && ReadSemicolon(high, err)) || RecoverToSemicolon(high, err))

// As in the other entries built on this macro, true can also mean that a fault was reported and
// skipped, so the outputs may be unset or partly set. The value is read just after a "=" was
// found.
bool CInstrument::ReadEquFile(DWORD high, char* err, DWORD nameHigh, char* name, DWORD& ref) {
  return QK_EQU_ENTRY(PCompiler && PCompiler->ReadFileName(high, err, true, nameHigh, name, ref));
}

bool CInstrument::ReadEquXY(DWORD high, char* err, INT& x, INT& y) { return QK_EQU_ENTRY(ReadXY(high, err, x, y)); }

bool CInstrument::ReadEquXYWD(DWORD high, char* err, INT& x, INT& y, INT& width, INT& height) {
  return QK_EQU_ENTRY(ReadXYWD(high, err, x, y, width, height));
}

// Differs from ReadEquXY in that ReadPosition also stores the point in Position and notes the
// place in the compiler.
bool CInstrument::ReadEquPosition(DWORD high, char* err, INT& x, INT& y) {
  return QK_EQU_ENTRY(ReadPosition(high, err, x, y));
}

bool CInstrument::ReadEquRectangle(DWORD high, char* err, INT& x, INT& y, INT& width, INT& height) {
  return QK_EQU_ENTRY(ReadRectangle(high, err, x, y, width, height));
}

bool CInstrument::ReadEquFont(DWORD high, char* err, vgr::TFontInfoEx& info, void*& font) {
  return QK_EQU_ENTRY(PCompiler && PCompiler->ReadFontEx(high, err, info, font));
}

bool CInstrument::ReadEquExpression(DWORD high, char* err, qk_expr::TExprTreeRecord*& tree, DWORD type) {
  return QK_EQU_ENTRY(ReadExpression(high, err, tree, type));
}

bool CInstrument::ReadEquReceiver(DWORD high, char* err, INT& handle) {
  return QK_EQU_ENTRY(ReadReceiver(high, err, handle));
}

bool CInstrument::ReadEquColor(DWORD high, char* err, DWORD& color) {
  return QK_EQU_ENTRY(ReadColor(high, err, color));
}

#undef QK_EQU_ENTRY

namespace {

// The icon cache of the instrument's compiler when icons are to be loaded:
// none while only the syntax is checked.
qk_serv::CIconManager* IconCache(qk_comp::CCompiler* compiler) {
  if (!compiler || (compiler->Flags & qk_comp::kModeFullEdit)) return nullptr;
  return compiler->PIconManager;
}

}  // namespace

bool CInstrument::ReadEquIcon(DWORD high, char* err, DWORD nameHigh, char* name, vgr::TIconObj*& icon, DWORD& ref) {
  // Cleared first, so a faulty entry or a missing cache leaves null and not an old pointer.
  icon = nullptr;
  if (!ReadEqu(high, err) || !PCompiler || !PCompiler->ReadFileName(high, err, true, nameHigh, name, ref) ||
      !ReadSemicolon(high, err))
    return RecoverToSemicolon(high, err);
  qk_serv::CIconManager* cache = IconCache(PCompiler);
  // Without a cache the entry still succeeds: the file name is kept and icon stays null.
  if (!cache) return true;
  icon = cache->GetIconAddress(high, err, PRed, nameHigh, name);
  if (!icon) {
    // The name is emptied together with the failed icon, so the two agree. The ";" has been
    // consumed by now, so the error is added directly and no recovery is needed.
    name[0] = '\0';
    AddCompileError(-1, high, err);
  }
  return true;
}

bool CInstrument::ReadEquIcon2(DWORD high, char* err, DWORD nameHigh, char* name, vgr::TIconObj*& icon,
                               vgr::TIconObj*& disabled, DWORD& ref) {
  icon = disabled = nullptr;
  if (!ReadEqu(high, err) || !PCompiler || !PCompiler->ReadFileName(high, err, true, nameHigh, name, ref) ||
      !ReadSemicolon(high, err))
    return RecoverToSemicolon(high, err);
  qk_serv::CIconManager* cache = IconCache(PCompiler);
  if (!cache) return true;
  // A missing main icon counts as a failure even when the cache reports success. Both pointers are
  // then cleared, so half a pair is never returned.
  if (!cache->GetIconAddress2(high, err, PRed, nameHigh, name, icon, disabled) || !icon) {
    icon = disabled = nullptr;
    name[0] = '\0';
    AddCompileError(-1, high, err);
    return true;
  }
  // Lacking just the disabled look is a warning: icon stays set for the caller, disabled stays
  // null and the name is emptied.
  if (!disabled) {
    char file[kFormatArgumentHigh + 1];
    // The text has to be built from the name before it is emptied below. The null pointer passed
    // to FormatArgs closes the list of arguments.
    rtbase::StrAssign(kFormatArgumentHigh, file, nameHigh, name);
    char text[kFormatResultHigh + 1] = "";
    utilkit::FormatArgs(text, qk_vinst_::_No_disabled_icon, file, static_cast<const char*>(nullptr));
    rtbase::StrAssign(high, err, kFormatResultHigh, text);
    name[0] = '\0';
    AddCompileWarning(high, err);
  }
  return true;
}

bool CInstrument::ReadEquAnyDataElement(DWORD high, char* err, qk_expr::TDELongHandle& reference,
                                        qk_expr::TExprTreeRecord*& index, DWORD& type, DWORD access) {
  vtape::TToken t;
  if (ReadEqu(high, err) && ReadToken(high, err, t, false)) {
    if (t.Kind != vtape::tkIdentifier) {
      KitFail(high, err, qk_err_::_Expected_identifier);
    } else {
      // Copied to get a terminated name that outlives the token while ReadDataElement reads
      // further.
      const std::string first(t.Text, t.Length);
      if (ReadDataElement(high, err, DWORD(first.size()), first.c_str(), access, reference, index, type) &&
          ReadSemicolon(high, err))
        return true;
    }
  }
  // ReadDataElement may have set a type before the entry failed. Resetting it lets
  // ReadEquDataElement recognise a recovered entry, which also comes back as true.
  type = kAnyType;
  return RecoverToSemicolon(high, err);
}

bool CInstrument::ReadEquDataElement(DWORD high, char* err, qk_expr::TDELongHandle& reference,
                                     qk_expr::TExprTreeRecord*& index, DWORD type, DWORD access) {
  DWORD elementType = kAnyType;
  if (!ReadEquAnyDataElement(high, err, reference, index, elementType, access)) return false;
  // A caller that asks for kAnyType accepts every element; otherwise the two types have to be
  // compatible.
  if (type == kAnyType || qk_def::TypesCompatible(type, elementType)) return true;
  // An entry that was recovered arrives here with kAnyType. While the instrument is not ready it
  // passes, so one mistake does not give a second message about types.
  if (elementType == kAnyType && !(StateFlags & sfReady)) return true;
  // A mismatch is reported but returns true, because the entry has been read up to and with its
  // ";".
  AddCompileError(-1, qk_err::High(qk_err_::_Type_mismatch), qk_err_::_Type_mismatch);
  return true;
}

bool CInstrument::ReadEquReceivers(DWORD high, char* err, vlist::CList& receivers) {
  if (PCompiler && PCompiler->ReadEquReceivers(high, err, 0, "", receivers)) return true;
  return RecoverToSemicolon(high, err);
}

// Skips through the next ";" without reporting anything, for entries whose error has been added
// already. RecoverToSemicolon would add a second one.
bool CInstrument::SkipEntry(DWORD high, char* err) {
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return PCompiler && PCompiler->ProtectedEndReached;
    if (!ReadToken(high, err, t, false)) return false;
    if (t.Kind == vtape::tkSemicolon) return true;
  }
}

// There are two kinds of failure. With ok false no identifier was read and err holds a message
// still to be reported. With ok true and -1 the word is unknown and has been reported, so the
// caller should skip the entry quietly.
INT CInstrument::ReadListWord(DWORD high, char* err, DWORD namesHigh, const char* names, bool& ok) {
  ok = false;
  // Taken before the word is read, so that the error for an unknown one points to its beginning.
  const INT at = INT(GetCurrentTapeReaderOffset());
  vtape::TToken t;
  if (!ReadToken(high, err, t, false)) return -1;
  if (t.Kind != vtape::tkIdentifier) {
    KitFail(high, err, qk_err_::_Expected_identifier);
    return -1;
  }
  ok = true;
  const INT index = IndexInList(namesHigh, names, std::string_view(t.Text, t.Length));
  if (index < 0) AddCompileError(at, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
  return index;
}

bool CInstrument::ReadEquBlinkRate(DWORD high, char* err, DWORD& rate) {
  char word[kBlinkRateHigh + 1] = "";
  if (ReadEqu(high, err) && ReadIdentifier(high, err, kBlinkRateHigh, word)) {
    // The rate is the index plus one: "normal" has index 1 and gives 2. An unknown word is
    // reported and leaves rate unchanged, and the ";" is still read as usual.
    const INT i = IndexInList(sizeof kBlinkRates - 1, kBlinkRates, word);
    constexpr DWORD kRates[] = {1, 2, 3};  // slow, normal, quick
    if (i >= 0)
      rate = kRates[i];
    else
      AddCompileError(-1, qk_err::High(qk_err_::_Expected_slow_normal_quick), qk_err_::_Expected_slow_normal_quick);
    if (ReadSemicolon(high, err)) return true;
  }
  return RecoverToSemicolon(high, err);
}

bool CInstrument::ReadEquBitset(DWORD high, char* err, DWORD& bits, DWORD namesHigh, const char* names) {
  // With the names "a;b;c" the entry "= a, c;" gives 1 | 4 = 5. Naming a word twice changes
  // nothing, and bits collected before a fault remain set.
  bits = 0;
  if (!ReadEqu(high, err)) return RecoverToSemicolon(high, err);
  for (;;) {
    bool ok = false;
    const INT bit = ReadListWord(high, err, namesHigh, names, ok);
    if (!ok) return RecoverToSemicolon(high, err);
    if (bit < 0) {
      // Reported at the word; the rest of the entry is skipped quietly.
      return SkipEntry(high, err);
    }
    // Shifting a 32-bit value by 32 or more is undefined in C++, so a word with index 32 or higher
    // is accepted without setting a bit.
    if (bit < 32) bits |= 1u << bit;
    vtape::TToken t;
    if (!ReadToken(high, err, t, false)) return RecoverToSemicolon(high, err);
    if (t.Kind == vtape::tkSemicolon) return true;
    if (t.Kind != vtape::tkComma) {
      KitFail(high, err, qk_err_::_Expected_comma_or_semicolon);
      return RecoverToSemicolon(high, err);
    }
  }
}

bool CInstrument::ReadEquIdentifierToCardinal(DWORD high, char* err, DWORD& value, DWORD namesHigh,
                                              const char* names) {
  if (!ReadEqu(high, err)) return RecoverToSemicolon(high, err);
  bool ok = false;
  const INT index = ReadListWord(high, err, namesHigh, names, ok);
  if (!ok) return RecoverToSemicolon(high, err);
  // The unknown word has been reported by ReadListWord; value keeps what the caller put there.
  if (index < 0) return SkipEntry(high, err);
  value = DWORD(index);
  return ReadSemicolon(high, err) || RecoverToSemicolon(high, err);
}

bool CInstrument::ReadFlagOrEquBoolean(DWORD high, char* err, bool allowConst, BYTE& flag, DWORD& ref) {
  vtape::TToken t;
  // The entry is either a bare ";" or "= value ;". Unlike the Equ entries, this reader does not
  // recover: a fault gives false with err set, and the caller decides how to go on.
  if (!ReadToken(high, err, t, false)) return false;
  if (t.Kind == vtape::tkSemicolon) {
    // The bare form switches the flag on and does not touch ref.
    flag = 1;
    return true;
  }
  if (t.Kind != vtape::tkEqual) return KitFail(high, err, qk_err_::_Expected_equ);
  // Preset, so that the test below finds another value just when the reader changed ref.
  ref = kLiteralConst;
  if (!ReadBoolean(high, err, true, flag, ref) || !ReadSemicolon(high, err)) return false;
  // Named constants are let through by the reader and turned down here, after the ";" has been
  // consumed and flag has been written.
  if (ref != kLiteralConst && !allowConst) return KitFail(high, err, qk_err_::_Constant_is_not_allowed);
  return true;
}

}  // namespace qk_vinst
