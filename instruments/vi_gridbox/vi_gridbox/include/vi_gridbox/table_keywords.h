// The words of the table instrument's section, compared as written
// (case counts), and the lists of its choice entries.
#pragma once

#include "vi_gridbox/table_instrument.h"

namespace vi_gridbox {

inline constexpr char kwWIN_ICON[] = "win_icon";
inline constexpr char kwTAB_SELECT[] = "tab_select";
inline constexpr char kwTABLE_DESCRIPTION[] = "table_description";
inline constexpr char kwEND_TABLE_DESCRIPTION[] = "end_table_description";
inline constexpr char kwITEM_EXPR[] = "item_expr";
inline constexpr char kwEND_ITEM_EXPR[] = "end_item_expr";
inline constexpr char kwITEM_ELEMENT[] = "item_element";
inline constexpr char kwEND_ITEM_ELEMENT[] = "end_item_element";
inline constexpr char kwERRORS[] = "errors";
inline constexpr char kwEND_ERRORS[] = "end_errors";
// table_description.
inline constexpr char kwEDITABLE[] = "editable";
inline constexpr char kwTABLE_LOOK[] = "table_look";
inline constexpr char kwTEMPLATE_FILE[] = "template_file";
inline constexpr char kwSAVE_FILE_NAME[] = "save_file_name";
inline constexpr char kwVISIBLE[] = "visible";
inline constexpr char kwSAVE_FILE[] = "save_file";
inline constexpr char kwPRINT[] = "print";
inline constexpr char kwPRINTING[] = "printing";
// item_expr and item_element.
inline constexpr char kwEXPRESSION[] = "expression";
inline constexpr char kwCONDITION[] = "condition";
inline constexpr char kwLAYER[] = "layer";
inline constexpr char kwROW[] = "row";
inline constexpr char kwCOLUMN[] = "column";
inline constexpr char kwRECALCULATE[] = "recalculate";
inline constexpr char kwINDEX_FROM[] = "index_from";
inline constexpr char kwINDEX_TO[] = "index_to";
inline constexpr char kwGET_DATA[] = "get_data";
inline constexpr char kwDATA_ELEMENT[] = "data_element";
inline constexpr char kwARRAYS_ACCESS[] = "arrays_access";
// errors.
inline constexpr char kwRECEIVERS[] = "receivers";
inline constexpr char kwDW_TYPE[] = "dw_type";
// The error elements by their index (eeLayer ...).
inline constexpr const char* kErrorKeywords[kErrorElements] = {"error_layer", "error_row",  "error_column", "qk_type",
                                                               "table_type",  "item",       "index"};

// The words of `table_look` (bit 0 to 3) and of `arrays_access` (1 to 3).
inline constexpr char kTableLookNames[] = "container;menu;tool_bar;status_bar";
inline constexpr const char* kTableLookWords[4] = {"container", "menu", "tool_bar", "status_bar"};
inline constexpr char kArraysAccessNames[] = "layers;rows;columns";
inline constexpr const char* kArraysAccessWords[3] = {"layers", "rows", "columns"};
// The inspector's filter of template files.
inline constexpr char kTemplateFilter[] = "*.tbw";

}  // namespace vi_gridbox
