// Texts of the compiler object.
#include "qk_comp/messages.h"

namespace qk_comp_ {

QK_RECORD(_Cannot_read_text, "Nelze číst text");
QK_RECORD(_Cannot_write_text, "Nelze zapsat text");
QK_RECORD(_Read_past_instrument_end, "Pokus o čtení za koncem kódu přístroje");
QK_RECORD(_Expected_string_with_extension_or_, "Očekáván řetězec s příponou nebo ");
QK_RECORD(_Expected_string_with_directory, "Očekáván řetězec s adresářem");
QK_RECORD(_Full_path_may_not_be_found, "plná cesta může při přemístění aplikace vést k nenalezení souborů");
QK_RECORD(_Directories_block, "directories block");
QK_RECORD(_Bad_number, "Nesprávné číslo");
QK_RECORD(_Bad_file_name, "nesprávné jméno souboru");
QK_RECORD(_Module_extension_TOP, "IDE - found module extension expanded to TOP");
QK_RECORD(_Module_extension_1ST, "IDE - found module extension expanded to 1ST");
QK_RECORD(_Module_extension_2ND, "IDE - found module extension expanded to 2ND");
QK_RECORD(_Module_extension_unknown, "IDE - unknown module extension");

}  // namespace qk_comp_
