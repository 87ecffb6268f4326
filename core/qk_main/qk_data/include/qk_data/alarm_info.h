// What a read of alarm history returns beside the value: one alarm event
// (CSingleEventAlarmValueInfo) or a whole alarm with its finish and its
// confirmation (CAlarmValueInfo), and their flat forms that the remote-data
// protocol and the history cache move (CTransportSingleEventAlarmValueInfo,
// CTransportAlarmValueInfo). The history database fills them, the remote
// section moves them, the alarmed expression hands them through and the
// viewers and the history merger read them.
//
// Ownership: a record owns the texts and values it holds, unless it was
// filled by a conversion without copy (FromValueInfo or ToValueInfo with
// copy false): it then shares them with its source and Done only forgets
// them; the source alone releases them. A record filled with copy owns
// copies, the whole-alarm transport form's finish and confirmation values
// included. Threads: none of their own; a record is used by one thread at
// a time (transport forms move between threads). Errors: none.
//
// The flat forms are 60 and 116 bytes in their 32-bit layout; in memory
// their pointers are 8 bytes, and whatever writes them to a stream writes
// them field by field.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_expr/notify.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"

namespace qk_data {

using qk::DWORD;
using qk::INT;

// Bits of the alarm flags of a record.
inline constexpr DWORD avfLimitMask = 0x1F;       // bit n: limit index n
inline constexpr DWORD avfSetOff = 1u << 5;
inline constexpr DWORD avfFinish = 1u << 6;
inline constexpr DWORD avfConfirmation = 1u << 7;
inline constexpr DWORD avfConfirmationOfAll = 1u << 8;
inline constexpr DWORD avfHasData = 1u << 9;
inline constexpr DWORD avfFinished = 1u << 10;
inline constexpr DWORD avfConfirmed = 1u << 11;
// A new record: limit index 2 (no limit).
inline constexpr DWORD kAlarmValueFlagsInitial = 1u << qk_expr::aeNoLimit;

// Sizes of the flat forms in their 32-bit layout.
inline constexpr DWORD kTransportSingleEventSize = 60;
inline constexpr DWORD kTransportAlarmSize = 116;

class CSingleEventAlarmValueInfo : public qk_expr::CHistoricalValueInfo {
 public:
  qk_def::TValue Value{};
  DWORD AlarmFlags = kAlarmValueFlagsInitial;
  qk_def::CUTC SetOffUTC;
  DWORD Priority = 0;
  vdstr::TDStringA* Message = nullptr;
  vdstr::TDStringA* Operator = nullptr;  // the user name of the event
  DWORD UserId = 0;                      // the alarm's id attribute
  // Filled without copy: the texts and values belong to the source.
  bool SharesData = false;

  ~CSingleEventAlarmValueInfo() override { CSingleEventAlarmValueInfo::Done(); }

  void ClearTimes() override;
  // The source is taken as a record of the same class (a plain historical
  // record gives its base part only). This record then owns copies.
  void CopyFrom(const qk_expr::CHistoricalValueInfo& source) override;
  // Releases what the record owns (forgets what it shares) and clears it.
  void Done() override;
};

// Finish or confirmation of a whole alarm.
struct TAlarmStage {
  double JulianDate = 0.0;
  INT UTCBias = 0;
  INT DSTBias = 0;
  qk_def::TValue Value{};
  vdstr::TDStringA* Operator = nullptr;
};

class CAlarmValueInfo : public CSingleEventAlarmValueInfo {
 public:
  TAlarmStage Finish;
  TAlarmStage Confirmation;

  ~CAlarmValueInfo() override { CAlarmValueInfo::Done(); }

  void ClearTimes() override;
  void CopyFrom(const qk_expr::CHistoricalValueInfo& source) override;
  void Done() override;
};

// Finish or confirmation in flat form: biases narrowed to 16 bits.
struct TTransportAlarmStage {
  double JulianDate = 0.0;
  qk_expr::TBiasPair Biases;
  qk_def::TValue Value{};
  vdstr::TDStringA* Operator = nullptr;
};

class CTransportSingleEventAlarmValueInfo : public qk_expr::CTransportValueInfo {
 public:
  DWORD AlarmFlags = 0;
  qk_def::CUTC SetOffUTC;
  DWORD Priority = 0;
  vdstr::TDStringA* Message = nullptr;
  vdstr::TDStringA* Operator = nullptr;
  DWORD UserId = 0;
  bool OwnsTexts = false;  // filled with copy: Done frees message and operator

  // Frees what the record owns; after Done the record is not used again.
  void Done();
  // Releases what the record owned first; without copy it shares the
  // info's value and texts.
  void FromValueInfo(const CSingleEventAlarmValueInfo& info, bool copy, bool withoutFlags);
  // The info is emptied first (Done); without copy it shares this
  // record's value and texts and will not release them.
  void ToValueInfo(CSingleEventAlarmValueInfo& info, bool copy) const;
};

class CTransportAlarmValueInfo : public CTransportSingleEventAlarmValueInfo {
 public:
  TTransportAlarmStage Finish;
  TTransportAlarmStage Confirmation;

  void Done();
  void FromValueInfo(const CAlarmValueInfo& info, bool copy, bool withoutFlags);
  void ToValueInfo(CAlarmValueInfo& info, bool copy) const;
};

}  // namespace qk_data
