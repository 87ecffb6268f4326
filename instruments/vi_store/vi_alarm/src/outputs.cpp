// What a rise, finish or confirmation of an alarm does beyond its record:
// the event procedure, the alarm archive's record, the printed alarm, the
// journal's notification, the sound, the output element and the
// synchronisation of the partner instruments; the archive engine's
// preparation at the end of the section, the user's date and time texts of
// a stamp, and the journal's name.
#include <algorithm>
#include <cstdio>
#include <string>

#include "qk/cp1250.h"
#include "qk_arcom/arcom.h"
#include "qk_ardt/ardt.h"
#include "qk_comp/compiler.h"
#include "qk_main/log.h"
#include "qk_odbc/engine.h"
#include "qk_prn/ascii_printer.h"
#include "qk_serv/run_messages.h"
#include "qk_serv/wave_player.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "vi_alarm/alarm.h"
#include "vi_alarm/list_box.h"
#include "vi_alarm/windows.h"
#include "vi_frame/reading.h"
#include "views/vcore.h"
#include "w32/locale.h"

using namespace qk::literals;

namespace vi_alarm {

namespace {

using qk_def::TValue;
using vi_frame::TextHigh;

// Carries out the actions chosen for one event of one alarm and prepares the archive engine that
// receives the records. PrepareArchive creates the engine and declares a field for each code of
// recordStructure; OutputAlarmEvent later fills the same fields by the same names. The latter
// picks the action bits, sound and output by event, shows the event in the list, then works from a
// private copy of the stamp. Its steps run in a fixed order: event procedure, archive, print,
// journal, sound, output element, partners, window.
constexpr DWORD kSynchronizeArguments = 3;
constexpr DWORD kNotifyArguments = 6;
constexpr DWORD kEventArguments = 7;
constexpr DWORD kEventTextHigh = 31;
constexpr DWORD kValueTextHigh = 255;
constexpr DWORD kErrorTextHigh = 31;
// Bits 0 to 6 are taken by the words of the action lists, so bit 7 is free to mean synchronize
// without clashing with display, which is bit 6 of a rise.
constexpr DWORD kSynchronizeBit = 1u << 7;
// The kind of MessageBeep that stands for a sound that cannot be played.
constexpr std::uint32_t kDefaultBeep = 0;
// The highest index of an archive field's name.
constexpr DWORD kFieldNameHigh = 63;
// The printed priority's columns.
constexpr INT kPriorityColumns = -5;


QK_RECORD(kPrintJob, "QuorvikLab ALARM");

// The archive fields, by record structure code - 1.
struct TArchiveField {
  const char* Name;
  INT Kind;
  DWORD Length;
  DWORD Decimals;
};
// The order must follow the codes: the word "text" is code 4, so kArchiveFields[3] is TEXT.
// PrepareArchive and OutputAlarmEvent both index this table, and a row out of place would store
// one field's content under another's name.
constexpr TArchiveField kArchiveFields[kRecordStructureCodes] = {
    {"CLASSIFY", qk_odbc::ikCharacter, 10, 0}, {"GROUP", qk_odbc::ikCharacter, 32, 0},
    {"ALARM_ID", qk_odbc::ikCharacter, 254, 0}, {"TEXT", qk_odbc::ikCharacter, 64, 0},
    {"VALUE", qk_odbc::ikCharacter, 19, 0},    {"OPERATOR", qk_odbc::ikCharacter, 32, 0},
    {"PRIORITY", qk_odbc::ikNumeric, 5, 0}};
// The same 19 as the length of the VALUE field, so the printed column and the stored field have
// equal width.
constexpr INT kValueColumns = -INT(19);

// The texts of the runtime message file, by key, with their defaults.
struct TEventText {
  const char* Key;
  const char* Default;
};
QK_RECORD(_Confirmation, "Potvrzení");
const TEventText kArchiveTexts[] = {{"_fileRISE", "Vznik"}, {"_fileFINISH", "Konec"}, {"_fileCONFIRM", _Confirmation}};
// The defaults are padded to 11 characters each, so that what follows them on the printed line
// starts in the same column for all three events.
const TEventText kPrintTexts[] = {
    {"_printRISE", "[Vznik]    "}, {"_printFINISH", "[Konec]    "}, {"_printCONFIRM", "[Potvrzeni]"}};
const TEventText kPrintPriority{"_printPRIORITY", "Priorita:"};
const TEventText kPrintText{"_printTEXT", "Text   :"};
const TEventText kPrintGroup{"_printGROUP", "Skupina:"};
const TEventText kPrintValue{"_printVALUE", "Hodnota:"};
const TEventText kPrintOperator{"_printOPERATOR", "Operator:"};

// A text of the section "alarm" (which the caller made current), cut to 31
// characters.
std::string Message(const TEventText& text) {
  const char* t = qk_main::RunMsgScanner.GetKeyPMsg(TextHigh(text.Key), text.Key, TextHigh(text.Default), text.Default);
  char cut[kEventTextHigh + 1] = "";
  rtbase::StrAssign(kEventTextHigh, cut, TextHigh(t), t);
  return cut;
}

// The value holds the string until qk_def::DoneValue is called on it, which is up to the caller.
TValue StringValue(const std::string& text) {
  TValue v{};
  qk_def::SetValueString(&v, TextHigh(text.c_str()), text.c_str());
  return v;
}

// Splits milliseconds since midnight into clock fields: 45296789 gives 12:34:56.789. Without a
// date the result stays at 1 January 1601, the earliest date the Windows formatting calls accept,
// so a time alone can still be formatted; without a time the clock stays at midnight.
w32::SYSTEMTIME StampTime(std::int32_t date, DWORD time) {
  w32::SYSTEMTIME t{};
  std::int32_t day = 1, month = 1, year = 1601;
  if (date != kNoDate) qk_ardt::DateToDMY(date, day, month, year);
  t.wYear = qk::WORD(year), t.wMonth = qk::WORD(month), t.wDay = qk::WORD(day);
  if (time != kNoTime) {
    t.wHour = qk::WORD(time / 3600000), t.wMinute = qk::WORD(time / 60000 % 60);
    t.wSecond = qk::WORD(time / 1000 % 60), t.wMilliseconds = qk::WORD(time % 1000);
  }
  return t;
}

void PrintText(qk_prn::CASCIIPrinter& printer, FIOR::CRed2A* red, const std::string& text) {
  // PrintStr takes the index of the last character. For an empty text size() - 1 would wrap to a
  // huge DWORD, hence the test.
  if (!text.empty()) printer.PrintStr(red, DWORD(text.size()) - 1, text.c_str());
}

}  // namespace

// No picture and no flags give the user's short date. A missing date and a failed call both give
// an empty text, so callers can join the result without a check.
std::string FormatAlarmDate(std::int32_t date) {
  if (date == kNoDate) return "";
  const w32::SYSTEMTIME t = StampTime(date, 0);
  char text[80] = "";
  if (w32::GetDateFormatA(w32::LOCALE_USER_DEFAULT, 0, &t, nullptr, text, sizeof text) == 0) return "";
  return text;
}

std::string FormatAlarmTime(DWORD time) {
  if (time == kNoTime) return "";
  // Only the time is formatted, so the stamp goes in without its date.
  const w32::SYSTEMTIME t = StampTime(kNoDate, time);
  char text[80] = "";
  if (w32::GetTimeFormatA(w32::LOCALE_USER_DEFAULT, 0, &t, nullptr, text, sizeof text) == 0) return "";
  return text;
}

// Lets the printed alarm show just those fields that the archive record also holds.
bool CAlarm::RecordStructureHas(DWORD code) const {
  return std::find(std::begin(recordStructure), std::end(recordStructure), code) != std::end(recordStructure);
}

// The word beside the journal's handle is only ever cleared (-1), so the
// name is the receiver's own.
void CAlarm::JournalName(DWORD high, char* name) {
  // Cleared first, so that the caller gets an empty name, not an unset buffer, when there is no
  // journal or no compiler.
  rtbase::StrAssign(high, name, 0, "");
  if (journal.handle == -1 || PCompiler == nullptr) return;
  PCompiler->Administrator.GetReceiverName(journal.handle, high, name);
}

// The engine is closed with Done before its storage goes back. The pointer is cleared last, so a
// second call does nothing and OutputAlarmEvent sees that there is no archive.
void CAlarm::DropArchive() {
  if (dataEngine == nullptr) return;
  dataEngine->Done();
  void* p = dataEngine;
  rtbase::StorageFree(p);
  dataEngine = nullptr;
}

bool CAlarm::PrepareArchive(const view::TRect& rect, DWORD errHigh, char* errBuf) {
  DropArchive();
  dataEngine = qk_odbc::CreateDataEngine(fileDescriptor.EngineKind);
  // Uses dataEngine unchecked, so it may be called only inside the null test below. A refusal
  // leaves the engine in place; the next PrepareArchive drops it.
  const auto refused = [&] {
    dataEngine->GetLastError(errHigh, errBuf);
    return false;
  };
  if (dataEngine != nullptr) {
    if (!dataEngine->Init(&fileDescriptor, this)) return refused();
    for (DWORD code : recordStructure) {
      // Unused places of the structure are skipped; rcNone has no row in kArchiveFields.
      if (code == rcNone) continue;
      const TArchiveField& f = kArchiveFields[code - 1];
      if (!dataEngine->AddItem(kFieldNameHigh, f.Name, f.Kind, f.Length, f.Decimals)) return refused();
    }
  }
  view::TRect r = rect;
  qk_vinst::TPoint minimum, maximum;
  if (GetMinMaxSize(minimum, maximum)) {
    // The size is raised to the minimum, then held to the maximum: with limits 100 and 400, a
    // width of 50 becomes 100 and 600 becomes 400. Were the limits ever crossed, the maximum would
    // win.
    r.w = std::min(std::max(minimum.x, r.w), maximum.x);
    r.h = std::min(std::max(minimum.y, r.h), maximum.y);
  }
  NewRect(r);
  CreateToolBar();
  return true;
}

// The event also indexes the text tables and eventIds, so a value past evConfirmation is turned
// away before anything is touched. The same test drops records without a definition, as all
// actions come from there.
void CAlarm::OutputAlarmEvent(TAlarmRecord* record, DWORD event) {
  if (record == nullptr || event > evConfirmation || record->definition == nullptr) return;
  CAlarmItem* d = record->definition;
  const TAlarmActions& a = d->actions;
  DWORD actions = event == evRise ? a.riseAction : event == evFinish ? a.finishAction : a.confirmAction;
  // Bit 6 of a confirmation's set is synchronize: it moves to bit 7, so
  // that bit 6 always means display.
  if (event == evConfirmation && (actions & (1u << acSynchronize6)))
    actions = (actions & ~(1u << acSynchronize6)) | kSynchronizeBit;
  // A copy of the stamp, with its own value: the event procedure may
  // remove the record.
  const TAlarmStamp& stamp = event == evRise ? record->rise : event == evFinish ? record->finish : record->confirm;
  TAlarmStamp s = stamp;
  s.value = TValue{};
  qk_def::CopyValue(&s.value, stamp.value);
  const char* sound = event == evRise ? a.riseSound : event == evFinish ? a.finishSound : a.confirmSound;
  const qk_expr::TDELongHandle& outputRef = event == evRise     ? d->riseOutput
                                            : event == evFinish ? d->finishOutput
                                                                : d->confirmOutput;
  qk_expr::TExprTreeRecord* outputExpr = event == evRise     ? d->riseOutputExpr
                                         : event == evFinish ? d->finishOutputExpr
                                                             : d->confirmOutputExpr;
  const qk_expr::TDELongHandle& expandedRef = event == evRise     ? d->riseOutputElement
                                              : event == evFinish ? d->finishOutputElement
                                                                  : d->confirmOutputElement;

  // Message looks its keys up in the current section, so this must come before the first call of
  // it.
  qk_main::RunMsgScanner.Scanner.SetSection(TextHigh(kMessageSection), kMessageSection);
  ShowEventInList(*record, event);
  // The line is needed at the very end, for the selection in the list. It is taken now and the
  // pointer cleared, because after the event procedure the record may be gone; from here on only
  // s, d and line are used.
  const DWORD line = record->listPosition;
  record = nullptr;
  const std::string archiveText = Message(kArchiveTexts[event]);
  const std::string printText = Message(kPrintTexts[event]);
  char value[kValueTextHigh + 1] = "";
  qk_arcom::GetValueString(s.value, kFreeDecimals, kStateTextHigh, a.textForTrue, kStateTextHigh, a.textForFalse,
                           kValueTextHigh, value);
  const std::string priority = std::to_string(d->priority);

  // The event procedure.
  if (eventIds[event] != -1) {
    TValue args[kEventArguments] = {StringValue(FormatAlarmDate(s.date)), StringValue(FormatAlarmTime(s.time)),
                                    StringValue(d->text),                 StringValue(d->group),
                                    StringValue(d->alarmId),              StringValue(value)};
    // The seventh argument, after date, time, text, group, identification and value; the order is
    // what the procedure receives.
    qk_def::SetValueLongReal(&args[6], double(d->priority));
    TValue result{};
    char text[kErrorTextHigh + 1] = "";
    if (!Invoke(DWORD(eventIds[event]), args, result, kErrorTextHigh, text))
      qk_main::RuntimeError(PCompiler, rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text,
                            rtbase::StrLength(kErrorTextHigh, text), text);
    qk_def::DoneValue(&result);
    for (TValue& v : args) qk_def::DoneValue(&v);
  }

  // The archive record.
  if ((actions & (1u << acWrite)) && dataEngine != nullptr) {
    TValue date{}, time{};
    std::int32_t day = 0, month = 0, year = 0;
    if (s.date != kNoDate) qk_ardt::DateToDMY(s.date, day, month, year);
    // The date goes to the engine as one number, year first: 7 March 2024 becomes 20240307. A
    // stamp without a date gives 0.
    qk_def::SetValueLongReal(&date, double(year * 10000 + month * 100 + day));
    // Milliseconds since midnight; a missing time is stored as 0, just like midnight itself.
    qk_def::SetValueLongReal(&time, double(s.time == kNoTime ? 0 : s.time));
    dataEngine->SetDateValue(date);
    dataEngine->SetTimeValue(time);
    for (DWORD code : recordStructure) {
      if (code == rcNone) continue;
      std::string content;
      switch (code) {
        case rcClassify: content = archiveText; break;
        case rcGroup: content = d->group; break;
        case rcAlarmId: content = d->alarmId; break;
        case rcText: content = d->text; break;
        case rcValue: content = value; break;
        case rcOperator: content = s.operatorName; break;
        case rcPriority: content = priority; break;
        default: break;
      }
      TValue v = StringValue(content);
      dataEngine->SetItemValue(kFieldNameHigh, kArchiveFields[code - 1].Name, v);
      qk_def::DoneValue(&v);
    }
    if (dataEngine->PrepareRecord()) (void)dataEngine->WriteRecord(false);
    // A changed file name means the engine has gone on to another archive file, which is when a
    // purge is asked for. The comparison must come before lastArchiveFile is overwritten below, or
    // the names would match at every record.
    if (!purgeRequested &&
        !rtbase::StrEqual(qk_odbc::kPathHigh, dataEngine->CurrentFileName, kArchiveFileHigh, lastArchiveFile))
      purgeRequested = 1;
    rtbase::StrAssign(kArchiveFileHigh, lastArchiveFile, qk_odbc::kPathHigh, dataEngine->CurrentFileName);
    rtbase::StrAssign(kArchiveFileHigh, alarmFileName, kArchiveFileHigh, lastArchiveFile);
  }

  // The printed alarm.
  qk_prn::CASCIIPrinter& printer = qk_main::ASCIIPrinter;
  if ((actions & (1u << acPrint)) && printer.OpenPrinterA(TextHigh(kPrintJob), kPrintJob)) {
    FIOR::CRed2A* red = PRed;
    // The window's title names the alarm if there is one, else the instrument's own name does.
    const std::string title = WinTitle != nullptr && WinTitle[0] != 0 ? std::string(WinTitle) : std::string(Name.Text);
    PrintText(printer, red, "* ALARM " + title + " :");
    if (!fileDescriptor.DateItem.Disable) PrintText(printer, red, " " + FormatAlarmDate(s.date));
    if (!fileDescriptor.TimeItem.Disable) PrintText(printer, red, " " + FormatAlarmTime(s.time));
    if (RecordStructureHas(rcClassify)) PrintText(printer, red, " " + printText);
    if (RecordStructureHas(rcPriority)) {
      PrintText(printer, red, " " + Message(kPrintPriority) + " ");
      printer.PrintStrAdj(red, DWORD(priority.size()) - 1, priority.c_str(), kPriorityColumns);
    }
    printer.PrintLn(red);
    if (RecordStructureHas(rcText)) {
      PrintText(printer, red, "  " + Message(kPrintText) + " " + d->text);
      printer.PrintLn(red);
    }
    if (RecordStructureHas(rcGroup) && d->group[0] != 0) {
      PrintText(printer, red, "  " + Message(kPrintGroup) + " " + d->group);
      printer.PrintLn(red);
    }
    // Value and operator share one line, so the line is ended once, and only if at least one of
    // them was printed.
    bool tail = false;
    if (RecordStructureHas(rcValue)) {
      PrintText(printer, red, "  " + Message(kPrintValue) + " ");
      // The suffix character is a setting of the shared printer, so it is saved and put back after
      // the padded value.
      const char suffix = printer.SufixChar();
      printer.SetSufixChar(' ');
      printer.PrintStrAdj(red, rtbase::StrLength(kValueTextHigh, value) - 1, value, kValueColumns);
      printer.SetSufixChar(suffix);
      tail = true;
    }
    if (RecordStructureHas(rcOperator)) {
      PrintText(printer, red, "  " + Message(kPrintOperator) + " " + s.operatorName);
      tail = true;
    }
    if (tail) printer.PrintLn(red);
    printer.PrintLn(red);
    printer.ClosePrinter();
  }

  // The journal's notification.
  if ((actions & (1u << acNotify)) && journal.handle != -1) {
    // args[1] stays an empty value; the text goes first and the alarm's value third.
    TValue args[kNotifyArguments] = {StringValue(archiveText + ", " + d->text)};
    qk_def::CopyValue(&args[2], s.value);
    qk_def::SetValueLongReal(&args[3], 0.0);
    qk_def::SetValueLongReal(&args[4], 0.0);
    qk_def::SetValueBoolean(&args[5], false);
    TValue result{};
    char err[kSignatureHigh + 1] = "";
    Call(DWORD(journal.handle), journalNotifyId, args, kNotifyArguments, result, kSignatureHigh, err);
    qk_def::DoneValue(&result);
    for (TValue& v : args) qk_def::DoneValue(&v);
  }

  // The sound.
  if (actions & (1u << acBeep)) {
    // The tests run left to right, so the player is called only with a named sound. No name, no
    // player or a failed playback all end in the plain beep.
    const bool played = sound[0] != 0 && qk_main::WavePlayer != nullptr &&
                        qk_main::WavePlayer->PlayWaveFile(rtbase::StrLength(kSoundHigh, sound), sound, PRed);
    if (!played) vcore::MessageBeep(kDefaultBeep);
  }

  // The output element; set_channel wins over reset_channel.
  if (actions & ((1u << acSetChannel) | (1u << acResetChannel))) {
    TValue on{};
    // True if set_channel is among the actions, false if only reset_channel is.
    qk_def::SetValueBoolean(&on, (actions & (1u << acSetChannel)) != 0);
    // An item written out in the section has its own element and index expression. An expanded one
    // has a plain reference, and for an array also its index: item 4 of a range 3 to 5 writes
    // element 4, while a mask item passes -1.
    if (d->source == srExpressions) SetDataElement(outputRef, outputExpr, on);
    else if (expandedRef != qk_expr::kEmptyReference)
      SetDataElementIndex(expandedRef, d->source == srArray ? d->arrayIndex : -1, on);
    qk_def::DoneValue(&on);
    MultipleInstrumentsException(d->receivers, 0);
  }

  // The partners, unless this confirmation came from one of them.
  if ((actions & kSynchronizeBit) && !synchronizing && d->alarmId[0] != 0) {
    TValue id = StringValue(d->alarmId);
    SetDataElement(syncOutput, syncOutputExpr, id);
    char time[qk_odbc::kFormatHigh + 1] = "", date[qk_odbc::kFormatHigh + 1] = "";
    // Each buffer goes into the conversion holding the descriptor's format and comes out holding
    // the text.
    rtbase::StrAssign(qk_odbc::kFormatHigh, time, qk_odbc::kFormatHigh, fileDescriptor.TimeItem.Format);
    rtbase::StrAssign(qk_odbc::kFormatHigh, date, qk_odbc::kFormatHigh, fileDescriptor.DateItem.Format);
    qk_ardt::TimeToTimeString(qk_odbc::kFormatHigh, time,
                              s.time == kNoTime ? qk_ardt::kNoTime : qk_ardt::TTime(s.time / 1000));
    qk_ardt::DateToDateString(qk_odbc::kFormatHigh, date, s.date);
    TValue args[kSynchronizeArguments] = {};
    qk_def::CopyValue(&args[0], id);
    qk_def::SetValueString(&args[1], qk_odbc::kFormatHigh, time);
    qk_def::SetValueString(&args[2], qk_odbc::kFormatHigh, date);
    for (vlist::CListElem* e = syncReceivers.first; e != nullptr; e = e->next) {
      TValue result{};
      char err[kSignatureHigh + 1] = "";
      Call(DWORD(static_cast<qk_vinst::CReceiverListElem*>(e)->Receiver), prSynchronizeTexts, args,
           kSynchronizeArguments, result, kSignatureHigh, err);
      qk_def::DoneValue(&result);
    }
    for (TValue& v : args) qk_def::DoneValue(&v);
    qk_def::DoneValue(&id);
  }

  // The window for the alarm: the detail window beside the list on its
  // line, else the manager window.
  if (actions & (1u << acDisplay)) {
    // The confirmation window shows the selected line, so the selection has to be set first.
    if (listBox != nullptr) {
      listBox->SetSelIndex(INT(line));
      ShowConfirmWindow();
    } else {
      ShowManagerWindow();
    }
  }
  if (listBox != nullptr && confirmWindow != nullptr) confirmWindow->ShowDescription();
  // Frees the stamp's copied value; the early return above comes before the copy, so this one
  // place is enough.
  qk_def::DoneValue(&s.value);
}

}  // namespace vi_alarm
