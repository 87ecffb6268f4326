// Check values of the table's passwords and the two password boxes (the
// prompt and the edit-password check) with their entry functions.
#include "dv_grid/locks.h"

#include <algorithm>
#include <cstring>

#include "dv_grid/texts.h"
#include "utilkit/cipher.h"
#include "utilkit/random.h"
#include "views/vcore.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmsg.h"

namespace sw_dlg {

namespace {

// Turns passwords into check values and runs the modal boxes that ask for, verify and set them. A
// date and a time code seed a 16-byte key, and the MAC of the password under that key is the check
// value, which a record holds next to the password's length. The lock boxes edit their own copy of
// a record, and the entry functions write it back to the caller's after OK. Without a screen the
// input comes from the dialog script, but it passes through the same acceptance code as typed
// input.
constexpr std::uint32_t kKeyBytes = 16;
constexpr std::uint32_t kStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
constexpr std::int32_t kFieldH = 20;
constexpr std::int32_t kButtonH = 24;
// The prompt's layout.
constexpr std::int32_t kPromptW = 345, kPromptH = 70;
constexpr std::int32_t kFieldX = 90, kFieldW = 185, kLabelX = 5;
// The prompt's width follows from the button column: 280 + 60 + 5 of margin = 345. A wider button
// needs a wider kPromptW.
constexpr std::int32_t kButtonX = 280, kPromptButtonW = 60;
constexpr std::int32_t kOkY = 10, kCancelY = 40, kReadOnlyY = 70;
constexpr std::int32_t kRowTwoFields = 5, kRowOneField = 25, kRowStep = 25;
// The check box's layout.
constexpr std::int32_t kCheckExtraW = 285, kCheckH = 100, kCheckButtonPad = 10;
// The lock boxes' layout.
constexpr std::int32_t kLockW = 470, kLockFileH = 210, kLockLayerH = 140;
constexpr std::int32_t kLockFieldX = 150, kLockFieldW = 225, kLockLabelW = 140, kLockRow = 25;
// The lock boxes add up the same way: 385 + 80 + 5 = 470, which is kLockW.
constexpr std::int32_t kLockButtonX = 385, kLockButtonW = 80, kLockOkY = 10;
constexpr std::int32_t kLockEncryptY = 55, kLockEncryptW = 225, kLockEncryptHot = 1;
constexpr std::int32_t kFileWarningY = 140, kLayerWarningY = 70, kWarningLineW = 360;
// The access keys of the lock boxes' labels (the field follows its label).
constexpr std::int32_t kOpenHot = 10, kOpenConfirmHot = 20, kEditHot = 6, kEditConfirmHot = 21;

// The first 31 characters of a password.
std::string Counted(const char* password) {
  return std::string(password ? password : "", password ? strnlen(password, kPasswordChars) : 0);
}

// The same date and time code seed the generator in the same way and give the same 16 bytes again,
// so a record needs to hold the stamp but not the key. The date is packed into one number: 5 March
// 2024 becomes 2024 * 65536 + 3 * 256 + 5 = 132645637. The fraction of the day is read and
// ignored.
void Key(double stampDate, std::uint32_t timeCode, std::uint8_t (&key)[kKeyBytes]) {
  std::int32_t year = 0, month = 0, day = 0;
  double fraction = 0;
  vdate::JDToDate(stampDate, year, month, day, fraction);
  const std::uint32_t state = std::uint32_t(year) * 65536u + std::uint32_t(month) * 256u + std::uint32_t(day);
  // Taken before the generator is reseeded and held to the end of the function, so it spans every
  // draw below.
  utilkit::CRandomGuard guard;
  // The largest time code Stamp makes is 23 * 2000 + 59 * 100 + 59 + 99 = 52058, so the 16-bit
  // mask takes nothing away from it.
  utilkit::RandomSetState(state, static_cast<std::uint16_t>(timeCode & 0xFFFF));
  // Sixteen key bytes take thirty-two draws. Without the discarded ones every byte after the first
  // would change, and check values already stored would no longer match.
  for (std::uint32_t i = 0; i < kKeyBytes; ++i) {
    key[i] = static_cast<std::uint8_t>(utilkit::RandomByte());
    utilkit::RandomByte();  // every second byte is drawn and not used
  }
}

void Warn(view::CEventHandler* owner, const char* line1, const char* line2) {
  vdlg::DoMessageBox(owner, dv_grid_::_Warning, line1, line2, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

vcont::CEditBox* Field(vwin::CWindow& w, vcont::CStaticText& text, vcont::CEditBox& box, std::int32_t y,
                       const char* label) {
  // The label ends 2 units before the field: 5 + (90 - 5 - 2) = 88. It sits 2 lower than the box
  // so that the two texts line up.
  text.Init(vcore::TRect{kLabelX, y + 2, kFieldX - kLabelX - 2, kFieldH}, label);
  w.Register(&text);
  box.Init(vcore::TRect{kFieldX, y, kFieldW, kFieldH}, kPromptHigh, "");
  box.SetOptions(vcont::eoPassword);
  w.Register(&box);
  return &box;
}

vcont::CEditBox* LockField(vwin::CWindow& w, vcont::CStaticText& text, vcont::CEditBox& box, std::int32_t y,
                           const char* label, std::int32_t hot) {
  text.Init(vcore::TRect{kLabelX, y + 2, kLockLabelW, kFieldH}, label);
  // The label carries the access key for the box below, so the pair has to be registered in this
  // order, label first.
  text.SetHotPos(hot);
  w.Register(&text);
  box.Init(vcore::TRect{kLockFieldX, y, kLockFieldW, kFieldH}, kLockHigh, "");
  box.SetOptions(vcont::eoPassword);
  w.Register(&box);
  return &box;
}

void Warning(vwin::CWindow& w, vcont::CStaticText (&lines)[4], std::int32_t y) {
  for (int i = 0; i < 4; ++i) {
    lines[i].Init(vcore::TRect{10, y + i * kFieldH, kWarningLineW, kFieldH}, dv_grid_::_LockWarning[i]);
    w.Register(&lines[i]);
  }
}

// OK and Cancel of the lock boxes.
void LockButtons(vwin::CWindow& w, vcont::CButton (&b)[2]) {
  b[0].Init(vcore::TRect{kLockButtonX, kLockOkY, kLockButtonW, kButtonH}, vmsg_::_OK, vcore::cmOK, true);
  w.Register(&b[0]);
  b[1].Init(vcore::TRect{kLockButtonX, kLockOkY + kButtonH + 20, kLockButtonW, kButtonH}, vmsg_::_Cancel,
            vcore::cmCancel, false);
  w.Register(&b[1]);
}

// The date and time of locking: a Julian date at noon and the time code.
void Stamp(double& date, std::uint32_t& timeCode) {
  std::int32_t y = 0, m = 0, d = 0, wd = 0, h = 0, mi = 0, sec = 0, ms = 0;
  vcore::GetDate(y, m, d, wd);
  vcore::GetTime(h, mi, sec, ms);
  // Key takes the year, month and day back out of this value, so the half day doesn't affect the
  // key.
  date = vdate::DateToJD(y, m, d, 0.5);
  // 14:30:05.250 gives 14 * 2000 + 30 * 100 + 5 + 25 = 31030.
  timeCode = std::uint32_t(h * 2000 + mi * 100 + sec + ms / 10);
}

// A password field and its confirmation into a length, a check value and
// (when given) the text; FALSE when the two differ.
bool TakePassword(const vcont::CEditBox& field, const vcont::CEditBox& confirm, std::uint32_t kind, double date,
                  std::uint32_t time, std::uint32_t& length, std::uint32_t& check, char* text, std::size_t room) {
  const std::string& typed = field.Text();
  // An empty field means no password. Only the length is set here; check and text keep what the
  // caller put in them, which is why callers load check with the stored value first.
  if (typed.empty()) {
    length = 0;
    return true;
  }
  // The whole texts are compared although 31 characters count, so a difference in the 32nd still
  // fails the confirmation.
  if (typed != confirm.Text()) return false;
  const std::string counted = Counted(typed.c_str());
  std::uint32_t value = 0;
  CheckValue(kind, date, time, counted.c_str(), value);
  length = std::uint32_t(counted.size());
  check = value;
  // The layer lock passes a null text with a room of 0. The test keeps room - 1 from being worked
  // out then, as it would wrap round to a huge size.
  if (text) {
    // Clearing the whole area first removes the tail of a longer earlier password and also
    // supplies the terminator, since at most room - 1 characters are copied.
    Wipe(text, room);
    std::memcpy(text, counted.data(), std::min(counted.size(), room - 1));
  }
  return true;
}

void Button(vwin::CWindow& w, vcont::CButton& b, std::int32_t y, std::int32_t width, const char* text,
            std::uint32_t command, bool isDefault) {
  b.Init(vcore::TRect{kButtonX, y, width, kButtonH}, text, command, isDefault);
  w.Register(&b);
}

// Headless: the next secret line of the dialog script; FALSE for none or
// "cancel".
bool ScriptedField(const char* question, vcont::CEditBox* box, std::string& typed) {
  // The caller reuses one string for several questions, so the previous secret is overwritten
  // before the next is read.
  Wipe(typed);
  // The cancel word is tested before the box gets the text, so a script can't enter a password
  // spelled the same way.
  if (!vdlg::ScriptedSecret(question, typed) || typed == vdlg::kCancelAnswer) return false;
  box->SetText(typed.c_str());
  return true;
}

// Headless: the script's lines into the fields (and the tick), in order;
// FALSE for a missing line or "cancel".
bool ScriptedFields(std::initializer_list<std::pair<const char*, vcont::CEditBox*>> fields) {
  std::string typed;
  for (const auto& [question, box] : fields)
    if (!ScriptedField(question, box, typed)) {
      // Fields filled before the failure keep their text; the box's destructor overwrites it.
      Wipe(typed);
      return false;
    }
  Wipe(typed);
  return true;
}


}  // namespace

// The kinds whose code the library computes (none for 3, 6 and 8).
bool HasCheckCode(std::uint32_t kind) {
  return kind >= utilkit::kCipherKindFirst && kind <= utilkit::kCipherKindLast && kind != 3 && kind != 6 &&
         kind != 8;
}

// The volatile pointer forces each write. A plain memset on a buffer that isn't read again may be
// dropped by the compiler as having no effect.
void Wipe(char* p, std::size_t n) {
  volatile char* v = p;
  for (std::size_t i = 0; i < n; ++i) v[i] = 0;
}

// The characters are overwritten before clear(), which by itself need not touch the old storage.
void Wipe(std::string& s) {
  Wipe(s.data(), s.size());
  s.clear();
}

// Gives FALSE and a value of 0 for a kind without a check code. A null password counts as an empty
// one. Since the MAC covers the first 31 characters, two longer passwords that share them have the
// same check value.
bool CheckValue(std::uint32_t checkKind, double stampDate, std::uint32_t timeCode, const char* password,
                std::uint32_t& value) {
  value = 0;
  if (!HasCheckCode(checkKind)) return false;
  std::uint8_t key[kKeyBytes];
  Key(stampDate, timeCode, key);
  std::string p = Counted(password);
  value = utilkit::CipherMac(checkKind, p.data(), std::uint32_t(p.size()), kKeyBytes, key, 0, nullptr);
  // The copy of the password and the key are both overwritten before their storage is given up.
  Wipe(p);
  Wipe(reinterpret_cast<char*>(key), sizeof key);
  return true;
}

// The length is that of the counted characters, so a password of 40 has to be stored with length
// 31. CheckValue's own result is tested as well: for a kind without a code it leaves value at 0,
// which would otherwise equal a stored 0.
bool PasswordMatches(std::uint32_t checkKind, double stampDate, std::uint32_t timeCode, const char* password,
                     std::uint32_t length, std::uint32_t check) {
  std::uint32_t value = 0;
  return Counted(password).size() == length && CheckValue(checkKind, stampDate, timeCode, password, value) &&
         value == check;
}

// --- The prompt -----------------------------------------------------------------------------------

CGetPssw::CGetPssw() = default;

// The typed texts are overwritten, not only dropped.
CGetPssw::~CGetPssw() {
  // Text() returns a reference to the box's own string. The const_cast lets Wipe reach that
  // storage and not a copy.
  for (vcont::CEditBox& f : fields_) Wipe(const_cast<std::string&>(f.Text()));
}

// Mode 1 adds the confirmation field; other values give a single field. The buffer may be null;
// otherwise it needs high + 1 bytes and must stay valid until Exec returns, because Accept writes
// to it. It is zeroed here, so a cancelled prompt leaves an empty string.
void CGetPssw::Init(std::uint32_t mode, const char* title, std::uint32_t high, char* buffer) {
  mode_ = mode;
  high_ = high;
  buffer_ = buffer;
  if (buffer_) std::memset(buffer_, 0, high_ + 1);
  vwin::CWindow::Init(vcore::TRect{0, 0, kPromptW, kPromptH}, kStyle, title);
  // Two fields stand at 5 and 30, a single one between them at 25.
  const std::int32_t y = mode_ == 1 ? kRowTwoFields : kRowOneField;
  Password = Field(*this, labels_[0], fields_[0], y, dv_grid_::_PsswLabel);
  if (mode_ == 1) Confirm = Field(*this, labels_[1], fields_[1], y + kRowStep, dv_grid_::_PsswConfirm);
  Button(*this, buttons_[0], kOkY, kPromptButtonW, vmsg_::_OK, vcore::cmOK, true);
  Button(*this, buttons_[1], kCancelY, kPromptButtonW, vmsg_::_Cancel, vcore::cmCancel, false);
  Password->Select();
}

// OK and Cancel end the modal run with their command code, which Exec then acts on. Other events
// go to the base window.
void CGetPssw::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & vcore::evAnyCommand)) {
    // Closing the window is turned into Cancel before the test below, so it ends the run by the
    // same path.
    if (event->Code == vcore::cmClose) event->Code = vcore::cmCancel;
    if (event->Code == vcore::cmOK || event->Code == vcore::cmCancel) {
      // The code is copied out before the event is stopped, so the result doesn't depend on what
      // the event still holds afterwards.
      const std::uint32_t code = event->Code;
      StopEvent(event);
      view::EndModalRun(this, code);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Called by Exec after OK. FALSE makes Exec run the box again, with the confirmation selected for
// retyping.
bool CGetPssw::Accept() {
  if (mode_ == 1 && Password->Text() != Confirm->Text()) {
    Warn(this, dv_grid_::_OpenNotConfirmed, nullptr);
    Confirm->Select();
    return false;
  }
  if (buffer_) {
    // A text longer than high is cut. With high = 80 the terminator lands at index 80 at the
    // latest, the last byte of a buffer of high + 1.
    const std::size_t n = std::min<std::size_t>(Password->Text().size(), high_);
    std::memcpy(buffer_, Password->Text().data(), n);
    buffer_[n] = 0;
  }
  return true;
}

// Repeats until the input is accepted or the run ends with something other than OK, and returns
// cmOK or cmCancel, nothing else.
std::uint32_t CGetPssw::Exec() {
  for (;;) {
    std::uint32_t r = vcore::cmCancel;
    // After a failed confirmation the loop goes on to the script's next lines. When they run out,
    // ScriptedField returns FALSE and the loop ends as cancelled.
    if (view::IsHeadless()) {
      std::string typed;
      bool ok = ScriptedField(dv_grid_::_PsswLabel, Password, typed);
      // Init creates Confirm in mode 1, so only then does the script need a second line.
      if (ok && Confirm) ok = ScriptedField(dv_grid_::_PsswConfirm, Confirm, typed);
      Wipe(typed);
      if (ok) r = vcore::cmOK;
    } else {
      r = vwin::CWindow::Exec();
    }
    if (r != vcore::cmOK) return vcore::cmCancel;
    if (Accept()) return vcore::cmOK;
  }
}

// --- The check ------------------------------------------------------------------------------------

CCheckPssw::CCheckPssw() = default;

CCheckPssw::~CCheckPssw() { Wipe(const_cast<std::string&>(field_.Text())); }

// Keeps the stored length, check value and stamp for Accept. The result pointer may be null;
// otherwise it must stay valid until Exec has returned, as Exec writes the outcome through it.
void CCheckPssw::Init(const char* title, bool offerReadOnly, std::uint32_t checkKind, double stampDate,
                      std::uint32_t timeCode, std::uint32_t check, std::uint32_t length, std::uint32_t* result) {
  readOnly_ = offerReadOnly;
  kind_ = checkKind;
  date_ = stampDate;
  time_ = timeCode;
  check_ = check;
  length_ = length;
  result_ = result;
  const vgr::HFONT font = vgr::GetGCFont();
  auto width = [&](const char* t) { return vgr::GetTextW2(font, std::uint32_t(std::strlen(t)), t); };
  // The buttons share one width, that of the widest caption plus 10. The read-only caption counts
  // only when that button is offered.
  std::int32_t w = std::max(width(vmsg_::_OK), width(vmsg_::_Cancel));
  if (readOnly_) w = std::max(w, width(dv_grid_::_ReadOnlyButton));
  w += kCheckButtonPad;
  // The extra 285 is the buttons' left edge at 280 plus a margin of 5. A widest caption of 60
  // gives w = 70 and a window 355 wide.
  vwin::CWindow::Init(vcore::TRect{0, 0, w + kCheckExtraW, kCheckH}, kStyle, title);
  Password = Field(*this, label_, field_, kRowOneField, dv_grid_::_PsswLabel);
  Button(*this, buttons_[0], kOkY, w, vmsg_::_OK, vcore::cmOK, true);
  Button(*this, buttons_[1], kCancelY, w, vmsg_::_Cancel, vcore::cmCancel, false);
  if (readOnly_) Button(*this, buttons_[2], kReadOnlyY, w, dv_grid_::_ReadOnlyButton, cmReadOnly, false);
  Password->Select();
}

// Works like the prompt's handler, with the read-only command as a third way to end the run.
void CCheckPssw::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & vcore::evAnyCommand)) {
    if (event->Code == vcore::cmClose) event->Code = vcore::cmCancel;
    if (event->Code == vcore::cmOK || event->Code == vcore::cmCancel || event->Code == cmReadOnly) {
      const std::uint32_t code = event->Code;
      StopEvent(event);
      view::EndModalRun(this, code);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// On a mismatch the field is emptied and selected, and FALSE sends Exec round again.
bool CCheckPssw::Accept() {
  if (PasswordMatches(kind_, date_, time_, Password->Text().c_str(), length_, check_)) return true;
  Warn(this, dv_grid_::_WrongPssw1, dv_grid_::_WrongPssw2);
  Password->SetText("");
  Password->Select();
  return false;
}

// Each way out sets *result before returning: psReadOnly, psCancelled or psOk. A wrong password
// isn't an outcome; it only repeats the loop.
std::uint32_t CCheckPssw::Exec() {
  for (;;) {
    std::uint32_t r = vcore::cmCancel;
    if (view::IsHeadless()) {
      std::string typed;
      // A script line equal to the read-only button's caption stands for pressing it, provided the
      // button is offered. Otherwise the line is tried as a password.
      if (ScriptedField(dv_grid_::_PsswLabel, Password, typed))
        r = readOnly_ && typed == dv_grid_::_ReadOnlyButton ? cmReadOnly : vcore::cmOK;
      Wipe(typed);
    } else {
      r = vwin::CWindow::Exec();
    }
    // This path skips Accept, so no password is compared. The separate code lets the caller tell
    // it from a match.
    if (r == cmReadOnly) {
      if (result_) *result_ = psReadOnly;
      return r;
    }
    if (r != vcore::cmOK) {
      if (result_) *result_ = psCancelled;
      return vcore::cmCancel;
    }
    if (Accept()) {
      if (result_) *result_ = psOk;
      return r;
    }
  }
}

// --- Layer lock records ---------------------------------------------------------------------------

}  // namespace sw_dlg

namespace gr_dta {

namespace {
// Copies bytes because the packed fields need not be aligned: an entry's length begins at its byte
// 1, where a read through a typed pointer could be undefined.
template <class T>
void Get(const std::uint8_t* p, T& v) {
  std::memcpy(&v, p, sizeof v);
}
template <class T>
void Set(std::uint8_t* p, const T& v) {
  std::memcpy(p, &v, sizeof v);
}
}  // namespace

// The date is at byte 0, the time code at 8 and the check kind at 12. After the head come 64
// entries, each with its flag at byte 0, length at 1 and check value at 5. The caller must supply
// kLayerLockHead + 64 * kLayerLockEntry bytes; numbers are in the machine's own byte order.
void ReadLayerLock(const std::uint8_t* bytes, TLayerLock& lock) {
  Get(bytes, lock.stampDate);
  Get(bytes + 8, lock.timeCode);
  Get(bytes + 12, lock.checkKind);
  for (std::uint32_t n = 0; n < 64; ++n) {
    const std::uint8_t* e = bytes + kLayerLockHead + n * kLayerLockEntry;
    lock.layers[n].locked = e[0];
    Get(e + 1, lock.layers[n].length);
    Get(e + 5, lock.layers[n].check);
  }
}

// The offsets have to stay equal to those in ReadLayerLock, or records already stored would be
// read wrongly.
void WriteLayerLock(const TLayerLock& lock, std::uint8_t* bytes) {
  Set(bytes, lock.stampDate);
  Set(bytes + 8, lock.timeCode);
  Set(bytes + 12, lock.checkKind);
  for (std::uint32_t n = 0; n < 64; ++n) {
    std::uint8_t* e = bytes + kLayerLockHead + n * kLayerLockEntry;
    e[0] = lock.layers[n].locked;
    Set(e + 1, lock.layers[n].length);
    Set(e + 5, lock.layers[n].check);
  }
}

// A layer locked with length 0 doesn't count, since DoUnLockLayer releases it without asking.
bool AnyLayerPassword(const TLayerLock& lock) {
  for (const TLayerLockEntry& e : lock.layers)
    if (e.locked && e.length != 0) return true;
  return false;
}

// With a kind that has no check code, CheckValue fails and DoUnLockLayer would turn down every
// password, so such a kind is replaced by the default. A kind that has one is kept, because
// existing check values depend on it.
void EnsureCheckKind(TLayerLock& lock) {
  if (!sw_dlg::HasCheckCode(lock.checkKind)) lock.checkKind = kCheckKindDefault;
}

}  // namespace gr_dta

namespace sw_dlg {

// --- The file lock --------------------------------------------------------------------------------

CLockFile::CLockFile() = default;

// The header copy holds both passwords as text. DoLockFile copies them to the caller before this
// destructor runs.
CLockFile::~CLockFile() {
  for (vcont::CEditBox& f : fields_) Wipe(const_cast<std::string&>(f.Text()));
  Wipe(Header.openPassword, sizeof Header.openPassword);
  Wipe(Header.editPassword, sizeof Header.editPassword);
}

void CLockFile::Init(const gr_dta::TCphHeader& header) {
  // SaveChanges works on this copy, so a cancelled box leaves the caller's header as it was.
  std::memcpy(&Header, &header, sizeof Header);
  vwin::CWindow::Init(vcore::TRect{0, 0, kLockW, kLockFileH}, kStyle, dv_grid_::_LockFileT);
  LockField(*this, labels_[0], fields_[0], 5, dv_grid_::_OpenPsswL, kOpenHot);
  LockField(*this, labels_[1], fields_[1], 5 + kLockRow, dv_grid_::_OpenConfirmL, kOpenConfirmHot);
  // The tick takes the third row, 5 + 2 * 25 = 55, and the edit password's fields go on at 80 and
  // 105.
  encrypt_.Init(vcore::TRect{kLabelX, kLockEncryptY, kLockEncryptW, kFieldH}, dv_grid_::_EncryptL, false);
  encrypt_.SetHotPos(kLockEncryptHot);
  Register(&encrypt_);
  LockField(*this, labels_[2], fields_[2], 5 + 3 * kLockRow, dv_grid_::_EditPsswL, kEditHot);
  LockField(*this, labels_[3], fields_[3], 5 + 4 * kLockRow, dv_grid_::_EditConfirmL, kEditConfirmHot);
  Warning(*this, warning_, kFileWarningY);
  LockButtons(*this, buttons_);
  fields_[0].Select();
}

// Moves the fields into the header copy; FALSE reopens the box at the field to correct. A failed
// try may leave the copy partly changed, but the next pass works through it again and a cancel
// drops it.
bool CLockFile::SaveChanges() {
  gr_dta::TCphHeader& h = Header;
  const bool encrypt = encrypt_.Checked();
  if (fields_[0].Text().empty() && fields_[2].Text().empty() && encrypt == (h.enciphered != 0)) {
    // Confirmed without typing: the whole protection goes.
    h.enciphered = 0;
    h.openLength = 0;
    h.editCheck2 = 0;
    return true;
  }
  // One stamp serves both passwords, because the header has a single date and salt. Both check
  // values must therefore be made again whenever the stamp changes.
  double date = 0;
  std::uint32_t time = 0;
  Stamp(date, time);
  h.passwordDate = date;
  h.passwordSalt = time;
  // Starts from the stored check value, since TakePassword doesn't set it for an empty field.
  std::uint32_t length = 0, check = h.openCheck;
  if (!TakePassword(fields_[0], fields_[1], h.checkKind, date, time, length, check, h.openPassword,
                    sizeof h.openPassword)) {
    Warn(this, dv_grid_::_OpenNotConfirmed, nullptr);
    fields_[0].Select();
    return false;
  }
  h.openLength = length;
  h.openCheck = check;
  h.enciphered = encrypt;
  length = 0;
  check = h.editCheck1;
  if (!TakePassword(fields_[2], fields_[3], h.checkKind, date, time, length, check, h.editPassword,
                    sizeof h.editPassword)) {
    Warn(this, dv_grid_::_EditNotConfirmed, nullptr);
    fields_[2].Select();
    return false;
  }
  // Despite the similar names, editCheck2 holds the edit password's length and editCheck1 its
  // check value.
  h.editCheck2 = length;
  h.editCheck1 = check;
  // Encryption without an open password is refused, and the box stays open at the first field.
  if (h.enciphered && h.openLength == 0) {
    Warn(this, dv_grid_::_NoOpenPssw, nullptr);
    fields_[0].Select();
    return false;
  }
  return true;
}

std::uint32_t CLockFile::Exec() {
  for (;;) {
    std::uint32_t r = vcore::cmCancel;
    if (view::IsHeadless()) {
      std::string tick;
      // The script answers in the window's order: open password, its confirmation, the tick, edit
      // password, its confirmation. A missing line or a cancel at any point cancels the box. The
      // answer "1" sets the tick and other answers clear it.
      if (ScriptedFields({{dv_grid_::_OpenPsswL, &fields_[0]}, {dv_grid_::_OpenConfirmL, &fields_[1]}}) &&
          vdlg::ScriptedAnswer(dv_grid_::_EncryptL, tick) && tick != vdlg::kCancelAnswer &&
          ScriptedFields({{dv_grid_::_EditPsswL, &fields_[2]}, {dv_grid_::_EditConfirmL, &fields_[3]}})) {
        encrypt_.SetChecked(tick == "1");
        r = vcore::cmOK;
      }
    } else {
      r = vwin::CWindow::Exec();
    }
    if (r != vcore::cmOK) return vcore::cmCancel;
    if (SaveChanges()) return r;
  }
}

// --- The layer lock -------------------------------------------------------------------------------

CLockLayer::CLockLayer() = default;

CLockLayer::~CLockLayer() {
  for (vcont::CEditBox& f : fields_) Wipe(const_cast<std::string&>(f.Text()));
}

void CLockLayer::Init(std::uint32_t layer, const gr_dta::TLayerLock& lock) {
  // Keeps layer_ - 1 inside the 64 entries: 0 becomes 1 and 70 becomes 64.
  layer_ = std::clamp<std::uint32_t>(layer, 1, 64);
  Lock = lock;
  vwin::CWindow::Init(vcore::TRect{0, 0, kLockW, kLockLayerH}, kStyle, dv_grid_::_LockLayerT);
  LockField(*this, labels_[0], fields_[0], 5, dv_grid_::_OpenPsswL, kOpenHot);
  LockField(*this, labels_[1], fields_[1], 5 + kLockRow, dv_grid_::_OpenConfirmL, kOpenConfirmHot);
  Warning(*this, warning_, kLayerWarningY);
  LockButtons(*this, buttons_);
  fields_[0].Select();
}

// Changes the entry in the box's copy of the record. The flag set before a failed confirmation
// therefore reaches the caller only if a later OK succeeds.
bool CLockLayer::SaveChanges() {
  gr_dta::TLayerLockEntry& e = Lock.layers[layer_ - 1];
  e.locked = 1;
  if (fields_[0].Text().empty()) {
    // Locked without a password (the check value stays as it was).
    e.length = 0;
    return true;
  }
  // The record's own stamp is used, not a new one. The layers share it, and changing it for one
  // would make the check values of the others unmatchable. The text isn't kept, hence the null and
  // the 0.
  std::uint32_t length = 0, check = e.check;
  if (!TakePassword(fields_[0], fields_[1], Lock.checkKind, Lock.stampDate, Lock.timeCode, length, check, nullptr,
                    0)) {
    Warn(this, dv_grid_::_OpenNotConfirmed, nullptr);
    fields_[0].Select();
    return false;
  }
  e.length = length;
  e.check = check;
  return true;
}

// With cmOK the finished record is in Lock, where DoLockLayer picks it up.
std::uint32_t CLockLayer::Exec() {
  for (;;) {
    std::uint32_t r = vcore::cmCancel;
    if (view::IsHeadless()) {
      if (ScriptedFields({{dv_grid_::_OpenPsswL, &fields_[0]}, {dv_grid_::_OpenConfirmL, &fields_[1]}}))
        r = vcore::cmOK;
    } else {
      r = vwin::CWindow::Exec();
    }
    if (r != vcore::cmOK) return vcore::cmCancel;
    if (SaveChanges()) return r;
  }
}

// --- Entry functions ------------------------------------------------------------------------------

std::uint8_t DoLockFile(view::CNodeView* owner, gr_dta::TCphHeader* header) {
  if (!owner || !header) return 0;
  CLockFile box;
  box.Init(*header);
  const std::uint32_t r = owner->RunModal(&box, view::rmCenterScreen);
  box.Done();
  if (r != vcore::cmOK) return 0;
  // The context stays the caller's: only the stored fields and the texts.
  utilkit::TCipherContext* context = header->context;
  // Has to happen while the box exists, since its destructor wipes the password texts that are
  // copied here.
  std::memcpy(header, &box.Header, sizeof *header);
  header->context = context;
  return 1;
}

// Returns 1 when the layer was locked, and 0 with the caller's record unchanged otherwise. The
// record must arrive with its stamp and check kind filled in, because the box uses them and sets
// neither.
std::uint8_t DoLockLayer(view::CNodeView* owner, std::uint32_t layer, gr_dta::TLayerLock* lock) {
  if (!owner || !lock || layer < 1 || layer > 64) return 0;
  CLockLayer box;
  box.Init(layer, *lock);
  const std::uint32_t r = owner->RunModal(&box, view::rmCenterScreen);
  box.Done();
  if (r != vcore::cmOK) return 0;
  *lock = box.Lock;
  return 1;
}

// Releases a layer locked without a password at once. Otherwise it asks one time; after a cancel
// or a wrong password it returns 0, the record is unchanged, and asking again is up to the caller.
std::uint8_t DoUnLockLayer(view::CNodeView* owner, std::uint32_t layer, gr_dta::TLayerLock* lock) {
  if (!owner || !lock || layer < 1 || layer > 64) return 0;
  gr_dta::TLayerLockEntry& e = lock->layers[layer - 1];
  if (e.length != 0) {
    // Room for the 80 characters requested below and the terminator.
    char typed[81] = {};
    // The title's limit is its last index, not its length: a title of 12 characters passes 11, and
    // DoGetPssw reads up to 11 + 1. Mode 0 asks without a confirmation.
    if (!DoGetPssw(owner, 0, std::uint32_t(std::strlen(dv_grid_::_UnlockLayerT)) - 1, dv_grid_::_UnlockLayerT, 80,
                   typed))
      return 0;
    // Cut to 31 characters as when the password was set, so that the lengths can be compared.
    const std::string counted = Counted(typed);
    Wipe(typed, sizeof typed);
    if (counted.size() != e.length) {
      Warn(owner, dv_grid_::_WrongPssw1, nullptr);
      return 0;
    }
    std::uint32_t value = 0;
    if (!CheckValue(lock->checkKind, lock->stampDate, lock->timeCode, counted.c_str(), value) || value != e.check) {
      Warn(owner, dv_grid_::_WrongPssw1, dv_grid_::_WrongPssw2);
      return 0;
    }
  }
  // Flag, length and check value are reset together, so nothing of the old password stays in the
  // entry.
  e = gr_dta::TLayerLockEntry{};
  return 1;
}


// The buffer is made an empty string before the owner is tested, so the caller can read it after
// any 0 result. Returns 1 only for OK.
std::uint8_t DoGetPssw(view::CNodeView* owner, std::uint32_t mode, std::uint32_t titleHigh, const char* title,
                       std::uint32_t high, char* buffer) {
  if (buffer) buffer[0] = 0;
  if (!owner) return 0;
  // The title need not be terminated; at most titleHigh + 1 characters of it are read.
  const std::string t(title ? title : "", title ? strnlen(title, titleHigh + 1) : 0);
  CGetPssw box;
  box.Init(mode, t.c_str(), high, buffer);
  const std::uint32_t r = owner->RunModal(&box, view::rmCenterScreen);
  box.Done();
  return r == vcore::cmOK;
}

// Returns 1 for read-only as well as for a matching password, so a caller that offers read-only
// must look at *result to tell them apart. The two unnamed parameters are ignored.
std::uint8_t DoCheckPssw(view::CNodeView* owner, std::uint32_t titleHigh, const char* title,
                         std::uint8_t offerReadOnly, std::uint32_t checkKind, double stampDate, std::uint32_t timeCode,
                         std::uint32_t check, std::uint32_t length, std::uint32_t, char*, std::uint32_t* result) {
  // Covers the return for a missing owner, where no box runs to set an outcome.
  if (result) *result = psCancelled;
  if (!owner) return 0;
  const std::string t(title ? title : "", title ? strnlen(title, titleHigh + 1) : 0);
  CCheckPssw box;
  box.Init(t.c_str(), offerReadOnly != 0, checkKind, stampDate, timeCode, check, length, result);
  const std::uint32_t r = owner->RunModal(&box, view::rmCenterScreen);
  box.Done();
  return r == vcore::cmOK || r == cmReadOnly;
}

}  // namespace sw_dlg
