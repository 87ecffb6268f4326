// Passwords of the table document: the check value of a password under a
// key derived from a stored stamp (the same for the file, the layer locks
// and every check); the lock boxes of the file (CLockFile: open and edit
// passwords, the cipher) and of a layer (CLockLayer), the release of a
// layer, the prompt (CGetPssw, once or with a confirmation) and the check
// with its read-only way out (CCheckPssw), with their entry functions.
// The lock boxes work on a copy of the record and write it back only when
// they are accepted.
//
// Only a password's length and check value are stored; the check value is
// a 32-bit code whose key comes from the file itself, so it guards the user
// interface, not the data.
// Ownership: the entry functions make, run and end their boxes; the caller
// owns every buffer. Threads: the GUI thread. Errors: none raised; a check
// kind without a code counts as a wrong password. Headless, each field takes
// the next secret line of the dialog script (vdlg::ScriptedSecret, never
// logged); "cancel" or a missing line cancels, and in the check box the
// line "Jen pro čtení" chooses that button.
#pragma once

#include <cstdint>
#include <string>

#include "dv_grid/gr_dta.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace gr_dta {

// The layer locks of a table (the document record, 592 bytes stored): the
// stamp that keys the layers' check values, the check kind, and per layer
// 1 to 64 the lock, the password's length and its check value.
struct TLayerLockEntry {
  std::uint8_t locked = 0;
  std::uint32_t length = 0;
  std::uint32_t check = 0;
};
struct TLayerLock {
  double stampDate = 0;
  std::uint32_t timeCode = 0;
  std::uint32_t checkKind = 0;
  TLayerLockEntry layers[64];
};
inline constexpr std::uint32_t kLayerLockSize = 592;
inline constexpr std::uint32_t kLayerLockHead = 16;
inline constexpr std::uint32_t kLayerLockEntry = 9;
// The record from and to its stored bytes, field by field.
void ReadLayerLock(const std::uint8_t* bytes, TLayerLock& lock);
void WriteLayerLock(const TLayerLock& lock, std::uint8_t* bytes);
// TRUE when a layer of the record is locked with a password: its check
// value is keyed by the record's stamp and check kind, which must stay.
bool AnyLayerPassword(const TLayerLock& lock);
// A record whose check kind gives no code (a new document's record holds
// 0) takes the default kind before a layer is locked, so that the lock's
// password can be checked again; a record with a kind of its own keeps it.
void EnsureCheckKind(TLayerLock& lock);

}  // namespace gr_dta

namespace sw_dlg {

// Only this many characters of a password count.
inline constexpr std::uint32_t kPasswordChars = 31;
// The prompts' fields take this many characters, the lock boxes' fields
// this many.
inline constexpr std::uint32_t kPromptHigh = 255;
inline constexpr std::uint32_t kLockHigh = 79;
// The read-only button of the check box, and the results of the check.
inline constexpr std::uint32_t cmReadOnly = 2157;
enum : std::uint32_t { psOk = 0, psReadOnly = 1, psCancelled = 2 };

// TRUE for the check kinds whose code utilkit computes.
bool HasCheckCode(std::uint32_t kind);
// The check value of a password (its first 31 characters) under the key of
// the stamp (a Julian date and a time code whose low 16 bits count); FALSE
// when the check kind gives no code.
bool CheckValue(std::uint32_t checkKind, double stampDate, std::uint32_t timeCode, const char* password,
                std::uint32_t& value);
// TRUE when the password has the stored length and check value.
bool PasswordMatches(std::uint32_t checkKind, double stampDate, std::uint32_t timeCode, const char* password,
                     std::uint32_t length, std::uint32_t check);

// The prompt: one password field (mode 0) or two (mode 1, which must agree).
class CGetPssw : public vwin::CWindow {
 public:
  CGetPssw();
  ~CGetPssw() override;
  // Clears the caller's buffer (high + 1 bytes) and keeps it.
  void Init(std::uint32_t mode, const char* title, std::uint32_t high, char* buffer);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;

  vcont::CEditBox* Password = nullptr;
  vcont::CEditBox* Confirm = nullptr;  // mode 1 only

 private:
  bool Accept();
  vcont::CStaticText labels_[2];
  vcont::CEditBox fields_[2];
  vcont::CButton buttons_[2];
  std::uint32_t mode_ = 0;
  std::uint32_t high_ = 0;
  char* buffer_ = nullptr;
};

// The check of the edit password against the stored length and value.
class CCheckPssw : public vwin::CWindow {
 public:
  CCheckPssw();
  ~CCheckPssw() override;
  void Init(const char* title, bool offerReadOnly, std::uint32_t checkKind, double stampDate,
            std::uint32_t timeCode, std::uint32_t check, std::uint32_t length, std::uint32_t* result);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;

  vcont::CEditBox* Password = nullptr;

 private:
  bool Accept();
  vcont::CStaticText label_;
  vcont::CEditBox field_;
  vcont::CButton buttons_[3];
  bool readOnly_ = false;
  std::uint32_t kind_ = 0, time_ = 0, check_ = 0, length_ = 0;
  double date_ = 0;
  std::uint32_t* result_ = nullptr;
};

// The file lock ("Zamknout soubor", 470 x 210).
class CLockFile : public vwin::CWindow {
 public:
  CLockFile();
  ~CLockFile() override;
  void Init(const gr_dta::TCphHeader& header);
  std::uint32_t Exec() override;
  // The rules of acceptance; FALSE (with its message) refuses.
  bool SaveChanges();
  gr_dta::TCphHeader Header{};  // the copy the box works on

 private:
  vcont::CStaticText labels_[4], warning_[4];
  vcont::CEditBox fields_[4];  // open, its confirmation, edit, its confirmation
  vcont::CCheckBox encrypt_;
  vcont::CButton buttons_[2];
};

// The layer lock ("Zamknout vrstvu", 470 x 140).
class CLockLayer : public vwin::CWindow {
 public:
  CLockLayer();
  ~CLockLayer() override;
  void Init(std::uint32_t layer, const gr_dta::TLayerLock& lock);
  std::uint32_t Exec() override;
  bool SaveChanges();
  gr_dta::TLayerLock Lock{};  // the copy the box works on

 private:
  std::uint32_t layer_ = 1;
  vcont::CStaticText labels_[2], warning_[4];
  vcont::CEditBox fields_[2];
  vcont::CButton buttons_[2];
};

// TRUE on OK: the header holds the new protection (the caller opens the
// cipher when it is set).
std::uint8_t DoLockFile(view::CNodeView* owner, gr_dta::TCphHeader* header);
// TRUE on OK: layer 1 to 64 is locked, with a password or without.
std::uint8_t DoLockLayer(view::CNodeView* owner, std::uint32_t layer, gr_dta::TLayerLock* lock);
// TRUE when the layer is unlocked now (a layer locked without a password
// is released without a question).
std::uint8_t DoUnLockLayer(view::CNodeView* owner, std::uint32_t layer, gr_dta::TLayerLock* lock);

// TRUE on OK; the buffer (high + 1 bytes) holds the typed password.
std::uint8_t DoGetPssw(view::CNodeView* owner, std::uint32_t mode, std::uint32_t titleHigh, const char* title,
                       std::uint32_t high, char* buffer);
// TRUE on OK with the right password (result 0) or on the read-only choice
// (result 1); FALSE on Cancel (result 2). The buffer is not filled.
std::uint8_t DoCheckPssw(view::CNodeView* owner, std::uint32_t titleHigh, const char* title,
                         std::uint8_t offerReadOnly, std::uint32_t checkKind, double stampDate, std::uint32_t timeCode,
                         std::uint32_t check, std::uint32_t length, std::uint32_t high, char* buffer,
                         std::uint32_t* result);

// Overwrites a secret before it is released.
void Wipe(char* p, std::size_t n);
void Wipe(std::string& s);

}  // namespace sw_dlg
