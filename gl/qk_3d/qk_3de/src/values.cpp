// The value objects of transformation components: reading their source
// forms, evaluating, copying and writing them.
#include "qk_3de/values.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <string>

#include "qk_3d_/keywords.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vtape.h"

namespace qk_3de {

// Indexed by token kind, so the order has to follow the token numbering of vtape. A kind with an
// empty name gets no "expected" message in ExpectToken.
const char* const TokenNames[kTokenKinds] = {
    "",  "<identifikátor>"_cz, "<řetězec>"_cz, "<číslo>"_cz, "+", "-", "*", "/", ":=", "&", ".", ",", ";",
    ":", "(", ")", "[", "]", "{", "}", "^", "~", "=", "#", "<>", "<", "<=", ">", ">=", "<<", ">>", "|",
    "?", "!", "%", "\\", "..", "", ""};

namespace {

using qk_vinst::CInstrument;
using qk_vinst::kErrorTextHigh;

// The longest text of a rebuilt expression.
constexpr DWORD kExpressionTextHigh = 4095;
// The type the expressions of a value object are compiled for, and the
// kind they are evaluated as.
constexpr DWORD kSourceType = qk_def::vtLongReal;
constexpr DWORD kEvaluateAs = qk_def::vtUnknown;

// Errors are collected in the instrument and reading goes on, so one pass can record several of
// them. The length passed leaves out the closing zero.
void RecordError(CInstrument* instrument, const char* text) {
  instrument->AddCompileError(-1, DWORD(std::strlen(text)), text);
}

// The next token taken; false (its message recorded) at a lexical error.
bool TakeToken(CInstrument* instrument, vtape::TToken& token) {
  char err[kErrorTextHigh + 1] = "";
  // The last argument false takes the token from the text; true, as in ExpectToken, just looks at
  // it and leaves it there.
  if (instrument->ReadToken(sizeof err - 1, err, token, false)) return true;
  RecordError(instrument, err);
  return false;
}

bool IsWord(const vtape::TToken& token, const char* word) {
  return token.Kind == vtape::tkIdentifier && std::strcmp(token.Text, word) == 0;
}

// One expression into tree (the earlier one freed); a failure recorded.
void ReadInto(CInstrument* instrument, qk_expr::TExprTreeRecord*& tree) {
  // A repeated entry replaces the earlier one: with two "source" lines the second tree stays and
  // the first is freed here.
  instrument->FreeExpression(tree);
  char err[kErrorTextHigh + 1] = "";
  if (!instrument->ReadExpression(sizeof err - 1, err, tree, kSourceType)) RecordError(instrument, err);
}

// The interpolator's keyword and "{": false when the form cannot go on.
bool ReadHead(CInstrument* instrument, const char* keyword) {
  // ReadAxisValue has only looked at the keyword, so it is still in the text and is taken here.
  vtape::TToken t;
  if (!TakeToken(instrument, t)) return false;
  if (t.Kind != vtape::tkIdentifier) {
    RecordError(instrument, qk_err_::_Expected_identifier);
    return false;
  }
  if (std::strcmp(t.Text, keyword) != 0) {
    RecordError(instrument, qk_err_::_Unknown_identifier);
    return false;
  }
  // The result is ignored on purpose of the flow: a missing brace is recorded, yet the caller
  // still goes on to read the entries.
  ExpectToken(instrument, vtape::tkLBrace, S1);
  return true;
}

std::string Rebuilt(CInstrument* instrument, qk_expr::TExprTreeRecord* tree) { return RebuiltText(instrument, tree); }

std::string Number(double x) { return WrittenNumber(x); }

void Line(qk_desc::CPropertiesEnumerator* out, const std::string& text) {
  out->AddLine(DWORD(text.size()), text.c_str());
}

// nameHigh is the highest index of the name, not its length, hence the + 1. The name ends at its
// zero or after nameHigh + 1 characters, so it need not be terminated.
std::string Head(DWORD nameHigh, const char* name) { return std::string(name, ::strnlen(name, nameHigh + 1)); }

}  // namespace

// A null tree or instrument gives an empty text, so an undefined expression is written as nothing
// between "=" and ";".
std::string RebuiltText(CInstrument* instrument, qk_expr::TExprTreeRecord* tree) {
  char text[kExpressionTextHigh + 1] = "";
  if (tree != nullptr && instrument != nullptr) instrument->RebuildExpression(tree, kExpressionTextHigh, text);
  return text;
}

// When the conversion reports failure the text is "0.0", so a written map line still holds a
// number in that place.
std::string WrittenNumber(double x) {
  char s[64] = "";
  bool ok = false;
  rtbase::LngRealToStr(kWriteDigits, false, x, sizeof s - 1, s, ok);
  return ok ? std::string(s) : std::string("0.0");
}

// --- The base ---------------------------------------------------------------------------------

CValueObject* CValueObject::Clone(CInstrument* instrument) {
  // Expression trees are copied through the instrument, so there is no clone without one. CopyTo
  // does nothing when its cast of the target fails, so MakeEmpty has to give an object of the
  // matching class.
  if (instrument == nullptr) return nullptr;
  CValueObject* copy = MakeEmpty();
  if (copy != nullptr) CopyTo(instrument, copy);
  return copy;
}

// The base has no source form: asking it is a programming error.
bool CValueObject::Read(CInstrument*) {
  assert(false && "CValueObject::Read");
  return false;
}

bool CValueObject::Write(CInstrument*, qk_desc::CPropertiesEnumerator*, DWORD, const char*) {
  assert(false && "CValueObject::Write");
  return false;
}

// --- Reading helpers ------------------------------------------------------------------------------

bool ExpectToken(CInstrument* instrument, DWORD kind, TStopSet stop) {
  // Looks at the next token first and takes it only when it is the wanted kind. Otherwise the
  // error is recorded and text is skipped up to a kind in the stop set, where bit k stands for
  // kind k.
  char err[kErrorTextHigh + 1] = "";
  vtape::TToken t;
  if (!instrument->ReadToken(sizeof err - 1, err, t, true)) {
    RecordError(instrument, err);
    return false;
  }
  if (t.Kind == kind) return instrument->ReadToken(sizeof err - 1, err, t, false);
  if (kind < kTokenKinds && TokenNames[kind][0] != 0) {
    const std::string text = std::string(qk_3d_::_Expected_prefix) + TokenNames[kind];
    RecordError(instrument, text.c_str());
  }
  // The bound keeps the shift below 64; a kind beyond it never counts as a stop.
  auto inStop = [stop](DWORD k) { return k < 64 && ((stop >> k) & 1u); };
  // A wrong token that is itself a stop stays in the text for the caller, while a stop reached by
  // the loop below is taken. With a stop set of just ";", the text "x y ;" is taken whole, but a
  // lone ";" is left.
  if (inStop(t.Kind)) return false;
  // Bounded by the text: every round takes one token, the end stops it.
  while (t.Kind != vtape::tkEnd) {
    // The first round takes the token that was looked at above. A lexical error while skipping
    // ends the skip without a second message.
    if (!instrument->ReadToken(sizeof err - 1, err, t, false)) return false;
    if (inStop(t.Kind)) break;
  }
  return false;
}

// The object is handed out before its form is read, so a false answer can come with a non-null
// *value that the caller still has to release. It stays null if the token after "=" cannot be
// read.
bool ReadAxisValue(DWORD errHigh, char* errBuf, CInstrument* instrument, CValueObject** value) {
  if (instrument == nullptr || value == nullptr) return false;
  *value = nullptr;
  ExpectToken(instrument, vtape::tkEqual, S3);
  vtape::TToken t;
  // Only a look: the keyword must remain for ReadHead, and a plain expression starts with this
  // very token.
  if (!instrument->ReadToken(errHigh, errBuf, t, true)) return false;
  CValueObject* object = nullptr;
  if (IsWord(t, qk_3d_::kwLIMIT_INTERPOLATOR)) object = new CLimitInterpolator;
  else if (IsWord(t, qk_3d_::kwVALUE_INTERPOLATOR)) object = new CValueInterpolator;
  else object = new CExpressionValue;
  *value = object;
  // The result is not needed, as the readers record their own errors in the instrument. The answer
  // of this function depends on the closing semicolon.
  object->Read(instrument);
  return instrument->ReadSemicolon(errHigh, errBuf);
}

// --- The expression ------------------------------------------------------------------------------

void CExpressionValue::Release(CInstrument* instrument) {
  // A tree can be freed only through an instrument; with a null one the pointer is merely cleared.
  // Pass the instrument whenever Source may hold a tree.
  if (instrument != nullptr && Source != nullptr) instrument->FreeExpression(Source);
  Source = nullptr;
}

// False means no usable number, and value is then 0. A null tree, a null instrument and a result
// of any type other than vtLongReal all count as that.
bool CExpressionValue::EvaluateReal(CInstrument* instrument, qk_expr::TExprTreeRecord* tree, double& value) {
  value = 0.0;
  if (instrument == nullptr || tree == nullptr) return false;
  qk_def::TValue v{};
  instrument->EvaluateExpression(tree, kEvaluateAs, v);
  if (v.Type != qk_def::vtLongReal) return false;
  value = v.LongReal;
  return true;
}

// Failure and a true result of 0 look the same to the caller; use EvaluateReal where the
// difference matters.
double CExpressionValue::Evaluate(CInstrument* instrument) {
  double x = 0.0;
  return EvaluateReal(instrument, Source, x) ? x : 0.0;
}

void CExpressionValue::CopyTo(CInstrument* instrument, CValueObject* target) {
  auto* t = dynamic_cast<CExpressionValue*>(target);
  if (instrument == nullptr || t == nullptr) return;
  // The target's old tree is freed before the copy is made, so the target must be a different
  // object from this one.
  t->Release(instrument);
  t->Source = Source != nullptr ? instrument->CopyExpression(Source) : nullptr;
}

// Unlike the interpolators' Read, this one answers false on a bad expression. The semicolon after
// it is left for ReadAxisValue.
bool CExpressionValue::Read(CInstrument* instrument) {
  Release(instrument);
  char err[kErrorTextHigh + 1] = "";
  if (instrument->ReadExpression(sizeof err - 1, err, Source, kSourceType)) return true;
  RecordError(instrument, err);
  return false;
}

bool CExpressionValue::Write(CInstrument* instrument, qk_desc::CPropertiesEnumerator* out, DWORD nameHigh,
                             const char* name) {
  Line(out, Head(nameHigh, name) + " = " + Rebuilt(instrument, Source) + ";");
  return true;
}

// --- The limit interpolator --------------------------------------------------------------------------

void CLimitInterpolator::Release(CInstrument* instrument) {
  // The loop goes over the addresses of the fields, so that the fields themselves become null and
  // a second Release finds nothing to free.
  for (qk_expr::TExprTreeRecord** limit : {&LowIn, &HighIn, &LowOut, &HighOut}) {
    if (instrument != nullptr && *limit != nullptr) instrument->FreeExpression(*limit);
    *limit = nullptr;
  }
  CExpressionValue::Release(instrument);
}

// One expression is enough to count as defined, whereas Read wants all five before it accepts the
// form as complete.
bool CLimitInterpolator::IsDefined() const {
  return Source != nullptr || LowIn != nullptr || HighIn != nullptr || LowOut != nullptr || HighOut != nullptr;
}

double CLimitInterpolator::Evaluate(CInstrument* instrument) {
  double x = 0.0, lowIn = 0.0, highIn = 0.0, lowOut = 0.0, highOut = 0.0;
  // A source that fails leaves x at 0, which is then mapped like any other input. A limit that
  // fails makes the whole result 0.
  EvaluateReal(instrument, Source, x);
  if (!EvaluateReal(instrument, LowIn, lowIn) || !EvaluateReal(instrument, HighIn, highIn) ||
      !EvaluateReal(instrument, LowOut, lowOut) || !EvaluateReal(instrument, HighOut, highOut))
    return 0.0;
  // An empty or reversed input range gives the low output, and past this line the divisor below is
  // greater than zero.
  if (lowIn >= highIn) return lowOut;
  // The negated test also sends a NaN to the low limit.
  if (!(x >= lowIn)) x = lowIn;
  else if (x > highIn) x = highIn;
  if (lowOut == highOut) return lowOut;
  // With input limits 0 and 10 and outputs 100 and 200, x = 2.5 gives 100 + 0.25 * 100 = 125. An x
  // of 12 was cut to 10 above and gives 200.
  return lowOut + (x - lowIn) / (highIn - lowIn) * (highOut - lowOut);
}

void CLimitInterpolator::CopyTo(CInstrument* instrument, CValueObject* target) {
  auto* t = dynamic_cast<CLimitInterpolator*>(target);
  if (instrument == nullptr || t == nullptr) return;
  CExpressionValue::CopyTo(instrument, t);
  auto copy = [instrument](qk_expr::TExprTreeRecord* tree) {
    return tree != nullptr ? instrument->CopyExpression(tree) : nullptr;
  };
  t->LowIn = copy(LowIn);
  t->HighIn = copy(HighIn);
  t->LowOut = copy(LowOut);
  t->HighOut = copy(HighOut);
}

// The answer is true even after errors; whether the form was good shows only in the errors
// recorded in the instrument.
bool CLimitInterpolator::Read(CInstrument* instrument) {
  Release(instrument);
  if (!ReadHead(instrument, qk_3d_::kwLIMIT_INTERPOLATOR)) return true;
  vtape::TToken t;
  // Every round takes at least one token; the end of the text stops it.
  for (;;) {
    if (!TakeToken(instrument, t)) {
      RecordError(instrument, qk_err_::_Expected_identifier);
      return true;
    }
    if (t.Kind == vtape::tkRBrace) {
      // Checked at the brace because entries may come in any order and may repeat. An expression
      // that failed to compile can also leave its field null.
      if (Source == nullptr || LowIn == nullptr || HighIn == nullptr || LowOut == nullptr || HighOut == nullptr) RecordError(instrument, qk_3d_::_Incomplete_parameters);
      return true;
    }
    if (t.Kind != vtape::tkIdentifier) {
      RecordError(instrument, qk_err_::_Expected_identifier);
      return true;
    }
    const bool low = std::strcmp(t.Text, qk_3d_::kwLOWMAP) == 0;
    if (low || std::strcmp(t.Text, qk_3d_::kwHIGHMAP) == 0) {
      ExpectToken(instrument, vtape::tkEqual, S3);
      // Each map line pairs an input limit with its output: "0, 100" after the low keyword sets
      // LowIn to 0 and LowOut to 100.
      ReadInto(instrument, low ? LowIn : HighIn);
      ExpectToken(instrument, vtape::tkComma, S2);
      ReadInto(instrument, low ? LowOut : HighOut);
      ExpectToken(instrument, vtape::tkSemicolon, S2);
    } else if (std::strcmp(t.Text, qk_3d_::kwSOURCE) == 0) {
      ExpectToken(instrument, vtape::tkEqual, S3);
      ReadInto(instrument, Source);
      ExpectToken(instrument, vtape::tkSemicolon, S2);
    } else {
      // Only the unknown word is passed over. In "foo = 1;" the next round meets "=", which is no
      // identifier, and the reading ends there.
      RecordError(instrument, qk_err_::_Unknown_identifier);
    }
  }
}

bool CLimitInterpolator::Write(CInstrument* instrument, qk_desc::CPropertiesEnumerator* out, DWORD nameHigh,
                               const char* name) {
  Line(out, Head(nameHigh, name) + " = " + qk_3d_::kwLIMIT_INTERPOLATOR + " {");
  // The entry words are literals here, while Read compares with kwSOURCE, kwLOWMAP and kwHIGHMAP.
  // The two must agree, as must the order of input before output, or the written form will not
  // read back.
  Line(out, "  source = " + Rebuilt(instrument, Source) + ";");
  Line(out, "  lowmap = " + Rebuilt(instrument, LowIn) + ", " + Rebuilt(instrument, LowOut) + ";");
  Line(out, "  highmap = " + Rebuilt(instrument, HighIn) + ", " + Rebuilt(instrument, HighOut) + ";");
  Line(out, "};");
  return true;
}

// --- The value interpolator ----------------------------------------------------------------------------

void CValueInterpolator::Release(CInstrument* instrument) {
  MapCount = 0;
  MapKeys.clear();
  MapKeys.shrink_to_fit();
  MapValues.clear();
  MapValues.shrink_to_fit();
  CExpressionValue::Release(instrument);
}

// MapCount equals the size of both vectors, and Evaluate indexes by it, so rows should be added
// here rather than to the vectors. Room is asked for in steps of kMapStep rows.
void CValueInterpolator::AddRow(double key, double value) {
  if (MapKeys.capacity() <= MapCount) {
    MapKeys.reserve(MapCount + kMapStep);
    MapValues.reserve(MapCount + kMapStep);
  }
  MapKeys.push_back(key);
  MapValues.push_back(value);
  ++MapCount;
}

double CValueInterpolator::Evaluate(CInstrument* instrument) {
  const double x = CExpressionValue::Evaluate(instrument);
  const DWORD n = MapCount;
  // Without rows the source value passes through unchanged; a single row makes the result
  // constant.
  if (n == 0) return x;
  const std::vector<double>& k = MapKeys;
  const std::vector<double>& v = MapValues;
  if (n == 1) return v[0];
  // Outside the keys the end values hold, with no extrapolation. The negated test gives the first
  // value for a NaN as well.
  if (!(x >= k[0])) return v[0];
  if (x > k[n - 1]) return v[n - 1];
  DWORD lo = 0, hi = n - 1;
  // Halves the range while keeping k[lo] <= x, which needs ascending keys. With keys 0, 10, 20,
  // values 1, 3, 7 and x = 15, mid is 1 and lo becomes 1; the result is 3 + 4 * 0.5 = 5.
  while (hi - lo > 1) {
    const DWORD mid = (lo + hi) / 2;
    if (x < k[mid]) hi = mid;
    else lo = mid;
  }
  const double d = k[hi] - k[lo];
  // Equal neighbouring keys can occur, since Read records the error but keeps the row; this avoids
  // dividing by zero.
  if (d == 0) return v[lo];
  return v[lo] + (v[hi] - v[lo]) * ((x - k[lo]) / d);
}

void CValueInterpolator::CopyTo(CInstrument* instrument, CValueObject* target) {
  auto* t = dynamic_cast<CValueInterpolator*>(target);
  if (instrument == nullptr || t == nullptr) return;
  CExpressionValue::CopyTo(instrument, t);
  t->MapCount = MapCount;
  t->MapKeys = MapKeys;
  t->MapValues = MapValues;
}

bool CValueInterpolator::Read(CInstrument* instrument) {
  Release(instrument);
  if (!ReadHead(instrument, qk_3d_::kwVALUE_INTERPOLATOR)) return true;
  vtape::TToken t;
  // Every round takes at least one token; the end of the text stops it.
  for (;;) {
    if (!TakeToken(instrument, t) || t.Kind != vtape::tkIdentifier) {
      // The closing brace is no identifier and so lands in this branch too. It is the regular way
      // out and leads to the check of Source after the loop.
      if (t.Kind == vtape::tkRBrace) break;
      RecordError(instrument, qk_err_::_Expected_identifier);
      return true;
    }
    if (std::strcmp(t.Text, qk_3d_::kwSOURCE) == 0) {
      ExpectToken(instrument, vtape::tkEqual, S3);
      ReadInto(instrument, Source);
      ExpectToken(instrument, vtape::tkSemicolon, S2);
    } else if (std::strcmp(t.Text, qk_3d_::kwMAP) == 0) {
      ExpectToken(instrument, vtape::tkEqual, S3);
      char err[kErrorTextHigh + 1] = "";
      double key = 0.0, value = 0.0;
      DWORD ref = qk_vinst::kLiteralConst;
      bool read = instrument->ReadReal(sizeof err - 1, err, false, key, ref);
      if (!read) RecordError(instrument, err);
      ExpectToken(instrument, vtape::tkComma, S2);
      // After a bad key the value is not read, but the comma and semicolon are still expected, so
      // that ExpectToken's skipping moves past the rest of the row.
      if (read && !instrument->ReadReal(sizeof err - 1, err, false, value, ref)) {
        RecordError(instrument, err);
        read = false;
      }
      ExpectToken(instrument, vtape::tkSemicolon, S2);
      // A row that did not read is left out: it would hold no number.
      if (!read) continue;
      // Keys must strictly increase: after 0 and 10, another 10 is recorded as an error. The row
      // is added all the same.
      if (MapCount > 0 && !(key > MapKeys[MapCount - 1])) RecordError(instrument, qk_3d_::_Key_must_increase);
      AddRow(key, value);
    } else {
      RecordError(instrument, qk_err_::_Unknown_identifier);
    }
  }
  // Only the source is required; a form without map rows is complete, and Evaluate then returns
  // the source value itself.
  if (Source == nullptr) RecordError(instrument, qk_3d_::_Incomplete_parameters);
  return true;
}

bool CValueInterpolator::Write(CInstrument* instrument, qk_desc::CPropertiesEnumerator* out, DWORD nameHigh,
                               const char* name) {
  Line(out, Head(nameHigh, name) + " = " + qk_3d_::kwVALUE_INTERPOLATOR + " {");
  Line(out, "  source = " + Rebuilt(instrument, Source) + ";");
  for (DWORD i = 0; i < MapCount; ++i) Line(out, "  map = " + Number(MapKeys[i]) + ", " + Number(MapValues[i]) + ";");
  Line(out, "};");
  return true;
}

}  // namespace qk_3de
