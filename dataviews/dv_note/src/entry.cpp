// The text library's DataView entry points (exported under C names for the
// DataView registry), its start-up counter and its texts.
#include <cstring>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "w32/module.h"
#include "w32/resource.h"

namespace dv_note_ {
const char* const _AutoIndent = "Odsazování"_cz;
const char* const _Backward = "Dozadu"_cz;
const char* const _CaseSens = "Rozlišovat velikost"_cz;
const char* const _Find = "Nalézt text"_cz;
const char* const _FindDirection = "Směr"_cz;
const char* const _FindOptions = "Volby"_cz;
const char* const _FindScope = "Rozsah"_cz;
const char* const _FindTitle = "Nalezení"_cz;
const char* const _Font = "Font..."_cz;
const char* const _Forward = "Dopředu"_cz;
const char* const _FromCrsr = "Od kursoru"_cz;
const char* const _Global = "Celý text"_cz;
const char* const _HardTabs = "Pevné Tab."_cz;
const char* const _Indent = "Zvětšit odsazení"_cz;
const char* const _Insert = "Vkládání"_cz;
const char* const _InsertMode = "Vkládání"_cz;
const char* const _Modified = "Změna"_cz;
const char* const _Overwrite = "Přepisování"_cz;
const char* const _PromptOnRep = "S dotazem"_cz;
const char* const _ReadOnly = "Pouze čtení"_cz;
const char* const _Redo = "Znovu"_cz;
const char* const _Replace = "Nahradit"_cz;
const char* const _ReplaceAll = "Nahradit vše"_cz;
const char* const _ReplaceText = "        Nahradit text ?        "_cz;
const char* const _ReplaceTitle = "Nahrazení"_cz;
const char* const _SelText = "Vybraný text"_cz;
const char* const _SelectAll = "Vyber vše"_cz;
const char* const _TextNotFound = "Hledaný text nebyl nalezen"_cz;
const char* const _Title = "Text"_cz;
const char* const _TooManyLines = "Příliš mnoho řádků"_cz;
const char* const _Undo = "Odvolat"_cz;
const char* const _Unindent = "Zmenšit odsazení"_cz;
const char* const _WholeWords = "Pouze celá slova"_cz;

namespace {
// The icon resources and their grey twins.
enum : std::uint32_t { riEditor = 1024, riUndo, riRedo, riIndent, riUnindent };
// The nine handles are loaded and released together. The made flag, not a null test on the
// handles, tells whether the loading has run.
struct TIcons {
  vgr::TIcon editor = nullptr, undo = nullptr, gUndo = nullptr, redo = nullptr, gRedo = nullptr,
             indent = nullptr, gIndent = nullptr, unindent = nullptr, gUnindent = nullptr;
  bool made = false;
};
TIcons icons;
}  // namespace

void InitIcons() {
  if (icons.made) return;
  // The flag is set before the loading, so one pass is made whatever the calls bring back. Nothing
  // is tried again until DoneIcons clears it.
  icons.made = true;
  // The address of icons lies in this library's own data, so the module found from it is the
  // library that holds the resources and not the host program.
  w32::HMODULE self = w32::ModuleOfAddress(reinterpret_cast<const void*>(&icons));
  icons.editor = vgr::InitResIconNum(self, riEditor);
  // The resource numbers run on from riEditor, so riUndo is 1025 and riUnindent 1028. One number
  // fills two handles, the icon and its grey twin.
  vgr::InitResIconsNum(self, riUndo, &icons.undo, &icons.gUndo);
  vgr::InitResIconsNum(self, riRedo, &icons.redo, &icons.gRedo);
  vgr::InitResIconsNum(self, riIndent, &icons.indent, &icons.gIndent);
  vgr::InitResIconsNum(self, riUnindent, &icons.unindent, &icons.gUnindent);
}

void DoneIcons() {
  if (!icons.made) return;
  // The list has to name every handle in TIcons; an icon added there and loaded in InitIcons must
  // be added here too, or it is not released.
  for (vgr::TIcon* i : {&icons.editor, &icons.undo, &icons.gUndo, &icons.redo, &icons.gRedo, &icons.indent,
                        &icons.gIndent, &icons.unindent, &icons.gUnindent})
    vgr::DoneIcon(*i);
  // With the flag down, the next getter loads the icons afresh. Handles fetched before this point
  // must not be used afterwards.
  icons.made = false;
}

// The comma makes InitIcons run before the field is read, so the first getter called loads the
// whole set and later ones just return their handle.
vgr::TIcon PEditorIcon() { return InitIcons(), icons.editor; }
vgr::TIcon PUndoIcon() { return InitIcons(), icons.undo; }
vgr::TIcon PGUndoIcon() { return InitIcons(), icons.gUndo; }
vgr::TIcon PRedoIcon() { return InitIcons(), icons.redo; }
vgr::TIcon PGRedoIcon() { return InitIcons(), icons.gRedo; }
vgr::TIcon PIndentIcon() { return InitIcons(), icons.indent; }
vgr::TIcon PGIndentIcon() { return InitIcons(), icons.gIndent; }
vgr::TIcon PUnindentIcon() { return InitIcons(), icons.unindent; }
vgr::TIcon PGUnindentIcon() { return InitIcons(), icons.gUnindent; }

}  // namespace dv_note_

namespace dv_note {

namespace {
// The rectangle of a view made by the registry.
constexpr vcore::TRect kInitialRect{0, 0, 120, 100};
// initCount counts the calls of Init_ and initRuns the passes that did the work: after three calls
// they are 3 and 1.
std::uint32_t initCount = 0;
std::uint32_t initRuns = 0;
}  // namespace

// The view is made with new and handed over as a bare pointer, already initialised, so releasing
// it falls to the caller.
vdata::CDataView* InitDataView() {
  auto* view = new CTextView;
  view->Init(kInitialRect);
  return view;
}

void ScanDataId(vdata::TStr3_& id) { id = kTextId; }

// The scan runs as a ring: NilId asks for the first id and gets kTextId, and kTextId gets NilId,
// which ends it. Another id also gives NilId. The buffer is left alone if it is null or its
// highest index is below kIdHigh.
void ScanOpenId(std::uint32_t high, char* id) {
  if (!id || high < vdata::kIdHigh) return;
  vdata::TStr3_ current;
  std::memcpy(current.data(), id, current.size());
  const vdata::TStr3_& next = current == vdata::NilId ? kTextId : vdata::NilId;
  std::memcpy(id, next.data(), next.size());
}

// NilId here means that there is no id to report.
void ScanPrependId(vdata::TStr3_& id) { id = vdata::NilId; }

std::uint32_t Version() { return vdata::kDataViewVersion; }

// The argument high is the last usable index of name, so the buffer needs high + 1 bytes. With
// high 2, "Text" is cut to "Te" and the zero goes to name[2]. A null name skips the text, but the
// icon is still set.
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon) {
  if (name) {
    std::size_t n = std::strlen(dv_note_::_Title);
    if (n > high) n = high;
    std::memcpy(name, dv_note_::_Title, n);
    name[n] = '\0';
  }
  // The resource icon itself (it lives as long as the library's table).
  icon = vgr::ResIconNum(w32::ModuleOfAddress(reinterpret_cast<const void*>(&initCount)), 1024);
}

void Init_() {
  // The count goes up before the other libraries start, so a call that comes back in from one of
  // them returns at once.
  if (initCount++ > 0) return;
  ++initRuns;
  view::Init_();
  vmsg_::Init_();
  vstock::Init_();
  vdata::Init_();
  vdata_::Init_();
  vdlg::Init_();
}

std::uint32_t InitCount() { return initCount; }
std::uint32_t InitRuns() { return initRuns; }

}  // namespace dv_note

QK_DATAVIEW_EXPORTS(dv_note)
