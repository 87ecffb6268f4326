// Texts of the compiler object.
#include "qk_comp/messages.h"

namespace qk_comp_ {

// The Czech literals contain accented letters, so saving this file in another encoding changes the
// bytes of the texts or how they are read.
QK_RECORD(_Cannot_read_text, "Nelze číst text");
QK_RECORD(_Cannot_write_text, "Nelze zapsat text");
QK_RECORD(_Read_past_instrument_end, "Pokus o čtení za koncem kódu přístroje");
// Ends in "nebo " (or) with a trailing space, so the sentence is complete only when another
// expected item follows it.
QK_RECORD(_Expected_string_with_extension_or_, "Očekáván řetězec s příponou nebo ");
QK_RECORD(_Expected_string_with_directory, "Očekáván řetězec s adresářem");
// Warns about a full path because it ties the application to one location: once the application is
// moved, the files may no longer be found.
QK_RECORD(_Full_path_may_not_be_found, "plná cesta může při přemístění aplikace vést k nenalezení souborů");
QK_RECORD(_Directories_block, "directories block");
QK_RECORD(_Bad_number, "Nesprávné číslo");
QK_RECORD(_Bad_file_name, "nesprávné jméno souboru");
// This text and the next two differ only in the final word, TOP, 1ST or 2ND, which alone tells the
// reader which expansion took place.
QK_RECORD(_Module_extension_TOP, "IDE - found module extension expanded to TOP");
QK_RECORD(_Module_extension_1ST, "IDE - found module extension expanded to 1ST");
QK_RECORD(_Module_extension_2ND, "IDE - found module extension expanded to 2ND");
QK_RECORD(_Module_extension_unknown, "IDE - unknown module extension");
// The settings block.
QK_RECORD(_Settings_block, "settings block");
// Parameters are reported as ignored for two different reasons: here because the module is
// data-driven, in the next text because the module is not the main one. Keep the stated reason in
// step with the condition that is tested.
QK_RECORD(_Warn_hard_real_time, "parametr hard_real_time je v datově řízeném modulu ignorován");
QK_RECORD(_Warn_suppress_task_switch, "parametr supress_task_switch je mimo hlavní modul ignorován");
QK_RECORD(_Warn_process_priority, "parametr process_priority je mimo hlavní modul ignorován");
QK_RECORD(_Warn_kernel_timer_resolution, "parametr kernel_timer_resolution je mimo hlavní modul ignorován");
QK_RECORD(_Warn_time_error_limit, "parametr time_error_limit je v datově řízeném modulu ignorován");
QK_RECORD(_Warn_input_timeout, "parametr input_timeout je v datově řízeném modulu ignorován");
QK_RECORD(_Warn_output_timeout, "parametr output_timeout je v datově řízeném modulu ignorován");
QK_RECORD(_Warn_log_window, "parametry okna zpráv jsou mimo hlavní modul ignorovány");
QK_RECORD(_Warn_remote_sync, "parametry remote_sync remote_sync_timeout jsou zastaralé a budou ignorovány");
// Unlike the remote_sync text, this one names a replacement, the remote_access section, so the
// user can move the obsolete settings there.
QK_RECORD(_Warn_attach, "parametry allow_attach allow_open_connection attach_level jsou zastaralé a budou ignorovány -- použijte ekvivalenty v sekci remote_access");
// With no method defined backup stays off altogether, whereas a missing or infinite period still
// lets backed-up data be restored.
QK_RECORD(_Warn_no_backup_method, "Není definován způsob zálohování, zálohování nebude zapnuto.");
QK_RECORD(_Warn_on_demand_period, "Je zvolena metoda zálohování on_demand, parametr period bude ignorován.");
QK_RECORD(_Backup_label, "backup");
QK_RECORD(_Method_label, "method");
// Already begins with "Očekáváno", so putting _Expected_prefix before it would repeat the word.
// The keyword list is typed by hand and has to be edited whenever the accepted settings change.
QK_RECORD(_Expected_3D_settings_all, "Očekáváno z_buffer_depth stencil_buffer_depth slices detail_slices line_smooth view_angle eye_distance_factor print_background_color original_print_background_color shadow_volume_front_cap_polygon_offset planar_shadows_polygon_offset");
QK_RECORD(_Warn_login, "parametry přihlašovacího systému jsou mimo hlavní modul ignorovány");
QK_RECORD(_Warn_stop_access, "parametr stop_access je mimo hlavní modul ignorován");
QK_RECORD(_Login_block, "login block");
QK_RECORD(_Warn_backup_period_undefined, "Perioda zálohování není definována, zálohovaná data budou pouze obnovena.");
// Has the same outcome as an undefined period, restore only, but a separate text lets the user see
// which setting caused it.
QK_RECORD(_Warn_backup_period_infinite, "Perioda zálohování je nekonečná, zálohovaná data budou pouze obnovena.");

// Top-level blocks, compile phases and run control.
QK_RECORD(_Stopped_by_user, "Překlad ukončen uživatelem");
// The trailing space separates this word from a name placed after it.
QK_RECORD(_Section_word, "Sekce ");
QK_RECORD(_Expected_prefix, "Očekáváno ");
QK_RECORD(_Import_block, "import block");
QK_RECORD(_Data_block, "data block");
QK_RECORD(_Application_block, "application block");
QK_RECORD(_Driver_library, "knihovna ovladače");
QK_RECORD(_Driver_parameters, "soubor s parametry ovladače");
QK_RECORD(_Driver_channel_map, "mapovací soubor ovladače");
QK_RECORD(_Bad_driver_path, "Nesprávná cesta k souboru ovladače");
QK_RECORD(_File_not_found, "Nenalezen soubor");
QK_RECORD(_Empty_application, "Aplikace je prázdná a nebude spuštěna");
QK_RECORD(_Internal_error, "Vnitřní chyba");
QK_RECORD(_Application_running, "Aplikační program běží");
QK_RECORD(_Core_label, "core");
QK_RECORD(_Compiler_at_work_bar, "Činnost překladače");
QK_RECORD(_Compiling_source_text, "překlad zdrojového textu");
// The leading space lets a count stand directly before the unit: 120 followed by this text reads
// "120 znaků".
QK_RECORD(_Characters_unit, " znaků");
QK_RECORD(_Objects_unit, " objektů");
// Spells out the name CheckProcedureCalls inside a string, so renaming that routine will not
// update it automatically.
QK_RECORD(_Invalid_finish_call, "Internal error -- CheckProcedureCalls invalid call");
QK_RECORD(_Scheduler_name, "Scheduler");
QK_RECORD(_System_class, "system");
QK_RECORD(_Scheduler_class, "i ARCHIVING SCHEDULER");

}  // namespace qk_comp_
