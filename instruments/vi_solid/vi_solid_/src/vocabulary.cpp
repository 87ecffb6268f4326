// The shared vocabulary of the basic 3D instruments (vi_solid_/vocabulary.h).
#include "vi_solid_/vocabulary.h"

#include "glview/glsettings.h"
#include "vi_frame/frame.h"
#include "vi_solid/library.h"
#include "views/vgr.h"

namespace vi_solid_ {

// Holds the words and texts that the 3D instruments share, and starts the libraries they stand on.
// A kw record is a keyword as it is written in an instrument's section; the same name with a
// trailing c is the Czech description that goes with it. An instrument compares the words it reads
// with the keywords, and later hands keyword and description together to the inspector's Describe
// calls. The proc records work alike for event procedures: proc is the signature, procd the names
// of its parameters. Init_ does its work on the first call and returns at once on later ones.
QK_RECORD(kwANIMATIONS, "animations");
QK_RECORD(kwANIMATIONSc, "Počet animačních kroků");
QK_RECORD(kwARM, "arm");
QK_RECORD(kwARMc, "Barva ručky");
QK_RECORD(kwBODY, "body");
QK_RECORD(kwDEC_PLACES, "dec_places");
QK_RECORD(kwDEC_PLACESc, "Počet desetinných míst");
QK_RECORD(kwEND_TEXT_LIST, "end_text_list");
QK_RECORD(kwFALSE_BUTTON, "false_button");
QK_RECORD(kwFALSE_IMAGE, "false_image");
QK_RECORD(kwFALSE_IMAGEc, "Obraz textury pro stav false");
QK_RECORD(kwFONT, "font");
QK_RECORD(kwFONTc, "Popis použitého písma");
QK_RECORD(kwFRAME, "frame");
QK_RECORD(kwGRID, "grid");
QK_RECORD(kwGRIDc, "Barva rastru");
QK_RECORD(kwGRID_MODE, "grid_mode");
QK_RECORD(kwGRID_MODEc, "Způsob zobrazení rastru");
QK_RECORD(kwHIGH_LIMIT, "high_limit");
QK_RECORD(kwHIGH_LIMITc, "Horní limitní hodnota");
QK_RECORD(kwHIGH_LIMIT_COLOR, "high_limit_color");
QK_RECORD(kwHIGH_LIMIT_COLORc, "Barva hodnoty nad horním limitem");
QK_RECORD(kwHISTORY, "history");
QK_RECORD(kwHISTORYc, "Délka paměti historie");
QK_RECORD(kwHISTORY_X, "history_x");
QK_RECORD(kwHISTORY_Xc, "Délka paměti historie v ose x");
QK_RECORD(kwHISTORY_Z, "history_z");
QK_RECORD(kwHISTORY_Zc, "Délka paměti historie v ose z");
// Name and word cross over here: kwH_GRID holds "v_grid", the count of vertical lines, and
// kwV_GRID holds "h_grid", the count of horizontal ones. Go by the text, not by the constant's
// name, when matching a section word.
QK_RECORD(kwH_GRID, "v_grid");
QK_RECORD(kwH_GRIDc, "Počet vertikálních čar rastru");
// The same word as kwHIGH_LIMIT under a second name. The two texts have to change together, or
// code using one name would no longer recognise the word known by the other.
QK_RECORD(kwH_LIMIT, "high_limit");
QK_RECORD(kwIMAGE, "image");
QK_RECORD(kwIMAGEc, "Obraz textury");
QK_RECORD(kwIMAGE_MASK, "image_mask");
QK_RECORD(kwIMAGE_MASKc, "Obraz masky textury");
QK_RECORD(kwINIT_VALUE, "init_value");
QK_RECORD(kwINIT_VALUEc, "Inicializační hodnota");
QK_RECORD(kwJUSTIFY, "justify");
QK_RECORD(kwJUSTIFYc, "Umístění textu");
QK_RECORD(kwLED_OFF, "led_off");
QK_RECORD(kwLED_ON, "led_on");
QK_RECORD(kwLINE_WIDTH, "line_width");
QK_RECORD(kwLINE_WIDTHc, "Šířka čar grafu");
QK_RECORD(kwLOGIC, "logic");
QK_RECORD(kwLOGICc, "Logika nastavování výstupu");
QK_RECORD(kwLOOK_FROM, "look_from");
QK_RECORD(kwLOOK_FROMc, "Směr pohledu");
QK_RECORD(kwLOW_LIMIT, "low_limit");
QK_RECORD(kwLOW_LIMITc, "Dolní limitní hodnota");
QK_RECORD(kwLOW_LIMIT_COLOR, "low_limit_color");
QK_RECORD(kwLOW_LIMIT_COLORc, "Barva hodnoty pod dolním limitem");
// Repeats the text of kwLOW_LIMIT, as kwH_LIMIT does for the upper limit, and must stay equal to
// it.
QK_RECORD(kwL_LIMIT, "low_limit");
QK_RECORD(kwMARKER, "marker");
QK_RECORD(kwMASK, "mask");
QK_RECORD(kwMASKc, "Textová maska pro formátování textové podoby výstupní hodnoty");
QK_RECORD(kwMIRROR_BACKGROUND, "mirror_background");
QK_RECORD(kwMIRROR_BACKGROUNDc, "Podkladová barva zrcadla");
QK_RECORD(kwMONO_LEVEL, "mono_level");
QK_RECORD(kwMONO_LEVELc, "Logická úroveň během monostabilního taktu");
QK_RECORD(kwMONO_TIME, "mono_time");
QK_RECORD(kwMONO_TIMEc, "Doba monostabilního taktu");
QK_RECORD(kwPAINT_IMAGE_METHOD, "paint_image_method");
QK_RECORD(kwPLANAR_SHADOWS, "planar_shadows");
QK_RECORD(kwPLANAR_SHADOWSc, "Plocha s vrženými stíny");
QK_RECORD(kwRANGE_FROM, "range_from");
QK_RECORD(kwRANGE_FROMc, "Začátek rozsahu stupnice");
QK_RECORD(kwRANGE_TO, "range_to");
QK_RECORD(kwRANGE_TOc, "Konec rozsahu stupnice");
QK_RECORD(kwREAL_STEP, "real_step");
QK_RECORD(kwREAL_STEPc, "Krok změn hodnoty");
QK_RECORD(kwREFLECTIONS, "reflections");
QK_RECORD(kwREFLECTIONSc, "Plocha se zrcadlením");
QK_RECORD(kwREFLECTIONS_TYPE, "reflections_type");
QK_RECORD(kwREFLECTIONS_TYPEc, "Způsob vykreslení zrcadlového obrazu");
QK_RECORD(kwSCALE, "scale");
QK_RECORD(kwSCALEc, "Barva stupnice");
QK_RECORD(kwSOUND, "sound");
QK_RECORD(kwSOUNDc, "Zvukový soubor");
QK_RECORD(kwTEXT, "text");
QK_RECORD(kwTEXTc, "Řádek textu");
QK_RECORD(kwTEXT_LIST, "text_list");
QK_RECORD(kwTEXT_LISTc, "Seznam řádků textu");
QK_RECORD(kwTHICKNESS, "thickness");
QK_RECORD(kwTHICKNESSc, "Tloušťka v ose z");
QK_RECORD(kwTRANSPARENCY_GAMMA_CORRECTION, "transparecy_gamma_correction");
QK_RECORD(kwTRANSPARENT_IMAGE, "transparent_image");
QK_RECORD(kwTRANSPARENT_MIRROR, "transparent_mirror");
QK_RECORD(kwTRANSPARENT_MIRRORc, "Příznak pro nastavení průhlednosti zrcadla");
QK_RECORD(kwTRUE_BUTTON, "true_button");
QK_RECORD(kwTRUE_IMAGE, "true_image");
QK_RECORD(kwTRUE_IMAGEc, "Obraz textury pro stav true");
QK_RECORD(kwUSE_MIRROR_BACKGROUND_COLOR, "use_mirror_background_color");
QK_RECORD(kwUSE_MIRROR_BACKGROUND_COLORc, "Příznak pro užití podkladové barvy zrcadla");
QK_RECORD(kwVALUE, "value");
QK_RECORD(kwVALUEc, "Barva hodnoty");
QK_RECORD(kwVALUE_BOTTOM_COLOR, "value_bottom_color");
QK_RECORD(kwVALUE_BOTTOM_COLORc, "Dolní barva hodnoty");
// A different section word from kwVALUE, although the two descriptions read the same; the
// inspector's text alone does not tell them apart.
QK_RECORD(kwVALUE_COLOR, "value_color");
QK_RECORD(kwVALUE_COLORc, "Barva hodnoty");
QK_RECORD(kwVALUE_FROM, "value_from");
QK_RECORD(kwVALUE_FROMc, "Barva počátku rozsahu");
QK_RECORD(kwVALUE_TO, "value_to");
QK_RECORD(kwVALUE_TOc, "Barva konce rozsahu");
// The other half of the crossing at kwH_GRID: this word and its description belong to the
// horizontal lines.
QK_RECORD(kwV_GRID, "h_grid");
QK_RECORD(kwV_GRIDc, "Počet horizontálních čar rastru");
QK_RECORD(kwX_TEX_REPEAT, "x_tex_repeat");
QK_RECORD(kwX_TEX_REPEATc, "Počet opakování textury ve směru osy x");
QK_RECORD(kwY_TEX_REPEAT, "y_tex_repeat");
QK_RECORD(kwY_TEX_REPEATc, "Počet opakování textury ve směru osy y");
// These three are descriptions with no keyword of their own in this list: an index expression, a
// list item and an output element are described by what they are, not by a fixed word.
QK_RECORD(kwINDEXEXPRc, "Indexový výraz, je-li výstupní datový element prvkem pole");
QK_RECORD(kwITEMc, "Položka seznamu");
QK_RECORD(kwOUTDATAELEMc, "Výstupní datový element");
// After the # comes one letter for each parameter, and the procd record names the parameters in
// the same order: R is the real value called Output. Change signature and names together, or the
// names shown would no longer fit the parameters.
QK_RECORD(procOnRealOutput, "OnOutput#R");
QK_RECORD(procdOnRealOutput, "Output");
QK_RECORD(procOnRealOutputChanged, "OnOutputChanged#R");
QK_RECORD(procdOnRealOutputChanged, "Output");
// The limit and range events keep the #R form, so a procedure for one of them takes the same
// single value as OnOutput.
QK_RECORD(procOnBelowLowLimit, "OnBelowLowLimit#R");
QK_RECORD(procdOnBelowLowLimit, "Output");
QK_RECORD(procOnAboveHighLimit, "OnAboveHighLimit#R");
QK_RECORD(procdOnAboveHighLimit, "Output");
QK_RECORD(procOnBelowRange, "OnBelowRange#R");
QK_RECORD(procdOnBelowRange, "Output");
QK_RECORD(procOnAboveRange, "OnAboveRange#R");
QK_RECORD(procdOnAboveRange, "Output");
// Two letters, so two names separated by a space: n goes with Index and R with Output. The other
// OnIndex events follow the same pattern.
QK_RECORD(procOnIndexRealOutput, "OnIndexOutput#nR");
QK_RECORD(procdOnIndexRealOutput, "Index Output");
QK_RECORD(procOnIndexRealOutputChanged, "OnIndexOutputChanged#nR");
QK_RECORD(procdOnIndexRealOutputChanged, "Index Output");
QK_RECORD(procOnIndexBelowLowLimit, "OnIndexBelowLowLimit#nR");
QK_RECORD(procdOnIndexBelowLowLimit, "Index Output");
QK_RECORD(procOnIndexAboveHighLimit, "OnIndexAboveHighLimit#nR");
QK_RECORD(procdOnIndexAboveHighLimit, "Index Output");
QK_RECORD(procOnIndexBelowRange, "OnIndexBelowRange#nR");
QK_RECORD(procdOnIndexBelowRange, "Index Output");
QK_RECORD(procOnIndexAboveRange, "OnIndexAboveRange#nR");
QK_RECORD(procdOnIndexAboveRange, "Index Output");
// Shares the name OnOutput with the real and string events; only the part after the # sets them
// apart, here l for a boolean. This is the event that gl_button binds.
QK_RECORD(procOnBooleanOutput, "OnOutput#l");
QK_RECORD(procdOnBooleanOutput, "Output");
QK_RECORD(procOnBooleanOutputChanged, "OnOutputChanged#l");
QK_RECORD(procdOnBooleanOutputChanged, "Output");
// The string form of the same event, with s as its parameter letter.
QK_RECORD(procOnStringOutput, "OnOutput#s");
QK_RECORD(procdOnStringOutput, "Output");
QK_RECORD(procOnStringOutputChanged, "OnOutputChanged#s");
QK_RECORD(procdOnStringOutputChanged, "Output");
QK_RECORD(htGL_POINTER, "3D ručkový přístroj");
QK_RECORD(htGL_SEGMENT_DISPLAY, "3D 7-segmentový číslicový zobrazovač");
QK_RECORD(htGL_TEXT_DISPLAY, "3D číslicový zobrazovač s obrysovým písmem");
QK_RECORD(htGL_LED, "3D LED logický indikátor");
QK_RECORD(htGL_KNOB, "3D knoflík");
QK_RECORD(htGL_BUTTON, "3D tlačítko");
QK_RECORD(htGL_GRAPH, "3D graf zobrazující historii jedné číselné hodnoty");
QK_RECORD(htGL_CHART, "3D graf zobrazující historii sady číselných hodnot");
QK_RECORD(htGL_STRING_DISPLAY, "3D textový zobrazovač s obrysovým písmem");
QK_RECORD(htGL_TEXT_LABEL, "3D statický text");
QK_RECORD(htGL_POSTER, "3D nástěnka s texturou");
QK_RECORD(_LibName, "3D základní sada");
QK_RECORD(txJPEGBinary, "JPEGBinary");
// The pointer and the LED have separate palette records even though the texts are equal, so one
// instrument's palettes can be renamed without touching the other's.
QK_RECORD(_GLPointerPalette1, "Look 1");
QK_RECORD(_GLPointerPalette2, "Look 2");
QK_RECORD(_GLLEDPalette1, "Look 1");
QK_RECORD(_GLLEDPalette2, "Look 2");

namespace {

// The run counter handed to FirstRun. The unnamed namespace keeps it apart from the counters of
// the same name in other modules, so starting one module does not mark another as started.
int gInitRuns = 0;

} // namespace

// Several modules can call this without coordinating, because FirstRun lets the body through once.
void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
  // Started after the views library and before vi_solid; the result of vgr::Init_ is not used
  // here.
  glview::Init_();
  vi_solid::Init_();
}

} // namespace vi_solid_
