// Test doubles for the instrument base: a compiler whose typed value
// readers read one literal each (numbers, strings, true/false, a colour
// word), instrument classes that read their section in the usual pattern
// (own keywords first, then the system keywords), a panel that places
// subordinates among its child views, and a helper that reads one section
// body up to its closing word.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "../../qk_comp/tests/test_compiler.h"
#include "qk_err/messages.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"

namespace qk_test {

using qk::BYTE;

class CKitCompiler : public CTestCompiler {
 public:
  using CTestCompiler::CTestCompiler;

  // Puts the section's closing word under protection, as the compiler does
  // for the section being read.
  void Protect(const char* word) {
    ProtectedEndLength = DWORD(std::strlen(word));
    std::memcpy(ProtectedEnd, word, ProtectedEndLength + 1);
    ProtectedEndReached = false;
  }

  bool ReadReal(DWORD h, char* e, bool, double& v, DWORD& ref) override {
    ref = qk_vinst::kLiteralConst;
    return Number(h, e, v);
  }
  bool ReadTimeMS(DWORD h, char* e, bool, DWORD& ms, DWORD& ref) override {
    ref = qk_vinst::kLiteralConst;
    vtape::TToken t;
    if (!ReadToken(h, e, t, true)) return false;
    if (t.Kind == vtape::tkIdentifier && std::string_view(t.Text) == "infinite") {
      ms = qk_vinst::kInfiniteStep;
      return ReadToken(h, e, t, false);
    }
    double x = 0;
    if (!Number(h, e, x)) return false;
    ms = DWORD(x * 1000 + 0.5);
    return true;
  }
  bool ReadInteger(DWORD h, char* e, bool, INT& v, DWORD& ref) override {
    ref = qk_vinst::kLiteralConst;
    double x = 0;
    if (!Number(h, e, x)) return false;
    v = INT(x);
    return true;
  }
  bool ReadCardinal(DWORD h, char* e, bool, DWORD& v, DWORD& ref) override {
    ref = qk_vinst::kLiteralConst;
    double x = 0;
    if (!Number(h, e, x)) return false;
    v = DWORD(x);
    return true;
  }
  bool ReadBoolean(DWORD h, char* e, bool, BYTE& v, DWORD& ref) override {
    ref = qk_vinst::kLiteralConst;
    vtape::TToken t;
    if (!ReadToken(h, e, t, true)) return false;
    const std::string_view w(t.Text);
    if (t.Kind != vtape::tkIdentifier || (w != "true" && w != "false")) return Put(h, e, qk_err_::_Expected_boolean_type);
    v = w == "true";
    return ReadToken(h, e, t, false);
  }
  bool ReadString(DWORD h, char* e, bool, DWORD textHigh, char* text, DWORD& ref) override {
    ref = qk_vinst::kLiteralConst;
    vtape::TToken t;
    if (!ReadToken(h, e, t, true)) return false;
    if (t.Kind != vtape::tkString) return Put(h, e, qk_err_::_Expected_string);
    rtbase::StrAssign(textHigh, text, t.Length, t.Text);
    return ReadToken(h, e, t, false);
  }
  // Colours are the words red (0xFF) and blue (0xFF0000).
  bool ReadColor(DWORD h, char* e, DWORD& color) override {
    vtape::TToken t;
    if (!ReadToken(h, e, t, true)) return false;
    const std::string_view w(t.Text);
    if (t.Kind != vtape::tkIdentifier || (w != "red" && w != "blue")) return Put(h, e, qk_err_::_Expected_identifier);
    color = w == "red" ? 0xFF : 0xFF0000;
    return ReadToken(h, e, t, false);
  }
  bool ReadXYWD(DWORD h, char* e, INT& x, INT& y, INT& w, INT& hh) override {
    DWORD ref = 0;
    vtape::TToken t;
    auto comma = [&] {
      if (!ReadToken(h, e, t, false)) return false;
      return t.Kind == vtape::tkComma || Put(h, e, qk_err_::_Expected_comma);
    };
    return ReadInteger(h, e, false, x, ref) && comma() && ReadInteger(h, e, false, y, ref) && comma() &&
           ReadInteger(h, e, false, w, ref) && comma() && ReadInteger(h, e, false, hh, ref);
  }

 private:
  template <size_t N>
  static bool Put(DWORD h, char* e, const char (&text)[N]) {
    rtbase::StrAssign(h, e, N - 1, text);
    return false;
  }
  bool Number(DWORD h, char* e, double& x) {
    vtape::TToken t;
    if (!ReadToken(h, e, t, true)) return false;
    if (t.Kind != vtape::tkNumber) return Put(h, e, qk_err_::_Expected_number);
    x = std::stod(t.Text);
    return ReadToken(h, e, t, false);
  }
};

// An instrument class that reads its section in the usual pattern. Its own
// keywords: `bits` (a bit set of a, b, c), `colour`, `flag` (a bare flag or
// a boolean), `choice` (one of x, y, z).
class CKitInstrument : public qk_vinst::CInstrument {
 public:
  DWORD Bits = 0;
  DWORD Colour = 0;
  BYTE Flag = 0;
  DWORD Choice = 99;
  int Entries = 0;  // entries read
  bool SelfResult = true;

  bool ReadSelf(DWORD high, char* err) override {
    if (!CInstrument::ReadSelf(high, err)) return false;
    for (;;) {
      vtape::TToken t;
      if (!ReadToken(high, err, t, true)) return PCompiler->ProtectedEndReached;
      char word[64] = "";
      if (!ReadIdentifier(high, err, sizeof word - 1, word)) {
        if (!RecoverToSemicolon(high, err)) return false;
        continue;
      }
      ++Entries;
      const std::string_view w(word);
      bool ok = true;
      DWORD id = 0;
      if (w == "bits") {
        ok = ReadEquBitset(high, err, Bits, 8, "a; b ;c");
      } else if (w == "colour") {
        ok = ReadEquColor(high, err, Colour);
      } else if (w == "flag") {
        DWORD ref = 0;
        ok = ReadFlagOrEquBoolean(high, err, false, Flag, ref);
      } else if (w == "choice") {
        ok = ReadEquIdentifierToCardinal(high, err, Choice, 5, "x;y;z");
      } else if (IsSystemKeyword(sizeof word - 1, word, id)) {
        ok = ReadSystemKeyword(high, err, id);
      } else {
        rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
        ok = RecoverToSemicolon(high, err);  // reports it once
      }
      if (!ok) return false;
    }
  }
};

// A panel: subordinates are its child views.
class CTestPanel : public CKitInstrument {
 public:
  CTestPanel() { InstrumentOptions |= qk_vinst::ioPanel | qk_vinst::ioAcceptsPanels; }
  void IRegister(CInstrument* sub) override {
    CInstrument::IRegister(sub);
    Register(sub);
  }
  void IForget(CInstrument* sub) override {
    CInstrument::IForget(sub);
    Forget(sub);
  }
};

// Reads one section body of an instrument up to the closing word "end_t".
inline bool ReadBody(CKitCompiler& compiler, qk_vinst::CInstrument& instrument, const std::string& body,
                     std::string* message = nullptr) {
  compiler.SetSource(body + " end_t ;");
  compiler.Protect("end_t");
  instrument.PCompiler = &compiler;
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  const bool ok = instrument.ReadSelf(sizeof err - 1, err);
  if (message) *message = err;
  return ok;
}

}  // namespace qk_test
