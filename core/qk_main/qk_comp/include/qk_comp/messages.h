// Texts of the compiler object that the status messages do not hold: its
// own messages and its log lines (records as in qk_err/record.h).
#pragma once

#include "qk_err/record.h"

namespace qk_comp_ {

extern const char (&_Cannot_read_text)[16];
extern const char (&_Cannot_write_text)[18];
extern const char (&_Read_past_instrument_end)[39];
extern const char (&_Expected_string_with_extension_or_)[34];
extern const char (&_Expected_string_with_directory)[29];
extern const char (&_Full_path_may_not_be_found)[66];
extern const char (&_Directories_block)[18];
extern const char (&_Bad_number)[16];
extern const char (&_Bad_file_name)[24];
extern const char (&_Module_extension_TOP)[45];
extern const char (&_Module_extension_1ST)[45];
extern const char (&_Module_extension_2ND)[45];
extern const char (&_Module_extension_unknown)[31];
// The settings block.
extern const char (&_Settings_block)[15];
extern const char (&_Warn_hard_real_time)[61];
extern const char (&_Warn_suppress_task_switch)[60];
extern const char (&_Warn_process_priority)[57];
extern const char (&_Warn_kernel_timer_resolution)[64];
extern const char (&_Warn_time_error_limit)[63];
extern const char (&_Warn_input_timeout)[60];
extern const char (&_Warn_output_timeout)[61];
extern const char (&_Warn_log_window)[55];
extern const char (&_Warn_remote_sync)[76];
extern const char (&_Warn_attach)[138];
extern const char (&_Warn_no_backup_method)[61];
extern const char (&_Warn_on_demand_period)[72];
extern const char (&_Backup_label)[7];
extern const char (&_Method_label)[7];
extern const char (&_Expected_3D_settings_all)[234];
extern const char (&_Warn_login)[67];
extern const char (&_Warn_stop_access)[52];
extern const char (&_Login_block)[12];
extern const char (&_Warn_backup_period_undefined)[74];
extern const char (&_Warn_backup_period_infinite)[71];
// Top-level blocks, compile phases and run control.
extern const char (&_Stopped_by_user)[27];
extern const char (&_Section_word)[7];
extern const char (&_Expected_prefix)[11];
extern const char (&_Import_block)[13];
extern const char (&_Data_block)[11];
extern const char (&_Application_block)[18];
extern const char (&_Driver_library)[18];
extern const char (&_Driver_parameters)[28];
extern const char (&_Driver_channel_map)[25];
extern const char (&_Bad_driver_path)[35];
extern const char (&_File_not_found)[17];
extern const char (&_Empty_application)[38];
extern const char (&_Internal_error)[14];
extern const char (&_Application_running)[23];
extern const char (&_Core_label)[5];
extern const char (&_Compiler_at_work_bar)[19];
extern const char (&_Compiling_source_text)[25];
extern const char (&_Characters_unit)[7];
extern const char (&_Objects_unit)[9];
extern const char (&_Invalid_finish_call)[51];
extern const char (&_Scheduler_name)[10];
extern const char (&_System_class)[7];
extern const char (&_Scheduler_class)[22];

}  // namespace qk_comp_
