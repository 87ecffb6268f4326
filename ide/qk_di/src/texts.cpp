// The data inspectors' texts (qk_di/texts.h), as records of code page 1250.
#include "qk_di/texts.h"

#include <iterator>

#include "qk_err/record.h"

namespace qk_di_ {

// Defines the Czech texts that the inspectors show as tree captions, hints, dialog titles and
// error messages, and lists them by name. Each record is used directly wherever code names it,
// while kTexts pairs the same records with their names so that TextRecords can hand out the whole
// set. Adding a text therefore takes two steps, the record and its row in the table. Code page
// 1250 stores each Czech letter in one byte, so byte lengths and character counts agree.
QK_RECORD(_Settings, "Nastavení aplikace");
QK_RECORD(_Comment, "Komentář");
QK_RECORD(_Directories, "Adresáře");
QK_RECORD(_Drivers, "Ovladače");
QK_RECORD(_DataElements, "Datové elementy");
QK_RECORD(_Constants, "Konstanty");
QK_RECORD(_Variables, "Proměnné");
QK_RECORD(_Channels, "Kanály");
QK_RECORD(_Expressions, "Výrazy");
QK_RECORD(_Scheduled, "Plánované");
QK_RECORD(_Archived, "Archivované");
// The Czech wording says "watched" where the record names say alarmed; _AddAlarmedTitle,
// _AlarmedTitle and _ArchivedAndAlarmed use the same word and should be changed together with it.
QK_RECORD(_Alarmed, "Sledované");
QK_RECORD(_ArchivedAndAlarmed, "Archivované a sledované");
QK_RECORD(_Modules, "Moduly");
QK_RECORD(_Programs, "Spouštěné programy");
// Angle brackets mark captions that stand for something still to be added or named. The tree's
// name editor opens empty on such an item, so the caption is not offered as a name.
QK_RECORD(_AddDriver, "<přidat ovladač>");
QK_RECORD(_AddSection, "<přidat sekci>");
QK_RECORD(_AddModule, "<přidat modul>");
// Serves as a key besides being a caption: CDataInspector::AddDataElement compares the chosen
// section with this text and, when they are equal, looks the section up by number instead of by
// name. A dialog that offers unnamed sections has to use this very record.
QK_RECORD(_NoName, "<bezejména>");
QK_RECORD(_ScalarList, "Skalární");
QK_RECORD(_ArrayList, "Pole");
QK_RECORD(_BufferList, "Buffer");
QK_RECORD(_AddElement, "<přidat element>");
QK_RECORD(_EventProcedures, "Událostní procedury");
QK_RECORD(_UserProcedures, "Uživatelské procedury");
// Also the caption of the item that AddProcedureFromHeader appends after the former one has turned
// into a procedure.
QK_RECORD(_AddProcedure, "<přidat proceduru>");
QK_RECORD(_CannotCopyToUnnamedSection, "Nelze zkopírovat datový element do nepojmenované sekce");
QK_RECORD(_SameElementNameInSection, "V datové sekci je již stejně pojmenovaný datový element");
QK_RECORD(_IncompleteDefinition, "Neúplná definice dat");
QK_RECORD(_InvalidData, "Neplatná nebo neúplně zadaná data (v elementu chybí povinný atribut)");
QK_RECORD(_Driver, "Ovladač");
QK_RECORD(_Section, "Sekce");
QK_RECORD(_IncompleteDataFound, "Byla nalezena neúplně definovaná nebo neplatná data!");
// The leading blank and arrow let this text follow another one on the same line.
QK_RECORD(_MessageOutOfPlace, " <- TATO HLÁŠKA TU NEMÁ CO DĚLAT!!!");
QK_RECORD(_All, "Vše");
QK_RECORD(_ExpertAttributesHint, "Zobrazovat rozšiřující atributy");
QK_RECORD(_NetworkAttributesHint, "Zobrazovat síťové atributy");
QK_RECORD(_TreeSelectorHint, "Volba zobrazení datových inspektorů");
QK_RECORD(_AddSectionTitle, "Přidat sekci");
QK_RECORD(_AddConstantTitle, "Přidat novou konstantu");
QK_RECORD(_AddVariableTitle, "Přidat novou proměnnou");
QK_RECORD(_AddChannelTitle, "Přidat nový kanál");
QK_RECORD(_AddExpressionTitle, "Přidat nový výraz");
QK_RECORD(_AddScheduledTitle, "Přidat nový plánovaný datový element");
QK_RECORD(_AddArchivedTitle, "Přidat nový archivovaný datový element");
QK_RECORD(_AddAlarmedTitle, "Přidat nový sledovaný datový element");
QK_RECORD(_AddArchivedAlarmedTitle, "Přidat nový archivovaný a sledovaný datový element");
QK_RECORD(_AddDataElementTitle, "Přidat datový element");
QK_RECORD(_NameLabel, "Jméno");
// Same wording as _Section but a record of its own, so the dialog's label can change without the
// other one. The pairs _Channels and _ChannelTitle, and _Expressions and _ExpressionTitle, are
// likewise equal in text and separate as records.
QK_RECORD(_SectionLabel, "Sekce");
// Tells the user that a section name must be unique, must not begin with a digit and must not hold
// blanks. The in-place name box enforces the digit rule itself; uniqueness is tested when the name
// is handed to the compiler.
QK_RECORD(_SectionNameHint, "Jméno sekce musí být jedinečné, nesmí začínat číslicí a nesmí obsahovat mezery.");
// Unlike the hint for sections, this one limits uniqueness to a named section.
QK_RECORD(_ElementNameHint, "Jméno musí být v pojmenované sekci jedinečné, nesmí začínat číslicí a nesmí obsahovat mezery.");
QK_RECORD(_MenuInsert, "Vložit");
QK_RECORD(_MenuDelete, "Smazat");
QK_RECORD(_MenuRename, "Přejmenovat");
QK_RECORD(_ConstTitle, "Globální konstanty");
QK_RECORD(_ConstComment, "Konstanta obsahuje hodnotu, kterou nelze za běhu aplikace měnit.");
QK_RECORD(_VarTitle, "Globální proměnné");
QK_RECORD(_VarComment, "Proměnná obsahuje data zadaného typu. Tato data lze za běhu aplikace měnit.");
QK_RECORD(_ChannelTitle, "Kanály");
QK_RECORD(_ChannelComment, "Kanál slouží jako vazba mezi aplikací a V/V zařízením.");
QK_RECORD(_ExpressionTitle, "Výrazy");
// The quoted word is left in English within the Czech sentence, as is 'schedule' in
// _ScheduledComment; a translation of the text should leave both alone.
QK_RECORD(_ExpressionComment, "Datové elementy v sekci 'expression' obsahují data, která jsou získávána vyhodnocením definovaného výrazu. Jejich typ odpovídá typu výrazu.");
QK_RECORD(_ScheduledTitle, "Plánované datové elementy");
QK_RECORD(_ScheduledComment, "Datové elementy v sekci 'schedule' obsahují data, která jsou získávána periodickým vyhodnocováním definovaného výrazu. Jejich typ odpovídá typu výrazu.");
QK_RECORD(_ArchivedTitle, "Archivované datové elementy");
QK_RECORD(_ArchivedComment, "Hodnoty těchto datových elementů získáné vyhodnocením uvedených výrazů jsou archivovány do databází.");
QK_RECORD(_AlarmedTitle, "Sledované datové elementy");
QK_RECORD(_AlarmedComment, "Hodnoty těchto datových elementů získáné vyhodnocením uvedených výrazů jsou vyhodnocovány jako alarmní stavy.");
QK_RECORD(_ArchivedAlarmedTitle, "Archivované a sledované datové elementy");
QK_RECORD(_ArchivedAlarmedComment, "Hodnoty těchto datových elementů získáné vyhodnocením uvedených výrazů jsou archivovány a vyhodnocovány jako alarmní stavy.");
QK_RECORD(_AddRow, "<přidat>");
QK_RECORD(_MenuAppend, "Přidat");
// DeleteItem shows this as the second line of its message, below the section's name, so it has to
// read as a sentence without naming the section.
QK_RECORD(_CannotDeleteUsedSection, "Nelze smazat datovou sekci s používaným datovým elementem");
QK_RECORD(_CannotDeleteUsedElement, "Nelze smazat použivaný datový element");

namespace {

// Each row repeats the record's identifier as a string, underscore included. Nothing ties the two
// together at compile time, so a renamed record needs its string changed by hand, and a record
// without a row is missing from what TextRecords returns.
const TTextRecord kTexts[] = {
    {"_Settings", _Settings},
    {"_Comment", _Comment},
    {"_Directories", _Directories},
    {"_Drivers", _Drivers},
    {"_DataElements", _DataElements},
    {"_Constants", _Constants},
    {"_Variables", _Variables},
    {"_Channels", _Channels},
    {"_Expressions", _Expressions},
    {"_Scheduled", _Scheduled},
    {"_Archived", _Archived},
    {"_Alarmed", _Alarmed},
    {"_ArchivedAndAlarmed", _ArchivedAndAlarmed},
    {"_Modules", _Modules},
    {"_Programs", _Programs},
    {"_AddDriver", _AddDriver},
    {"_AddSection", _AddSection},
    {"_AddModule", _AddModule},
    {"_NoName", _NoName},
    {"_ScalarList", _ScalarList},
    {"_ArrayList", _ArrayList},
    {"_BufferList", _BufferList},
    {"_AddElement", _AddElement},
    {"_EventProcedures", _EventProcedures},
    {"_UserProcedures", _UserProcedures},
    {"_AddProcedure", _AddProcedure},
    {"_CannotCopyToUnnamedSection", _CannotCopyToUnnamedSection},
    {"_SameElementNameInSection", _SameElementNameInSection},
    {"_IncompleteDefinition", _IncompleteDefinition},
    {"_InvalidData", _InvalidData},
    {"_Driver", _Driver},
    {"_Section", _Section},
    {"_IncompleteDataFound", _IncompleteDataFound},
    {"_MessageOutOfPlace", _MessageOutOfPlace},
    {"_All", _All},
    {"_ExpertAttributesHint", _ExpertAttributesHint},
    {"_NetworkAttributesHint", _NetworkAttributesHint},
    {"_TreeSelectorHint", _TreeSelectorHint},
    {"_AddSectionTitle", _AddSectionTitle},
    {"_AddConstantTitle", _AddConstantTitle},
    {"_AddVariableTitle", _AddVariableTitle},
    {"_AddChannelTitle", _AddChannelTitle},
    {"_AddExpressionTitle", _AddExpressionTitle},
    {"_AddScheduledTitle", _AddScheduledTitle},
    {"_AddArchivedTitle", _AddArchivedTitle},
    {"_AddAlarmedTitle", _AddAlarmedTitle},
    {"_AddArchivedAlarmedTitle", _AddArchivedAlarmedTitle},
    {"_AddDataElementTitle", _AddDataElementTitle},
    {"_NameLabel", _NameLabel},
    {"_SectionLabel", _SectionLabel},
    {"_SectionNameHint", _SectionNameHint},
    {"_ElementNameHint", _ElementNameHint},
    {"_MenuInsert", _MenuInsert},
    {"_MenuDelete", _MenuDelete},
    {"_MenuRename", _MenuRename},
    {"_ConstTitle", _ConstTitle},
    {"_ConstComment", _ConstComment},
    {"_VarTitle", _VarTitle},
    {"_VarComment", _VarComment},
    {"_ChannelTitle", _ChannelTitle},
    {"_ChannelComment", _ChannelComment},
    {"_ExpressionTitle", _ExpressionTitle},
    {"_ExpressionComment", _ExpressionComment},
    {"_ScheduledTitle", _ScheduledTitle},
    {"_ScheduledComment", _ScheduledComment},
    {"_ArchivedTitle", _ArchivedTitle},
    {"_ArchivedComment", _ArchivedComment},
    {"_AlarmedTitle", _AlarmedTitle},
    {"_AlarmedComment", _AlarmedComment},
    {"_ArchivedAlarmedTitle", _ArchivedAlarmedTitle},
    {"_ArchivedAlarmedComment", _ArchivedAlarmedComment},
    {"_AddRow", _AddRow},
    {"_MenuAppend", _MenuAppend},
    {"_CannotDeleteUsedSection", _CannotDeleteUsedSection},
    {"_CannotDeleteUsedElement", _CannotDeleteUsedElement},
};

}  // namespace

// The count is taken from the array itself, so new rows are included without further change. The
// pointer refers to static data: it stays valid while the program runs and must not be freed by
// the caller.
const TTextRecord* TextRecords(std::size_t& count) {
  count = std::size(kTexts);
  return kTexts;
}

}  // namespace qk_di_
