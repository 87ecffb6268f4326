// The application settings sheet: its 68 rows, the value text of each row
// read from the compiler's settings record, the cell editors, and the
// values taken back into the record (client access entries compiled one by
// one, the stop access list parsed, receivers resolved by the core).
#include "qk_di/settings_sheet.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/settings.h"
#include "qk_data/channel.h"
#include "qk_di/settings.h"
#include "qk_di/settings_texts.h"
#include "qk_di/values.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_err/status.h"
#include "qk_expr/engine.h"
#include "qk_expr/server_lists.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_sdiv/expression_box.h"
#include "qk_sdiv/path_boxes.h"
#include "qk_tool/colors.h"
#include "qk_vinst/instrument.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "qk_vinst/error_record.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vscreen.h"

namespace qk_disys {

namespace {

using qk_comp::TSettingsRecord;

// What edits a row's value.
enum TEditorKind : DWORD {
  // A heading without a value: ValueText refuses such a row and no editor is made for it.
  ekTitle,
  ekYesNo,
  ekList,
  ekTime,
  ekTimeUndefined,  // the time box whose entry is "nedefinován"
  ekInteger,
  ekReal,
  ekText,
  ekBackupName,
  ekPassword,
  ekDataSource,
  ekColor,
  ekAccess,
  ekStartup,
  ekClientAccess,
  ekReceivers,
};

// Indexed by row number, so entry 0 is a filler and the table has 69 entries for 68 rows. A new
// row has to be inserted here and its number followed through the field functions, ListEntries,
// ValueText and Store.
constexpr TEditorKind kRowEditors[kSettingsRowCount + 1] = {
    ekTitle,
    ekTitle, ekYesNo, ekYesNo, ekYesNo,                                               // 1-4
    ekTitle, ekYesNo, ekList, ekList, ekTime, ekTime, ekTime, ekTime, ekYesNo,        // 5-13
    ekTitle, ekYesNo, ekList, ekStartup, ekList,                                      // 14-18
    ekTitle, ekList, ekTimeUndefined, ekBackupName,                                   // 19-22
    ekTitle, ekDataSource, ekText, ekPassword, ekYesNo,                               // 23-27
    ekTitle, ekYesNo, ekYesNo, ekYesNo, ekYesNo, ekYesNo,                             // 28-33
    ekTitle, ekInteger, ekInteger, ekInteger, ekInteger, ekYesNo, ekReal, ekReal,     // 34-41
    ekColor, ekYesNo, ekReal, ekReal, ekList,                                         // 42-46
    ekTitle, ekList, ekList, ekList, ekTimeUndefined, ekTimeUndefined, ekList,        // 47-53
    ekClientAccess,                                                                   // 54
    ekTitle, ekYesNo,                                                                 // 55-56
    ekTitle, ekYesNo, ekInteger, ekYesNo, ekYesNo, ekTime, ekInteger,                 // 57-63
    ekTitle, ekYesNo, ekAccess, ekYesNo, ekReceivers,                                 // 64-68
};

// The label tables of the list rows.
const char* const kPriorityLabels[] = {qk_di_::_Priority_Idle, qk_di_::_Priority_Normal, qk_di_::_Priority_High};
// For this table and those for backup, print method and section scan, the position is the value
// stored in the record. Priorities are stored one higher than their position.
const char* const kResolutionLabels[] = {qk_di_::_KTR_Default, qk_di_::_KTR_Low, qk_di_::_KTR_Medium,
                                         qk_di_::_KTR_High};
// By bit of the start-up options word.
const char* const kStartupLabels[] = {
    qk_di_::_StartupOptions_CallProcedures, qk_di_::_StartupOptions_SendExceptions,
    qk_di_::_OutputAction_Compatible,       qk_di_::_OutputAction_Default,
    qk_di_::_OutputAction_SetInit,          qk_di_::_OutputAction_SetNone,
    qk_di_::_OutputAction_SetAll,           qk_di_::_OutputAction_SetLocal,
    qk_di_::_OutputAction_SetRemote,
};
// The output actions row 18 offers, by bit (bit 3 is not offered).
constexpr DWORD kOfferedActionBits[] = {2, 4, 5, 6, 7, 8};
// The range ValueText searches. It includes bit 3, so a record that holds this bit still shows a
// label, although the list does not offer it.
constexpr DWORD kFirstActionBit = 2, kLastActionBit = 8;
const char* const kBackupLabels[] = {qk_di_::_Backup_NoBackup, qk_di_::_Backup_Periodic, qk_di_::_Backup_OnDemand};
const char* const kScanLabels[] = {qk_di_::_SectionScan_Default, qk_di_::_SectionScan_Always,
                                   qk_di_::_SectionScan_OnDemand, qk_di_::_SectionScan_Never};
// Row 53 uses the stored policy as an index here, while Store compares the text with the labels.
// The order therefore has to follow the stored values.
const char* const kPolicyLabels[] = {qk_di_::_AccessPolicy_Undefined, qk_di_::_AccessPolicy_Deny,
                                     qk_di_::_AccessPolicy_Allow};
const char* const kPrintLabels[] = {qk_di_::_pmScreenInPlace, qk_di_::_pmScreenOnTop, qk_di_::_pmBitmapKeepContext,
                                    qk_di_::_pmBitmapRemoveContext};
const char* const kScopeLabels[] = {qk_di_::_RAScope_Default, qk_di_::_RAScope_Private,
                                    qk_di_::_RAScope_SharedLocally, qk_di_::_RAScope_SharedRemotely};
// Position by position the words for kScopeLabels, used when storing. ScopeText makes the way back
// by testing bits.
constexpr DWORD kScopeWords[] = {0, qk_comp::kScopeGiven | qk_comp::kScopePrivate,
                                 qk_comp::kScopeGiven | qk_comp::kScopeSharedLocally,
                                 qk_comp::kScopeGiven | qk_comp::kScopeSharedRemotely};
const char* const kSendSameLabels[] = {qk_di_::_No, qk_di_::_Yes, qk_di_::_OutputMode_Compatible};

// The expression-exception bits of rows 29 to 33.
constexpr DWORD kFirstExceptionRow = 29;
// Indexed by the row less 29: row 31 takes entry 2, the bit 1u << 4.
constexpr DWORD kExceptionBits[] = {qk_expr::xeDivideByZero, 1u << 2, 1u << 4, 1u << 5, 1u << 6};

// Characters the cell editors refuse.
std::string AllBut(const char* allowed) {
  // Starts at 1 because strchr also finds the terminator, and a zero would end the refused text.
  // With the ten digits allowed, 245 of the 255 characters are refused.
  std::string refused;
  for (int c = 1; c < 256; ++c)
    if (std::strchr(allowed, c) == nullptr) refused += char(c);
  return refused;
}
// Built at the first call and kept, so the c_str handed to an edit box stays valid.
const std::string& DecimalFilter() {
  static const std::string f = AllBut("0123456789.");
  return f;
}
const std::string& IntegerFilter() {
  static const std::string f = AllBut("0123456789");
  return f;
}
// Lists the refused characters directly, unlike the two filters above. The backslash is not among
// them.
constexpr char kBackupNameFilter[] = "\"*/:<>?|";

// A combo box style for the time boxes.
constexpr DWORD kTimeBoxStyle = 1;
constexpr char kReceiverOwner[] = "login";
constexpr DWORD kReceiverNameHigh = 63;
constexpr char kEntrySeparator = ';';
constexpr char kTextEnd[] = ";;";
constexpr char kPasswordMark = '*';

using qk_sdiv::TrimText;

// A text into the caller's buffer, cut at its capacity.
void Put(DWORD high, char* to, const char* text) {
  rtbase::StrAssign(high, to, DWORD(std::strlen(text)), text);
}

// Accepts an absent string and leaves the pointer null, so a second call does nothing.
void FreeDString(vdstr::TDStringA*& s) {
  if (s == nullptr) return;
  void* block = s;
  rtbase::StorageFree(block);
  s = nullptr;
}

// An empty text leaves the string absent (not given).
void SetDString(vdstr::TDStringA*& s, const std::string& text) {
  // The old text is freed first, since an empty new one leaves nothing behind but the null
  // pointer.
  FreeDString(s);
  if (!text.empty()) SetDStringText(s, text);
}

std::string TimeText(DWORD ms) {
  // Names with High give the last index, so the buffer needs one more byte for the terminator.
  char b[kValueHigh + 1] = "";
  qk_dicom::TimeToString(ms, kValueHigh, b);
  return b;
}

std::string CardText(DWORD v) {
  // The largest 32-bit value, 4294967295, has 10 digits and fits with its terminator.
  char b[16] = "";
  bool ok = false;
  rtbase::CardToStr(v, sizeof b - 1, b, 10, ok);
  return b;
}

std::string RealText(double v) {
  char b[64] = "";
  bool ok = false;
  rtbase::LngRealToStr(15, false, v, sizeof b - 1, b, ok);
  return b;
}

// The index of the text among the labels, -1 for none.
template <std::size_t N>
int IndexOf(const char* const (&labels)[N], const std::string& text) {
  for (std::size_t i = 0; i < N; ++i)
    if (text == labels[i]) return int(i);
  return -1;
}

template <std::size_t N>
std::string LabelAt(const char* const (&labels)[N], DWORD index) {
  // A stored number outside the table shows as an empty value: method 7 with three backup labels
  // gives "".
  return index < N ? labels[index] : "";
}

std::string YesNo(bool value) { return value ? qk_di_::_Yes : qk_di_::_No; }

// The yes/no text as a value: FALSE when it is neither word.
bool YesNoValue(const std::string& text, bool& value) {
  if (text == qk_di_::_Yes) value = true;
  else if (text == qk_di_::_No) value = false;
  else return false;
  return true;
}

// The order of the tests matters. A remote scope passes the local test through a bit it shares
// with it, and is then told apart by having all the bits of kScopeSharedRemotely.
std::string ScopeText(DWORD scope) {
  if (scope == 0) return qk_di_::_RAScope_Default;
  if ((scope & qk_comp::kScopeSharedLocally) == 0) return qk_di_::_RAScope_Private;
  if ((scope & qk_comp::kScopeSharedRemotely) == qk_comp::kScopeSharedRemotely) return qk_di_::_RAScope_SharedRemotely;
  return qk_di_::_RAScope_SharedLocally;
}

// The labels a list row offers.
std::vector<std::string> ListEntries(DWORD row) {
  // Fills the combo box and also serves Store, which searches the same list for the chosen text.
  // Rows without a list give an empty vector.
  std::vector<std::string> out;
  auto add = [&](const auto& labels) {
    for (const char* l : labels) out.emplace_back(l);
  };
  switch (row) {
    case 7: add(kPriorityLabels); break;
    case 8: add(kResolutionLabels); break;
    case 16: add(kSendSameLabels); break;
    case rowOutputAction:
      // The order is that of kOfferedActionBits, so a position in this list is not the bit itself:
      // position 1 stands for bit 4.
      for (DWORD bit : kOfferedActionBits) out.emplace_back(kStartupLabels[bit]);
      break;
    case 20: add(kBackupLabels); break;
    case 46: add(kPrintLabels); break;
    case 48:
    case 49: add(kScopeLabels); break;
    case 50: add(kScanLabels); break;
    case 53: add(kPolicyLabels); break;
    default: break;
  }
  return out;
}

// The yes/no bytes of the record by row.
qk::BYTE* YesNoByte(TSettingsRecord& r, DWORD row) {
  // Finds the byte for both reading and writing. Null means that the row is kept in another way,
  // and ValueText and Store go on to their next test.
  switch (row) {
    case 3: return &r.HardRealTime;
    case 4: return &r.SuppressTaskSwitch;
    case 6: return &r.ShowTimingInfo;
    case 13: return &r.IndependentProcedureExecution;
    case 15: return &r.SkipInitOutputs;
    case 27: return &r.CompactMdbOnStart;
    case 39: return &r.Settings3D.LineSmooth;
    case 43: return &r.Settings3D.OriginalPrintBackgroundColor;
    case 56: return &r.DvReadOnly;
    case 58: return &r.LogWindowEnabled;
    case 60: return &r.ClearLogOnStart;
    case 61: return &r.IgnoreSameMessage;
    default: return nullptr;
  }
}
// Rows whose yes means false in the record.
bool Inverted(DWORD row) { return row == 15 || row == 61; }

// Like YesNoByte, one table for both directions. TimeText and StringToTime do the conversion.
DWORD* TimeField(TSettingsRecord& r, DWORD row) {
  switch (row) {
    case 9: return &r.TimeErrorLimit;
    case 10: return &r.PaintTimeLimit;
    case 11: return &r.InputTimeout;
    case 12: return &r.OutputTimeout;
    case 21: return &r.Backup.BackupPeriod;
    case 51: return &r.RecoverDelay;
    case 52: return &r.PollingDelay;
    case 62: return &r.IgnoreTimeInterval;
    default: return nullptr;
  }
}

DWORD* CardField(TSettingsRecord& r, DWORD row) {
  switch (row) {
    case 35: return &r.Settings3D.ZBufferDepth;
    case 36: return &r.Settings3D.StencilBufferDepth;
    case 37: return &r.Settings3D.Slices;
    case 38: return &r.Settings3D.DetailSlices;
    case 59: return &r.LogWindowHistory;
    case 63: return &r.LogFileSize;
    default: return nullptr;
  }
}

double* RealField(TSettingsRecord& r, DWORD row) {
  switch (row) {
    case 40: return &r.Settings3D.ViewAngle;
    case 41: return &r.Settings3D.EyeDistanceFactor;
    case 44: return &r.Settings3D.ShadowVolumeFrontCapPolygonOffset;
    case 45: return &r.Settings3D.PlanarShadowsPolygonOffset;
    default: return nullptr;
  }
}

// These strings belong to the record and may be null when no text was given; SetDString replaces
// them.
vdstr::TDStringA** TextField(TSettingsRecord& r, DWORD row) {
  switch (row) {
    case 22: return &r.Backup.BackupName;
    case 24: return &r.DsnName;
    case 25: return &r.DsnUserName;
    case rowSystemPassword: return &r.DsnPassword;
    default: return nullptr;
  }
}

// Storing into one of these rows marks the backup settings as given, even when the text itself is
// then not taken.
bool MarksBackup(DWORD row) { return row >= 20 && row <= 22; }

void ErrorBox(view::CEventHandler* owner, const std::string& line1, const std::string& line2,
              const std::string& line3 = "") {
  // An empty third line is passed as null, not as an empty text.
  vdlg::DoMessageBox(owner, vmsg_::_Error, line1.c_str(), line2.c_str(), line3.empty() ? nullptr : line3.c_str(),
                     vdlg::mbOK, vdlg::miStop);
}

// Leaves the caller's pointer null, so it cannot be used after the view is gone.
void DisposeEditor(view::CView*& editor) {
  if (editor == nullptr) return;
  editor->Done();
  delete editor;
  editor = nullptr;
}

}  // namespace

// The range is tested before the table is read. Row 0 is no title, although its filler entry says
// ekTitle.
bool IsTitleRow(DWORD row) { return row >= 1 && row <= kSettingsRowCount && kRowEditors[row] == ekTitle; }

// --- Set-up ------------------------------------------------------------------------------------------

void CSettingsSheet::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide) {
  diIDE = ide;
  dv_leaf::CSheetDataView::Init(rect, kSettingsSheetOptions, 0, "");
  ApplyFont();
}

void CSettingsSheet::ApplyFont() {
  // Without inspector settings the sheet's default colour is used.
  const vgr::TColor ink = settings != nullptr ? settings->colorDefault : vgr::TColor(dv_leaf::kDefaultColour);
  SetFont(vcore::IGCArray[kSettingsFontContext].Font, ink, true);
}

void CSettingsSheet::Done() {
  // Cleared before the base closes down: DS_DoneCellEditor then just disposes of an editor and
  // stores nothing.
  compiler = nullptr;
  dv_leaf::CSheetDataView::Done();
}

// Reloads the sheet for another compiler; null changes nothing. The font is set before the table
// is shown, as the parameter column is measured with it.
void CSettingsSheet::SetCompiler(qk_comp::CCompiler* newCompiler) {
  if (newCompiler == nullptr) return;
  compiler = newCompiler;
  // A refused text belongs to the previous data and must not appear in the next editor.
  pendingText.clear();
  Clear();
  ApplyFont();
  currentHandle = dv_leaf::kNoHandle;
  SetData();
  ShowTable(kSettingsTable);
  // Row 1 is a title, so the selection starts at row 2.
  SelCellNumber(2, 1);
  SetLayout(false);
}

// One path serves both directions: Deactivate writes the layout, SetCompiler reads it back.
void CSettingsSheet::SetLayout(bool write) {
  const qk_dicom::TStr259_ path =
      qk_dicom::GetRegistryPath(DWORD(std::strlen(qk_dicom::rsSettingsSheet)), qk_dicom::rsSettingsSheet);
  const DWORD high = DWORD(std::strlen(path.Text));
  if (write) RegistryWriteSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER, false);
  else RegistryReadSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER);
}

void CSettingsSheet::Deactivate() {
  // False keeps the entry: an open editor is stored before the sheet goes inactive.
  HideCellEditor(false);
  SetLayout(true);
  active = false;
}

void CSettingsSheet::SetDefaults() {
  if (vdlg::DoMessageBox(this, qk_err_::_Warning, qk_di_::_SetDefaultValuesQuestion, nullptr, nullptr, vdlg::mbYesNo,
                         vdlg::miQuestion) != vdlg::cmYes)
    return;
  // An editor left open would later write its old text over the new defaults.
  HideCellEditor(false);
  if (compiler == nullptr) return;
  // The record owns its texts and lists: they are freed before the default
  // record (which owns nothing) is copied over it.
  qk_comp::FreeSettingsRecord(compiler->SettingsRecord, compiler);
  compiler->SettingsRecord = qk_comp::defSettingsRecord;
  // Has the table read again, since the record changed underneath it.
  UpdateTable(kSettingsTable);
}

// Opens the receivers cell and then sends its box the command that
// CSettingsReceiversBox::ReceiveEvent waits for, as if the user had asked for the selection.
void CSettingsSheet::ShowReceiversEditor() {
  if (compiler == nullptr) return;
  SelCellNumber(rowReceivers, kValueColumn);
  ShowCellEditor(rowReceivers, kValueColumn);
  // The opening may fail, and there is then nobody to receive the command.
  if (cellEditor == nullptr) return;
  vcore::TEvent e{};
  e.Kind = kCommandKind;
  e.Code = cmSelectReceivers;
  cellEditor->ReceiveEvent(&e);
}

void CSettingsSheet::SetSaved(bool saved) {
  // The environment is told of a change here, but not of the return to the saved state.
  if (!saved && diIDE != nullptr) diIDE->SetSaved(kSettingsEditorGroup, false);
  dv_leaf::CSheetDataView::SetSaved(saved);
}

// --- Data source ----------------------------------------------------------------------------------------

bool CSettingsSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId,
                                     char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font,
                                     DWORD& textColour, DWORD& reserved, DWORD& tableFlags, DWORD& rowMode,
                                     std::int32_t& rowDepth) {
  // The base fills all the results first, also for an index that is then refused; just the handle
  // and the options are replaced.
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  if (index != kSettingsTableIndex) return false;
  handle = kSettingsTable;
  tableFlags = kSettingsTableOptions;
  return true;
}

bool CSettingsSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                      DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                      DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars, vcom::TPoint& iconSize,
                                      vgr::HFONT& font, DWORD& colour) {
  // Refused before the base is called, so the results are left untouched for another table or
  // column.
  if (table != kSettingsTable || (index != kParameterColumn && index != kValueColumn)) return false;
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                            textJustify, iconJustify, maxChars, iconSize, font, colour);
  if (index == kParameterColumn) {
    if (title != nullptr) Put(high, title, qk_di_::_Parameter);
    // The column is made as wide as the longest text of all rows, titles included. The width in
    // pixels and the length in characters are kept apart, as the widest text need not have the
    // most characters.
    std::int32_t widest = 0;
    DWORD longest = 0;
    for (DWORD row = 1; row <= kSettingsRowCount; ++row) {
      const char* d = qk_di_::SettingsRowTexts[row];
      const DWORD n = DWORD(std::strlen(d));
      widest = std::max(widest, vgr::GetTextW(SheetFont(), n, d));
      longest = std::max(longest, n);
    }
    // Width mode 4 takes the width the source gives as the user's width.
    widthMode = kParameterWidthMode;
    width = userWidth = widest + kParameterWidthExtra;
    contentFlags = kParameterColumnOptions;
    maxChars = longest;
  } else {
    if (title != nullptr) Put(high, title, qk_di_::_Value);
    // Adds to the flags set by the base, while the parameter column replaces them.
    contentFlags |= kValueColumnOption;
    maxChars = kValueHigh;
  }
  return true;
}

DWORD CSettingsSheet::DS_ReadRowsCount(DWORD table) { return table == kSettingsTable ? kSettingsRowCount : 0; }

bool CSettingsSheet::DS_IsTitleRow(DWORD table, DWORD row) { return table == kSettingsTable && IsTitleRow(row); }

bool CSettingsSheet::DS_ReadTitleRow(DWORD table, DWORD row, vgr::TIcon& icon, DWORD high, char* text,
                                     vgr::HFONT& font, DWORD& textColour, DWORD& paper, DWORD& secondPaper) {
  // The base is called before the test, so its results are set for an ordinary row too.
  dv_leaf::CSheetDataView::DS_ReadTitleRow(table, row, icon, high, text, font, textColour, paper, secondPaper);
  if (!DS_IsTitleRow(table, row)) return false;
  // The base's title row context gives the caption font and colours.
  if (text != nullptr) Put(high, text, qk_di_::SettingsRowTexts[row]);
  return true;
}

// The single source of a row's text, used for display, for filling an editor and for comparing
// when it closes. Rows kept in plain fields are tried first, the rest follow in the switch. False
// means the row has no value; without a compiler the result is true with an empty text.
bool CSettingsSheet::ValueText(DWORD row, bool forEditor, std::string& text) {
  text.clear();
  if (row < 1 || row > kSettingsRowCount || IsTitleRow(row)) return false;
  if (compiler == nullptr) return true;
  TSettingsRecord& r = compiler->SettingsRecord;
  if (qk::BYTE* b = YesNoByte(r, row)) {
    // Comparing with Inverted turns the answer round for rows 15 and 61: a byte of 1 in row 15
    // gives true != true, which shows as no.
    text = YesNo((*b != 0) != Inverted(row));
    return true;
  }
  if (DWORD* t = TimeField(r, row)) {
    text = TimeText(*t);
    return true;
  }
  if (DWORD* c = CardField(r, row)) {
    text = CardText(*c);
    return true;
  }
  if (double* d = RealField(r, row)) {
    text = RealText(*d);
    return true;
  }
  if (vdstr::TDStringA** s = TextField(r, row)) {
    text = DStringText(*s);
    // For display the password is replaced by as many marks as it has characters. The editor gets
    // the real text, which DS_DoneCellEditor needs for its comparison.
    if (row == rowSystemPassword && !forEditor) text.assign(text.size(), kPasswordMark);
    return true;
  }
  if (row >= kFirstExceptionRow && row < kFirstExceptionRow + std::size(kExceptionBits)) {
    // A set bit disables the exception.
    text = YesNo((compiler->ExpressionExceptions & kExceptionBits[row - kFirstExceptionRow]) == 0);
    return true;
  }
  switch (row) {
    case 2: text = YesNo(r.OperationMode == qk_comp::kOperationDataDriven); break;
    // Stored from 1: the value 2 takes label 1. The test keeps 0 from wrapping round to a huge
    // index.
    case 7: text = r.ProcessPriority >= 1 ? LabelAt(kPriorityLabels, r.ProcessPriority - 1) : ""; break;
    case 8: text = LabelAt(kResolutionLabels, r.KernelTimerResolution); break;
    case 16:
      // The bit for on is tested before the one for off; with neither set the compatible mode is
      // shown.
      text = (r.SendSameData & qk_comp::kSendSameOn)    ? qk_di_::_Yes
             : (r.SendSameData & qk_comp::kSendSameOff) ? qk_di_::_No
                                                         : qk_di_::_OutputMode_Compatible;
      break;
    case rowStartupOptions:
      // Bits 0 and 1 belong to this row; the higher ones in the same word are the output action of
      // row 18.
      for (DWORD bit = 0; bit < 2; ++bit)
        if (r.StartupOptions & (1u << bit)) text += (text.empty() ? "" : ", ") + std::string(kStartupLabels[bit]);
      break;
    case rowOutputAction:
      // The search stops at the lowest action bit set, so one label is shown even if there are
      // several.
      for (DWORD bit = kFirstActionBit; bit <= kLastActionBit; ++bit)
        if (r.StartupOptions & (1u << bit)) {
          text = kStartupLabels[bit];
          break;
        }
      break;
    case 20: text = LabelAt(kBackupLabels, r.Backup.BackupMethod); break;
    case 42: {
      char b[kValueHigh + 1] = "";
      qk_tool::CreateColorString(r.Settings3D.PrintBackgroundColor, false, kValueHigh, b);
      text = b;
      break;
    }
    case 46: text = LabelAt(kPrintLabels, r.Settings3D.PrintMethod); break;
    case 48: text = ScopeText(r.DefaultScope); break;
    case 49: text = ScopeText(r.ModuleScope); break;
    case 50: text = LabelAt(kScanLabels, r.SectionScan); break;
    case 53: text = LabelAt(kPolicyLabels, r.DefaultAccessPolicy); break;
    case rowClientAccess:
      // A missing list shows as an empty value. The entries are joined with a semicolon, at which
      // StoreClientAccess cuts them again.
      for (vlist::CListElem* e = r.ClientAccess != nullptr ? r.ClientAccess->first : nullptr; e; e = e->next) {
        std::string item(qk_vinst::kErrorTextHigh + 1, '\0');
        qk_expr::CreateClientAccessString(static_cast<qk_expr::CAccessListElem*>(e), true, qk_vinst::kErrorTextHigh,
                                          item.data(), *compiler);
        // Cut back to the text written, or the zeros of the buffer would become part of the value.
        item.resize(std::strlen(item.c_str()));
        text += (text.empty() ? "" : "; ") + item;
      }
      break;
    case 65: text = YesNo((r.LoginFlags & qk_comp::kLoginEnabled) != 0); break;
    case rowStopAccess: {
      std::string b(qk_vinst::kErrorTextHigh + 1, '\0');
      qk_comp::RebuildACL(r.StopAccess, r.StopAccessCount, qk_vinst::kErrorTextHigh, b.data(), *compiler);
      text = b.c_str();
      break;
    }
    // The record holds the opposite, an invisible window, so a clear bit shows as yes.
    case 67: text = YesNo((r.LoginFlags & qk_comp::kLoginWindowInvisible) == 0); break;
    case rowReceivers:
      for (vlist::CListElem* e = r.LoginReceivers != nullptr ? r.LoginReceivers->first : nullptr; e; e = e->next) {
        char name[kReceiverNameHigh + 1] = "";
        compiler->Administrator.GetReceiverName(static_cast<qk_vinst::CReceiverListElem*>(e)->Receiver,
                                                kReceiverNameHigh, name);
        // Comma and blank are both separators for StoreReceivers, which makes this text readable
        // there.
        text += (text.empty() ? "" : ", ") + std::string(name);
      }
      break;
    default: break;
  }
  return true;
}

bool CSettingsSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                       DWORD& textColour) {
  // Set before the first test, so the colour is defined even when false is returned.
  textColour = dv_leaf::kDefaultColour;
  if (table != kSettingsTable || text == nullptr) return false;
  if (column == kParameterColumn) {
    // The row is tested before the table of texts is read, because a larger row number would lie
    // outside it.
    Put(high, text, row <= kSettingsRowCount ? qk_di_::SettingsRowTexts[row] : "");
    return row >= 1 && row <= kSettingsRowCount;
  }
  std::string value;
  // False asks for the display form, in which the password is masked.
  const bool ok = ValueText(row, false, value);
  Put(high, text, value.c_str());
  return ok;
}

// --- Cell editors ----------------------------------------------------------------------------------

bool CSettingsSheet::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (table != kSettingsTable || column != kValueColumn || IsTitleRow(row) || row > kSettingsRowCount) return false;
  std::string text;
  if (!ValueText(row, true, text)) return false;
  // After a refused entry the editor opens with what the user typed instead of the stored value.
  // It is used once, then cleared.
  if (!pendingText.empty()) {
    text = pendingText;
    pendingText.clear();
  }
  const vcore::TRect rect{};
  // Without inspector settings the boxes complete the typed text and allow listed entries alone.
  const DWORD comboStyle = settings != nullptr ? settings->comboStyle : qk_dicom::kComboStyleAutocomplete;
  const bool listOnly = settings == nullptr || settings->dropDownList;
  auto combo = [&](const std::vector<std::string>& entries) {
    auto* c = new vcont::CComboBox;
    c->Init(rect, listOnly ? comboStyle | vcont::CComboBox::kListOnly : comboStyle);
    for (const std::string& e : entries) c->AddString(e.c_str());
    c->SetText(text.c_str());
    // The matching entry is selected as well as shown; indexes start at 1.
    for (std::int32_t i = 1; i <= c->Count(); ++i)
      if (c->GetString(i) == text) c->SetSelIndex(i);
    return c;
  };
  auto edit = [&](const char* refused, bool password) {
    auto* e = new vcont::CEditBox;
    e->Init(rect, kValueHigh, "");
    // The refused characters are set before the text, and so is the password option below.
    e->SetRefusedChars(refused);
    if (password) e->SetOptions(vcont::eoPassword);
    e->SetText(text.c_str());
    return e;
  };
  switch (kRowEditors[row]) {
    case ekYesNo: editor = combo({qk_di_::_No, qk_di_::_Yes}); break;
    case ekList: editor = combo(ListEntries(row)); break;
    case ekTime:
    case ekTimeUndefined: {
      auto* c = new vcont::CComboBox;
      c->Init(rect, kTimeBoxStyle);
      c->AddString(kRowEditors[row] == ekTime ? qk_di_::_Infinite : qk_di_::_Undefined);
      // Digits and the decimal point can be typed, while the one word for no limit or no value
      // comes from the list.
      if (c->Edit != nullptr) c->Edit->SetRefusedChars(DecimalFilter().c_str());
      c->SetText(text.c_str());
      editor = c;
      break;
    }
    case ekInteger: editor = edit(IntegerFilter().c_str(), false); break;
    case ekReal: editor = edit(DecimalFilter().c_str(), false); break;
    case ekText: editor = edit(nullptr, false); break;
    case ekBackupName: editor = edit(kBackupNameFilter, false); break;
    case ekPassword: editor = edit(nullptr, true); break;
    case ekDataSource: {
      auto* b = new qk_sdiv::CDataSourceNameBox;
      b->Init(rect, DWORD(text.size()), text.c_str(), compiler);
      editor = b;
      break;
    }
    case ekColor: {
      auto* b = new qk_sdiv::CColorPopUpBox;
      const char* title = qk_di_::SettingsRowTexts[row];
      b->Init(rect, DWORD(std::strlen(title)), title);
      b->SetColorString(DWORD(text.size()), text.c_str());
      editor = b;
      break;
    }
    case ekAccess: editor = MakeAccessBox(compiler, text); break;
    case ekStartup: {
      auto* b = new CStartupOptionsBox;
      const char* title = qk_di_::SettingsRowTexts[row];
      b->Init(rect, DWORD(std::strlen(title)), title, false);
      // Just the two bits of this row are passed; the output action shares the word.
      b->SetOptions(compiler->SettingsRecord.StartupOptions & (qk_comp::kStartupCallProcedures |
                                                               qk_comp::kStartupActivateReceivers));
      // A box without its check boxes derives an empty text in SetOptions, so the value is then
      // shown from here.
      if (b->GetText() != text) b->SetText(text.c_str());
      editor = b;
      break;
    }
    case ekClientAccess: {
      auto* b = new CClientAccessBox;
      // The box keeps pointers to the compiler and its global frame, so it must be closed before
      // the compiler goes away.
      b->Init(rect, compiler, &compiler->GlobalFrame);
      b->SetValueText(text);
      editor = b;
      break;
    }
    case ekReceivers: {
      auto* b = new CSettingsReceiversBox;
      b->Init(rect, diIDE, compiler, text);
      editor = b;
      break;
    }
    default: break;
  }
  return editor != nullptr;
}

void CSettingsSheet::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) {
  std::string old;
  // ValueText stands last because it also fills old for the comparison below and needs the
  // compiler tested before it. With discard set the editor goes without being read.
  if (editor == nullptr || discard || table != kSettingsTable || column != kValueColumn || compiler == nullptr ||
      !ValueText(row, true, old)) {
    DisposeEditor(editor);
    return;
  }
  std::string text;
  DWORD bits = 0;
  bool taken = true;
  // The special boxes are tried before the plain edit and combo boxes, so one that is also a plain
  // box is still read by its own method.
  if (auto* s = dynamic_cast<CStartupOptionsBox*>(editor)) {
    s->GetOptions(bits, text);
  } else if (auto* d = dynamic_cast<qk_sdiv::CDataSourceNameBox*>(editor)) {
    char b[kValueHigh + 1] = "";
    d->GetDSNPath(kValueHigh, b);
    text = b;
  } else if (auto* c = dynamic_cast<qk_sdiv::CColorPopUpBox*>(editor)) {
    char b[kValueHigh + 1] = "";
    c->GetColorString(kValueHigh, b);
    text = b;
  } else if (auto* a = dynamic_cast<CClientAccessBox*>(editor)) {
    text = a->Value();
  } else if (AccessBoxText(editor, text)) {
  } else if (auto* rb = dynamic_cast<CSettingsReceiversBox*>(editor)) {
    text = rb->Edit != nullptr ? rb->Edit->Text() : std::string();
  } else if (auto* e = dynamic_cast<vcont::CEditBox*>(editor)) {
    text = e->Text();
  } else if (auto* cb = dynamic_cast<vcont::CComboBox*>(editor)) {
    text = cb->GetText();
  } else {
    taken = false;
  }
  // The text has been copied by now. The editor is gone before Store, which may open a message
  // box.
  DisposeEditor(editor);
  if (!taken) return;
  text = TrimText(text);
  // An unchanged value neither touches the record nor marks the settings as modified.
  if (text == old) return;
  // Marked before storing, because a refused access text may already have changed the record.
  SetSaved(false);
  if (!Store(row, text, bits)) {
    // Keeps the refused text and its row. The new editor is opened by HideCellEditor, after the
    // base has finished with this one.
    pendingText = text;
    reopenRow_ = row;
  }
  UpdateTable(kSettingsTable);
}

// Closes the editor through the base, which may lead to DS_DoneCellEditor, and reopens the cell if
// its text was refused. Row 0 means there is nothing to reopen.
void CSettingsSheet::HideCellEditor(bool discard) {
  dv_leaf::CSheetDataView::HideCellEditor(discard);
  if (reopenRow_ == 0) return;
  const DWORD row = reopenRow_;
  // Cleared before the cell is shown, so that a further call of this method does not open it
  // again.
  reopenRow_ = 0;
  SelCellNumber(row, kValueColumn);
  ShowCellEditor(row, kValueColumn);
}

// --- Storing values ----------------------------------------------------------------------------------

bool CSettingsSheet::Store(DWORD row, const std::string& text, DWORD startupBits) {
  // The counterpart of ValueText, with the tests in the same order. False comes from the two
  // access rows alone, after they have shown their error. Other rows return true even if the text
  // could not be read, and most of them then keep the old value.
  TSettingsRecord& r = compiler->SettingsRecord;
  const DWORD high = DWORD(text.size());
  if (MarksBackup(row)) r.Backup.BackupGiven = 1;
  if (qk::BYTE* b = YesNoByte(r, row)) {
    bool yes = false;
    // Row 61 with yes gives true != true, so 0 is stored. Any other word leaves the byte as it
    // was.
    if (YesNoValue(text, yes)) *b = (yes != Inverted(row)) ? 1 : 0;
    return true;
  }
  if (DWORD* t = TimeField(r, row)) {
    *t = qk_dicom::StringToTime(high, text.c_str());
    return true;
  }
  if (DWORD* c = CardField(r, row)) {
    bool ok = false;
    const DWORD v = rtbase::StrToCard(high, text.c_str(), 10, ok);
    // A text that is not a number changes nothing, and the following UpdateTable shows the old
    // value again.
    if (ok) *c = v;
    return true;
  }
  if (double* d = RealField(r, row)) {
    bool ok = false;
    const double v = rtbase::StrToReal(high, text.c_str(), ok);
    if (ok) *d = v;
    return true;
  }
  if (vdstr::TDStringA** s = TextField(r, row)) {
    SetDString(*s, text);
    return true;
  }
  if (row >= kFirstExceptionRow && row < kFirstExceptionRow + std::size(kExceptionBits)) {
    bool yes = false;
    if (!YesNoValue(text, yes)) return true;
    const DWORD bit = kExceptionBits[row - kFirstExceptionRow];
    DWORD& x = compiler->ExpressionExceptions;
    // Yes clears the disabling bit, no sets it. In row 30 the bit is 4, so no adds 4. Both answers
    // also set the shifted bit that marks the choice as given.
    x = (yes ? x & ~bit : x | bit) | (bit << qk_comp::kExceptionGivenShift);
    return true;
  }
  const std::vector<std::string> entries = ListEntries(row);
  // A text that is not found gives the position after the last entry, so listed is false; so it is
  // for rows without a list.
  const int position = int(std::find(entries.begin(), entries.end(), text) - entries.begin());
  const bool listed = position < int(entries.size());
  bool yes = false;
  switch (row) {
    case 2:
      if (YesNoValue(text, yes)) r.OperationMode = yes ? qk_comp::kOperationDataDriven : qk_comp::kOperationRealTime;
      break;
    case 7:
      // Adds the one that ValueText subtracts.
      if (listed) r.ProcessPriority = DWORD(position) + 1;
      break;
    case 8:
    case 20:
    case 46:
    case 50: {
      if (!listed) break;
      // For these four rows the list position is the stored value, so one assignment serves them
      // through a reference to the right field.
      DWORD& field = row == 8 ? r.KernelTimerResolution : row == 20 ? r.Backup.BackupMethod
                                                        : row == 46 ? r.Settings3D.PrintMethod
                                                                    : r.SectionScan;
      field = DWORD(position);
      break;
    }
    case 16:
      // The old value bits go first, otherwise on and off could both be set.
      r.SendSameData &= ~qk_comp::kSendSameValueBits;
      r.SendSameData |= text == qk_di_::_Yes  ? qk_comp::kSendSameOn
                        : text == qk_di_::_No ? qk_comp::kSendSameOff
                                              : qk_comp::kSendSameDefault;
      r.SendSameData |= qk_comp::kSendSameGiven;
      break;
    case rowStartupOptions: {
      const DWORD mask = qk_comp::kStartupCallProcedures | qk_comp::kStartupActivateReceivers;
      // Replaces the two bits of this row and keeps the output action in the rest of the word.
      r.StartupOptions = (r.StartupOptions & ~mask) | (startupBits & mask);
      break;
    }
    case rowOutputAction:
      if (!listed) break;
      // Clears all action bits before setting one. Position 1 stands for bit 4, so 16 is added.
      r.StartupOptions = (r.StartupOptions & ~qk_comp::kOutputActionBits) | (1u << kOfferedActionBits[position]);
      break;
    case 42: {
      DWORD colour = 0;
      if (qk_tool::StringToColor(high, text.c_str(), colour)) r.Settings3D.PrintBackgroundColor = colour;
      break;
    }
    case 48:
    case 49:
      if (listed) (row == 48 ? r.DefaultScope : r.ModuleScope) = kScopeWords[position];
      break;
    case 53:
      r.DefaultAccessPolicy = text == qk_di_::_AccessPolicy_Allow  ? qk_comp::kAccessPolicyAllow
                              : text == qk_di_::_AccessPolicy_Deny ? qk_comp::kAccessPolicyDeny
                                                                   : qk_comp::kAccessPolicyNone;
      break;
    case rowClientAccess: return StoreClientAccess(text);
    case 65:
      if (!YesNoValue(text, yes)) break;
      if (yes) {
        // Enabling the login also marks it as given and sets a flag of the settings block;
        // disabling takes both login bits away.
        r.LoginFlags |= qk_comp::kLoginEnabled | qk_comp::kLoginGiven;
        compiler->Blocks[qk_comp::bkSettings].Flag2 = 1;
      } else {
        r.LoginFlags &= ~(qk_comp::kLoginEnabled | qk_comp::kLoginGiven);
      }
      break;
    case rowStopAccess: {
      std::string old;
      // The present value is read as text before it is freed, so StoreStopAccess can restore it.
      ValueText(rowStopAccess, true, old);
      return StoreStopAccess(text, old);
    }
    case 67:
      if (!YesNoValue(text, yes)) break;
      // Yes means a visible window, which is the cleared bit.
      if (yes) r.LoginFlags &= ~qk_comp::kLoginWindowInvisible;
      else r.LoginFlags |= qk_comp::kLoginWindowInvisible;
      break;
    case rowReceivers: StoreReceivers(text); break;
    default: break;
  }
  return true;
}

// Replaces the whole list. The old one is freed first, then each entry is compiled by itself. At
// the first bad entry the error is shown and false returned; the entries before it stay until the
// corrected text is stored, which starts again from nothing.
bool CSettingsSheet::StoreClientAccess(const std::string& text) {
  TSettingsRecord& r = compiler->SettingsRecord;
  if (r.ClientAccess != nullptr) {
    // Each element gets Done before the list disposes of them all.
    for (vlist::CListElem* e = r.ClientAccess->first; e; e = e->next) static_cast<qk_expr::CAccessListElem*>(e)->Done();
    r.ClientAccess->DisposeList();
    delete r.ClientAccess;
    r.ClientAccess = nullptr;
  }
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t end = std::min(text.find(kEntrySeparator, from), text.size());
    const std::string entry = TrimText(text.substr(from, end - from));
    from = end + 1;
    // An empty text ends here in the first pass and leaves the list null, which ValueText shows as
    // no entries.
    if (entry.empty()) break;
    std::string source = entry + kTextEnd;
    qk_comp::CLinkBuffer own;
    qk_comp::CLinkBuffer* buffer = &own;
    qk_expr::CSourceTextBuffer* shared = nullptr;
    // The compiler's own link buffer is preferred; the local one serves if there is none or it is
    // of another class.
    if (compiler->GetSourceBuffer(qk_expr::kLinkBufferId, shared))
      if (auto* link = dynamic_cast<qk_comp::CLinkBuffer*>(shared)) buffer = link;
    buffer->Init(source.data(), DWORD(source.size()));
    char message[qk_vinst::kErrorTextHigh + 1] = "";
    bool ok = false;
    auto* item = utilkit::StorageNew<qk_expr::CAccessListElem>();
    item->Engine = compiler;
    // StopCompileText belongs to a successful start, so it is not called when this returns an
    // error. The message then comes from the status, otherwise from the reader of the entry.
    const DWORD status = compiler->StartCompileText(buffer, false, nullptr);
    if (status != 0) {
      qk_err::GetErrorMessage(status, qk_vinst::kErrorTextHigh, message);
    } else {
      item->SourcePosition = qk::INT(buffer->GetPos());
      ok = qk_expr::ReadClientAccessItem(qk_vinst::kErrorTextHigh, message, item, *compiler);
      compiler->StopCompileText();
    }
    if (!ok) {
      // The element is not in the list yet, so it has to be freed here.
      item->Done();
      qk_expr::StorageDelete(item);
      ErrorBox(this, entry, message);
      return false;
    }
    // Made with the first good entry, so a list that exists here is not empty.
    if (r.ClientAccess == nullptr) r.ClientAccess = new vlist::CList;
    r.ClientAccess->Append(item);
  }
  return true;
}

// Parses the levels into the record and, on an error, puts the former list back from its text.
bool CSettingsSheet::StoreStopAccess(const std::string& text, const std::string& old) {
  TSettingsRecord& r = compiler->SettingsRecord;
  std::string levels(qk_vinst::kErrorTextHigh + 1, '\0');
  // The copy is cut at the highest index, so the last zero of the buffer remains as terminator.
  std::memcpy(levels.data(), text.data(), std::min<std::size_t>(text.size(), qk_vinst::kErrorTextHigh));
  qk_dicom::CorrectAccessLevel(qk_vinst::kErrorTextHigh, levels.data());
  // Freed before parsing, because StringToACL writes the new list into the same two fields.
  qk_comp::FreeACL(r.StopAccess, r.StopAccessCount, compiler);
  char message[qk_vinst::kErrorTextHigh + 1] = "";
  const DWORD n = DWORD(std::strlen(levels.c_str()));
  if (qk_comp::StringToACL(qk_vinst::kErrorTextHigh, message, r.StopAccess, r.StopAccessCount, n, levels.c_str()))
    return true;
  // Removes what the failed parse may have left before the old text is parsed into these fields.
  qk_comp::FreeACL(r.StopAccess, r.StopAccessCount, compiler);
  char ignored[qk_vinst::kErrorTextHigh + 1] = "";
  // An empty old text meant no list, and the fields then stay as FreeACL left them. A message from
  // this second parse is not shown; the user sees the one from the new text.
  if (!old.empty()) qk_comp::StringToACL(qk_vinst::kErrorTextHigh, ignored, r.StopAccess, r.StopAccessCount,
                                         DWORD(old.size()), old.c_str());
  ErrorBox(this, text, qk_di_::_InvalidAccessLevel, message);
  return false;
}

// Empties the list and resolves the names one by one. An unknown name is reported and ends the
// work with the receivers before it kept; since nothing is returned, the cell is not reopened.
void CSettingsSheet::StoreReceivers(const std::string& text) {
  TSettingsRecord& r = compiler->SettingsRecord;
  if (r.LoginReceivers == nullptr) r.LoginReceivers = new vlist::CList;
  r.LoginReceivers->DisposeList();
  std::size_t from = 0;
  while (from < text.size()) {
    // Either character separates. In "A1, B2" the cut at 2 gives "A1", the blank at 3 gives an
    // empty item that is skipped, and "B2" starts at 4.
    const std::size_t end = std::min(text.find_first_of(", ", from), text.size());
    const std::string item = text.substr(from, end - from);
    from = end + 1;
    if (item.empty()) continue;
    // A module prefix names the module the receiver is imported from.
    DWORD module = qk_expr::kNoHandle;
    // Without a known module prefix the whole item is the name, dot included, cut to the longest
    // receiver name.
    std::string name = item.substr(0, kReceiverNameHigh);
    const std::size_t dot = item.find('.');
    if (dot != std::string::npos) {
      const std::string prefix = item.substr(0, dot);
      qk_expr::CIdTreeElem* e = nullptr;
      // The prefix counts only if it names a section that is a module. The name after the dot is
      // then looked up with that module's handle.
      if (compiler->GlobalTree.SearchId(DWORD(prefix.size()), prefix.c_str(), e) && e != nullptr &&
          (e->GetIdKind() & qk_expr::ikSection) != 0 && (e->Kind & qk_data::kModuleKind) != 0) {
        module = e->Handle;
        name = item.substr(dot + 1, kReceiverNameHigh);
      }
    }
    DWORD id = 0;
    const DWORD code = compiler->RemapInstrument(module, DWORD(name.size()), name.c_str(), false, nullptr,
                                                 DWORD(std::strlen(kReceiverOwner)), kReceiverOwner, id);
    // A code other than 0 means the name was not resolved; id is used after this test.
    if (code != 0) {
      char message[qk_vinst::kErrorTextHigh + 1] = "";
      qk_err::GetErrorMessage(code, qk_vinst::kErrorTextHigh, message);
      ErrorBox(this, item, message);
      return;
    }
    auto* elem = utilkit::StorageNew<qk_vinst::CReceiverListElem>();
    elem->Receiver = qk::INT(id);
    r.LoginReceivers->Append(elem);
  }
}

}  // namespace qk_disys
