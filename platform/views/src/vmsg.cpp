// The framework's texts, written as UTF-8 and stored as CP1250.
#include "views/vmsg.h"

#include "qk/cp1250.h"

using namespace qk::literals;

namespace vmsg_ {
// A const at namespace scope is local to its file unless declared extern before, so a new text
// that other files use needs its extern declaration in the header.
const char* const _OK = "OK"_cz;
// The same word is stored again as vmsg::__Cancel; change both together.
const char* const _Cancel = "Storno"_cz;
// The message box underlines the character at position 0 of this text and of _No, so the two
// should keep different first letters.
const char* const _Yes = "Ano"_cz;
const char* const _No = "Ne"_cz;
const char* const _Apply = "Použít"_cz;
const char* const _Close = "Zavřít"_cz;
const char* const _Help = "Nápověda"_cz;
const char* const _Append = "Přidat"_cz;
const char* const _Remove = "Odebrat"_cz;
const char* const _Error = "Chyba"_cz;
const char* const _AreYouSure = "Jste si jisti?"_cz;
// Repeated as vmsg::_sAbout, which must be kept in step.
const char* const _About = "O aplikaci..."_cz;
const char* const _PublicCopyright = "Copyright © Quorvik Lab"_cz;
const char* const _File = "Soubor"_cz;
const char* const _FileNew = "Nový"_cz;
const char* const _FileOpen = "Otevřít..."_cz;
const char* const _FileOpenRead = "Otevřít pouze pro čtení..."_cz;
const char* const _FileSave = "Uložit"_cz;
const char* const _FileSaveAs = "Uložit jako..."_cz;
const char* const _FilePrint = "Tisk..."_cz;
// The dialog's title, _PrinterSetupTitle, is the same text without the dots.
const char* const _FilePrinterSetup = "Nastavení tiskárny..."_cz;
const char* const _FilePageSetup = "Nastavení stránky..."_cz;
const char* const _FileExit = "Konec"_cz;
const char* const _Edit = "Úpravy"_cz;
const char* const _EditCut = "Vyjmout"_cz;
const char* const _EditCopy = "Kopírovat"_cz;
const char* const _EditPaste = "Vložit"_cz;
const char* const _EditDelete = "Smazat"_cz;
const char* const _Search = "Hledat"_cz;
const char* const _SearchFind = "Najít..."_cz;
const char* const _SearchReplace = "Nahradit..."_cz;
const char* const _SearchAgain = "Najít další"_cz;
const char* const _Options = "Volby"_cz;
const char* const _Del = "Del"_cz;
const char* const _Ins = "Ins"_cz;
const char* const _OpenTitle = "Otevřít soubor"_cz;
const char* const _SaveTitle = "Uložit soubor"_cz;
const char* const _SaveAsTitle = "Uložit soubor jako"_cz;
const char* const _PrinterSetupTitle = "Nastavení tiskárny"_cz;
const char* const _PageSetupTitle = "Nastavení stránky"_cz;
const char* const _FontTitle = "Písmo"_cz;
// Does nothing: the texts get their values from their own initializers.
void Init_() {}
}  // namespace vmsg_

namespace vmsg {
const char* const __CommonName = "Quorvik Lab"_cz;
const char* const __Cancel = "Storno"_cz;
const char* const _sAbout = "O aplikaci..."_cz;
}  // namespace vmsg

namespace vdata_ {
const char* const _AllFiles = "Všechny soubory"_cz;
// Ends with an open parenthesis, which whoever uses the text has to complete.
const char* const _DataViewFiles = "Soubory DataView ("_cz;
// Ends with a colon and _SaveIt asks the question, so the two read as one message with the
// document between them.
const char* const _NotSaved = "Dokument nebyl uložen:"_cz;
const char* const _SaveIt = "Chcete jej uložit?"_cz;
const char* const _OpenFailed = "Soubor nelze otevřít:"_cz;
const char* const _SaveFailed = "Soubor nelze uložit:"_cz;
// Names the code page, so it must change if the texts are stored in another one.
const char* const _NameOutsideCodePage = "Název souboru obsahuje písmeno, které kódová stránka 1250 nemá."_cz;
const char* const _Untitled = "Bez názvu"_cz;
// Goes with _OverwriteIt, which asks whether to write over the file all the same.
const char* const _ChangedOnDisk = "Soubor byl od načtení změněn jiným programem:"_cz;
const char* const _OverwriteIt = "Chcete jej přesto přepsat?"_cz;
const char* const _InPlaceEdit = "Upravit na místě"_cz;
void Init_() {}
}  // namespace vdata_
