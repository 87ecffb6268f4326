// The data inspectors' texts (qk_di/texts.h), as records of code page 1250.
#include "qk_di/texts.h"

#include "qk_err/record.h"

namespace qk_di_ {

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
QK_RECORD(_Alarmed, "Sledované");
QK_RECORD(_ArchivedAndAlarmed, "Archivované a sledované");
QK_RECORD(_Modules, "Moduly");
QK_RECORD(_Programs, "Spouštěné programy");
QK_RECORD(_AddDriver, "<přidat ovladač>");
QK_RECORD(_AddSection, "<přidat sekci>");
QK_RECORD(_AddModule, "<přidat modul>");
QK_RECORD(_NoName, "<bezejména>");
QK_RECORD(_ScalarList, "Skalární");
QK_RECORD(_ArrayList, "Pole");
QK_RECORD(_BufferList, "Buffer");
QK_RECORD(_AddElement, "<přidat element>");
QK_RECORD(_EventProcedures, "Událostní procedury");
QK_RECORD(_UserProcedures, "Uživatelské procedury");
QK_RECORD(_AddProcedure, "<přidat proceduru>");
QK_RECORD(_CannotCopyToUnnamedSection, "Nelze zkopírovat datový element do nepojmenované sekce");
QK_RECORD(_SameElementNameInSection, "V datové sekci je již stejně pojmenovaný datový element");
QK_RECORD(_IncompleteDefinition, "Neúplná definice dat");
QK_RECORD(_InvalidData, "Neplatná nebo neúplně zadaná data (v elementu chybí povinný atribut)");
QK_RECORD(_Driver, "Ovladač");
QK_RECORD(_Section, "Sekce");
QK_RECORD(_IncompleteDataFound, "Byla nalezena neúplně definovaná nebo neplatná data!");
QK_RECORD(_MessageOutOfPlace, " <- TATO HLÁŠKA TU NEMÁ CO DĚLAT!!!");

}  // namespace qk_di_
