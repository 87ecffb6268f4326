// The words of a 3D instrument's section: the entry keywords (kw...), the
// hints that describe them to the inspector (kw...c), the value words of
// the synchronization entry, the event signatures and the messages of the
// section readers, the expression list and the value objects. Texts are
// code page 1250.
//
// Threads: constants only. Errors: none.
#pragma once

#include <cstdint>

#include "qk/cp1250.h"

namespace qk_3d_ {

// --- Entry keywords -------------------------------------------------------------------------
inline constexpr char kwGROUP[] = "group";
inline constexpr char kwEND_GROUP[] = "end_group";
// One word serves several lists, so it has three hints: kwITEMc_group for group operations,
// kwITEMc_material for materials and kwITEMc for a plain list. Whoever describes an item to the
// inspector has to pick the hint by the list the item stands in.
inline constexpr char kwITEM[] = "item";
inline constexpr char kwEND_ITEM[] = "end_item";
inline constexpr char kwNAME[] = "name";
inline constexpr char kwVISIBILITY[] = "visibility";
inline constexpr char kwTRANSLATE[] = "translate";
inline constexpr char kwEND_TRANSLATE[] = "end_translate";
inline constexpr char kwROTATE[] = "rotate";
inline constexpr char kwEND_ROTATE[] = "end_rotate";
inline constexpr char kwROTATE_CENTER[] = "rotate_center";
inline constexpr char kwEND_ROTATE_CENTER[] = "end_rotate_center";
// The factors of a scale block must not be negative; _Scaling_factor_cannot_be_negative is the
// refusal for it.
inline constexpr char kwSCALE[] = "scale";
inline constexpr char kwEND_SCALE[] = "end_scale";
// In degrees, as the hint kwANGLEc tells the user; code that needs radians has to convert, so 180
// here is a half turn.
inline constexpr char kwANGLE[] = "angle";
// The _init words name starting values and are entries of their own beside angle, x, y and z. Both
// sets have their own hints, so neither word can stand in for the other.
inline constexpr char kwANGLE_INIT[] = "angle_init";
inline constexpr char kwX[] = "x";
inline constexpr char kwY[] = "y";
inline constexpr char kwZ[] = "z";
inline constexpr char kwX_INIT[] = "x_init";
inline constexpr char kwY_INIT[] = "y_init";
inline constexpr char kwZ_INIT[] = "z_init";
// Turns off QCL procedures for the group transformations only. It is separate from
// evaluator_disabled, which turns off the evaluators for the same transformations, so either can
// be set without the other.
inline constexpr char kwQCL_DISABLED[] = "qcl_disabled";
inline constexpr char kwEVALUATOR_DISABLED[] = "evaluator_disabled";
inline constexpr char kwMATERIAL[] = "material";
inline constexpr char kwEND_MATERIAL[] = "end_material";
// The words ambient, diffuse and specular are shared by materials and lights, which is why their
// hints speak of the colour of a material or a light. The emissive and shininess hints name the
// material alone, and the position hint the light alone. Changing a shared word changes both kinds
// of block.
inline constexpr char kwAMBIENT[] = "ambient";
inline constexpr char kwDIFFUSE[] = "diffuse";
inline constexpr char kwSPECULAR[] = "specular";
inline constexpr char kwEMISSIVE[] = "emissive";
inline constexpr char kwSHININESS[] = "shininess";
// Chooses between 24 bits per pixel in RGB and 32 bits in RGBA; of the two, only the second has
// room for an alpha channel.
inline constexpr char kwIMAGE_FORMAT[] = "image_format";
inline constexpr char kwTEXTURE_FILTER[] = "texture_filter";
inline constexpr char kwBLENDING_MODE[] = "blending_mode";
// A gamma correction of the texture's alpha channel, not of its colours.
inline constexpr char kwTRANSPARENCY_GAMMA[] = "transparency_gamma";
inline constexpr char kwTEXTURE[] = "texture";
// Names a picture from which the alpha channel of the texture is made. It is of use only beside a
// texture entry; a mask alone is refused with _Texture_mask_without_original_texture.
inline constexpr char kwTEXTURE_MASK[] = "texture_mask";
inline constexpr char kwNORMALMAP[] = "normalmap";
inline constexpr char kwHEIGHTMAP[] = "heightmap";
inline constexpr char kwLOCATION[] = "location";
inline constexpr char kwEND_LOCATION[] = "end_location";
// The reference point from which the instrument is placed in the 3D space, not the placement
// itself, which the location block gives together with the size.
inline constexpr char kwORIGIN[] = "origin";
inline constexpr char kwSPACE[] = "space";
inline constexpr char kwLIGHT[] = "light";
inline constexpr char kwEND_LIGHT[] = "end_light";
// A rotation for the orthographic projection only, apart from the rotate block of a group.
inline constexpr char kwORTHO_ROTATE[] = "ortho_rotate";
// The light blocks of the "light" entry and their items.
inline constexpr char kwLIGHT0[] = "light0";
inline constexpr char kwLIGHT1[] = "light1";
inline constexpr char kwLIGHT2[] = "light2";
inline constexpr char kwLIGHT3[] = "light3";
inline constexpr char kwLIGHT4[] = "light4";
inline constexpr char kwLIGHT5[] = "light5";
inline constexpr char kwLIGHT6[] = "light6";
inline constexpr char kwLIGHT7[] = "light7";
inline constexpr char kwEND_LIGHT0[] = "end_light0";
inline constexpr char kwEND_LIGHT1[] = "end_light1";
inline constexpr char kwEND_LIGHT2[] = "end_light2";
inline constexpr char kwEND_LIGHT3[] = "end_light3";
inline constexpr char kwEND_LIGHT4[] = "end_light4";
inline constexpr char kwEND_LIGHT5[] = "end_light5";
inline constexpr char kwEND_LIGHT6[] = "end_light6";
inline constexpr char kwEND_LIGHT7[] = "end_light7";
// Indexed by the light number, 0 to 7: kwLIGHTn[3] is "light3". The elements point at the arrays
// above and no null entry ends the table, so a loop has to stop at its eight elements.
inline constexpr const char* const kwLIGHTn[] = {kwLIGHT0, kwLIGHT1, kwLIGHT2, kwLIGHT3,
                                                 kwLIGHT4, kwLIGHT5, kwLIGHT6, kwLIGHT7};
// Runs parallel to kwLIGHTn: the same index gives the word that closes the block, so kwLIGHTn[3]
// goes with kwEND_LIGHTn[3], "end_light3". A change of order or length in one table has to be made
// in the other and in kwLIGHTnc.
inline constexpr const char* const kwEND_LIGHTn[] = {kwEND_LIGHT0, kwEND_LIGHT1, kwEND_LIGHT2, kwEND_LIGHT3,
                                                     kwEND_LIGHT4, kwEND_LIGHT5, kwEND_LIGHT6, kwEND_LIGHT7};
inline constexpr char kwPOSITION[] = "position";
// The colour by which the original colour is modulated where a shadow falls, so it is not painted
// over the surface as it stands.
inline constexpr char kwSHADOW_COLOR[] = "shadow_color";
// Despite the shared prefix, this and diffuse_space have nothing to do with the diffuse colour.
// They shape soft shadows: the number of interpolation steps, and the distance between the light
// sources in homogeneous space.
inline constexpr char kwDIFFUSE_NUMBER[] = "diffuse_number";
inline constexpr char kwDIFFUSE_SPACE[] = "diffuse_space";
// A switch in the negative sense, like the disable_ words below: setting it takes an effect away.
// Code that keeps a positive "enabled" flag has to invert the value.
inline constexpr char kwFLARES_DISABLED[] = "flares_disabled";
inline constexpr char kwDISABLE_PLANAR_SHADOWS[] = "disable_planar_shadows";
inline constexpr char kwDISABLE_VOLUMETRIC_SHADOWS[] = "disable_volumetric_shadows";
inline constexpr char kwDISABLE_ENVIRONMENT_MAPPING[] = "disable_environment_mapping";
// With this set the instrument does not itself start a repaint of the scene.
inline constexpr char kwDISABLE_LAUNCH_REPAINT[] = "disable_launch_repaint";
// How the real-time threads are synchronized with the drawing. Its value is one of the words in
// kSynchronizationWords.
inline constexpr char kwSYNCHRONIZATION[] = "synchronization";
inline constexpr char kwSOLVE_MOUSE_CLICKS[] = "solve_mouse_clicks";
// The perspective panel's culling mode; no section entry reads it.
inline constexpr char kwCULLING[] = "culling";
// Three separate settings for how the scene is drawn while a mouse click is being located: in the
// running application, over instruments, and over groups.
inline constexpr char kwRUNTIME_SELECTION_MODE[] = "runtime_selection_mode";
inline constexpr char kwINSTRUMENT_SELECTION_MODE[] = "instrument_selection_mode";
inline constexpr char kwGROUP_SELECTION_MODE[] = "group_selection_mode";
inline constexpr char kwBOUNDING_BOX_MODE[] = "bounding_box_mode";
// The forms of an axis value.
inline constexpr char kwLIMIT_INTERPOLATOR[] = "limit_interpolator";
// The form with a table of keys and values, one map entry for each pair, where limit_interpolator
// has just the two pairs lowmap and highmap. The edit pane shows the forms as modes 2 and 1.
inline constexpr char kwVALUE_INTERPOLATOR[] = "value_interpolator";
inline constexpr char kwSOURCE[] = "source";
// In the edit pane lowmap and highmap each hold an input and an output, on table rows 3 and 4.
inline constexpr char kwLOWMAP[] = "lowmap";
inline constexpr char kwHIGHMAP[] = "highmap";
// Repeated once for each key and value. In the edit pane the first pair stands on table row 3,
// after the mode and the source, so the third pair is on row 5.
inline constexpr char kwMAP[] = "map";
// The entries of the 3D value instruments' sections.
inline constexpr char kwLOOK[] = "look";
inline constexpr char kwBLINK[] = "blink";
inline constexpr char kwBLINK_RATE[] = "blink_rate";
inline constexpr char kwEXPRESSION[] = "expression";
inline constexpr char kwCOLORS[] = "colors";
inline constexpr char kwEND_COLORS[] = "end_colors";
inline constexpr char kwBLINK_COLORS[] = "blink_colors";
inline constexpr char kwEND_BLINK_COLORS[] = "end_blink_colors";
inline constexpr char kwBACKGROUND[] = "background";
inline constexpr char kwOUTPUT[] = "output";
inline constexpr char kwRECEIVERS[] = "receivers";
// Lets the instrument follow the state of its output data element while it is activated.
inline constexpr char kwAUTO_UPDATE[] = "auto_update";

// --- Hints ------------------------------------------------------------------------------------
inline constexpr const char* kwGROUPc = "Sekce popisu operací se skupinami"_cz;
// The hints are pointers, while the keywords are arrays: sizeof(kwITEM) is 5, four letters and the
// closing zero, but sizeof of a hint is the size of a pointer, so its length has to be counted.
// The _cz suffix belongs on each text with Czech letters, since the rest of the program expects
// one byte for each of them.
inline constexpr const char* kwMATERIALc = "Sekce popisu materiálů"_cz;
inline constexpr const char* kwLOCATIONc = "Umístění a velikost přístroje ve 3D prostoru"_cz;
inline constexpr const char* kwSPACEc = "Prostor přístroje"_cz;
inline constexpr const char* kwLIGHTc = "Parametry osvětlení"_cz;
inline constexpr const char* kwLIGHT0c = "Parametry světla 0"_cz;
inline constexpr const char* kwLIGHT1c = "Parametry světla 1"_cz;
inline constexpr const char* kwLIGHT2c = "Parametry světla 2"_cz;
inline constexpr const char* kwLIGHT3c = "Parametry světla 3"_cz;
inline constexpr const char* kwLIGHT4c = "Parametry světla 4"_cz;
inline constexpr const char* kwLIGHT5c = "Parametry světla 5"_cz;
inline constexpr const char* kwLIGHT6c = "Parametry světla 6"_cz;
inline constexpr const char* kwLIGHT7c = "Parametry světla 7"_cz;
// Parallel to kwLIGHTn, so one light number picks both the word and its hint: index 5 gives
// "light5" and kwLIGHT5c.
inline constexpr const char* const kwLIGHTnc[] = {kwLIGHT0c, kwLIGHT1c, kwLIGHT2c, kwLIGHT3c,
                                                  kwLIGHT4c, kwLIGHT5c, kwLIGHT6c, kwLIGHT7c};
inline constexpr const char* kwAMBIENTc = "Prostorová složka barvy materiálu nebo světla"_cz;
inline constexpr const char* kwDIFFUSEc = "Rozptylová složka barvy materiálu nebo světla"_cz;
inline constexpr const char* kwSPECULARc = "Odlesková složka barvy materiálu nebo světla"_cz;
inline constexpr const char* kwPOSITIONc = "Pozice světla"_cz;
inline constexpr const char* kwEMISSIVEc = "Emisní složka barvy materiálu"_cz;
inline constexpr const char* kwSHININESSc = "Lesklost povrchu materiálu"_cz;
inline constexpr const char* kwIMAGE_FORMATc =
    "Formát načtené textury - 24bitů v RGB formátu nebo 32bitů v RGBA formátu"_cz;
inline constexpr const char* kwTEXTURE_FILTERc = "Typ filtru textury"_cz;
inline constexpr const char* kwBLENDING_MODEc = "Metoda vykreslování průhledných povrchů"_cz;
inline constexpr const char* kwTRANSPARENCY_GAMMAc = "Gamma korekce alpha kanálu textury"_cz;
inline constexpr const char* kwTEXTUREc = "Soubor textury"_cz;
inline constexpr const char* kwTEXTURE_MASKc =
    "Soubor masky textury - alpha kanál je vytvořen z tohoto obrazového souboru"_cz;
inline constexpr const char* kwNORMALMAPc = "Soubor textury normálové mapy"_cz;
inline constexpr const char* kwHEIGHTMAPc = "Soubor textury výškové mapy"_cz;
inline constexpr const char* kwSHADOW_COLORc = "Barva, kterou je modulována původní barva při vykreslování stínů"_cz;
inline constexpr const char* kwDIFFUSE_NUMBERc = "Počet interpolační kroků pro vykreslování měkkých stínů"_cz;
inline constexpr const char* kwDIFFUSE_SPACEc =
    "Vzdálenost zdrojů světla v homogenním prostoru při vykreslování měkkých stínů"_cz;
inline constexpr const char* kwFLARES_DISABLEDc = "Příznak pro vypnutí čočkových efektů"_cz;
inline constexpr const char* kwORTHO_ROTATEc = "Rotace přístroje při orthografické projekci"_cz;
inline constexpr const char* kwDISABLE_PLANAR_SHADOWSc = "Přístroj nevytváří plošné stíny"_cz;
inline constexpr const char* kwDISABLE_VOLUMETRIC_SHADOWSc = "Přístroj nevrhá prostorové stíny"_cz;
inline constexpr const char* kwDISABLE_ENVIRONMENT_MAPPINGc = "Na povrch přístroje není promítána textura prostředí"_cz;
inline constexpr const char* kwDISABLE_LAUNCH_REPAINTc = "Přístroj neinicializuje překreslení scény"_cz;
inline constexpr const char* kwSOLVE_MOUSE_CLICKSc = "Scéna hledá kliky myší nad skupinami"_cz;
inline constexpr const char* kwCULLINGc = "Třídění skupin pro vykreslování"_cz;
inline constexpr const char* kwRUNTIME_SELECTION_MODEc = "Způsob vykreslování při hledání kliků myší za běhu aplikace"_cz;
inline constexpr const char* kwINSTRUMENT_SELECTION_MODEc = "Způsob vykreslování při hledání kliků myší nad přístroji"_cz;
inline constexpr const char* kwGROUP_SELECTION_MODEc = "Způsob vykreslování při hledání kliků myší nad skupinami"_cz;
inline constexpr const char* kwBOUNDING_BOX_MODEc = "Způsob tvorby okrajových krychlí"_cz;
inline constexpr const char* kwSYNCHRONIZATIONc = "Metoda synchronizace vláken reálného času s vykreslováním"_cz;
inline constexpr const char* kwORIGINc = "Vztažný bod pro umístění přístroje ve 3D prostoru"_cz;
inline constexpr const char* kwTRANSLATEc = "Posunutí skupiny"_cz;
inline constexpr const char* kwROTATEc = "Rotace skupiny"_cz;
inline constexpr const char* kwROTATE_CENTERc = "Střed rotace skupiny"_cz;
inline constexpr const char* kwSCALEc = "Velikost skupiny"_cz;
inline constexpr const char* kwITEMc_group = "Položka seznamu operací se skupinami"_cz;
inline constexpr const char* kwITEMc_material = "Položka seznamu materiálů"_cz;
inline constexpr const char* kwNAMEc = "Jméno skupiny"_cz;
inline constexpr const char* kwVISIBILITYc = "Viditelnost skupiny"_cz;
inline constexpr const char* kwANGLE_INITc = "Inicializační hodnota úhlu"_cz;
inline constexpr const char* kwANGLEc = "Úhel ve stupních"_cz;
inline constexpr const char* kwX_INITc = "Inicializační hodnota x"_cz;
inline constexpr const char* kwY_INITc = "Inicializační hodnota y"_cz;
inline constexpr const char* kwZ_INITc = "Inicializační hodnota z"_cz;
inline constexpr const char* kwXc = "X pozice osy"_cz;
inline constexpr const char* kwYc = "Y pozice osy"_cz;
inline constexpr const char* kwZc = "Z pozice osy"_cz;
inline constexpr const char* kwQCL_DISABLEDc = "Zákaz použití QCL procedur pro transformace skupin"_cz;
inline constexpr const char* kwEVALUATOR_DISABLEDc = "Zákaz použití evaluátorů pro transformace skupin"_cz;
inline constexpr const char* kwLOOKc = "Vzhled přístroje"_cz;
inline constexpr const char* kwBLINKc = "Podmínka blikání"_cz;
inline constexpr const char* kwEXPRESSIONc = "Výraz vyhodnocovaný přístrojem"_cz;
inline constexpr const char* kwBACKGROUNDc = "Barva pozadí"_cz;
inline constexpr const char* kwITEMc = "Položka seznamu"_cz;
inline constexpr const char* kwOUTPUTc = "Výstupní datový element přístroje"_cz;
inline constexpr const char* kwRECEIVERSc = "Seznam příjemců výjimek"_cz;
inline constexpr const char* kwAUTO_UPDATEc =
    "Aktualizace přístroje podle stavu výstupního datového elementu během aktivace přístroje"_cz;

// --- The synchronization words, by code ------------------------------------------------------
inline constexpr std::uint32_t kSyncParallel = 0;
// The codes are row numbers of kSynchronizationWords: code 1 is row 1, "lock_on_collision". A new
// or moved code needs its word in the matching row, or a setting would be read and written as
// another one.
inline constexpr std::uint32_t kSyncLockOnCollision = 1;
inline constexpr std::uint32_t kSyncLock = 2;
// One block of fixed rows of 64 bytes, not a table of pointers: row 2 starts at byte 128, and the
// rest of each row is zero. A word may have at most 63 characters; the longest here has 17.
inline constexpr char kSynchronizationWords[3][64] = {"parallel", "lock_on_collision", "lock"};

// --- Event procedures ------------------------------------------------------------------------
inline constexpr char procOnAnimationTimer[] = "OnAnimationTimer#";
// The event is called On3DMouseClick in the signature, not OnMouseClick as in the constant's name,
// so a search for the event has to use the text.
inline constexpr char procOnMouseClick[] = "On3DMouseClick#s";
// Goes with the single letter after the # of the signature above; OnAnimationTimer# has nothing
// after its # and no such text.
inline constexpr char procdOnMouseClick[] = "GroupName";

// --- Messages ----------------------------------------------------------------------------------
inline constexpr const char* _Material_not_allowed = "Popis materiálu není v tomto přístroji přípustný"_cz;
inline constexpr const char* _item_expected = "očekávána položka"_cz;
inline constexpr const char* _Texture_mask_without_original_texture =
    "Maska textury je definována bez originální textury"_cz;
// Ends in a space because the name of the group is to follow it directly; without the space the
// two would run together.
inline constexpr const char* _No_group_with_name = "Tento přístroj nemá skupinu jména "_cz;
inline constexpr const char* _Scaling_factor_cannot_be_negative = "Koeficient velikosti nemůže být záporný"_cz;
inline constexpr const char* _Incomplete_parameters = "Nekompletní parametry"_cz;
// Concerns the keys of a value table: 0, 10, 20 is in order, while 0, 20, 10 breaks the rule at
// its third key.
inline constexpr const char* _Key_must_increase = "Klíčová hodnota musí být monotonně rostoucí"_cz;
// A beginning only, with its closing space, to be followed by what was expected.
inline constexpr const char* _Expected_prefix = "Očekáván "_cz;
// The first part of a sentence in three pieces: this text, the material's name, then
// _not_found_in_this_instrument. The blanks at the inner ends of both texts part the name from the
// words around it.
inline constexpr const char* _Material = "Materiál "_cz;
// Both bounds are included, which makes sixteen elements, as many as a 4 by 4 matrix has.
inline constexpr const char* _Matrix_array_must_be_from_0_to_15 = "Rozsah pole matice musí být od 0 do 15"_cz;
inline constexpr const char* _not_found_in_this_instrument = " nebyl v tomto přístroji nalezen"_cz;
// The material edit pane's refusals.
inline constexpr const char* _Value_must_be_from_0_to_1 = "Hodnota musí být v intervalu od 0 do 1"_cz;
// Each colour component has its own refusal, so the message alone tells the user which of the four
// numbers could not be used.
inline constexpr const char* _Bad_red_component = "Nesprávné číslo pro červenou složku"_cz;
inline constexpr const char* _Bad_green_component = "Nesprávné číslo pro zelenou složku"_cz;
inline constexpr const char* _Bad_blue_component = "Nesprávné číslo pro modrou složku"_cz;
inline constexpr const char* _Bad_alpha_channel = "Nesprávné číslo pro alpha kanál"_cz;
inline constexpr const char* _Bad_shininess = "Nesprávné číslo pro lesklost"_cz;
inline constexpr const char* _Bad_transparency_gamma = "Nesprávné číslo pro gama korekci alpha kanálu"_cz;
// The material editor's title and captions.
inline constexpr const char* _Material_Editor = "Editor materiálu"_cz;
// The captions are for display only. The section's own word for this one is kwAMBIENT, "ambient";
// the caption "prostor" is no keyword and must not be written into a section.
inline constexpr const char* _ambient = "prostor"_cz;
inline constexpr const char* _diffuse = "rozptyl"_cz;
inline constexpr const char* _specular = "odlesk"_cz;
inline constexpr const char* _emissive = "zářivost"_cz;
inline constexpr const char* _shininess = "lesklost"_cz;
inline constexpr const char* _texture_filter = "filtr textury"_cz;
inline constexpr const char* _image_format = "formát textury"_cz;
inline constexpr const char* _blending_mode = "mód míchání"_cz;
inline constexpr const char* _texture_file = "soubor textury"_cz;
inline constexpr const char* _texture_mask_file = "soubor masky textury"_cz;
inline constexpr const char* _texture_normalmap_file = "soubor normálové mapy"_cz;
inline constexpr const char* _texture_heightmap_file = "soubor výškové mapy"_cz;
inline constexpr const char* _transparency_gamma = "gamma průhlednost"_cz;
// Carries its own colon, which the captions above do not have, so code that shows it should not
// add another.
inline constexpr const char* _material_name = "jméno materiálu :"_cz;

}  // namespace qk_3d_
