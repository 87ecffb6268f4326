// The draw library's icons, its library record and its start-up chain.
#include "vi_cnvs_/icons.h"

#include "drawlib/manager.h"
#include "qk/cp1250.h"
#include "qk_err/record.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/attributes.h"
#include "vi_frame/frame.h"
#include "w32/resource.h"

namespace vi_cnvs_ {

// The three records made here supply the texts of the tables below: kwDRAW and htDRAW go into the
// class entry, _LibName into the library record.
QK_RECORD(kwDRAW, "draw");
QK_RECORD(_LibName, "Vektorová kresba");
QK_RECORD(htDRAW, "Vektorový zobrazovač s možností animací obrázků");

namespace {

constexpr qk::DWORD kDrawClassFlags = 0x2001810;
// Runs parallel to Icons: position 0 loads 500 into Icons[0], position 1 loads 501 into Icons[1].
// The class entry and the library record pick icons by these positions, so a reordering must be
// made in all three.
constexpr qk::DWORD kIconIds[kIconCount] = {kIconLarge, kIconSmall};
// The check's refusal, as this library has always written it.
constexpr char kWrongApiVersion[] = "Wrong API version";

int gInitRuns = 0;

qk_vinst::CInstrument* MakeDraw() { return new vi_cnvs::CDraw; }

// The class's page of the instrument palette: the library browser.
qk_pal::CAbstractPaletteNode* MakeDrawPalette(qk::DWORD, qk::INT x, qk::INT y, qk::INT width, qk::INT height) {
  // The unnamed first argument is ignored; the library has a single class, so one page serves
  // every request.
  return drawlib::MakePaletteNode(x, y, width, height);
}

// The first icon given out is 501, the second 500.
const vi_frame::TClassEntry kClasses[1] = {
    VI_FRAME_CLASS(kwDRAW, &Icons[1], &Icons[0], kDrawClassFlags, htDRAW, MakeDraw),
};

// Holds the addresses of the icon slots, not the icons, so it can be constant while LoadIcons
// fills the slots later. The count 1 after kClasses must follow that array's size.
const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           &Icons[1],
                                           &Icons[0],
                                           kClasses,
                                           1,
                                           vi_frame::TUnknownIndex::Emptied,
                                           vi_frame::TUnknownName::Untouched,
                                           0,
                                           MakeDrawPalette,
                                           kWrongApiVersion};

}  // namespace

vgr::TIcon Icons[kIconCount] = {};

void LoadIcons() {
  vi_frame::ClearIcons(Icons, kIconCount);
  // The address of Icons lies inside this plug-in, so the lookup gives the module that carries the
  // resources and not the host program.
  vi_frame::ResourceIcons(w32::ModuleOfAddress(Icons), kIconIds, Icons, kIconCount);
  vi_cnvsi::LoadModuleIcons(w32::ModuleOfAddress(Icons));
}

// Undoes LoadIcons in reverse order: the vi_cnvsi icons first, then the two slots here.
void ReleaseIcons() {
  vi_cnvsi::FreeModuleIcons();
  vi_frame::ClearIcons(Icons, kIconCount);
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_cnvs::Init_();
  vi_cnvso::ResetModuleGC();
}

}  // namespace vi_cnvs_

// kLibrary is private to this source, so other code reaches it through this function.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_cnvs_::kLibrary; }
