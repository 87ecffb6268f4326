// The alarm instrument's section (vi_alarm/alarm.h): the instrument's own
// entries, the code lists, the synchronize and colors blocks and the three
// kinds of definition blocks, then the expansion of the templates and the
// binding of the event procedures; and the description of the section
// that the development environment's inspector shows.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/element.h"
#include "qk_keyw/keywords.h"
#include "qk_odbc_/texts.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_alarm/alarm.h"
#include "vi_frame/reading.h"
#include "vi_store/archiver.h"
#include "vi_store/expansion.h"
#include "vi_store/reading.h"
#include "vi_store/frame.h"
#include "qk_vinst/description.h"
#include "views/vgr.h"

using namespace qk::literals;

namespace vi_alarm {

namespace {

using vi_frame::Refuse;
using vi_frame::TextHigh;

// Reads the alarm's section into settings and definition lists, and gives the same data back as
// rules for the inspector. ReadSelf sends each keyword to its reader; the three definition blocks
// share ReadSharedEntry for what they have in common. When compiled for a run, mask_item and
// array_item templates are expanded into plain entries of items, after those written out by hand.
// Event procedures are bound next, and PrepareArchive comes last because it needs the finished
// record structure and file descriptor. Keywords and word lists serve both directions.
QK_RECORD(kwCONTENT, "content");
QK_RECORD(kwRECORD_STRUCTURE, "record_structure");
QK_RECORD(kwMESSAGE_CONTENT, "message_content");
QK_RECORD(kwFONT, "font");
QK_RECORD(kwSORT_MODE, "sort_mode");
QK_RECORD(kwCONDITION, "condition");
QK_RECORD(kwOUTPUT, "output");
QK_RECORD(kwJOURNAL, "journal");
QK_RECORD(kwDISABLE_BACKUP, "disable_backup");
QK_RECORD(kwSYNCHRONIZE, "synchronize");
QK_RECORD(kwEND_SYNCHRONIZE, "end_synchronize");
QK_RECORD(kwITEM, "item");
QK_RECORD(kwEND_ITEM, "end_item");
QK_RECORD(kwMASK_ITEM, "mask_item");
QK_RECORD(kwEND_MASK_ITEM, "end_mask_item");
QK_RECORD(kwARRAY_ITEM, "array_item");
QK_RECORD(kwEND_ARRAY_ITEM, "end_array_item");
QK_RECORD(kwFILE_STRUCTURE, "file_structure");
QK_RECORD(kwICON, "icon");
QK_RECORD(kwTEXT, "text");
QK_RECORD(kwGROUP, "group");
QK_RECORD(kwALARM_ID, "alarm_id");
QK_RECORD(kwPRIORITY, "priority");
QK_RECORD(kwFINISH_CONDITION, "finish_condition");
QK_RECORD(kwEXPRESSION, "expression");
QK_RECORD(kwVALUE, "value");
QK_RECORD(kwRISE_ACTION, "rise_action");
QK_RECORD(kwRISE_SOUND, "rise_sound");
QK_RECORD(kwRISE_OUTPUT, "rise_output");
QK_RECORD(kwRISE_TIME, "rise_time");
QK_RECORD(kwFINISH_ACTION, "finish_action");
QK_RECORD(kwFINISH_SOUND, "finish_sound");
QK_RECORD(kwFINISH_OUTPUT, "finish_output");
QK_RECORD(kwFINISH_TIME, "finish_time");
QK_RECORD(kwCONFIRM_ACTION, "confirm_action");
QK_RECORD(kwCONFIRM_SOUND, "confirm_sound");
QK_RECORD(kwCONFIRM_OUTPUT, "confirm_output");
QK_RECORD(kwTEXT_FOR_TRUE, "text_for_true");
QK_RECORD(kwTEXT_FOR_FALSE, "text_for_false");
QK_RECORD(kwINDEX_RANGE, "index_range");

QK_RECORD(isContent, "tool_bar;list_box");
// A word's place is its code: "text" is entry 4, and kArchiveFields[4 - 1] in the archive's table
// is TEXT. Moving a word here changes the meaning of every stored code, so the two must change
// together.
QK_RECORD(isRecordStructure, "none;classify;group;alarm_id;text;value;operator;priority");
// Codes by place as well, and ListWord turns them back into words for the inspector.
QK_RECORD(isMessageContent,
          "none;rise_date;rise_time;finish_date;finish_time;confirm_date;confirm_time;group;text;value;operator;"
          "priority;");
QK_RECORD(isSortMode, "by_rise;by_priority;by_duration");
// In the action lists a word's place is its bit: write is bit 0, set_channel bit 4, reset_channel
// bit 5, display bit 6.
QK_RECORD(isRiseAction, "write;print;notify;beep;set_channel;reset_channel;display");
QK_RECORD(isFinishAction, "write;print;notify;beep;set_channel;reset_channel");
// Bit 6 is synchronize here but display in the rise list. OutputAlarmEvent moves it to bit 7 for a
// confirmation; code that tests the raw bits has to know which event they belong to.
QK_RECORD(isConfirmAction, "write;print;notify;beep;set_channel;reset_channel;synchronize");

QK_RECORD(_RecordStructureUndefined, "Struktura záznamu nebyla dostatečně definována");
QK_RECORD(_MessageContentUndefined, "Obsah zprávy nebyl dostatečně definován");
QK_RECORD(_IndexRangeUndefined, "Parametr index_range nebyl nadefinován");
QK_RECORD(_BadIndexRange, "Chybný rozsah indexů");
QK_RECORD(_BooleanArrayExpected, "Očekáváno pole typu boolean");
QK_RECORD(_OutputExpected, "Očekáván výstupní datový element");
QK_RECORD(_ParameterIgnored, "Parametr ignorován");

// The words of file_structure and the record codes they give (date and
// time enable their columns instead).
QK_RECORD(isFileStructure, "none;date;time;classify;group;text;value;operator;priority");
// One code for each word of isFileStructure, by place: "classify" is entry 3 and gives rcClassify.
// The older list has no word for the alarm's identification, so the codes are not simply the
// places and need this table.
constexpr DWORD kFileStructureCodes[] = {rcNone, rcNone, rcNone, rcClassify, rcGroup, rcText, rcValue, rcOperator, rcPriority};
constexpr DWORD kFileStructureWords = 8;
// Access of a data element the section only names.
constexpr DWORD kAccessName = 8;

// The limit holds for source and target alike, so a text that is too long is shortened rather than
// refused.
void Cut(char* to, DWORD high, const char* from) { rtbase::StrAssign(high, to, high, from); }

}  // namespace

// --- Reading -----------------------------------------------------------------------------

bool CAlarm::ReadSelf(DWORD high, char* err) {
  // The base class reads its part first. ResetToDefaults must follow before the first entry is
  // read: later it would wipe what the section has set, and without it an entry left out would
  // keep its value from an earlier reading.
  if (!CInstrument::ReadSelf(high, err)) return false;
  ResetToDefaults();
  // The function answers for one keyword at a time: true when the entry has been read to its end,
  // false when it was refused with the reason in err.
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    const std::string_view w(word);
    if (w == kwCONTENT) return ReadEquBitset(high, err, content, TextHigh(isContent), isContent);
    if (w == kwRECORD_STRUCTURE)
      return vi_store::ReadCodeList(*this, high, err, recordStructure, kRecordStructureCodes, isRecordStructure,
                                    _RecordStructureUndefined);
    if (w == kwMESSAGE_CONTENT)
      return vi_store::ReadCodeList(*this, high, err, messageContent, kMessageContentCodes, isMessageContent,
                                    _MessageContentUndefined, [](std::string_view v) {
                                      // The plain words date and time are also taken and stand for
                                      // the rise's: "date, time, text" reads like "rise_date,
                                      // rise_time, text".
                                      return v == "date" ? std::string_view("rise_date")
                                             : v == "time" ? std::string_view("rise_time")
                                                           : v;
                                    });
    if (w == kwFONT) {
      vgr::TFontInfoEx info;
      void* font = nullptr;
      // The new font is read before the old one is released, so a refused entry leaves the former
      // font in use.
      if (!ReadEquFont(high, err, info, font)) return false;
      if (ownedFont_ != nullptr) vgr::ReleaseFont(ownedFont_);
      ownedFont_ = static_cast<vgr::HFONT>(font);
      // Both contexts get the same handle, while ownedFont_ alone keeps track of its release. A
      // new font has to reach both, or one of them would go on drawing with a released handle.
      if (PGContext != nullptr) PGContext->Font = static_cast<vgr::HFONT>(font);
      listContext.Font = static_cast<vgr::HFONT>(font);
      return true;
    }
    if (w == kwSORT_MODE) return ReadEquIdentifierToCardinal(high, err, sortMode, TextHigh(isSortMode), isSortMode);
    if (w == kwCONDITION) {
      // A second condition is refused, since reading it into the same pointer would lose the first
      // tree.
      if (condition != nullptr) return vi_frame::RefuseRedefined(high, err);
      return ReadEquExpression(high, err, condition, qk_def::vtBoolean);
    }
    if (w == kwOUTPUT)
      return ReadEquDataElement(high, err, output, outputExpr, qk_def::vtLongReal, qk_vinst::kAccessWrite);
    // The steps are joined with &&, so the first refusal stops the entry and its text in err is
    // the one reported.
    if (w == kwJOURNAL) return ReadEqu(high, err) && ReadReceiver(high, err, journal.handle) && ReadSemicolon(high, err);
    if (w == kwDISABLE_BACKUP) return ReadFlagOrEquBoolean(high, err, true, disableBackup, disableBackupConst);
    if (w == qk_keyw::kwRECEIVERS) return ReadEquReceivers(high, err, receivers);
    bool handled = false;
    if (!vi_store::ReadDescriptorSection(fileDescriptor, *this, high, err, w, handled) || handled)
      return handled;
    if (w == kwSYNCHRONIZE) return ReadSynchronize(high, err);
    if (w == kwITEM) return ReadItem(high, err);
    if (w == kwMASK_ITEM) return ReadMaskItem(high, err);
    if (w == kwARRAY_ITEM) return ReadArrayItem(high, err);
    if (w == qk_keyw::kwCOLORS) return ReadColors(high, err);
    if (w == kwFILE_STRUCTURE)
      return vi_store::ReadFileStructure(*this, high, err, isFileStructure, kFileStructureCodes, kFileStructureWords,
                                         recordStructure, kRecordStructureCodes, fileDescriptor);
    // The entry is still read in full and then only mentioned in the log, so a section that
    // contains it loads as before.
    if (w == kwICON) {
      char file[80] = "";
      DWORD ref = kNoConst;
      if (!ReadEquFile(high, err, sizeof file - 1, file, ref)) return false;
      const std::string line =
          std::string(vi_store::kwALARM) + " " + Name.Text + " : " + _ParameterIgnored + " (icon = " + file + ")";
      AddLogMessage(qk_vinst::lkMessage, false, TextHigh(line.c_str()), line.c_str());
      return true;
    }
    return fileDescriptor.ReadObsoleteKeyword(this, high, err, vi_frame::kWordHigh, word);
  });
  if (!read) return false;
  // Templates are expanded only for a run. Otherwise they stay in their own lists, where
  // DescribeProperties finds them and can show them as they were written. The listing is opened
  // only if there is a template to expand.
  if (CompiledForRun() && (!maskItems.IsEmpty() || !arrayItems.IsEmpty())) {
    const std::string title = std::string(vi_store::kwALARM) + " " + Name.Text;
    CreateExpansionLog(title);
    // Masks go before arrays, so items holds the written items first, then those from masks, then
    // those from arrays.
    ExpandMaskItems();
    DisposeMaskItems();
    ExpandArrayItems();
    CloseExpansionLog();
  }
  for (DWORD i = 0; i < kAlarmEvents; ++i) {
    char declared[kSignatureHigh + 1] = "";
    const DWORD id = GetIdOfName(TextHigh(AlarmEvents[i]), AlarmEvents[i], true, kSignatureHigh, declared);
    // -1 marks an event without a procedure; OutputAlarmEvent tests for it before it invokes
    // anything.
    eventIds[i] = id == qk_vinst::kNoMethod ? -1 : INT(id);
  }
  // Has to come after the entries: the engine is created from fileDescriptor and gets one field
  // for each code in recordStructure, so an earlier call would work with the defaults.
  return PrepareArchive(Rect, high, err);
}

// Reads entries until end_synchronize; a word other than output and receivers refuses the section.
// The output is of string type because the identification of the confirmed alarm is written to it,
// and the receivers are the partners that OutputAlarmEvent calls after a confirmation.
bool CAlarm::ReadSynchronize(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    bool ok = true;
    if (w == kwEND_SYNCHRONIZE) return ReadSemicolon(high, err);
    if (w == kwOUTPUT)
      ok = ReadEquDataElement(high, err, syncOutput, syncOutputExpr, qk_def::vtString, qk_vinst::kAccessWrite);
    else if (w == qk_keyw::kwRECEIVERS)
      ok = ReadEquReceivers(high, err, syncReceivers);
    else
      return vi_frame::RefuseUnknownIdentifier(high, err);
    if (!ok) return false;
  }
}

bool CAlarm::ReadColors(DWORD high, char* err) {
  return vi_store::ReadColorsBlock(
      *this, high, err, [](const char* word) { return AlarmColorIndex(vi_frame::kWordHigh, word); },
      [&](DWORD index, DWORD color) {
        // Not every index need have a slot; without one the colour is read and then left alone.
        if (DWORD* slot = ColorSlot(index)) *slot = color;
        // The button contexts hold their own ink, so the selection colour has to be copied into
        // both here.
        if (index == clSelect) buttonUpContext.InkColor = buttonDownContext.InkColor = color;
      });
}

// An empty name is valid and leads to the plain beep later. A name that cannot be resolved to a
// file is reported as a compile error, yet the entry still counts as read, so that the rest of the
// section is read too. Without PRed any name counts as not found. The name is kept as written; the
// full path serves only for the check.
bool CAlarm::ReadSound(DWORD high, char* err, char* sound, DWORD& soundConst) {
  if (!ReadEqu(high, err) || !ReadString(high, err, true, kSoundHigh, sound, soundConst) || !ReadSemicolon(high, err))
    return false;
  char path[kSoundHigh + 1] = "";
  if (sound[0] != 0 && (PRed == nullptr || !PRed->GetFullPath(TextHigh(sound), sound, kSoundHigh, path)))
    AddCompileError(-1, TextHigh(qk_err_::_File_not_found), qk_err_::_File_not_found);
  return true;
}

// Reads one entry of those common to item, mask_item and array_item. There are three outcomes:
// true with handled set when the entry was read, false when it was refused, and true with handled
// cleared when the word is not a shared one. In the last case nothing has been consumed beyond the
// word, and the caller tries its own keywords.
bool CAlarm::ReadSharedEntry(DWORD high, char* err, const char* word, TAlarmTexts& texts, TAlarmActions& a,
                             vlist::CList& itemReceivers, bool& handled) {
  handled = true;
  const std::string_view w(word);
  // All texts pass through one buffer sized for the identification and are then cut to their own
  // limit. The buffer must therefore stay at least as long as the longest of these limits.
  const auto text = [&](DWORD textHigh, char* to, DWORD& ref) {
    char buffer[kAlarmIdHigh + 1] = "";
    if (!ReadEqu(high, err) || !ReadString(high, err, true, kAlarmIdHigh, buffer, ref) || !ReadSemicolon(high, err))
      return false;
    Cut(to, textHigh, buffer);
    return true;
  };
  // Each delay is an expression tree, so a repeated entry is refused instead of overwriting the
  // pointer to the first one.
  const auto delay = [&](qk_expr::TExprTreeRecord*& tree) {
    if (tree != nullptr) return vi_frame::RefuseRedefined(high, err);
    return ReadEquExpression(high, err, tree, qk_def::vtLongReal);
  };
  if (w == kwTEXT) return text(kTextHigh, texts.text, texts.textConst);
  if (w == kwGROUP) return text(kGroupHigh, texts.group, texts.groupConst);
  if (w == kwALARM_ID) return text(kAlarmIdHigh, texts.alarmId, texts.alarmIdConst);
  if (w == kwPRIORITY)
    return ReadEqu(high, err) && ReadCardinal(high, err, true, texts.priority, texts.priorityConst) &&
           ReadSemicolon(high, err);
  if (w == kwRISE_ACTION) return ReadEquBitset(high, err, a.riseAction, TextHigh(isRiseAction), isRiseAction);
  if (w == kwFINISH_ACTION) return ReadEquBitset(high, err, a.finishAction, TextHigh(isFinishAction), isFinishAction);
  if (w == kwCONFIRM_ACTION)
    return ReadEquBitset(high, err, a.confirmAction, TextHigh(isConfirmAction), isConfirmAction);
  if (w == kwRISE_SOUND) return ReadSound(high, err, a.riseSound, a.riseSoundConst);
  if (w == kwFINISH_SOUND) return ReadSound(high, err, a.finishSound, a.finishSoundConst);
  if (w == kwCONFIRM_SOUND) return ReadSound(high, err, a.confirmSound, a.confirmSoundConst);
  if (w == kwRISE_TIME) return delay(a.riseTime);
  if (w == kwFINISH_TIME) return delay(a.finishTime);
  if (w == kwTEXT_FOR_TRUE) return text(kStateTextHigh, a.textForTrue, a.textForTrueConst);
  if (w == kwTEXT_FOR_FALSE) return text(kStateTextHigh, a.textForFalse, a.textForFalseConst);
  if (w == qk_keyw::kwRECEIVERS) return ReadEquReceivers(high, err, itemReceivers);
  // Not an error: the caller still has to compare the word with its own keywords, and only then
  // refuses it.
  handled = false;
  return true;
}

bool CAlarm::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = utilkit::StorageNew<CAlarmItem>();
  // Appended before its entries are read, so an item left half read by a refusal still belongs to
  // the list and is not lost.
  items.Append(item);
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    if (w == kwEND_ITEM) return ReadSemicolon(high, err);
    bool handled = false;
    if (!ReadSharedEntry(high, err, word, *item, item->actions, item->receivers, handled)) return false;
    if (handled) continue;
    // Condition, finish condition and value each take one expression; a repeated keyword is
    // refused, as the first tree would otherwise be left without an owner.
    const auto expression = [&](qk_expr::TExprTreeRecord*& tree, DWORD type) {
      if (tree != nullptr) return vi_frame::RefuseRedefined(high, err);
      return ReadEquExpression(high, err, tree, type);
    };
    bool ok = true;
    if (w == kwCONDITION) ok = expression(item->condition, qk_def::vtBoolean);
    else if (w == kwFINISH_CONDITION) ok = expression(item->finishCondition, qk_def::vtBoolean);
    else if (w == kwEXPRESSION) {
      // The value may be of any type, unlike the conditions, so its type is asked of the compiler
      // as soon as the tree exists and is kept with the item.
      ok = expression(item->valueExpression, qk_vinst::kAnyType);
      if (ok && item->valueExpression != nullptr && PCompiler != nullptr)
        item->valueType = PCompiler->GetExpressionType(item->valueExpression);
    } else if (w == kwRISE_OUTPUT)
      ok = ReadEquDataElement(high, err, item->riseOutput, item->riseOutputExpr, qk_def::vtBoolean,
                              qk_vinst::kAccessWrite);
    else if (w == kwFINISH_OUTPUT)
      ok = ReadEquDataElement(high, err, item->finishOutput, item->finishOutputExpr, qk_def::vtBoolean,
                              qk_vinst::kAccessWrite);
    else if (w == kwCONFIRM_OUTPUT)
      ok = ReadEquDataElement(high, err, item->confirmOutput, item->confirmOutputExpr, qk_def::vtBoolean,
                              qk_vinst::kAccessWrite);
    else
      return vi_frame::RefuseUnknownIdentifier(high, err);
    if (!ok) return false;
  }
}

// Uses mostly the same keywords as item, but here each takes a quoted mask instead of an
// expression or an element, and the value's keyword is value, not expression. The masks are only
// stored; they are matched against data elements later, in ExpandMaskItems.
bool CAlarm::ReadMaskItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = utilkit::StorageNew<CAlarmMaskItem>();
  maskItems.Append(item);
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    if (w == kwEND_MASK_ITEM) return ReadSemicolon(high, err);
    bool handled = false;
    if (!ReadSharedEntry(high, err, word, *item, item->actions, item->receivers, handled)) return false;
    if (handled) continue;
    // The comparisons pick just the target and its constant's place; a single read below then
    // serves all six masks.
    char* mask = nullptr;
    DWORD* ref = nullptr;
    if (w == kwCONDITION) mask = item->conditionMask, ref = &item->conditionMaskConst;
    else if (w == kwFINISH_CONDITION) mask = item->finishConditionMask, ref = &item->finishConditionMaskConst;
    else if (w == kwVALUE) mask = item->valueMask, ref = &item->valueMaskConst;
    else if (w == kwRISE_OUTPUT) mask = item->riseOutputMask, ref = &item->riseOutputMaskConst;
    else if (w == kwFINISH_OUTPUT) mask = item->finishOutputMask, ref = &item->finishOutputMaskConst;
    else if (w == kwCONFIRM_OUTPUT) mask = item->confirmOutputMask, ref = &item->confirmOutputMaskConst;
    else return vi_frame::RefuseUnknownIdentifier(high, err);
    if (!ReadEqu(high, err) || !ReadString(high, err, true, kMaskHigh, mask, *ref) || !ReadSemicolon(high, err))
      return false;
  }
}

// The order of entries matters in this block: index_range has to stand before the first array
// name, because each name is checked against the range while it is read.
bool CAlarm::ReadArrayItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = utilkit::StorageNew<CAlarmArrayItem>();
  arrayItems.Append(item);
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    if (w == kwEND_ARRAY_ITEM) return ReadSemicolon(high, err);
    if (w == kwINDEX_RANGE) {
      DWORD ref = kNoConst;
      if (!ReadEqu(high, err) || !ReadInteger(high, err, false, item->indexFrom, ref) || !ReadComma(high, err) ||
          !ReadInteger(high, err, false, item->indexTo, ref) || !ReadSemicolon(high, err))
        return false;
      // Equal bounds are accepted and give a single item: 5, 5 expands to index 5 alone. Only a
      // range that runs backwards, such as 6, 5, is refused.
      if (item->indexFrom > item->indexTo) return Refuse(high, err, TextHigh(_BadIndexRange), _BadIndexRange);
      item->rangeGiven = true;
      continue;
    }
    bool handled = false;
    if (!ReadSharedEntry(high, err, word, *item, item->actions, item->receivers, handled)) return false;
    if (handled) continue;
    char* name = nullptr;
    qk_expr::TDELongHandle* ref = nullptr;
    // The starting values fit the two conditions. The value array lifts the demand for booleans,
    // and the three outputs add the demand that the array can be written.
    bool boolean = true, writable = false;
    if (w == kwCONDITION) name = item->conditionArray, ref = &item->conditionRef;
    else if (w == kwFINISH_CONDITION) name = item->finishConditionArray, ref = &item->finishConditionRef;
    else if (w == kwVALUE) name = item->valueArray, ref = &item->valueRef, boolean = false;
    else if (w == kwRISE_OUTPUT) name = item->riseOutputArray, ref = &item->riseOutputRef, writable = true;
    else if (w == kwFINISH_OUTPUT) name = item->finishOutputArray, ref = &item->finishOutputRef, writable = true;
    else if (w == kwCONFIRM_OUTPUT) name = item->confirmOutputArray, ref = &item->confirmOutputRef, writable = true;
    else return vi_frame::RefuseUnknownIdentifier(high, err);
    // Without the range there would be no bounds to hand to ReadArrayName.
    if (!item->rangeGiven) return Refuse(high, err, TextHigh(_IndexRangeUndefined), _IndexRangeUndefined);
    // An output asks for write access, the other arrays only for naming. The function returns a
    // refusal's text, or null if the element will do.
    if (!vi_store::ReadArrayName(*this, high, err, writable ? qk_vinst::kAccessWrite : kAccessName, item->indexFrom,
                                 item->indexTo, kArrayNameHigh, name, *ref,
                                 [&](const qk_expr::CDataElement& e) -> const char* {
                                   if (boolean && e.Type != qk_def::vtBoolean) return _BooleanArrayExpected;
                                   // An output must be something that can be set, so constants and
                                   // elements that are only inputs are refused.
                                   if (writable && (e.Kind & (qk_expr::dkConst | qk_expr::dkInputOnly)))
                                     return _OutputExpected;
                                   return nullptr;
                                 }))
      return false;
  }
}

// --- The expansion listing ----------------------------------------------------------------

void CAlarm::CreateExpansionLog(const std::string& title) { vi_store::CreateListing(*this, title, expansionLog); }
void CAlarm::CloseExpansionLog() { vi_store::CloseListing(expansionLog); }
void CAlarm::LogExpansion(const std::string& line) { vi_store::ListingLine(expansionLog, line); }

// --- Expansion ------------------------------------------------------------------------------

namespace {

using vi_store::CMaskSearch;
using vi_store::ElementName;

// A search for an alarm's mask: booleans only, outputs writable.
CMaskSearch AlarmSearch(CAlarm& alarm, const char* mask, bool boolean, bool output) {
  // The two flags are captured by value because the search keeps the test after this function has
  // returned; references to its parameters would dangle.
  return CMaskSearch(alarm, mask, [boolean, output](const qk_expr::CDataElement& d) {
    return (!boolean || d.Type == qk_def::vtBoolean) && (!output || (d.Kind & qk_expr::dkOutput));
  });
}

}  // namespace

// Works in place on an item's own copy of a text, within the text's limit. The template's text has
// to stay untouched, as it is copied anew for the next item.
void CAlarm::ReplaceMacros(char* text, DWORD high, const std::string& name, const std::string& id,
                           const std::string& comment) {
  vi_store::SubstituteNames(text, high, name, id, comment);
}

// Gives a new item everything it shares with its template, in such a way that the two can be freed
// apart from each other. It fills neither the references to data elements nor source, which the
// two expansions set themselves.
void CAlarm::CopyTemplate(CAlarmItem* item, const TAlarmTexts& texts, const TAlarmActions& a,
                          vlist::CList& templateReceivers) {
  static_cast<TAlarmTexts&>(*item) = texts;
  item->actions = a;
  // The assignment above copied the pointers to the delay trees. They must be replaced by copies,
  // or freeing the template would leave the item with freed trees.
  item->actions.riseTime = CopyExpression(a.riseTime);
  item->actions.finishTime = CopyExpression(a.finishTime);
  for (vlist::CListElem* e = templateReceivers.first; e != nullptr; e = e->next) {
    // Each item needs list elements of its own, since DisposeList on the template's receivers
    // would otherwise take them away; the receiver they name stays the same.
    auto* r = utilkit::StorageNew<qk_vinst::CReceiverListElem>();
    r->Receiver = static_cast<qk_vinst::CReceiverListElem*>(e)->Receiver;
    item->receivers.Append(r);
  }
}

// Makes one item for each set of elements that the masks match, and writes the template and its
// items to the listing. All masks are walked side by side, so the first match of the condition is
// paired with the first match of the value, the second with the second, and so on.
void CAlarm::ExpandMaskItems() {
  vlist::CListElem* e;
  for (bool more = maskItems.GetFirst(e); more; more = maskItems.GetNext(e)) {
    auto* m = static_cast<CAlarmMaskItem*>(e);
    LogExpansion("");
    LogExpansion("");
    LogExpansion("  mask_item");
    const std::pair<const char*, const char*> own[] = {
        {kwTEXT, m->text},
        {kwALARM_ID, m->alarmId},
        {kwCONDITION, m->conditionMask},
        {kwFINISH_CONDITION, m->finishConditionMask},
        {kwVALUE, m->valueMask},
        {kwRISE_OUTPUT, m->riseOutputMask},
        {kwFINISH_OUTPUT, m->finishOutputMask},
        {kwCONFIRM_OUTPUT, m->confirmOutputMask}};
    for (const auto& [keyword, text] : own)
      if (text[0] != 0) LogExpansion(vi_store::QuotedEntry(keyword, text));
    LogExpansion("  end_mask_item;");
    LogExpansion("");
    LogExpansion("expanded");
    LogExpansion("");
    // The condition is what makes an alarm. Without it nothing is expanded, and found[0], which is
    // used below without a test, is certain to be set.
    if (m->conditionMask[0] == 0) continue;
    // The order of this array is shared by keywords, found and refs below; place 0 is the
    // condition and place 2 the value. All four have to be changed together.
    CMaskSearch searches[] = {AlarmSearch(*this, m->conditionMask, true, false),
                              AlarmSearch(*this, m->finishConditionMask, true, false),
                              AlarmSearch(*this, m->valueMask, false, false),
                              AlarmSearch(*this, m->riseOutputMask, true, true),
                              AlarmSearch(*this, m->finishOutputMask, true, true),
                              AlarmSearch(*this, m->confirmOutputMask, true, true)};
    constexpr std::size_t kSlots = std::size(searches);
    const char* keywords[kSlots] = {kwCONDITION, kwFINISH_CONDITION, kwEXPRESSION,
                                    kwRISE_OUTPUT, kwFINISH_OUTPUT, kwCONFIRM_OUTPUT};
    // The first round starts the searches, later rounds continue them. It ends as soon as one
    // given mask has no further match: 5 matches for the condition and 3 for the value make 3
    // items. Masks left empty take no part.
    for (bool first = true;; first = false) {
      qk_expr::CDataElement* found[kSlots] = {};
      bool complete = true;
      for (std::size_t i = 0; i < kSlots && complete; ++i)
        if (searches[i].Given()) complete = searches[i].Find(first, found[i]);
      if (!complete) break;
      auto* item = utilkit::StorageNew<CAlarmItem>();
      items.Append(item);
      item->source = srMask;
      qk_expr::TDELongHandle* refs[kSlots] = {&item->conditionElement,   &item->finishConditionElement,
                                              &item->valueElement,       &item->riseOutputElement,
                                              &item->finishOutputElement, &item->confirmOutputElement};
      // A mask that was not given leaves an empty reference, which OutputAlarmEvent recognises and
      // then sets no output.
      for (std::size_t i = 0; i < kSlots; ++i)
        *refs[i] = found[i] != nullptr ? qk_expr::DEToLongHandle(found[i]) : qk_expr::kEmptyReference;
      if (found[2] != nullptr) item->valueType = found[2]->Type;
      // Copied before the macros are replaced, since the replacement works on the item's texts;
      // done the other way round, the copy would overwrite them.
      CopyTemplate(item, *m, m->actions, m->receivers);
      char id[vi_frame::kWordHigh + 1] = "";
      // The names put into the texts all come from the element that matched the condition,
      // whatever the other masks have found.
      found[0]->GetId(31, id);
      char comment[kMessageHigh + 1] = "";
      found[0]->GetComment(kMessageHigh, comment);
      char name[vi_frame::kWordHigh + 1] = "";
      found[0]->GetName(vi_frame::kWordHigh, name, false);
      ReplaceMacros(item->text, kTextHigh, name, id, comment);
      ReplaceMacros(item->alarmId, kAlarmIdHigh, name, id, comment);
      LogExpansion("  item");
      if (item->text[0] != 0) LogExpansion(vi_store::QuotedEntry(kwTEXT, item->text));
      if (item->alarmId[0] != 0) LogExpansion(vi_store::QuotedEntry(kwALARM_ID, item->alarmId));
      // Only masks that were given are listed, and for these the round was complete, so found[i]
      // is set.
      for (std::size_t i = 0; i < kSlots; ++i)
        if (searches[i].Given()) LogExpansion(std::string("    ") + keywords[i] + " = " + ElementName(found[i]) + ";");
      LogExpansion("  end_item;");
    }
  }
}

// Makes one item for each index of the range, both bounds included: index_range 3, 5 gives three
// items with arrayIndex 3, 4 and 5. They all refer to the same arrays and differ in the index
// alone, so no search is needed.
void CAlarm::ExpandArrayItems() {
  vlist::CListElem* e;
  for (bool more = arrayItems.GetFirst(e); more; more = arrayItems.GetNext(e)) {
    auto* r = static_cast<CAlarmArrayItem*>(e);
    LogExpansion("");
    LogExpansion("");
    LogExpansion("  array_item");
    LogExpansion("    index_range = " + std::to_string(r->indexFrom) + ", " + std::to_string(r->indexTo) + ";");
    const std::pair<const char*, const char*> own[] = {
        {kwTEXT, r->text},
        {kwALARM_ID, r->alarmId},
        {kwCONDITION, r->conditionArray},
        {kwFINISH_CONDITION, r->finishConditionArray},
        {kwVALUE, r->valueArray},
        {kwRISE_OUTPUT, r->riseOutputArray},
        {kwFINISH_OUTPUT, r->finishOutputArray},
        {kwCONFIRM_OUTPUT, r->confirmOutputArray}};
    for (const auto& [keyword, text] : own)
      if (text[0] != 0) LogExpansion(vi_store::QuotedEntry(keyword, text));
    LogExpansion("  end_array_item;");
    LogExpansion("");
    LogExpansion("rozvinuto do"_cz);
    LogExpansion("");
    const std::pair<const char*, const char*> elements[] = {
        {kwCONDITION, r->conditionArray},      {kwFINISH_CONDITION, r->finishConditionArray},
        {kwEXPRESSION, r->valueArray},         {kwRISE_OUTPUT, r->riseOutputArray},
        {kwFINISH_OUTPUT, r->finishOutputArray}, {kwCONFIRM_OUTPUT, r->confirmOutputArray}};
    char comment[kMessageHigh + 1] = "";
    // Taken once, ahead of the loop, because the comment belongs to the array and not to one of
    // its elements. If the reference leads to no element, the comment stays empty.
    if (qk_expr::CDataElement* c = qk_expr::GetDEElem(r->conditionRef)) c->GetComment(kMessageHigh, comment);
    for (INT i = r->indexFrom; i <= r->indexTo; ++i) {
      auto* item = utilkit::StorageNew<CAlarmItem>();
      items.Append(item);
      // With srArray, OutputAlarmEvent passes arrayIndex on to SetDataElementIndex; for items from
      // masks it passes -1 instead.
      item->source = srArray;
      item->arrayIndex = i;
      item->conditionElement = r->conditionRef;
      item->finishConditionElement = r->finishConditionRef;
      item->valueElement = r->valueRef;
      item->riseOutputElement = r->riseOutputRef;
      item->finishOutputElement = r->finishOutputRef;
      item->confirmOutputElement = r->confirmOutputRef;
      // An array without a value reference leaves the item's value type as it was created.
      if (qk_expr::CDataElement* v = qk_expr::GetDEElem(r->valueRef)) item->valueType = v->Type;
      CopyTemplate(item, *r, r->actions, r->receivers);
      // Here the array's name and the index take the places that the element's name and id have
      // for a mask, so each item of the range can get its own text and identification.
      ReplaceMacros(item->text, kTextHigh, r->conditionArray, std::to_string(i), comment);
      ReplaceMacros(item->alarmId, kAlarmIdHigh, r->conditionArray, std::to_string(i), comment);
      LogExpansion("  item");
      if (item->text[0] != 0) LogExpansion(vi_store::QuotedEntry(kwTEXT, item->text));
      if (item->alarmId[0] != 0) LogExpansion(vi_store::QuotedEntry(kwALARM_ID, item->alarmId));
      // Written like an element of the array: with index 3 the line ends in "[ 3 ];" after the
      // array's name.
      for (const auto& [keyword, array] : elements)
        if (array[0] != 0)
          LogExpansion(std::string("    ") + keyword + " = " + array + "[ " + std::to_string(i) + " ];");
      LogExpansion("  end_item;");
      if (i == r->indexTo) break;  // the last index of the type
    }
  }
}

// The delay trees and receivers are released first, while the templates can still be reached
// through the list. Expanded items are not affected, since CopyTemplate gave them copies of both.
void CAlarm::DisposeMaskItems() {
  for (vlist::CListElem* e = maskItems.first; e != nullptr; e = e->next) {
    auto* m = static_cast<CAlarmMaskItem*>(e);
    FreeExpression(m->actions.riseTime);
    FreeExpression(m->actions.finishTime);
    m->receivers.DisposeList();
  }
  maskItems.DisposeList();
}

void CAlarm::DisposeArrayItems() {
  for (vlist::CListElem* e = arrayItems.first; e != nullptr; e = e->next) {
    auto* r = static_cast<CAlarmArrayItem*>(e);
    FreeExpression(r->actions.riseTime);
    FreeExpression(r->actions.finishTime);
    r->receivers.DisposeList();
  }
  arrayItems.DisposeList();
}

// --- The description ----------------------------------------------------------------------------

namespace {

// The groups of the description.
enum : DWORD {
  // These numbers go out with the block rules and come back as part in DescribeProperties. They
  // share its switch with the section ids of qk_odbc, so each must differ from those as well.
  gpMain = 0x10,
  gpSynchronize = 0x11,
  gpItem = 0x12,
  gpMaskItem = 0x13,
  gpArrayItem = 0x14,
  gpColors = 0x15
};
// Flags of a block entry: the first of a list, a further one, the empty
// one offered as a template; the colour group, changed or not.
constexpr std::uint64_t kFirstEntry = 6, kFurtherEntry = 10, kTemplateEntry = 4;
constexpr std::uint64_t kColorGroup = 0x80000000ull;
constexpr std::uint64_t kColorGroupChanged = 0x80000002ull;
// The allowed kinds of the data elements.
constexpr std::uint64_t kOutputKinds = 0x171FE0, kSyncOutputKinds = 0x172000, kItemOutputKinds = 0x170010;
constexpr std::uint64_t kArrayConditionKinds = 0x58010, kArrayValueKinds = 0x5BFF0, kArrayOutputKinds = 0x50010;
// Both parts shown is the default; content is described as defined only if it differs from this.
constexpr DWORD kContentAll = ctToolBar | ctListBox;
// Compared place by place with the current structure, so the same codes in another order already
// count as a change.
constexpr DWORD kDefaultRecordStructure[kRecordStructureCodes] = {rcClassify, rcText, rcValue, rcOperator, rcPriority,
                                                                  rcNone, rcNone};
// Places not listed are zero, which is the word "none" in isMessageContent.
constexpr DWORD kDefaultMessageContent[kMessageContentCodes] = {mcRiseDate, mcRiseTime, mcPriority, mcText, mcOperator};

QK_RECORD(htCONTENT, "Vzhled přístroje");
// One editor for each word of isContent, in the same order.
QK_RECORD(edCONTENT, "checkb;checkb");
QK_RECORD(htRECORD_STRUCTURE, "Pořadí položek v záznamu v databázovém souboru");
QK_RECORD(htMESSAGE_CONTENT, "Obsah zprávy alarmu");
QK_RECORD(htFONT, "Specifikace písma");
QK_RECORD(htSORT_MODE, "Způsob řazení alarmů");
QK_RECORD(htCONDITION, "Podmínka pro povolení činnosti přístroje");
QK_RECORD(htOUTPUT, "Datový element, na který bude nastavován počet aktivních alarmů");
QK_RECORD(htJOURNAL, "Provozní deník, do kterého budou zaznamenávány alarmy");
QK_RECORD(isJournal, "journal");
QK_RECORD(htDISABLE_BACKUP, "Nezálohovat aktivní a nepotvrzené alarmy při ukončení aplikace");
QK_RECORD(htRECEIVERS, "Seznam objektů přijímajících zprávy");
QK_RECORD(htSYNCHRONIZE, "Parametry pro synchronizaci alarmů");
QK_RECORD(htITEM, "Definice alarmů");
QK_RECORD(htMASK_ITEM, "Definice alarmů pomocí masek");
QK_RECORD(htARRAY_ITEM, "Definice alarmů pomocí polí");
QK_RECORD(htCOLORS, "Nastavení barev");
QK_RECORD(htSYNC_OUTPUT, "Datový element, na který bude nastavována identifikace potvrzeného alarmu");
QK_RECORD(htTEXT, "Textový popis alarmu");
QK_RECORD(htGROUP, "Skupina alarmů");
QK_RECORD(htALARM_ID, "Identifikace alarmu pro synchronizaci");
QK_RECORD(htPRIORITY, "Priorita alarmu (0 = bez priority, 1 = nejvyšší priorita)");
QK_RECORD(htITEM_CONDITION, "Podmínka pro vznik alarmu");
QK_RECORD(htFINISH_CONDITION, "Podmínka pro ukončení alarmu. Není-li definována, použije se condition.");
QK_RECORD(htRISE_ACTION, "Akce, které budou provedeny po vzniku alarmu");
QK_RECORD(htRISE_SOUND, "Wave soubor, který bude přehrán po vzniku alarmu");
QK_RECORD(htRISE_OUTPUT, "Výstupní datový element, který bude nastaven na true po vzniku alarmu");
QK_RECORD(htRISE_TIME, "Čas, po který musí být podmínka platná, aby vznikl alarm");
QK_RECORD(htFINISH_ACTION, "Akce, které budou provedeny po skončení alarmu");
QK_RECORD(htFINISH_SOUND, "Wave soubor, který bude přehrán po skončení alarmu");
QK_RECORD(htFINISH_OUTPUT, "Výstupní datový element, který bude nastaven na true po skončení alarmu");
QK_RECORD(htFINISH_TIME, "Čas, po který musí být podmínka neplatná, aby zanikl alarm");
QK_RECORD(htCONFIRM_ACTION, "Akce, které budou provedeny po potvrzení alarmu");
QK_RECORD(htCONFIRM_SOUND, "Wave soubor, který bude přehrán po potvrzení alarmu");
QK_RECORD(htCONFIRM_OUTPUT, "Výstupní datový element, který bude nastaven na true po potvrzení alarmu");
QK_RECORD(htTEXT_FOR_TRUE, "Text, který bude zapsán, pokud bude výsledek výrazu true");
QK_RECORD(htTEXT_FOR_FALSE, "Text, který bude zapsán, pokud bude výsledek výrazu false");
QK_RECORD(htINDEX_RANGE, "Rozsah indexů pole");
QK_RECORD(htFIRST_INDEX, "První index pole");
QK_RECORD(htLAST_INDEX, "Poslední index pole");
// Follows isRiseAction word by word. The two radio buttons are set_channel and reset_channel,
// which exclude each other; should both bits be set all the same, set_channel wins in
// OutputAlarmEvent. The confirm actions use this list too, as they also have seven words with the
// channels in the same places.
QK_RECORD(edRISE_ACTION, "checkb;checkb;checkb;checkb;radiob;radiob;checkb");
QK_RECORD(edFINISH_ACTION, "checkb;checkb;checkb;checkb;radiob;radiob");

// The colours' hints, by colour index.
const char* const kColorHints[kAlarmColors] = {
    "Barva textu"_cz,
    "Barva pozadí"_cz,
    "Barva pozadí seznamu"_cz,
    "Barva horního stínu"_cz,
    "Barva dolního stínu"_cz,
    "Barva výběrového rámečku"_cz,
    "Barva horního stínu tlačítka"_cz,
    "Barva horního stínu tlačítka"_cz,
    "Barva dolního stínu tlačítka"_cz,
    "Barva horního stínu stisknutého tlačítka"_cz,
    "Barva horního stínu stisknutého tlačítka"_cz,
    "Barva dolního stínu stisknutého tlačítka"_cz,
    "Barva aktivního alarmu"_cz,
    "Barva aktivního potvrzeného alarmu"_cz,
    "Barva neaktivního alarmu"_cz,
    "Barva neaktivního potvrzeného alarmu"_cz,
};

// The choice list's word of a code (the list's n-th entry).
std::string ListWord(const char* list, DWORD n) {
  // Drops n words with their semicolons and returns what stands before the next one: entry 1 of
  // "by_rise;by_priority;by_duration" is "by_priority". The last word runs to the end of the text,
  // and a number past the last word gives an empty string.
  std::string_view rest(list);
  for (DWORD i = 0; i < n; ++i) {
    const std::size_t at = rest.find(';');
    if (at == std::string_view::npos) return "";
    rest.remove_prefix(at + 1);
  }
  return std::string(rest.substr(0, rest.find(';')));
}

template <class T>
T* CurrentEntry(vlist::CList& list) {
  // Depends on the list's current position, which the blocks function sets with Locate. The cast
  // is not checked, so T must be the type the list was filled with. Null means that there is no
  // current entry.
  vlist::CListElem* current = nullptr;
  return list.GetCurrent(current) ? static_cast<T*>(current) : nullptr;
}

}  // namespace

// Describes one part for each call. The main part lists the plain entries and one rule for each
// block; the content of a block is described by a further call with the block's own number. For
// mask and array templates it shows what is still in their lists.
void CAlarm::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  // Emits a single token. Entries without a ready-made helper are put together from these:
  // keyword, equals sign, values with separators, and a mark for the end of the statement on the
  // last value.
  const auto rule = [&](qk_desc::TSyntaxToken token, const std::string& text, const char* hint, std::uint64_t flags,
                        const char* list) {
    Rule(token, part, TextHigh(text.c_str()), text.c_str(), TextHigh(hint), hint, flags, qk_desc::eaNone,
         TextHigh(list), list, nullptr, e);
  };
  const auto codes = [&](const char* kw, const char* hint, const DWORD* values, const DWORD* defaults, DWORD n,
                         const char* list) {
    // An unchanged list is still described, only without the mark that it is defined.
    const bool defined = !std::equal(values, values + n, defaults);
    rule(qk_desc::stKeyword, kw, hint, defined ? qk_vinst::rfDefined : 0, "");
    rule(qk_desc::stEqual, vi_frame::kEqualSign, "", 0, "");
    for (DWORD i = 0; i < n; ++i) {
      if (i > 0) rule(qk_desc::stSeparator, ",", "", 0, "");
      // All places are written, unused ones as "none". With seven codes there are six separators,
      // and the seventh choice carries the end of the statement.
      rule(qk_desc::stChoice, ListWord(list, values[i]), "", i + 1 == n ? qk_vinst::rfEndOfStatement : 0, list);
    }
  };
  const auto blocks = [&](vlist::CList& list, DWORD group, const char* kw, const char* hint) {
    // An empty list still gives one entry, a template from which the first block can be made.
    if (list.IsEmpty()) {
      Rule(qk_desc::stBlock, group, TextHigh(kw), kw, TextHigh(hint), hint, kTemplateEntry, qk_desc::eaNone, 0, "",
           nullptr, e);
      return;
    }
    std::uint64_t flags = kFirstEntry;
    vlist::CListElem* element;
    for (bool more = list.GetFirst(element); more; more = list.GetNext(element)) {
      // Makes this element the list's current one; CurrentEntry relies on that to find the
      // definition when the block's own part is described.
      list.Locate(element);
      Rule(qk_desc::stBlock, group, TextHigh(kw), kw, TextHigh(hint), hint, flags, qk_desc::eaNone, 0, "", nullptr,
           e);
      // Only the first block carries the flag of a first entry; all later ones are marked as
      // further ones.
      flags = kFurtherEntry;
    }
  };
  const auto text = [&](const char* kw, const char* hint, const char* value, DWORD high, DWORD constId) {
    // An empty text counts as not defined. The constant's number goes along with the value, so
    // that a text given by a constant can be told from one written out.
    DescribeKeywordEquString(e, TextHigh(kw), kw, TextHigh(hint), hint, value[0] != 0, high, value,
                             constId);
  };
  const auto expression = [&](const char* kw, const char* hint, qk_expr::TExprTreeRecord* tree) {
    DescribeKeywordEquExpression(e, TextHigh(kw), kw, TextHigh(hint), hint, tree);
  };
  const auto element = [&](const char* kw, const char* hint, const qk_expr::TDELongHandle& ref,
                           qk_expr::TExprTreeRecord* index, std::uint64_t kinds) {
    DescribeKeywordEquDataElement(e, TextHigh(kw), kw, TextHigh(hint), hint, ref, index, kinds);
  };
  const auto actions = [&](const char* kw, const char* hint, DWORD bits, const char* names, const char* editors) {
    DescribeKeywordEquBitset(e, TextHigh(kw), kw, TextHigh(hint), hint, bits != 0, bits, TextHigh(names), names,
                             TextHigh(editors), editors);
  };
  const auto sound = [&](const char* kw, const char* hint, const char* name, DWORD constId) {
    DescribeKeywordEquSound(e, TextHigh(kw), kw, TextHigh(hint), hint, kSoundHigh, name, constId);
  };
  const auto receiversOf = [&](vlist::CList& list) {
    DescribeKeywordEquReceivers(e, TextHigh(qk_keyw::kwRECEIVERS), qk_keyw::kwRECEIVERS, TextHigh(htRECEIVERS),
                                htRECEIVERS, &list);
  };
  // What every definition kind shares before its conditions: text, group,
  // alarm_id and priority (hint: whether text and alarm_id have theirs).
  const auto texts = [&](const TAlarmTexts& t, bool hints) {
    // Text and alarm_id pass an empty hint for templates, while group and priority keep theirs for
    // all three kinds.
    text(kwTEXT, hints ? htTEXT : "", t.text, kTextHigh, t.textConst);
    text(kwGROUP, htGROUP, t.group, kGroupHigh, t.groupConst);
    text(kwALARM_ID, hints ? htALARM_ID : "", t.alarmId, kAlarmIdHigh, t.alarmIdConst);
    DescribeKeywordEquCardinal(e, TextHigh(kwPRIORITY), kwPRIORITY, TextHigh(htPRIORITY), htPRIORITY, t.priority != 0,
                               t.priority, t.priorityConst);
  };
  // The actions of the three events, each with its sound, its output (by
  // describe) and its delay; then the two state texts.
  const auto events = [&](const TAlarmActions& a, const std::function<void(DWORD)>& output) {
    // The outputs are left to the caller's function because each kind of definition stores them
    // differently: an element with an index expression, a mask text, or a whole array.
    actions(kwRISE_ACTION, htRISE_ACTION, a.riseAction, isRiseAction, edRISE_ACTION);
    sound(kwRISE_SOUND, htRISE_SOUND, a.riseSound, a.riseSoundConst);
    output(evRise);
    expression(kwRISE_TIME, htRISE_TIME, a.riseTime);
    actions(kwFINISH_ACTION, htFINISH_ACTION, a.finishAction, isFinishAction, edFINISH_ACTION);
    sound(kwFINISH_SOUND, htFINISH_SOUND, a.finishSound, a.finishSoundConst);
    output(evFinish);
    expression(kwFINISH_TIME, htFINISH_TIME, a.finishTime);
    // A confirmation has no delay, so no time entry follows its output, in keeping with
    // ReadSharedEntry, which knows rise_time and finish_time only.
    actions(kwCONFIRM_ACTION, htCONFIRM_ACTION, a.confirmAction, isConfirmAction, edRISE_ACTION);
    sound(kwCONFIRM_SOUND, htCONFIRM_SOUND, a.confirmSound, a.confirmSoundConst);
    output(evConfirmation);
    text(kwTEXT_FOR_TRUE, htTEXT_FOR_TRUE, a.textForTrue, kStateTextHigh, a.textForTrueConst);
    text(kwTEXT_FOR_FALSE, htTEXT_FOR_FALSE, a.textForFalse, kStateTextHigh, a.textForFalseConst);
  };
  // Indexed by event, like the hints below, so the order has to be rise, finish, confirmation.
  const char* const outputKeywords[] = {kwRISE_OUTPUT, kwFINISH_OUTPUT, kwCONFIRM_OUTPUT};
  const char* const outputHints[] = {htRISE_OUTPUT, htFINISH_OUTPUT, htCONFIRM_OUTPUT};

  switch (part) {
    case gpMain: {
      DescribeKeywordEquBitset(e, TextHigh(kwCONTENT), kwCONTENT, TextHigh(htCONTENT), htCONTENT,
                               content != kContentAll, content, TextHigh(isContent), isContent, TextHigh(edCONTENT),
                               edCONTENT);
      codes(kwRECORD_STRUCTURE, htRECORD_STRUCTURE, recordStructure, kDefaultRecordStructure, kRecordStructureCodes,
            isRecordStructure);
      codes(kwMESSAGE_CONTENT, htMESSAGE_CONTENT, messageContent, kDefaultMessageContent, kMessageContentCodes,
            isMessageContent);
      void* font = PGContext != nullptr ? PGContext->Font : nullptr;
      // The default font and a missing context both count as no font given.
      DescribeKeywordEquFont(e, TextHigh(kwFONT), kwFONT, TextHigh(htFONT), htFONT,
                             font != nullptr && font != vgr::DefaultFont(), font, false, false);
      // Sorting by priority is the default and is therefore not marked as defined.
      DescribeKeywordEquIdentifier(e, TextHigh(kwSORT_MODE), kwSORT_MODE, TextHigh(htSORT_MODE), htSORT_MODE,
                                   sortMode != smByPriority, sortMode, TextHigh(isSortMode), isSortMode);
      expression(kwCONDITION, htCONDITION, condition);
      element(kwOUTPUT, htOUTPUT, output, outputExpr, kOutputKinds);
      char journalName[kSignatureHigh + 1] = "";
      // Without a journal the name is empty; the entry is then still offered, with an empty choice
      // and no mark that it is defined.
      JournalName(kSignatureHigh, journalName);
      rule(qk_desc::stKeyword, kwJOURNAL, htJOURNAL, journal.handle != -1 ? qk_vinst::rfDefined : 0, "");
      rule(qk_desc::stEqual, vi_frame::kEqualSign, "", 0, "");
      rule(qk_desc::stChoice, journalName, "", qk_vinst::rfEndOfStatement, isJournal);
      DescribeKeywordEquBoolean(e, TextHigh(kwDISABLE_BACKUP), kwDISABLE_BACKUP, TextHigh(htDISABLE_BACKUP),
                                htDISABLE_BACKUP, disableBackup != 0, disableBackup != 0, disableBackupConst);
      receiversOf(receivers);
      fileDescriptor.DescribeSelf(this, e);
      // Either an output or a single receiver is enough for the block to count as present.
      const bool synchronized = syncOutput != qk_expr::kEmptyReference || !syncReceivers.IsEmpty();
      Rule(qk_desc::stBlock, gpSynchronize, TextHigh(kwSYNCHRONIZE), kwSYNCHRONIZE, TextHigh(htSYNCHRONIZE),
           htSYNCHRONIZE, synchronized ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
      blocks(items, gpItem, kwITEM, htITEM);
      blocks(maskItems, gpMaskItem, kwMASK_ITEM, htMASK_ITEM);
      blocks(arrayItems, gpArrayItem, kwARRAY_ITEM, htARRAY_ITEM);
      bool changed = false;
      // One colour that differs from its default marks the whole group as changed.
      for (DWORD i = 0; i < kAlarmColors; ++i) changed = changed || Color(i) != DefaultColor(i);
      Rule(qk_desc::stBlock, gpColors, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS, TextHigh(htCOLORS), htCOLORS,
           changed ? kColorGroupChanged : kColorGroup, qk_desc::eaNone, 0, "", nullptr, e);
      break;
    }
    case gpSynchronize:
      element(kwOUTPUT, htSYNC_OUTPUT, syncOutput, syncOutputExpr, kSyncOutputKinds);
      receiversOf(syncReceivers);
      break;
    case gpItem: {
      // Stands in when the list has no current entry, so that all rules of the block are still
      // described, with their default values. It lives until the end of the case, as long as the
      // reference to it is used.
      CAlarmItem empty;
      CAlarmItem* d = CurrentEntry<CAlarmItem>(items);
      CAlarmItem& item = d != nullptr ? *d : empty;
      texts(item, true);
      expression(kwCONDITION, htITEM_CONDITION, item.condition);
      expression(kwFINISH_CONDITION, htFINISH_CONDITION, item.finishCondition);
      expression(kwEXPRESSION, htFINISH_CONDITION, item.valueExpression);
      // The written item is the one kind whose outputs may carry an index expression, so the
      // element and its tree are picked together for the event.
      events(item.actions, [&](DWORD ev) {
        const qk_expr::TDELongHandle& ref =
            ev == evRise ? item.riseOutput : ev == evFinish ? item.finishOutput : item.confirmOutput;
        qk_expr::TExprTreeRecord* index =
            ev == evRise ? item.riseOutputExpr : ev == evFinish ? item.finishOutputExpr : item.confirmOutputExpr;
        element(outputKeywords[ev], outputHints[ev], ref, index, kItemOutputKinds);
      });
      receiversOf(item.receivers);
      break;
    }
    case gpMaskItem: {
      CAlarmMaskItem empty;
      CAlarmMaskItem* m = CurrentEntry<CAlarmMaskItem>(maskItems);
      CAlarmMaskItem& item = m != nullptr ? *m : empty;
      texts(item, false);
      text(kwCONDITION, "", item.conditionMask, kMaskHigh, item.conditionMaskConst);
      text(kwFINISH_CONDITION, "", item.finishConditionMask, kMaskHigh, item.finishConditionMaskConst);
      text(kwVALUE, "", item.valueMask, kMaskHigh, item.valueMaskConst);
      events(item.actions, [&](DWORD ev) {
        // A template's output is still a mask, so it is described as a text with its constant and
        // not as a data element.
        const char* mask = ev == evRise ? item.riseOutputMask : ev == evFinish ? item.finishOutputMask
                                                                               : item.confirmOutputMask;
        const DWORD id = ev == evRise     ? item.riseOutputMaskConst
                         : ev == evFinish ? item.finishOutputMaskConst
                                          : item.confirmOutputMaskConst;
        text(outputKeywords[ev], ev == evConfirmation && m == nullptr ? outputHints[ev] : "", mask, kMaskHigh, id);
      });
      receiversOf(item.receivers);
      break;
    }
    case gpArrayItem: {
      CAlarmArrayItem empty;
      CAlarmArrayItem* a = CurrentEntry<CAlarmArrayItem>(arrayItems);
      CAlarmArrayItem& item = a != nullptr ? *a : empty;
      const auto bound = [&](INT value, DWORD constId) {
        char name[qk_vinst::kRemTextHigh + 1] = "";
        if (constId != kNoConst) GetConstName(constId, qk_vinst::kRemTextHigh, name);
        return name[0] != 0 ? std::string(name) : std::to_string(value);
      };
      // The range is described first, as ReadArrayItem also demands it ahead of the array names.
      rule(qk_desc::stKeyword, kwINDEX_RANGE, htINDEX_RANGE, item.rangeGiven ? qk_vinst::rfDefined : 0, "");
      rule(qk_desc::stEqual, vi_frame::kEqualSign, "", 0, "");
      rule(qk_desc::stNumber, bound(item.indexFrom, item.indexFromConst), htFIRST_INDEX, 0, "");
      rule(qk_desc::stSeparator, ",", "", 0, "");
      rule(qk_desc::stNumber, bound(item.indexTo, item.indexToConst), htLAST_INDEX, qk_vinst::rfEndOfStatement, "");
      texts(item, false);
      // The arrays are named whole; there is no index expression to pass, since the range above
      // supplies the indexes.
      element(kwCONDITION, "", item.conditionRef, nullptr, kArrayConditionKinds);
      element(kwFINISH_CONDITION, "", item.finishConditionRef, nullptr, kArrayConditionKinds);
      element(kwVALUE, "", item.valueRef, nullptr, kArrayValueKinds);
      events(item.actions, [&](DWORD ev) {
        const qk_expr::TDELongHandle& ref =
            ev == evRise ? item.riseOutputRef : ev == evFinish ? item.finishOutputRef : item.confirmOutputRef;
        element(outputKeywords[ev], a == nullptr ? outputHints[ev] : "", ref, nullptr, kArrayOutputKinds);
      });
      receiversOf(item.receivers);
      break;
    }
    case gpColors:
      // Names, hints, current and default colours share one index, so a new colour needs a row in
      // each of the tables at the same place.
      for (DWORD i = 0; i < kAlarmColors; ++i)
        DescribeKeywordEquColor(e, TextHigh(AlarmColorNames[i]), AlarmColorNames[i], TextHigh(kColorHints[i]),
                                kColorHints[i], Color(i), DefaultColor(i));
      break;
    // The archive's own sections are described by the file descriptor, which also reads them.
    // Numbers that match no part fall through to the default and describe nothing.
    case qk_odbc::kFileSectionId: fileDescriptor.DescribeFileSection(this, e); break;
    case qk_odbc::kDateSectionId: fileDescriptor.DescribeDateSection(this, e); break;
    case qk_odbc::kTimeSectionId: fileDescriptor.DescribeTimeSection(this, e); break;
    case qk_odbc::kODBCSectionId: fileDescriptor.DescribeODBCSection(this, e); break;
    default: break;
  }
}

}  // namespace vi_alarm
