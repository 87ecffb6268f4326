// The names of the sheet's settings: the sections (subkeys in the
// registry) and keys (values) of its ".sht" settings files and of its
// registry form (CSheetDataView::ReadSettings, WriteSettings,
// RegistryReadSettings, RegistryWriteSettings), and the words of their
// values. Stored files and registry keys depend on these texts.
//
// Plain constants: no threads, no errors.
#pragma once

namespace dv_leaf {

extern const char* const sskSheetMain;    // "sheet main"
extern const char* const sskSheetColors;  // "sheet colors"
extern const char* const sskSheetTable;   // "sheet " (a table's name follows)
extern const char* const sskSheetTree;    // "sheet tree" (registry only)

extern const char* const sikFont;             // "font"
extern const char* const sikCellEffect;       // "cell effect"
extern const char* const sikCellOptions;      // "cell options" (registry only)
extern const char* const sikVerticalLines;    // "vertical lines": drawFlags bit 0
extern const char* const sikHorizontalLines;  // "horizontal lines": drawFlags bit 1
extern const char* const sikWordWrap;         // "word wrap": drawFlags bit 2
extern const char* const sikTableName;        // "table name"
extern const char* const sikTableMask;        // "table mask"
extern const char* const sikLine;             // "line"
extern const char* const sikPaper;            // "paper"
extern const char* const sikTopShadow;        // "top shadow"
extern const char* const sikBottomShadow;     // "bottom shadow"
extern const char* const sikRow;              // "row"
extern const char* const sikColumnOrder;      // "column order"
extern const char* const sikSheetColumns;     // "columns" (registry only)
extern const char* const sikOptimal;          // "optimal"
extern const char* const sikMaximal;          // "maximal"
extern const char* const sikUser;             // "user"
extern const char* const sikDefault;          // "default"

}  // namespace dv_leaf
