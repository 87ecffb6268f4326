// The system keywords every instrument section shares: the base part of
// reading a section (ReadSelf), which words are system keywords for a
// class (IsSystemKeyword) and the reading of their entries
// (ReadSystemKeyword with the "Equ" readers of owner, timer, texts, access,
// window, position, origins, gravity and the others).
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qk_comp/acl.h"
#include "qk_comp/compiler.h"
#include "qk_core/communicator.h"
#include "qk_data/channel.h"
#include "qk_err/messages.h"
#include "qk_keyw/keywords.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/reference.h"
#include "qk_expr/tree.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/messages.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_vinst {

namespace {

// System keyword ids.
enum TSystemKeyword : DWORD {
  // These ids travel from IsSystemKeyword to the switch in ReadSystemKeyword. A new keyword needs
  // an id here, a row in kKeywords and a case there; without the case it is reported as unknown.
  skOwner = 0,
  skTimer = 1,
  skGroupedIn = 2,
  skRem = 3,
  skBubble = 4,
  skAccess = 5,
  skTabSelect = 6,
  skSendSameData = 7,
  skStartupOptions = 8,
  skWindow = 9,
  skWinTitle = 10,
  skPosition = 11,
  skPositionOrigin = 12,
  skChildOrigin = 13,
  skGravity = 14,
  skWinDisable = 15,
  skDriverException = 16,
  skClipboardRoot = 17,
  skProcedure = 18,
  skConst = 19,
  skVar = 20,
  skStatic = 21,
  skAscend = 22,
  skDescend = 23,
  skVisibility = 24,
  skSelect = 25,
};

// When a keyword is one for the class.
enum TCondition { cAlways, cVisible, cAccess, cTabSelect, cPanel };

// Ties a word to its id and to the condition under which a class knows it. The id is taken from
// the matching row, so the order of the rows need not follow the ids.
struct TKeyword {
  const char* Word;
  TSystemKeyword Id;
  TCondition Condition;
};

constexpr TKeyword kKeywords[] = {
    {"owner", skOwner, cVisible},
    {"timer", skTimer, cAlways},
    {"grouped_in", skGroupedIn, cAlways},
    {"rem", skRem, cAlways},
    {"bubble", skBubble, cVisible},
    {"access", skAccess, cAccess},
    {"tab_select", skTabSelect, cTabSelect},
    {"send_same_data", skSendSameData, cAlways},
    {"startup_options", skStartupOptions, cAlways},
    {"window", skWindow, cVisible},
    {"win_title", skWinTitle, cVisible},
    {"position", skPosition, cVisible},
    {"position_origin", skPositionOrigin, cVisible},
    {"child_origin", skChildOrigin, cPanel},
    {"gravity", skGravity, cVisible},
    {"win_disable", skWinDisable, cVisible},
    {"driver_exception", skDriverException, cAlways},
    {"clipboard_root", skClipboardRoot, cAlways},
    {"procedure", skProcedure, cAlways},
    {"const", skConst, cAlways},
    {"var", skVar, cAlways},
    {"static", skStatic, cAlways},
    {"ascend", skAscend, cVisible},
    {"descend", skDescend, cVisible},
    {"visibility", skVisibility, cVisible},
    {"select", skSelect, cVisible},
};

// Given as the owner, this word is turned into an empty OwnerName by ReadEquOwner.
constexpr char kInvisible[] = "invisible";
constexpr char kInfiniteWord[] = "infinite";
constexpr char kUndefinedWord[] = "undefined";
constexpr char kEndStartupOptions[] = "end_startup_options";
// Longest words of the entries with a list of words.
constexpr DWORD kWordHigh = 31;
// The boolean type of conditions.
constexpr DWORD kBooleanType = 2;
// Information bits of an expression that uses only plain data.
constexpr DWORD kPlainDataInfo = 0x1000F;
// Driver elements (SearchIdOfKind). The search filters by kind only when
// asked to, so it finds any global name; the name is a driver when its
// element is a driver's entry.
constexpr DWORD kDriverKind = 16;

// Compares by Length, so the token text needs no terminator. The match is exact: "On" is not "on",
// and a token of another kind with the same characters does not match.
bool Is(const vtape::TToken& t, std::string_view word) {
  return t.Kind == vtape::tkIdentifier && std::string_view(t.Text, t.Length) == word;
}

// Always returns false, so that a reader can set its message and fail in one return statement. The
// size comes from the message array itself.
template <size_t N>
bool KeywordFail(DWORD high, char* err, const char (&text)[N]) {
  rtbase::StrAssign(high, err, N - 1, text);
  return false;
}

// The block has length + 1 bytes and passes to the caller, who releases it with delete[]. The
// source need not be terminated, since the copy gets its own null.
char* NewText(const char* text, DWORD length) {
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

// Clears the local data elements, timer, owner name, window options and title, so that an entry
// absent from the new text leaves nothing there from an earlier reading. Rem, Bubble and the
// access list are not touched here; their readers replace the old block.
bool CInstrument::ReadSelf(DWORD high, char* err) {
  (void)high, (void)err;
  DataElementList.DisposeList();
  TimerInfo.Clear(PCompiler);
  std::memset(OwnerName, 0, sizeof OwnerName);
  WinOptions = kAllWinOptions;
  delete[] WinTitle;
  // The null matters: ReadEquWinTitle allocates only when it finds one, and would otherwise write
  // into the freed block.
  WinTitle = nullptr;
  OptionFlags |= ofSectionRead;
  return true;
}

// A word whose condition fails counts as no system keyword at all, so ReadSectionEntries hands it
// to the class's own reader: "gravity" in an invisible instrument ends up there. The id is written
// only when the result is true.
bool CInstrument::IsSystemKeyword(DWORD high, const char* word, DWORD& id) {
  const std::string_view w(word, rtbase::StrLength(high, word));
  for (const TKeyword& k : kKeywords) {
    if (w != k.Word) continue;
    switch (k.Condition) {
      case cVisible:
        if (InstrumentOptions & ioInvisible) return false;
        break;
      case cAccess:
        if (InstrumentOptions & ioNoAccess) return false;
        break;
      case cTabSelect:
        if (InstrumentOptions & ioNoTabSelect) return false;
        break;
      case cPanel:
        if (!(InstrumentOptions & ioPanel)) return false;
        break;
      case cAlways:
        break;
    }
    id = k.Id;
    return true;
  }
  return false;
}

// --- Entries ---------------------------------------------------------------------------------

bool CInstrument::ReadEquOwner(DWORD high, char* err) {
  if (!ReadEqu(high, err)) return RecoverToSemicolon(high, err);
  // Noted before the name, so that a position exists even if the name cannot be read; a name that
  // was read replaces it with the position behind it.
  if (PCompiler) PCompiler->OwnerPosition = INT(GetCurrentTapeReaderOffset());
  if (!ReadIdentifier(high, err, sizeof OwnerName - 1, OwnerName)) {
    OwnerName[0] = '\0';
    return RecoverToSemicolon(high, err);
  }
  if (std::string_view(OwnerName) == kInvisible) OwnerName[0] = '\0';
  if (PCompiler) PCompiler->OwnerPosition = INT(GetCurrentTapeReaderOffset());
  return ReadSemicolon(high, err) || RecoverToSemicolon(high, err);
}

// The entry starts with a step (a number, a constant or "infinite") or with a timer's name. A step
// may be followed by a second step and a condition, a name by ".case", an offset and a condition.
// After a comma the place decides the meaning, so a condition behind a timer's name needs the
// offset before it: "clock, 0, condition".
bool CInstrument::ReadEquTimer(DWORD high, char* err) {
  TimerInfo.Clear(PCompiler);
  if (!ReadEqu(high, err)) return RecoverToSemicolon(high, err);
  if (PCompiler) PCompiler->TimerPosition = INT(GetCurrentTapeReaderOffset());
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
  DWORD ref = kLiteralConst;
  if (t.Kind == vtape::tkIdentifier) {
    // With true as its last argument ReadToken only looks ahead; with false it takes the token.
    // The name is copied first because taking the token fills t again.
    const std::string name(t.Text, t.Length);
    ReadToken(high, err, t, false);
    qk_expr::CDataElement* e = nullptr;
    if (name != kInfiniteWord && PCompiler) {
      char message[qk_expr::kSearchNameHigh + 1] = "";
      DWORD found = 0;
      e = PCompiler->IdentifyDataElement(sizeof message - 1, message, DWORD(name.size()), name.c_str(), found);
    }
    if (name == kInfiniteWord) {
      TimerInfo.Flags |= tfTimeStep;
      TimerInfo.Step = kInfiniteStep;
    } else if (e && (e->Kind & qk_expr::dekConst)) {
      qk_def::TValue v{};
      e->GetValueIndex(v, qk_expr::kWholeElement, 0, this);
      double seconds = 0;
      // A constant of another type leaves seconds at 0, so the step becomes 0 and the zero step
      // warning follows the error.
      if (v.Type == qk_def::vtLongReal)
        seconds = v.LongReal;
      else
        AddCompileError(-1, qk_err::High(qk_err_::_Expected_real_type), qk_err_::_Expected_real_type);
      qk_def::DoneValue(&v);
      TimerInfo.Flags |= tfTimeStep;
      TimerInfo.PStepElement = e;
      // Half a millisecond is added before the fraction is cut off: 0.25 s gives 250.5 and so 250,
      // 0.0006 s gives 1.1 and so 1, 0.0004 s gives 0.9 and so 0. Negative values become 0.
      TimerInfo.Step = seconds < 0 ? 0 : DWORD((seconds + 0.0005) * 1000.0);
    } else {
      // A name that is neither "infinite" nor a known constant is taken as a timer's name. Whether
      // such a timer exists is not checked here, so a misspelt constant lands here too.
      TimerInfo.SetTimerId(DWORD(name.size()), name.c_str());
      if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
      if (t.Kind == vtape::tkPoint) {
        ReadToken(high, err, t, false);
        if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
        if (t.Kind == vtape::tkIdentifier) {
          ReadToken(high, err, t, false);
          TimerInfo.SetSelectorCase(t.Length, t.Text);
        } else {
          AddCompileError(-1, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
        }
        // Looks ahead again, because t must hold what follows the selector case when the comma is
        // tested below.
        if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
      }
      if (t.Kind == vtape::tkComma) {
        ReadToken(high, err, t, false);
        DWORD offset = 0;
        if (!ReadCardinal(high, err, false, offset, ref)) return RecoverToSemicolon(high, err);
        TimerInfo.Offset = INT(offset);
      }
    }
  } else if (t.Kind == vtape::tkNumber) {
    DWORD ms = 0;
    if (!ReadTimeMS(high, err, true, ms, ref)) return RecoverToSemicolon(high, err);
    TimerInfo.Flags |= tfTimeStep;
    TimerInfo.Step = ms;
  } else {
    AddCompileError(-1, qk_err::High(qk_err_::_Expected_identifier_or_number), qk_err_::_Expected_identifier_or_number);
  }
  // Behind a step the first comma leads to the second step. A condition without a second step
  // therefore needs the placeholder: "infinite, undefined, condition" leaves Step2 as it was after
  // Clear.
  if (TimerInfo.Flags & tfTimeStep) {
    if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
    if (t.Kind == vtape::tkComma) {
      ReadToken(high, err, t, false);
      if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
      if (Is(t, kUndefinedWord)) {
        ReadToken(high, err, t, false);
      } else {
        DWORD ms = 0;
        DWORD step2Ref = kLiteralConst;
        if (!ReadTimeMS(high, err, true, ms, step2Ref)) return RecoverToSemicolon(high, err);
        TimerInfo.Step2 = ms;
        // A named constant stays linked, as the first step's does.
        if (step2Ref != kLiteralConst && PCompiler) TimerInfo.PStep2Element = PCompiler->ConstantElement(step2Ref);
      }
    }
    // A zero step is accepted; the entry only earns a warning.
    if (TimerInfo.Step == 0)
      AddCompileWarning(qk_err::High(qk_vinst_::_Zero_time_step), qk_vinst_::_Zero_time_step);
  }
  if (PCompiler) PCompiler->TimerPosition = INT(GetCurrentTapeReaderOffset());
  if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
  if (t.Kind == vtape::tkComma) {
    ReadToken(high, err, t, false);
    // Without a compiler no expression can be read, so the null is handled like a failed reading.
    TimerInfo.Condition = PCompiler ? PCompiler->ReadExpression(high, err, kBooleanType) : nullptr;
    if (!TimerInfo.Condition) return RecoverToSemicolon(high, err);
  }
  if (!ReadSemicolon(high, err)) return RecoverToSemicolon(high, err);
  // The tfPresent flag is set last, so an entry left through recovery does not get here. A data
  // driven instrument that is no sequencer gets the warning in either case, but the flag only
  // while it is not yet ready.
  if ((StateFlags & sfDataDriven) && !(InstrumentOptions & ioSequencer)) {
    AddCompileWarning(qk_err::High(qk_vinst_::_Timer_ignored_when_data_driven),
                      qk_vinst_::_Timer_ignored_when_data_driven);
    if (!(StateFlags & sfReady)) TimerInfo.Flags |= tfPresent;
  } else {
    TimerInfo.Flags |= tfPresent;
  }
  return true;
}

namespace {

// "=" string ";" into a new block of its length plus one.
bool ReadTextEntry(CInstrument* self, DWORD high, char* err, char*& text, DWORD& length, DWORD& ref) {
  // The text is collected in a local buffer and the old block given up only after the semicolon,
  // so a faulty entry leaves text and length as they were. The length counts the terminator: "abc"
  // is stored with 4.
  char buf[kRemTextHigh + 1] = "";
  if (!self->ReadEqu(high, err) || !self->ReadString(high, err, true, kRemTextHigh, buf, ref) ||
      !self->ReadSemicolon(high, err))
    return self->RecoverToSemicolon(high, err);
  const DWORD n = rtbase::StrLength(kRemTextHigh, buf);
  delete[] text;
  text = NewText(buf, n);
  length = n + 1;
  return true;
}

}  // namespace

bool CInstrument::ReadEquRem(DWORD high, char* err) { return ReadTextEntry(this, high, err, Rem, RemLength, RemConst); }

// Goes through the same helper as rem and so shares its limit, kRemTextHigh.
bool CInstrument::ReadEquBubble(DWORD high, char* err) {
  return ReadTextEntry(this, high, err, Bubble, BubbleLength, BubbleConst);
}

// Takes a bracketed list or a single level, which becomes one range starting at 0: a level of 3
// gives From 0 and To 3. The new list is complete before the old one is freed, so a fault while
// reading it leaves PACL and ACLCount unchanged.
bool CInstrument::ReadEquAccessLevel(DWORD high, char* err) {
  if (!ReadEqu(high, err)) return RecoverToSemicolon(high, err);
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
  qk_comp::TACL* acl = nullptr;
  DWORD count = 0;
  if (t.Kind == vtape::tkLBracket) {
    if (!ReadACL(high, err, acl, count)) {
      // The entries read before the fault are handed out too: none is kept.
      if (acl) qk_comp::FreeACL(acl, count, PCompiler);
      return RecoverToSemicolon(high, err);
    }
  } else {
    DWORD level = 0;
    qk_expr::TExprTreeRecord* tree = nullptr;
    if (!ReadCardinal2(high, err, level, tree)) return RecoverToSemicolon(high, err);
    // One entry, in storage of the kind FreeACL gives back.
    rtbase::StorageAllocate(acl, sizeof(qk_comp::TACL));
    acl[0] = qk_comp::TACL{};
    acl[0].From = 0;
    acl[0].To = level;
    acl[0].ToExpression = tree;
    if (tree && PCompiler) {
      // The lower bound as a constant node of value 0 beside the level's tree.
      qk_expr::TExprTreeRecord* zero = PCompiler->NewNode(qk_expr::etConst);
      qk_def::SetValueLongReal(&zero->Value, 0);
      acl[0].FromExpression = zero;
    }
    count = 1;
  }
  // The old list has to be freed with its own count, hence before ACLCount is overwritten. From
  // here on the instrument holds the new list, even if the semicolon turns out to be missing.
  if (PACL) qk_comp::FreeACL(PACL, ACLCount, PCompiler);
  PACL = acl;
  ACLCount = count;
  return ReadSemicolon(high, err) || RecoverToSemicolon(high, err);
}

// The value waits in a local until the semicolon has been read, so a faulty entry leaves TabSelect
// as it was.
bool CInstrument::ReadEquTabSelect(DWORD high, char* err) {
  DWORD value = 0;
  if (!ReadEqu(high, err) || !ReadCardinal(high, err, true, value, TabSelectConst) || !ReadSemicolon(high, err))
    return RecoverToSemicolon(high, err);
  TabSelect = INT(value);
  return true;
}

// The bare form "send_same_data;" means the same as "= on". The flag ofSendSameDataGiven records
// that the section made a choice, which tells an explicit "off" from no entry at all.
bool CInstrument::ReadEquSendSameData(DWORD high, char* err) {
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
  if (t.Kind == vtape::tkSemicolon) {
    ReadToken(high, err, t, false);
    StateFlags |= sfSendSameData;
    OptionFlags |= ofSendSameDataGiven;
    return true;
  }
  if (t.Kind != vtape::tkEqual) {
    KeywordFail(high, err, qk_err_::_Expected_equ);
    return RecoverToSemicolon(high, err);
  }
  ReadToken(high, err, t, false);
  if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
  if (t.Kind != vtape::tkIdentifier) {
    KeywordFail(high, err, qk_err_::_Expected_on_off_default);
    return RecoverToSemicolon(high, err);
  }
  ReadToken(high, err, t, false);
  if (Is(t, "on")) {
    StateFlags |= sfSendSameData;
    OptionFlags |= ofSendSameDataGiven;
  } else if (Is(t, "off")) {
    StateFlags &= ~sfSendSameData;
    OptionFlags |= ofSendSameDataGiven;
  } else if (Is(t, "default")) {
    // Withdraws only the mark that a choice was made; sfSendSameData keeps its present value.
    OptionFlags &= ~ofSendSameDataGiven;
  } else {
    // The wrong word has already been taken, so it is enough to record the error and go on with
    // the semicolon.
    AddCompileError(-1, qk_err::High(qk_err_::_Expected_on_off_default), qk_err_::_Expected_on_off_default);
  }
  return ReadSemicolon(high, err) || RecoverToSemicolon(high, err);
}

// Options may come in any order up to the closing word. The loop recovers by itself, so a faulty
// option does not keep the ones behind it from being read. Beside its value an option sets a Given
// bit, which tells an explicit false from an option left out.
bool CInstrument::ReadStartupOptions(DWORD high, char* err) {
  DWORD ref = kLiteralConst;
  for (;;) {
    vtape::TToken t;
    bool ok = ReadToken(high, err, t, false);
    if (ok && t.Kind != vtape::tkIdentifier) ok = KeywordFail(high, err, qk_err_::_Expected_startup_options);
    if (ok) {
      const std::string word(t.Text, t.Length);
      if (word == kEndStartupOptions) {
        ReadSemicolon(high, err);
        StartupFlags |= suFromCompiler;
        return true;
      }
      BYTE value = 0;
      if (word == "call_procedures") {
        ok = ReadEqu(high, err) && ReadBoolean(high, err, true, value, CallProceduresConst) && ReadSemicolon(high, err);
        // The old value bit is cleared first; otherwise a repeated option with a false value would
        // leave the earlier true in place. The last entry wins.
        if (ok) StartupFlags = (StartupFlags & ~suCallProcedures) | suCallProceduresGiven | (value ? suCallProcedures : 0);
      } else if (word == "activate_receivers") {
        ok = ReadEqu(high, err) && ReadBoolean(high, err, true, value, ActivateReceiversConst) &&
             ReadSemicolon(high, err);
        if (ok)
          StartupFlags =
              (StartupFlags & ~suActivateReceivers) | suActivateReceiversGiven | (value ? suActivateReceivers : 0);
      } else if (word == "output_action") {
        ok = ReadEqu(high, err) && ReadToken(high, err, t, false);
        if (ok && t.Kind == vtape::tkIdentifier) {
          // The choices share the bits under suOutputMask, so these are emptied before a new
          // choice goes in. With "default" the Given bit is removed again as well.
          StartupFlags = (StartupFlags & ~suOutputMask) | suOutputGiven;
          if (Is(t, "compatible"))
            StartupFlags |= suOutputCompatible | suOutputSetAll;
          else if (Is(t, "init_self"))
            StartupFlags |= suOutputInitSelf;
          else if (Is(t, "none"))
            StartupFlags |= suOutputNone;
          else if (Is(t, "set_all"))
            StartupFlags |= suOutputSetAll;
          else if (Is(t, "set_local"))
            StartupFlags |= suOutputSetLocal;
          else if (Is(t, "set_remote"))
            StartupFlags |= suOutputSetRemote;
          else if (Is(t, "default"))
            StartupFlags &= ~(suOutputMask | suOutputGiven);
          else
            ok = KeywordFail(high, err, qk_err_::_Expected_output_action);
        }
        ok = ok && ReadSemicolon(high, err);
      } else {
        ok = KeywordFail(high, err, qk_err_::_Expected_startup_options);
      }
      (void)ref;
    }
    if (!ok) {
      bool atSemicolon = false;
      // Recovery stops behind a semicolon or in front of the closing word, which the next round
      // then reads as the normal end. If the protected end was reached instead, no closing word
      // can follow, and the loop is left with true.
      if (!RecoverToKeyword(this, sizeof kEndStartupOptions - 1, kEndStartupOptions, high, err, atSemicolon))
        return false;
      if (!atSemicolon && PCompiler && PCompiler->ProtectedEndReached) return true;
    }
  }
}

// On a fault this reader returns false without skipping to the semicolon, which ends the loop in
// ReadSectionEntries. The window type is only looked at until it has matched, so a wrong word
// stays unread.
bool CInstrument::ReadWindow(DWORD high, char* err) {
  if (PCompiler) PCompiler->WindowPosition = INT(GetCurrentTapeReaderOffset());
  if (!ReadEqu(high, err)) return false;
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return false;
  if (Is(t, "normal")) {
    // A tool window is a window too: "tool" sets both flags, so "normal" has to clear sfToolWindow
    // and "none" has to clear both.
    StateFlags = (StateFlags | sfInWindow) & ~sfToolWindow;
  } else if (Is(t, "tool")) {
    StateFlags |= sfInWindow | sfToolWindow;
  } else if (Is(t, "none")) {
    StateFlags &= ~(sfInWindow | sfToolWindow);
  } else {
    return KeywordFail(high, err, qk_err_::_Expected_window_type);
  }
  ReadToken(high, err, t, false);
  return ReadSemicolon(high, err);
}

bool CInstrument::ReadEquWinTitle(DWORD high, char* err) {
  char buf[kWinTitleHigh + 1] = "";
  if (!ReadEqu(high, err) || !ReadString(high, err, true, kWinTitleHigh, buf, WinTitleConst) ||
      !ReadSemicolon(high, err))
    return RecoverToSemicolon(high, err);
  // The block has the full size from the start and is reused for later titles, unlike the rem
  // text, which gets a new block of fitting length with each entry.
  if (!WinTitle) {
    WinTitle = new char[kWinTitleHigh + 1];
    WinTitle[0] = '\0';
  }
  rtbase::StrAssign(kWinTitleHigh, WinTitle, kWinTitleHigh, buf);
  return true;
}

// An instrument of fixed size gives only x and y, and its width and height come from the present
// Rect. The others give all four values.
bool CInstrument::ReadPositionEntry(DWORD high, char* err) {
  view::TRect r = Rect;
  if (InstrumentOptions & ioFixedSize) {
    INT x = 0, y = 0;
    // The reader can return true although it recorded an error. Comparing the error count before
    // and after shows whether the numbers are usable; if it changed, the rectangle stays as it is
    // and the section is read on.
    const DWORD errors = PCompiler ? PCompiler->GetErrorCount() : 0;
    if (!ReadEquPosition(high, err, x, y)) return false;
    if (PCompiler && PCompiler->GetErrorCount() != errors) return true;  // the entry was faulty
    r = {x, y, Rect.w, Rect.h};
    AdjustRectToOrigin(r);
  } else {
    const DWORD errors = PCompiler ? PCompiler->GetErrorCount() : 0;
    if (!ReadEquRectangle(high, err, r.x, r.y, r.w, r.h)) return false;
    if (PCompiler && PCompiler->GetErrorCount() != errors) return true;
    TPoint minimum, maximum;
    if (GetMinMaxSize(minimum, maximum)) {
      // The maximum is applied first and the minimum last, so the minimum wins if the two
      // contradict each other. With limits of 20 and 100, a width of 150 becomes 100 and one of 5
      // becomes 20.
      r.w = std::max(minimum.x, std::min(maximum.x, r.w));
      r.h = std::max(minimum.y, std::min(maximum.y, r.h));
    }
  }
  NewRect(r);
  return true;
}

// Serves position_origin and child_origin alike. An axis takes a number or one of three words: the
// near edge is stored as 0, the centre and the far edge as the special values kOriginCenter and
// kOriginFar. Both axes are gathered in a local, so a fault in the second does not leave half an
// origin behind.
bool CInstrument::ReadOrigin(DWORD high, char* err, TPoint& origin) {
  if (!ReadEqu(high, err)) return false;
  auto part = [&](INT& out, const char* nearWord, const char* centreWord, const char* farWord, auto& message) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    DWORD ref = kLiteralConst;
    // The number was only looked at, so ReadInteger still finds it. A matching word is taken by
    // the read at the end of the lambda.
    if (t.Kind == vtape::tkNumber) return ReadInteger(high, err, false, out, ref);
    if (Is(t, nearWord))
      out = 0;
    else if (Is(t, centreWord))
      out = kOriginCenter;
    else if (Is(t, farWord))
      out = kOriginFar;
    else
      return KeywordFail(high, err, message);
    return ReadToken(high, err, t, false);
  };
  TPoint o;
  if (!part(o.x, "left", "center_x", "right", qk_err_::_Expected_origin_x) || !ReadComma(high, err) ||
      !part(o.y, "top", "center_y", "bottom", qk_err_::_Expected_origin_y) || !ReadSemicolon(high, err))
    return false;
  origin = o;
  // The origin is stored before this call, so GetRect and NewRect both work with the new one, and
  // the rectangle is set again without a new position entry.
  NewRect(GetRect(false));
  return true;
}

// The first word may name either axis, the one behind the comma only the vertical: "left, top"
// sets gvLeft and gvTop, "top" alone is accepted, "top, left" is refused. The word "none" adds no
// bit.
bool CInstrument::ReadEquGravity(DWORD high, char* err) {
  char word[kWordHigh + 1] = "";
  if (!ReadEqu(high, err) || !ReadIdentifier(high, err, kWordHigh, word)) return RecoverToSemicolon(high, err);
  const std::string_view w(word);
  if (w == "left")
    Gravity |= gvLeft;
  else if (w == "right")
    Gravity |= gvRight;
  else if (w == "center_x")
    Gravity |= gvCenterX;
  else if (w == "top")
    Gravity |= gvTop;
  else if (w == "bottom")
    Gravity |= gvBottom;
  else if (w == "center_y")
    Gravity |= gvCenterY;
  else if (w != "none") {
    KeywordFail(high, err, qk_err_::_Expected_any_gravity_keyword);
    return RecoverToSemicolon(high, err);
  }
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
  if (t.Kind == vtape::tkComma) {
    ReadToken(high, err, t, false);
    // This overwrites the buffer that w looks into, so w must not be used from here on.
    if (!ReadIdentifier(high, err, kWordHigh, word)) return RecoverToSemicolon(high, err);
    const std::string_view v(word);
    if (v == "top")
      Gravity |= gvTop;
    else if (v == "bottom")
      Gravity |= gvBottom;
    else if (v == "center_y")
      Gravity |= gvCenterY;
    else if (v != "none") {
      KeywordFail(high, err, qk_err_::_Expected_vertical_gravity_keyword);
      return RecoverToSemicolon(high, err);
    }
  }
  return ReadSemicolon(high, err) || RecoverToSemicolon(high, err);
}

// Starts with all options on and lets the listed words take theirs away, so the entry replaces an
// earlier one instead of adding to it: "move, zoom" clears woMove and woZoom, and an empty list,
// "= ;", leaves everything on.
bool CInstrument::ReadEquWinDisable(DWORD high, char* err) {
  WinOptions = kAllWinOptions;
  if (!ReadEqu(high, err)) return RecoverToSemicolon(high, err);
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return RecoverToSemicolon(high, err);
  if (t.Kind == vtape::tkSemicolon) return ReadToken(high, err, t, false);
  for (;;) {
    // Noted before the word is taken, so that the error for an unknown keyword points at the word
    // and not behind it.
    const INT at = INT(GetCurrentTapeReaderOffset());
    if (!ReadToken(high, err, t, false)) return RecoverToSemicolon(high, err);
    if (t.Kind != vtape::tkIdentifier) {
      KeywordFail(high, err, qk_err_::_Expected_identifier);
      return RecoverToSemicolon(high, err);
    }
    // The word "winlist" is accepted without effect, "lower" with a warning. An unknown word is
    // recorded and the list read on, so several wrong words are reported in one pass.
    if (Is(t, "move"))
      WinOptions &= ~woMove;
    else if (Is(t, "zoom"))
      WinOptions &= ~woZoom;
    else if (Is(t, "maximize"))
      WinOptions &= ~woMaximize;
    else if (Is(t, "minimize"))
      WinOptions &= ~woMinimize;
    else if (Is(t, "lower"))
      AddCompileWarning(qk_err::High(qk_vinst_::_Option_lower_obsolete), qk_vinst_::_Option_lower_obsolete);
    else if (!Is(t, "winlist"))
      AddCompileError(at, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
    if (!ReadToken(high, err, t, false)) return RecoverToSemicolon(high, err);
    if (t.Kind == vtape::tkSemicolon) return true;
    // A comma leads back to the top of the loop, where another identifier has to follow; "move, ;"
    // fails there.
    if (t.Kind != vtape::tkComma) {
      KeywordFail(high, err, qk_err_::_Expected_comma_or_semicolon);
      return RecoverToSemicolon(high, err);
    }
  }
}

bool CInstrument::ReadEquDriverException(DWORD high, char* err) {
  char name[qk_expr::kSearchNameHigh + 1] = "";
  if (!ReadEqu(high, err) || !ReadIdentifier(high, err, sizeof name - 1, name) || !ReadSemicolon(high, err))
    return RecoverToSemicolon(high, err);
  qk_expr::CIdTreeElem* found = nullptr;
  qk_data::CDriversTreeElem* driver = nullptr;
  // Without a compiler there is nothing to search in; driver then stays null and the name is
  // reported as unknown.
  if (PCompiler &&
      PCompiler->SearchIdOfKind(qk_expr::ssGlobalTree, 0, kDriverKind, 0, 0, rtbase::StrLength(sizeof name - 1, name),
                                name, found))
    driver = dynamic_cast<qk_data::CDriversTreeElem*>(found);
  if (driver != nullptr) {
    // A ready instrument of a compile without errors so far receives the
    // driver's exceptions.
    PDriverException = driver;
    // PCompiler needs no null test here, because driver can only have been set through it.
    if (driver->PCommunicator != nullptr && (StateFlags & sfReady) && PCompiler->GetErrorCount() == 0)
      driver->PCommunicator->RegisterExceptionInstrument(DWORD(RuntimeIndex));
  } else {
    // The entry has been read up to its semicolon by now, so an unknown name needs no recovery and
    // the section goes on.
    AddCompileError(-1, qk_err::High(qk_vinst_::_Unknown_driver), qk_vinst_::_Unknown_driver);
  }
  return true;
}

bool CInstrument::ReadClipboardRoot(DWORD high, char* err) {
  BYTE value = 0;
  DWORD ref = kLiteralConst;
  if (!ReadEqu(high, err) || !ReadBoolean(high, err, false, value, ref) || !ReadSemicolon(high, err)) return false;
  // Both directions are written, so a later entry can take back an earlier one.
  if (value)
    OptionFlags |= ofClipboardRoot;
  else
    OptionFlags &= ~ofClipboardRoot;
  return true;
}

// Keeps the expression and, for a ready instrument, also evaluates it at once. Only a false result
// acts, through SetDisable(true); a true one changes nothing.
bool CInstrument::ReadVisibility(DWORD high, char* err) {
  const DWORD errors = PCompiler ? PCompiler->GetErrorCount() : 0;
  FreeExpression(VisibilityExpr);
  if (!ReadEquExpression(high, err, VisibilityExpr, kBooleanType)) return false;
  // A missing tree or a raised error count means there is nothing fit to examine, yet the entry
  // counts as read and the section continues.
  if (!VisibilityExpr || !PCompiler || PCompiler->GetErrorCount() != errors) return true;
  DWORD info = 0;
  PCompiler->GetExpressionInfo(VisibilityExpr, info, nullptr);
  // An information bit outside the mask means that the expression uses more than plain data. Its
  // value is then not taken now; the tree is kept and the warning tells the user.
  if (info & ~kPlainDataInfo) {
    AddCompileWarning(qk_err::High(qk_vinst_::_Visibility_not_evaluated_at_start),
                      qk_vinst_::_Visibility_not_evaluated_at_start);
  } else if (StateFlags & sfReady) {
    qk_def::TValue v{};
    EvaluateExpression(VisibilityExpr, kBooleanType, v);
    if (v.Type == qk_def::vtBoolean && !v.Boolean) SetDisable(true);
    qk_def::DoneValue(&v);
  }
  return true;
}

// Loops over the entries until a read fails. The result is true only if that happened because the
// protected end was reached; the other ways out return false. The two callbacks let a class add
// its part: position takes over the position entry, and entry gets the words that are no system
// keywords.
bool CInstrument::ReadSectionEntries(DWORD high, char* err, const std::function<bool()>& position,
                                     const std::function<bool(const char* word)>& entry) {
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) {
      // The section's closing word ends it; anything else is a fault.
      return PCompiler != nullptr && PCompiler->ProtectedEndReached;
    }
    if (t.Kind != vtape::tkIdentifier) {
      rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
      return false;
    }
    char word[kSectionWordHigh + 1] = "";
    // Takes the keyword off the tape, so the readers and callbacks start right behind it, the Equ
    // readers at their "=".
    if (!ReadIdentifier(high, err, kSectionWordHigh, word)) return false;
    DWORD id = 0;
    bool done;
    // Has to be tested before IsSystemKeyword, which would claim the position entry for the shared
    // reader. An empty function passes the word on to the system keywords.
    if (position && std::strcmp(word, qk_keyw::kwPOSITION) == 0)
      done = position();
    else if (IsSystemKeyword(kSectionWordHigh, word, id))
      done = ReadSystemKeyword(high, err, id);
    else
      done = entry(word);
    if (!done) return false;
  }
}

// Expects an id set by IsSystemKeyword, with the keyword itself already taken. The reader's result
// is passed on unchanged, and a false ends the section.
bool CInstrument::ReadSystemKeyword(DWORD high, char* err, DWORD id) {
  switch (id) {
    case skOwner:
      return ReadEquOwner(high, err);
    case skTimer:
      return ReadEquTimer(high, err);
    case skGroupedIn:
      // Created with the first grouped_in entry; a further one is read into the same object.
      if (!PGroups) PGroups = new CGroupInfo;
      return ReadEqu(high, err) && PGroups->FromTokens(high, err, this) && ReadSemicolon(high, err);
    case skRem:
      return ReadEquRem(high, err);
    case skBubble:
      return ReadEquBubble(high, err);
    case skAccess:
      return ReadEquAccessLevel(high, err);
    case skTabSelect:
      return ReadEquTabSelect(high, err);
    case skSendSameData:
      return ReadEquSendSameData(high, err);
    case skStartupOptions:
      return ReadStartupOptions(high, err);
    case skWindow:
      return ReadWindow(high, err);
    case skWinTitle:
      return ReadEquWinTitle(high, err);
    case skPosition:
      return ReadPositionEntry(high, err);
    case skPositionOrigin:
      return ReadOrigin(high, err, PositionOrigin);
    case skChildOrigin:
      return ReadOrigin(high, err, ChildOrigin);
    case skGravity:
      return ReadEquGravity(high, err);
    case skWinDisable:
      return ReadEquWinDisable(high, err);
    case skDriverException:
      return ReadEquDriverException(high, err);
    case skClipboardRoot:
      return ReadClipboardRoot(high, err);
    case skAscend:
      // The old tree is released before the reading stores a new pointer in its place; a repeated
      // entry would otherwise lose it. The same holds for descend, select and visibility.
      FreeExpression(AscendExpr);
      return ReadEquExpression(high, err, AscendExpr, kBooleanType);
    case skDescend:
      FreeExpression(DescendExpr);
      return ReadEquExpression(high, err, DescendExpr, kBooleanType);
    case skSelect:
      FreeExpression(SelectExpr);
      return ReadEquExpression(high, err, SelectExpr, kBooleanType);
    case skVisibility:
      return ReadVisibility(high, err);
    case skProcedure:
      return ReadProcedure(high, err);
    case skConst:
      return ReadConst(high, err);
    case skVar:
      return ReadVar(high, err);
    case skStatic:
      return ReadStatic(high, err);
    default:
      KeywordFail(high, err, qk_err_::_Unknown_keyword);
      return RecoverToSemicolon(high, err);
  }
}

// Skips forward after a fault and records err as a compile error. True means reading can go on:
// behind a semicolon (atSemicolon set), in front of the keyword, which is left unread, or at the
// protected end. False means the tape itself could not be read, and err then holds the message of
// that failure.
bool RecoverToKeyword(CInstrument* instrument, DWORD keywordHigh, const char* keyword, DWORD high, char* err,
                      bool& atSemicolon) {
  atSemicolon = false;
  // Taken before anything is skipped, so that the error points to where the fault was noticed and
  // not to where reading resumes.
  const INT position = INT(instrument->GetCurrentTapeReaderOffset());
  const std::string_view word(keyword, rtbase::StrLength(keywordHigh, keyword));
  // Messages from the skipping reads go here, so err keeps the text of the first fault until it
  // has been recorded.
  char text[kErrorTextHigh + 1];
  for (;;) {
    vtape::TToken t;
    if (!instrument->ReadToken(sizeof text - 1, text, t, true)) break;
    if (Is(t, word)) {
      instrument->AddCompileError(position, high, err);
      return true;
    }
    if (!instrument->ReadToken(sizeof text - 1, text, t, false)) {
      instrument->AddCompileError(position, high, err);
      rtbase::StrAssign(high, err, sizeof text - 1, text);
      return false;
    }
    if (t.Kind == vtape::tkSemicolon) {
      instrument->AddCompileError(position, high, err);
      atSemicolon = true;
      return true;
    }
  }
  // Reached when looking ahead failed, either at the protected end or through a fault in reading.
  // The first fault is recorded in both cases before the two are told apart.
  instrument->AddCompileError(position, high, err);
  if (instrument->PCompiler && instrument->PCompiler->ProtectedEndReached) return true;
  rtbase::StrAssign(high, err, sizeof text - 1, text);
  return false;
}

}  // namespace qk_vinst
