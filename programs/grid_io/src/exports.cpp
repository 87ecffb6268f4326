// The plug-in's exports and start: Open and Save dispatched by the file's
// extension, the walks over the importable and exportable file types, the
// module's initialiser, and the code-page dialog "Konverze kódu" that
// every text-bearing format asks first.
#include <cstring>
#include <string>

#include "common.h"
#include "dv_grid/datatable.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/sw_expr.h"
#include "dv_grid/texts.h"
#include "qk/cp1250.h"
#include "rtbase/path.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vmsg.h"
#include "views/view.h"
#include "views/vstock.h"
#include "views/vwin.h"
#include "views/vwin_module.h"

// C linkage keeps the plain function names and default visibility makes them visible to whoever
// loads the module.
#define GRID_IO_EXPORT extern "C" __attribute__((visibility("default")))

namespace grid_io {

namespace {

struct TFileType {
  const char* id;
  const char* description;
};
// The walks: the table's own type first, the empty id after the last.
const TFileType kOpenTypes[] = {
    {".TBW", ""},
    {".TBL", "Tabulka Sheetwright pro DOS"},
    {".WK1", "Formát WK1"_cz},
    {".DBF", "Databázový soubor XBase"_cz},
    {".TXT", "Textový formát TXT"_cz},
    {".CSV", "Textový formát CSV"_cz},
};
// Serves only the walk; kExports separately decides what Save accepts. A new format needs an entry
// in both to be offered and saved.
const TFileType kSaveTypes[] = {
    {".TBW", ""},
    {".WK1", "Formát WK1"_cz},
    {".DBF", "Databázový soubor XBase"_cz},
    {".TXT", "Textový formát TXT"_cz},
    {".CSV", "Textový formát CSV"_cz},
};
// The dot and three letters, without a terminator.
constexpr std::size_t kIdSize = 4;
constexpr std::uint32_t kUnsupportedHigh = 21;
constexpr char kTab = '\t';
constexpr char kSemicolon = ';';

// The caller passes the id it got last and receives the one after it, with that one's description:
// ".TXT" gives ".CSV". A walk therefore begins with ".TBW". The last id and an unknown one match
// nothing in the loop, and the id is cleared to end the walk.
template <std::size_t N>
void NextId(const TFileType (&types)[N], std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc) {
  // idHigh is the last index of the caller's buffer, so 3 is the least that holds an id. The
  // terminator below is added only when there is a fifth byte.
  if (id == nullptr || idHigh < kIdSize - 1) return;
  for (std::size_t i = 0; i + 1 < N; ++i)
    if (std::strncmp(id, types[i].id, kIdSize) == 0) {
      std::memcpy(id, types[i + 1].id, kIdSize);
      if (idHigh >= kIdSize) id[kIdSize] = 0;
      SetMessage(descHigh, desc, types[i + 1].description);
      return;
    }
  std::memset(id, 0, std::min<std::size_t>(idHigh + 1, kIdSize + 1));
}

// The extension's length also goes over as a last index, so "DBF" passes 2; ext must not be empty.
bool HasExt(std::uint32_t high, const char* name, const char* ext) {
  return rtbase::PathHasExt(high, name, std::uint32_t(std::strlen(ext)) - 1, ext);
}

// --- The code-page dialog --------------------------------------------------------------------------

// A choice: its text, the code it selects and the position of its
// underlined character (Alt with it checks the choice).
struct TChoice {
  const char* text;
  std::uint32_t code;
  std::int32_t hot;
};
// The first entry is the one selected when the dialog opens. The order also matters to Selected,
// which takes bit i of the group's value for entry i.
const TChoice kExportChoices[] = {
    {"ASCII", 5, 0}, {"Kamenických"_cz, 3, 0}, {"Latin 2", 2, 0}, {"KOI-8 čs"_cz, 4, 4}, {"ISO 1250", 1, 0}};
const TChoice kImportChoices[] = {{"Kamenických"_cz, 3, 0}, {"Latin 2", 2, 0}, {"KOI-8 čs"_cz, 4, 4}, {"ISO 1250", 1, 0}};
// The underlined characters of the group's title and of the buttons
// ("Cílový kód", "Zdrojový kód"; "OK", "Bez konverze", "Storno").
constexpr std::int32_t kTitleHot = 0, kOkHot = 0, kNoConversionHot = 0, kCancelHot = 0;
const char* const kTitle = "Konverze kódu"_cz;
const char* const kTargetCode = "Cílový kód"_cz;
const char* const kSourceCode = "Zdrojový kód"_cz;
const char* const kNoConversionText = "Bez konverze";
// RunModal hands back the number of the button that ended the dialog, and AskCodePage tells the
// outcomes apart by it.
constexpr std::uint32_t cmOK = 4, cmCancel = 5, cmNoConversion = 7;
constexpr std::uint32_t kDialogStyle = 0xB0B;  // title, frame, close box, dialog frame
constexpr std::int32_t kClientWidth = 240, kExportHeight = 160, kImportHeight = 135;
constexpr std::int32_t kGroupX = 5, kGroupY = 5, kGroupWidth = 120, kRadioStep = 25;
constexpr std::int32_t kButtonX = 135, kButtonY = 10, kButtonWidth = 100, kButtonHeight = 25, kButtonGap = 5;
constexpr std::uint32_t kChoiceHigh = 31;

// Build must come before RunModal, and Selected must be asked before Done. The exporting flag
// picks the choices, the height, the group's title and whether there is a Cancel button.
class CCodePageDialog final : public vwin::CWindow {
 public:
  CCodePageDialog(bool exporting) : exporting_(exporting) {}
  void Build() {
    const std::int32_t h = exporting_ ? kExportHeight : kImportHeight;
    Init(vcore::TRect{0, 0, kClientWidth, h}, kDialogStyle, kTitle);
    group_.Init(vcore::TRect{kGroupX, kGroupY, kGroupWidth, h - 2 * kGroupY}, exporting_ ? kTargetCode : kSourceCode);
    Register(&group_);
    const TChoice* c = Choices();
    group_.SetHotPos(kTitleHot);
    for (std::size_t i = 0; i < Count(); ++i)
      group_.AddRadioButton(kChoiceHigh, c[i].text, i == 0 ? 1 : 0)->SetHotPos(c[i].hot);
    // The buttons go down in steps of 30, their height plus the gap: 10, 40 and, on export, 70.
    std::int32_t y = kButtonY;
    ok_.Init(vcore::TRect{kButtonX, y, kButtonWidth, kButtonHeight}, "OK", cmOK, true);
    ok_.SetHotPos(kOkHot);
    Register(&ok_);
    y += kButtonHeight + kButtonGap;
    none_.Init(vcore::TRect{kButtonX, y, kButtonWidth, kButtonHeight}, kNoConversionText, cmNoConversion);
    none_.SetHotPos(kNoConversionHot);
    Register(&none_);
    if (exporting_) {
      y += kButtonHeight + kButtonGap;
      cancel_.Init(vcore::TRect{kButtonX, y, kButtonWidth, kButtonHeight}, vmsg_::_Cancel, cmCancel);
      cancel_.SetHotPos(kCancelHot);
      Register(&cancel_);
    }
  }
  // The selected button's code.
  std::uint32_t Selected() {
    // The group's value has one bit for each button in the order they were added. On export 4
    // means the third entry, "Latin 2", and so code 2; on import the same 4 means "KOI-8 čs" and
    // code 4. With no bit set the first entry counts.
    const std::uint32_t value = group_.GetValue();
    for (std::size_t i = 0; i < Count(); ++i)
      if (value & (1u << i)) return Choices()[i].code;
    return Choices()[0].code;
  }
  const TChoice* Choices() const { return exporting_ ? kExportChoices : kImportChoices; }
  std::size_t Count() const { return exporting_ ? std::size(kExportChoices) : std::size(kImportChoices); }

 private:
  bool exporting_;
  vcont::CButtonGroup group_;
  vcont::CButton ok_, none_, cancel_;
};

// A script's answer: a code, a button's text, "cancel" or "Bez konverze".
bool ScriptedCode(bool exporting, std::uint32_t& code) {
  // FALSE is returned only for the cancel answer. With no scripted answer, or one that matches no
  // choice ("Bez konverze" included), the code stays at no conversion.
  code = kNoConversion;
  std::string answer;
  if (!vdlg::ScriptedAnswer(kTitle, answer)) return true;
  if (answer == vdlg::kCancelAnswer) return false;
  // A single digit is taken as the code itself, without looking it up among the choices of this
  // direction.
  if (answer.size() == 1 && answer[0] >= '0' && answer[0] <= '5') {
    code = std::uint32_t(answer[0] - '0');
    return true;
  }
  const TChoice* c = exporting ? kExportChoices : kImportChoices;
  const std::size_t n = exporting ? std::size(kExportChoices) : std::size(kImportChoices);
  for (std::size_t i = 0; i < n; ++i)
    if (answer == c[i].text) code = c[i].code;
  return true;
}

}  // namespace

// FALSE means cancelled, and the callers then stop with kCancelled. When nothing is asked the
// result is TRUE with no conversion, so callers need no separate test for that case.
bool AskCodePage(dv_grid::CTableView& view, bool exporting, std::uint32_t& code) {
  code = kNoConversion;
  // The framework view's state word, not the table's own.
  const bool onScreen = (static_cast<view::CView&>(view).State & view::sfVisible) != 0;
  // An instrument's view never asks on import; on export it asks unless
  // one of the instrument's procedures saves it.
  if (!onScreen || (exporting ? view.InstrumentSaving : view.InstrumentMode)) return true;
  if (view::IsHeadless()) return ScriptedCode(exporting, code);
  CCodePageDialog dialog(exporting);
  dialog.Build();
  const std::uint32_t r = view.RunModal(&dialog, view::rmCenterOwner);
  // The choice is read while the dialog still exists. "Bez konverze" and a closed window keep the
  // code set at the top.
  if (r == cmOK) code = dialog.Selected();
  dialog.Done();
  // Cancel, or the window closed (import has no Cancel button).
  return r != cmCancel;
}

namespace {

using TFormatCall = std::uint32_t (*)(std::uint32_t, const char*, dv_grid::CTableView*, std::uint32_t, char*);
struct TFormat {
  const char* ext;
  TFormatCall call;
};

// These four wrappers fix the separator so that both delimited formats fit the one signature of
// TFormatCall.
std::uint32_t ImportCsv(std::uint32_t h, const char* n, dv_grid::CTableView* v, std::uint32_t mh, char* m) {
  return ImportDelimited(h, n, v, kSemicolon, mh, m);
}
std::uint32_t ImportTxt(std::uint32_t h, const char* n, dv_grid::CTableView* v, std::uint32_t mh, char* m) {
  return ImportDelimited(h, n, v, kTab, mh, m);
}
std::uint32_t ExportCsv(std::uint32_t h, const char* n, dv_grid::CTableView* v, std::uint32_t mh, char* m) {
  return ExportDelimited(h, n, v, kSemicolon, mh, m);
}
std::uint32_t ExportTxt(std::uint32_t h, const char* n, dv_grid::CTableView* v, std::uint32_t mh, char* m) {
  return ExportDelimited(h, n, v, kTab, mh, m);
}

// The extensions in the order they are tried.
const TFormat kImports[] = {
    {"CSV", ImportCsv}, {"TXT", ImportTxt}, {"DBF", ImportDBF}, {"WK1", ImportWK1}, {"TBL", ImportTBL}};
const TFormat kExports[] = {
    {"TXT", ExportTxt}, {"CSV", ExportCsv}, {"DBF", ExportDBF}, {"WK1", ExportWK1}, {"XLS", ExportXLS}};

// Finds the first entry whose extension matches and returns that format's own result. A missing
// name, view or table fails with an empty message, whereas an unknown extension fails with the
// unsupported-format text.
template <std::size_t N>
std::uint32_t Dispatch(const TFormat (&formats)[N], std::uint32_t nameHigh, const char* name,
                       dv_grid::CTableView* view, std::uint32_t msgHigh, char* msg) {
  SetMessage(msgHigh, msg, "");
  if (name == nullptr || view == nullptr || view->PDTA == nullptr) return kFailed;
  // Runs before any format is called, as the formats use the modules it starts; later calls return
  // at once.
  Init_();
  for (const TFormat& f : formats)
    if (HasExt(nameHigh, name, f.ext)) return f.call(nameHigh, name, view, msgHigh, msg);
  SetMessage(std::min(msgHigh, kUnsupportedHigh), msg, dv_grid_::_UnsupportedFormat);
  return kFailed;
}

}  // namespace

void Init_() {
  static bool done = false;
  if (done) return;
  // Set before the modules are started, so a call that comes back here during the start does not
  // run the list again.
  done = true;
  vdata::Init_();
  (void)vgr::Init_();
  vcore::Init_();
  (void)view::Init_();
  vwin::Init_();
  vcont::Init_();
  dv_grid::Init_();
  gr_const::Init_();
  gr_dta::Init_();
  vdate::Init_();
  dv_grid_::Init_();
  sw_dta::Init_();
  sw_dlg::Init_();
  sw_expr::Init_();
  vstock::Init_();
  vdlg::Init_();
}

}  // namespace grid_io

GRID_IO_EXPORT std::uint32_t Open(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view,
                                  std::uint32_t msgHigh, char* msg) {
  return grid_io::Dispatch(grid_io::kImports, nameHigh, name, view, msgHigh, msg);
}

// The formats differ from those of Open: "TBL" can be opened but is refused here, and "XLS" can be
// saved but not opened.
GRID_IO_EXPORT std::uint32_t Save(std::uint32_t nameHigh, const char* name, dv_grid::CTableView* view,
                                  std::uint32_t msgHigh, char* msg) {
  return grid_io::Dispatch(grid_io::kExports, nameHigh, name, view, msgHigh, msg);
}

// Reads only constant tables, so it needs no Init_ and may be called before Open or Save. Starting
// from ".TBW" the walk gives ".TBL", ".WK1", ".DBF", ".TXT", ".CSV" and then an empty id.
GRID_IO_EXPORT void GetOpenId(std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc) {
  grid_io::NextId(grid_io::kOpenTypes, idHigh, id, descHigh, desc);
}

GRID_IO_EXPORT void GetSaveId(std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc) {
  grid_io::NextId(grid_io::kSaveTypes, idHigh, id, descHigh, desc);
}
