// The alarm instrument's section (vi_alarm/alarm.h): the instrument's own
// entries, the code lists, the synchronize and colors blocks and the three
// kinds of definition blocks, then the expansion of the templates and the
// binding of the event procedures.
#include <cstring>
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

using namespace qk::literals;

namespace vi_alarm {

namespace {

using vi_frame::Refuse;
using vi_frame::TextHigh;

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
QK_RECORD(isRecordStructure, "none;classify;group;alarm_id;text;value;operator;priority");
QK_RECORD(isMessageContent,
          "none;rise_date;rise_time;finish_date;finish_time;confirm_date;confirm_time;group;text;value;operator;"
          "priority;");
QK_RECORD(isSortMode, "by_rise;by_priority;by_duration");
QK_RECORD(isRiseAction, "write;print;notify;beep;set_channel;reset_channel;display");
QK_RECORD(isFinishAction, "write;print;notify;beep;set_channel;reset_channel");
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
constexpr DWORD kFileStructureCodes[] = {rcNone, rcNone, rcNone, rcClassify, rcGroup, rcText, rcValue, rcOperator, rcPriority};
constexpr DWORD kFileStructureWords = 8;
// Access of a data element the section only names.
constexpr DWORD kAccessName = 8;

void Cut(char* to, DWORD high, const char* from) { rtbase::StrAssign(high, to, high, from); }

}  // namespace

// --- Reading -----------------------------------------------------------------------------

bool CAlarm::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  ResetToDefaults();
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    const std::string_view w(word);
    if (w == kwCONTENT) return ReadEquBitset(high, err, content, TextHigh(isContent), isContent);
    if (w == kwRECORD_STRUCTURE)
      return vi_store::ReadCodeList(*this, high, err, recordStructure, kRecordStructureCodes, isRecordStructure,
                                    _RecordStructureUndefined);
    if (w == kwMESSAGE_CONTENT)
      return vi_store::ReadCodeList(*this, high, err, messageContent, kMessageContentCodes, isMessageContent,
                                    _MessageContentUndefined, [](std::string_view v) {
                                      return v == "date" ? std::string_view("rise_date")
                                             : v == "time" ? std::string_view("rise_time")
                                                           : v;
                                    });
    if (w == kwFONT) {
      vgr::TFontInfoEx info;
      void* font = nullptr;
      if (!ReadEquFont(high, err, info, font)) return false;
      if (PGContext != nullptr) PGContext->Font = static_cast<vgr::HFONT>(font);
      listContext.Font = static_cast<vgr::HFONT>(font);
      return true;
    }
    if (w == kwSORT_MODE) return ReadEquIdentifierToCardinal(high, err, sortMode, TextHigh(isSortMode), isSortMode);
    if (w == kwCONDITION) {
      if (condition != nullptr) return vi_frame::RefuseRedefined(high, err);
      return ReadEquExpression(high, err, condition, qk_def::vtBoolean);
    }
    if (w == kwOUTPUT)
      return ReadEquDataElement(high, err, output, outputExpr, qk_def::vtLongReal, qk_vinst::kAccessWrite);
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
  if (CompiledForRun() && (!maskItems.IsEmpty() || !arrayItems.IsEmpty())) {
    const std::string title = std::string(vi_store::kwALARM) + " " + Name.Text;
    CreateExpansionLog(title);
    ExpandMaskItems();
    DisposeMaskItems();
    ExpandArrayItems();
    CloseExpansionLog();
  }
  for (DWORD i = 0; i < kAlarmEvents; ++i) {
    char declared[kSignatureHigh + 1] = "";
    const DWORD id = GetIdOfName(TextHigh(AlarmEvents[i]), AlarmEvents[i], true, kSignatureHigh, declared);
    eventIds[i] = id == qk_vinst::kNoMethod ? -1 : INT(id);
  }
  return PrepareArchive(Rect, high, err);
}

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
        if (DWORD* slot = ColorSlot(index)) *slot = color;
        if (index == clSelect) buttonUpContext.InkColor = buttonDownContext.InkColor = color;
      });
}

bool CAlarm::ReadSound(DWORD high, char* err, char* sound, DWORD& soundConst) {
  if (!ReadEqu(high, err) || !ReadString(high, err, true, kSoundHigh, sound, soundConst) || !ReadSemicolon(high, err))
    return false;
  char path[kSoundHigh + 1] = "";
  if (sound[0] != 0 && (PRed == nullptr || !PRed->GetFullPath(TextHigh(sound), sound, kSoundHigh, path)))
    AddCompileError(-1, TextHigh(qk_err_::_File_not_found), qk_err_::_File_not_found);
  return true;
}

bool CAlarm::ReadSharedEntry(DWORD high, char* err, const char* word, TAlarmTexts& texts, TAlarmActions& a,
                             vlist::CList& itemReceivers, bool& handled) {
  handled = true;
  const std::string_view w(word);
  const auto text = [&](DWORD textHigh, char* to, DWORD& ref) {
    char buffer[kAlarmIdHigh + 1] = "";
    if (!ReadEqu(high, err) || !ReadString(high, err, true, kAlarmIdHigh, buffer, ref) || !ReadSemicolon(high, err))
      return false;
    Cut(to, textHigh, buffer);
    return true;
  };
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
  handled = false;
  return true;
}

bool CAlarm::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = utilkit::StorageNew<CAlarmItem>();
  items.Append(item);
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    if (w == kwEND_ITEM) return ReadSemicolon(high, err);
    bool handled = false;
    if (!ReadSharedEntry(high, err, word, *item, item->actions, item->receivers, handled)) return false;
    if (handled) continue;
    const auto expression = [&](qk_expr::TExprTreeRecord*& tree, DWORD type) {
      if (tree != nullptr) return vi_frame::RefuseRedefined(high, err);
      return ReadEquExpression(high, err, tree, type);
    };
    bool ok = true;
    if (w == kwCONDITION) ok = expression(item->condition, qk_def::vtBoolean);
    else if (w == kwFINISH_CONDITION) ok = expression(item->finishCondition, qk_def::vtBoolean);
    else if (w == kwEXPRESSION) {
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
      if (item->indexFrom > item->indexTo) return Refuse(high, err, TextHigh(_BadIndexRange), _BadIndexRange);
      item->rangeGiven = true;
      continue;
    }
    bool handled = false;
    if (!ReadSharedEntry(high, err, word, *item, item->actions, item->receivers, handled)) return false;
    if (handled) continue;
    char* name = nullptr;
    qk_expr::TDELongHandle* ref = nullptr;
    bool boolean = true, writable = false;
    if (w == kwCONDITION) name = item->conditionArray, ref = &item->conditionRef;
    else if (w == kwFINISH_CONDITION) name = item->finishConditionArray, ref = &item->finishConditionRef;
    else if (w == kwVALUE) name = item->valueArray, ref = &item->valueRef, boolean = false;
    else if (w == kwRISE_OUTPUT) name = item->riseOutputArray, ref = &item->riseOutputRef, writable = true;
    else if (w == kwFINISH_OUTPUT) name = item->finishOutputArray, ref = &item->finishOutputRef, writable = true;
    else if (w == kwCONFIRM_OUTPUT) name = item->confirmOutputArray, ref = &item->confirmOutputRef, writable = true;
    else return vi_frame::RefuseUnknownIdentifier(high, err);
    if (!item->rangeGiven) return Refuse(high, err, TextHigh(_IndexRangeUndefined), _IndexRangeUndefined);
    if (!vi_store::ReadTemplateArray(*this, high, err, writable ? qk_vinst::kAccessWrite : kAccessName, item->indexFrom,
                                     item->indexTo, kArrayNameHigh, name, *ref,
                                     [&](const qk_expr::CDataElement& e) -> const char* {
                                       if (boolean && e.Type != qk_def::vtBoolean) return _BooleanArrayExpected;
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
  return CMaskSearch(alarm, mask, [boolean, output](const qk_expr::CDataElement& d) {
    return (!boolean || d.Type == qk_def::vtBoolean) && (!output || (d.Kind & qk_expr::dkOutput));
  });
}

}  // namespace

void CAlarm::ReplaceMacros(char* text, DWORD high, const std::string& name, const std::string& id,
                           const std::string& comment) {
  vi_store::SubstituteNames(text, high, name, id, comment);
}

void CAlarm::CopyTemplate(CAlarmItem* item, const TAlarmTexts& texts, const TAlarmActions& a,
                          vlist::CList& templateReceivers) {
  static_cast<TAlarmTexts&>(*item) = texts;
  item->actions = a;
  item->actions.riseTime = CopyExpression(a.riseTime);
  item->actions.finishTime = CopyExpression(a.finishTime);
  for (vlist::CListElem* e = templateReceivers.first; e != nullptr; e = e->next) {
    auto* r = utilkit::StorageNew<qk_vinst::CReceiverListElem>();
    r->Receiver = static_cast<qk_vinst::CReceiverListElem*>(e)->Receiver;
    item->receivers.Append(r);
  }
}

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
    if (m->conditionMask[0] == 0) continue;
    CMaskSearch searches[] = {AlarmSearch(*this, m->conditionMask, true, false),
                              AlarmSearch(*this, m->finishConditionMask, true, false),
                              AlarmSearch(*this, m->valueMask, false, false),
                              AlarmSearch(*this, m->riseOutputMask, true, true),
                              AlarmSearch(*this, m->finishOutputMask, true, true),
                              AlarmSearch(*this, m->confirmOutputMask, true, true)};
    constexpr std::size_t kSlots = std::size(searches);
    const char* keywords[kSlots] = {kwCONDITION, kwFINISH_CONDITION, kwEXPRESSION,
                                    kwRISE_OUTPUT, kwFINISH_OUTPUT, kwCONFIRM_OUTPUT};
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
      for (std::size_t i = 0; i < kSlots; ++i)
        *refs[i] = found[i] != nullptr ? qk_expr::DEToLongHandle(found[i]) : qk_expr::kEmptyReference;
      if (found[2] != nullptr) item->valueType = found[2]->Type;
      CopyTemplate(item, *m, m->actions, m->receivers);
      char id[vi_frame::kWordHigh + 1] = "";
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
      for (std::size_t i = 0; i < kSlots; ++i)
        if (searches[i].Given()) LogExpansion(std::string("    ") + keywords[i] + " = " + ElementName(found[i]) + ";");
      LogExpansion("  end_item;");
    }
  }
}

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
    if (qk_expr::CDataElement* c = qk_expr::GetDEElem(r->conditionRef)) c->GetComment(kMessageHigh, comment);
    for (INT i = r->indexFrom; i <= r->indexTo; ++i) {
      auto* item = utilkit::StorageNew<CAlarmItem>();
      items.Append(item);
      item->source = srArray;
      item->arrayIndex = i;
      item->conditionElement = r->conditionRef;
      item->finishConditionElement = r->finishConditionRef;
      item->valueElement = r->valueRef;
      item->riseOutputElement = r->riseOutputRef;
      item->finishOutputElement = r->finishOutputRef;
      item->confirmOutputElement = r->confirmOutputRef;
      if (qk_expr::CDataElement* v = qk_expr::GetDEElem(r->valueRef)) item->valueType = v->Type;
      CopyTemplate(item, *r, r->actions, r->receivers);
      ReplaceMacros(item->text, kTextHigh, r->conditionArray, std::to_string(i), comment);
      ReplaceMacros(item->alarmId, kAlarmIdHigh, r->conditionArray, std::to_string(i), comment);
      LogExpansion("  item");
      if (item->text[0] != 0) LogExpansion(vi_store::QuotedEntry(kwTEXT, item->text));
      if (item->alarmId[0] != 0) LogExpansion(vi_store::QuotedEntry(kwALARM_ID, item->alarmId));
      for (const auto& [keyword, array] : elements)
        if (array[0] != 0)
          LogExpansion(std::string("    ") + keyword + " = " + array + "[ " + std::to_string(i) + " ];");
      LogExpansion("  end_item;");
      if (i == r->indexTo) break;  // the last index of the type
    }
  }
}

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

}  // namespace vi_alarm
