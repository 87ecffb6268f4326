// The message texts of the scene library (code page 1250), each a fixed
// string of its capacity holding exactly its text, and the resource type of
// the library's own images.
//
// Threads: constants, read from any thread.
#pragma once

#include <array>
#include <cstddef>

#include "qk/types.h"

namespace glview_ {

// A fixed string of capacity N (and its terminator).
template <std::size_t N>
using TStr = std::array<char, N + 1>;

// A fixed string holding a text (cut at the capacity, zeros after it).
template <std::size_t N>
constexpr TStr<N> MakeText(const char* text) {
  TStr<N> a{};
  for (std::size_t i = 0; i < N && text[i]; ++i) a[i] = text[i];
  return a;
}

// Name, capacity and text (UTF-8 here, CP1250 in the program) of each message.
#define GLVIEW_MESSAGES(X) \
  X(_Cannot_convert_image, 38, "Nelze převést soubor do OpenGL formátu") \
  X(_Cannot_convert_into_requested_format, 44, "Nelze převést soubor do požadovaného formátu") \
  X(_Cannot_extract_alpha_channel, 45, "Nelze získat alpha kanál z definované textury") \
  X(_Cannot_find_texture, 18, "Nenalezena textura") \
  X(_Cannot_load_texture, 20, "Nelze načíst texturu") \
  X(_contains_no_materials, 26, "neobsahuje žádné materiály") \
  X(_File, 9, "Soubor : ") \
  X(_File_damaged, 15, "Soubor poškozen") \
  X(_File_is_not_ASCII, 22, "Soubor není ASCII text") \
  X(_File_not_found, 16, "Soubor nenalezen") \
  X(_from_resource, 10, "z resource") \
  X(_Identifier_too_long, 27, "Příliš dlouhý identifikátor") \
  X(_in_resource, 10, "v resource") \
  X(_Incorrect_3DS_file_format, 28, "Nesprávný formát 3DS souboru") \
  X(_Incorrect_3DS_file_format_header, 30, "Nesprávná hlavička 3DS souboru") \
  X(_Internal_error_unrecognized_group_name, 42, "Vnitřní chyba - nerozpoznáno jméno skupiny") \
  X(_Model_is_not_empty, 58, "Struktura modelu není před zavedením nového modelu prázdná") \
  X(_MTL_file, 10, "MTL soubor") \
  X(_on_line, 8, ", řádek ") \
  X(_No_usable_3D_entities_found, 32, "Nenalezeny použitelné 3D povrchy") \
  X(_Number_string_too_long, 28, "Příliš dlouhý řetězec čísla ") \
  X(_Requested_facet_normals_are_not_defined_in_model, 54, "V modelu nejsou definovány požadované fazetové normály") \
  X(_Requested_smooth_normals_are_not_defined_in_model, 52, "V modelu nejsou definovány požadované hladké normály") \
  X(_String_too_long, 29, "Příliš dlouhý textový řetězec") \
  X(_Texture_source_has_no_alpha, 67, "Zdrojový obraz textury nemá alpha kanál, který by mohl být nahrazen") \
  X(_Texture_source_not_defined, 37, "Zdrojový obraz textury není definován") \
  X(_to_cardinal_number, 14, " na celé číslo") \
  X(_to_float_number, 16, " na reálné číslo") \
  X(_to_integer_number, 14, " na celé číslo") \
  X(_Unable_to_convert_string, 30, "Nelze převést textový řetězec ") \
  X(_Unable_to_create_file, 21, "Nelze vytvořit soubor") \
  X(_Unable_to_create_RC, 35, "Nelze vytvořit vykreslovací kontext") \
  X(_Unable_to_find_group, 18, "Nenalezena skupina") \
  X(_Unable_to_load_resource_data, 29, "Nelze načíst data z resources") \
  X(_Unable_to_make_RC_incorrect_pixel_format, 62, "Nelze vytvořit vykreslovací kontext - nepřípustný pixel format") \
  X(_Unable_to_make_RC_unable_to_set_pixel_format, 65, "Nelze vytvořit vykreslovací kontext - nelze nastavit pixel format") \
  X(_Unable_to_open_file, 20, "Nelze otevřít soubor") \
  X(_Unable_to_open_materials_library, 32, "Nelze otevřít knihovnu materiálů") \
  X(_Unable_to_open_texture_file, 28, "Nelze otevřít soubor textury") \
  X(_Unexpected_end_of_file, 25, "Neočekávaný konec souboru") \
  X(_Unknowm_face_description, 35, "Neznámý formát popis povrchu modelu") \
  X(_Unknowm_model_file_format, 29, "Neznámý formát souboru modelu") \
  X(_Unknown_3DS_file_version, 25, "Neznámá verze 3DS souboru") \
  X(_Unknown_token_found_in_OBJ_file, 28, "Neznámý symbol v OBJ souboru") \

#define GLVIEW_DECLARE_MESSAGE(name, capacity, text) extern const TStr<capacity> name;
GLVIEW_MESSAGES(GLVIEW_DECLARE_MESSAGE)
#undef GLVIEW_DECLARE_MESSAGE

extern const TStr<9> txPNGBINARY;

// The module's run-once initialiser: it only counts its calls.
void Init_();
qk::DWORD InitCallCount();

}  // namespace glview_
