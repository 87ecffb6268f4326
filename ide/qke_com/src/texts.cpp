// The development environment's texts (qke_com/texts.h): menu items,
// questions, notices and log lines, as records of code page 1250.
#include "qke_com/texts.h"

#include <atomic>

#include "qk_err/record.h"

namespace qke_msg_ {

// Holds the environment's Czech texts as named records and offers them as one table of name,
// record and length value. Many records are pieces of sentences, cut where a file name, an
// instrument name or a number belongs, so their spaces, brackets and commas are part of the
// wording. Texts hands out the table with its number of rows, while Init_ just counts its calls
// and the texts don't depend on it. A new record needs a row in the table as well, or a search
// there won't find it.
QK_RECORD(qkxUnableToCreateFileMapping, "Nelze namapovat soubor");
QK_RECORD(qkxUnableToCreateFile, "Nelze vytvořit soubor");
// This text and the next three end with a dash and a space, so a file name or other detail can
// follow directly. The file errors around them have no such ending and read as complete phrases.
QK_RECORD(qkxBadPassword, "Chybné heslo - ");
QK_RECORD(qkxBadQKXFileVersion, "Chybná verze QKX - ");
QK_RECORD(qkxBadQKXFileSignature, "Chybná QKX signatura - ");
QK_RECORD(qkxBadQKXFileHeader, "Chybná QKX hlavička - ");
QK_RECORD(qkxUnableToOpenFile, "Nelze otevřít soubor");
// This and the next three are noun phrases naming a running task, not results: generating an
// application for the other system, building, generating the text and generating the application.
QK_RECORD(sGGenDWEDWXApplication, "Generování aplikace Dashwell");
QK_RECORD(sGGenApplicationBuild, "Výstavba aplikace");
QK_RECORD(sGGenerateText, "Generování textu aplikace");
QK_RECORD(sGGenerateApplication, "Generování aplikace");
// Asks whether to save and generate; the next record asks whether to save and run. The two
// refusals further down, that generating or running isn't possible without saving, are the
// matching answers, so a change of verb in a question belongs in its refusal too.
QK_RECORD(sDoYouWantSaveAndGenerateApplication, "Chcete aplikaci uložit a generovat?");
QK_RECORD(sDoYouWantSaveAndRunApplication, "Chcete aplikaci uložit a spustit?");
QK_RECORD(sUnableToGenerateApplicationWithoutSaving, "Aplikace nemůže být vygenerována bez uložení souboru.");
QK_RECORD(sGenerateError, "Chyba generování");
// Says that the file on disk differs from the one in the editor. It doesn't say which is newer and
// asks nothing, so any choice has to come with other words.
QK_RECORD(sDifferentFileInDiskAndInEditor, "Soubor na disku se liší od souboru v editoru.");
QK_RECORD(sUnableToRunApplicationWithoutSaving, "Aplikace nemůže být spuštěna bez uložení souboru.");
QK_RECORD(sRunApplicationError, "Chyba spuštění aplikace");
// Reports two facts at once: the compilation succeeded, yet the application can't be run. It is
// therefore neither a plain success nor a compilation error.
QK_RECORD(_ErrorCompileOK, "Překlad skončil úspěšně, ale aplikaci nelze spustit.");
// The log texts from here on start in lower case or with a bracket because they continue a line
// that has already begun. This one ends with a colon and a space, ready for the instrument's name.
QK_RECORD(_lMadeInstrument, "vytvořen přístroj: ");
QK_RECORD(_lDeletedInstrument, "smazán přístroj: ");
// Speaks of instruments put into the clipboard, and the next one of instruments inserted from it.
// The Czech differs only in the preposition and the case, so the two are easily swapped when
// edited.
QK_RECORD(_lPutClipboard, "přístroje vloženy do schránky");
QK_RECORD(_lGetClipboard, "přístroje vloženy ze schránky");
// Ends with a space because the instrument's name follows. The closing message after it names no
// instrument and is complete as it stands.
QK_RECORD(_lOpenInspector, "otevřen inspektor přístroje ");
QK_RECORD(_lInspectorClosed, "inspektor přístroje zavřen");
QK_RECORD(_lUpdateInstrument, "aktualizován přístroj: ");
QK_RECORD(_UnableToOpenAndRunQKXFile, "Nelze otevřít a spustit QKX soubor");
// The pieces for opening a file are listed from 6 down to 1 but read upwards. Piece 1, a name,
// piece 2 and piece 3 give "soubor demo.qk načten úspěšně."; piece 4 in place of 3 reports
// failure. Pieces 5 and 6 are whole endings that start by closing a bracket.
QK_RECORD(_lOpen6, ") otevření skončilo neúspěšně.");
QK_RECORD(_lOpen5, ") otevření skončilo úspěšně.");
QK_RECORD(_lOpen4, " neúspěšně.");
QK_RECORD(_lOpen3, " úspěšně.");
QK_RECORD(_lOpen2, " načten");
QK_RECORD(_lOpen1, "soubor ");
// The same scheme as for opening, with "uložen" for saved. The first piece has the same words as
// the one for opening but is a record of its own, so changing one leaves the other as it was.
QK_RECORD(_lSave6, ") uložení skončilo neúspěšně.");
QK_RECORD(_lSave5, ") uložení skončilo úspěšně.");
QK_RECORD(_lSave4, " neúspěšně.");
QK_RECORD(_lSave3, " úspěšně.");
QK_RECORD(_lSave2, " uložen");
QK_RECORD(_lSave1, "soubor ");
// The four settings messages end with a space so that the path can follow: saving failed, saved,
// not found, and used. The one for a file not found also has a colon, since its sentence is
// complete before the path.
QK_RECORD(_lINISaveFailed, "nastavení se nepodařilo uložit do souboru ");
QK_RECORD(_lINISave, "nastavení uloženo do souboru ");
QK_RECORD(_lININotFound, "soubor s nastavením nenalezen: ");
QK_RECORD(_lUsingINI, "použito nastavení ze souboru ");
// The verb agrees with its subject: "generování skončilo" is neuter, "výstavba skončila" feminine
// and "překlad skončil" masculine. A common ending can't be shared between the three, which is why
// whole phrases are kept.
QK_RECORD(_lGenerateConfigureNOK, ") generování (konfigurace) skončilo neúspěšně.");
QK_RECORD(_lGenerateConfigureOK, ") generování (konfigurace) skončilo úspěšně.");
// The word in the inner brackets tells the stage, here switching over. It is the one difference
// from the configuration texts above, so in a log that word alone shows which step ended.
QK_RECORD(_lGenerateSwitchNOK, ") generování (překlopení) skončilo neúspěšně.");
QK_RECORD(_lGenerateSwitchOK, ") generování (překlopení) skončilo úspěšně.");
QK_RECORD(_lBuildSwitchNOK, ") výstavba (překlopení) skončila neúspěšně.");
QK_RECORD(_lBuildSwitchOK, ") výstavba (překlopení) skončila úspěšně.");
// Carries no stage in brackets, unlike the compile texts further down that mention running. The
// two sets tell a plain compilation from one made in order to run.
QK_RECORD(_lCompileNOK, ") překlad skončil neúspěšně.");
QK_RECORD(_lCompileOK, ") překlad skončil úspěšně.");
// The stage in brackets is generating, for both a build and a generation, so the first word is
// what tells these lines apart.
QK_RECORD(_lBuildGenerateNOK, ") výstavba (generování) skončila neúspěšně.");
QK_RECORD(_lGenerateGenerateNOK, ") generování (generování) skončilo neúspěšně.");
QK_RECORD(_lGenerateGenerateOK, ") generování (generování) skončilo úspěšně.");
QK_RECORD(_lGenerateSaveNOK, ") generování (uložení) skončilo neúspěšně.");
QK_RECORD(_lGenerateSaveOK, ") generování (uložení) skončilo úspěšně.");
// From here the success text of a pair comes first, while in the pairs above the failure text
// does. Go by the name, never by the position.
QK_RECORD(_lBuildIncludeOK, ") výstavba (vložení) skončila úspěšně.");
QK_RECORD(_lBuildIncludeNOK, ") výstavba (vložení) skončila neúspěšně.");
// The bracket holds "aplikace", which separates these two from the build texts whose stage is
// generating.
QK_RECORD(_lBuildGenerateAppOK, ") výstavba (aplikace) skončila úspěšně.");
QK_RECORD(_lBuildGenerateAppNOK, ") výstavba (aplikace) skončila neúspěšně.");
// Tells saving under another name from the plain saving above; the words differ just by "jako"
// inside the brackets.
QK_RECORD(_lGenerateSaveAsNOK, ") generování (uložení jako) skončilo neúspěšně.");
QK_RECORD(_lGenerateSaveAsOK, ") generování (uložení jako) skončilo úspěšně.");
QK_RECORD(_lCompileRunNOK, ") překlad (spuštění) skončil neúspěšně.");
// Success lines for the parts of a run: the project, the code, the data and the main module. The
// code and data lines speak of compilation, the other two of starting.
QK_RECORD(_lRunProjectOK, ") projekt spuštěn úspěšně.");
QK_RECORD(_lRunModuleCodeOK, ") překlad kódu proběhl úspěšně.");
QK_RECORD(_lRunModuleDataOK, ") překlad dat proběhl úspěšně.");
QK_RECORD(_lRunTopModuleOK, ") hlavní modul spuštěn úspěšně.");
QK_RECORD(_lCompileRunOK, ") překlad (spuštění) skončil úspěšně.");
// Says the application has been stopped and gives no result, so it serves for a stop whatever its
// cause.
QK_RECORD(_lAppStopped, ") aplikace zastavena.");
// These four announce the same steps as the success lines above, before any result is known. They
// are noun phrases with a full stop, so a log can show the announcement first and the outcome on a
// later line.
QK_RECORD(_lRunProject, ") spuštění projektu.");
QK_RECORD(_lRunModuleCode, ") překlad kódu.");
QK_RECORD(_lRunModuleData, ") překlad dat.");
QK_RECORD(_lRunTopModule, ") spuštění hlavního modulu.");
QK_RECORD(_lGenerateRunNOK, ") generování (spuštění) skončilo neúspěšně.");
QK_RECORD(_lGenerateRunOK, ") generování (spuštění) skončilo úspěšně..");
// The stage here is opening, with the success text first again.
QK_RECORD(_lBuildOpenOK, ") výstavba (otevření) skončila úspěšně.");
QK_RECORD(_lBuildOpenNOK, ") výstavba (otevření) skončila neúspěšně.");
// The bracket says that nothing was saved, and the ending says separately how the generation went.
// One doesn't imply the other: a generation may succeed although the file was not saved.
QK_RECORD(_lGenerateNotSavedNOK, ") generování (nebylo uloženo) skončilo neúspěšně.");
QK_RECORD(_lGenerateNotSavedOK, ") generování (nebylo uloženo) skončilo úspěšně.");
// The number gives the place around the file name: piece 1, the name, piece 2. With demo.red it
// reads "Soubor demo.red se nepodařilo vymazat.", so the leading space here and the trailing one
// in piece 1 are both needed.
QK_RECORD(sREDFileDelete2, " se nepodařilo vymazat.");
QK_RECORD(sREDFileDelete1, "Soubor ");
QK_RECORD(sREDFileDeleteWindowTitle, "Smazání souboru");
// The choices of the redirection question are cut around the file's name. This one reads "použít",
// the name, then "a sekci "directories" nevytvářet": use the file and create no section. The
// escaped quotation marks are part of the shown text.
QK_RECORD(sREDQueryUseRed2, " a sekci \"directories\" nevytvářet");
QK_RECORD(sREDQueryUseRed1, "použít ");
// Leaves both the file and the directories section as they are. Of the four choices it is the one
// that changes nothing.
QK_RECORD(sREDQueryDoNothing2, " i sekci directories beze změny");
QK_RECORD(sREDQueryDoNothing1, "ponechat ");
// Copies the file into the section and keeps it, while the next pair removes it afterwards. Their
// first pieces have the same word, so the second piece alone warns that the file will be deleted.
QK_RECORD(sREDQueryCopy2, " do sekce directories a ponechat jej");
QK_RECORD(sREDQueryCopy1, "zkopírovat ");
QK_RECORD(sREDQueryCopyAndDelete2, " do sekce directories, a poté jej odstranit");
QK_RECORD(sREDQueryCopyAndDelete1, "zkopírovat ");
// The question reads piece 1, the application, piece 2, the redirection file, then this piece,
// which starts by closing the bracket that piece 2 opens. It ends with "Přejete si" and no
// question mark, because the choices, which begin in lower case with a verb, finish the sentence.
QK_RECORD(sREDQueryTitle3, "). Quorvik Lab pro přesměrování souborů definuje v aplikaci sekci directories, která má před soubory s přesměrováním přednost. Přejete si");
QK_RECORD(sREDQueryTitle2, " používá vlastní soubor s přesměrováním (");
QK_RECORD(sREDQueryTitle1, "Aplikace ");
QK_RECORD(sREDQueryWindowTitle, "Přesměrování souborů");
// Offers another file chosen by the user. Unlike the two choices after it there is no open
// bracket, since no file name is known beforehand.
QK_RECORD(sDataFormatWasChangedSaveAs, "Uložit aplikaci do jiného vybraného souboru");
// This choice and the next end with an open bracket for the file name. No record holds the closing
// bracket alone, so the code that puts the text together has to add it after the name.
QK_RECORD(sDataFormatWasChangedChangeExtensionQKA, "Uložit aplikaci jako aplikaci UNICODE (");
QK_RECORD(sDataFormatWasChangedNoActionQKA, "Uložit aplikaci do stávajícího souboru (");
// Follows the application's name and explains that some characters can't be saved in ANSI. The
// colon at the end leads to the list of choices, so the text isn't meant to stand alone.
QK_RECORD(sDataFormatWasChangedFromQKAToQKU2, " obsahuje znaky, které nelze uložit ve formátu ANSI. Aplikace může být uložena jedním z následujících způsobů:");
QK_RECORD(sDataFormatWasChangedQKA1, "Aplikace ");
// Gives two reasons, a changed format and characters that ANSI can't hold. The similar text three
// records below gives the format alone, so the choice between them depends on whether such
// characters occur.
QK_RECORD(sDataFormatWasChangedFromDWToQKU2, " systému Dashwell byl upraven podle pravidel systému Quorvik Lab a obsahuje znaky, které nelze uložit ve formátu ANSI. Aplikace může být uložena jedním z následujících způsobů:");
QK_RECORD(sDataFormatWasChangedChangeExtensionDW, "Vytvořit novou aplikaci systému Quorvik Lab (");
QK_RECORD(sDataFormatWasChangedNoActionDW, "Uložit aplikaci do stávajícího souboru (");
QK_RECORD(sDataFormatWasChangedFromDWToQK2, " systému Dashwell byl upraven podle pravidel systému Quorvik Lab. Aplikace má nyní formát neslučitelný se systémem Dashwell a může být uložena jedním z následujících způsobů:");
// Starts with "Formát aplikace", and the texts that follow it use the masculine "byl upraven" to
// agree with it. The opening piece of the ANSI question has "Aplikace" as its subject, so the two
// openings can't be exchanged.
QK_RECORD(sDataFormatWasChangedDW1, "Formát aplikace ");
// A complete question that needs no name, unlike the pieces above it.
QK_RECORD(sDoYouWantToSaveFileAsQK_Qm, "Chcete uložit soubor jako aplikaci systému Quorvik Lab?");
// This and the next four name stages of work for a progress display. Building the tree and
// building the table show the same words, so the user sees no change between those two.
QK_RECORD(sExpandingText, "Zavádění spustitelného programu");
QK_RECORD(sCodingText, "Zápis dat");
QK_RECORD(sBuildingCodeTree, "Tvorba informačních struktur");
QK_RECORD(sBuildingCodeTable, "Tvorba informačních struktur");
QK_RECORD(sAnalyzingText, "Analýza textu");
// Names the failure without a reason or a file, and has no space or dash at the end to attach one.
QK_RECORD(sErrorLoadingQKXFile, "Chyba při otevření QKX souboru");
// A finished refusal, whereas the bad password text at the top ends with a dash and expects more.
QK_RECORD(sBadPassword_Sp_M_Sp_accessDenied, "Nesprávné heslo - přístup znemožněn");
// Asks for the password a second time, and the next record asks for the first entry. Both end with
// a colon and no space, as labels of an input field do.
QK_RECORD(sRetypePassword, "Zopakujte heslo:");
QK_RECORD(sTypePassword, "Zadejte heslo:");
QK_RECORD(sQKXPassword, "Heslo QKX souboru");
// The two import texts differ by direction: here the module is being imported by others, in the
// next one it imports others. Only the verb form shows it, so the pair is easy to mix up in
// translation.
QK_RECORD(sImport2, "Modul je importován...");
QK_RECORD(sImport1, "Modul importuje...");
// The three dots follow the usual Windows custom for commands that ask for something more before
// they act.
QK_RECORD(sRenameModule, "Přejmenovat...");
QK_RECORD(sRemoveModule, "Odstranit...");
QK_RECORD(sAddModule, "Přidat nový...");
QK_RECORD(_Finish, "Dokončit");
// The arrows are part of the text and made of plain characters: the one for next stands after the
// word, the one for back before it. A replacement should keep them on these sides, as they point
// the way.
QK_RECORD(_Next, "Další ->");
QK_RECORD(_Prev, "<- Zpět");
QK_RECORD(sGenerateQKXTitle, "Generování QKX souboru");
// A question about protecting the file with a password, answered by yes or no; the texts asking
// for the password itself are above.
QK_RECORD(sDoYouWantToProtectQKXFile, "Chcete chránit QKX soubor heslem?");
// Means yes for all the remaining cases, so it belongs with a question that is repeated for
// several items.
QK_RECORD(sYesForAll, "Ano pro vše");
QK_RECORD(sNext, "Další");
// Asks whether the user is sure to delete the instrument but ends without a space or a question
// mark. The code that adds the name has to supply both.
QK_RECORD(sToDeleteInstrument, "Jste si jist, že chcete smazat přístroj");
QK_RECORD(sInstrumentDeleting, "Potvrzení smazání přístroje");
// A closed sentence with a capital letter, for the case where removal isn't possible at all.
QK_RECORD(sUnableToRemoveIt, "Nelze jej odstranit.");
// Ends with a comma. The question "skutečně jej chcete smazat?" further down starts in lower case
// and reads on from here, warning that registered instruments are inside.
QK_RECORD(sContainsRegisteredInstrs, "obsahuje zaregistrované přístroje,");
// Here and in the next record the trailing space separates the word from the name that follows.
QK_RECORD(sTimerSp, "Časovač ");
QK_RECORD(sPanelSp, "Panel ");
// This and the next two are phrased as things that can be switched on, not as commands: developing
// for the WinCE runtime, quitting the system when the application closes, and allowing the system
// to be left while the application runs.
QK_RECORD(sWinCEMode, "Vyvíjet aplikaci pro WinCE runtime");
QK_RECORD(sQuitOnClose, "Ukončit systém při zavření aplikace");
QK_RECORD(sStopOnQuit, "Možnost opuštění systému za běhu aplikace");
QK_RECORD(sPreferences, "Nastavení");
QK_RECORD(sCoderTitle, "Kódování aplikace");
// This and the next three state the placement rules as whole sentences: a visible instrument can't
// go among invisible ones, an invisible one not among visible ones, an untimed one not among timed
// ones, and a timed one not among untimed ones. No name is put in, unlike the short pieces below.
QK_RECORD(sInstrumentMustBeVisible, "Přístroj musí být vždy viditelný a nelze jej proto umístit mezi neviditelné přístroje.");
QK_RECORD(sInstrumentMustBeInvisible, "Přístroj musí být vždy neviditelný a nelze jej proto umístit mezi viditelné přístroje.");
QK_RECORD(sInstrumentMustNotBeTimed, "Přístroj nesmí být časován a nelze jej proto umístit mezi časované přístroje.");
QK_RECORD(sInstrumentMustBeTimed, "Přístroj musí být vždy časován a nelze jej proto umístit mezi nečasované přístroje.");
// States the result alone; the sentences around it give the reason.
QK_RECORD(sUnableToCreateNewInstrument, "Nelze vytvořit nový přístroj.");
// Puts the rule from the panel's side: it takes instruments without their own window. The next
// record says the same from the side of an instrument that has one, so a change of the rule
// concerns both.
QK_RECORD(sPanelAcceptsUnwindowedOnly, "Do panelu lze umístit pouze přístroje bez vlastního okna.");
QK_RECORD(sWindowedIntoPanel, "Přístroj s vlastním oknem nelze umístit do panelu.");
// These pieces follow "Přístroj " and a name. One gives the refused move and its neighbour the
// reason: "Přístroj meter nelze přesunout mezi neviditelné přístroje." goes with "musí být
// viditelný." The adjectives are masculine to agree with "Přístroj".
QK_RECORD(sInstrMustBeVisible, " musí být viditelný.");
QK_RECORD(sInstrToInvisibleTree, " nelze přesunout mezi neviditelné přístroje.");
// The same pairing for timing: the instrument must not be timed, hence the next piece refuses a
// move among timed ones.
QK_RECORD(sInstrMustBeUntimed, " nesmí být časován.");
QK_RECORD(sInstrToTimingTree, " nelze přesunout mezi časované přístroje.");
// Here the reason is that the instrument must be invisible, and the refusal after it concerns the
// visual editor, not a tree.
QK_RECORD(sInstrMustBeInvisible, " musí být neviditelný.");
QK_RECORD(sInstrToVisualPane, " nelze umístit do vizuálního editoru.");
// The timer's pieces follow "Časovač ". Three refuse a place, among untimed ones, among visible
// ones or in the visual editor, and the second of the four gives the one rule behind them: a timer
// belongs among timed instruments.
QK_RECORD(sTimerToUntimed, " nelze přesunout mezi nečasované přístroje.");
QK_RECORD(sTimerCanBeInTimingTree, " může být pouze mezi časovanými přístroji.");
QK_RECORD(sTimerToVisualTree, " nelze přesunout mezi viditelné přístroje.");
QK_RECORD(sTimerToVisualPane, " nelze umístit do vizuálního editoru.");
// The first word of the pieces above, with the space that separates it from the name.
QK_RECORD(sInstrSp, "Přístroj ");
QK_RECORD(sReallyDoYouWishRemoveIt, "skutečně jej chcete smazat?");
// Goes after the document's name and "Dokument " before it, although it is listed first. The title
// below is complete without a name.
QK_RECORD(sDocNotFound2, " nebyl nalezen.");
QK_RECORD(sDocNotFound1, "Dokument ");
QK_RECORD(sDocNotFoundTitle, "Dokument nenalezen");
QK_RECORD(sBuildingHelpIndex, "Vytváří se rejstřík nápovědy");
QK_RECORD(sHelpBrowser, "Prohlížeč nápovědy");
// Feminine, because it stands for a procedure: "žádná procedura". It would be wrong in place of a
// missing instrument, which is masculine in Czech.
QK_RECORD(sNoneProcedure, "(žádná)");
// Same words as the record for event procedures much further down, and the native ones are doubled
// likewise. They are separate records, so a changed wording has to be made in both places.
QK_RECORD(sTabEventProcedures, "Událostní procedury");
QK_RECORD(sTabNativeProcedures, "Nativní procedury");
QK_RECORD(sTabPalette, "Paleta");
QK_RECORD(sAllInstruments, "Všechny přístroje");
QK_RECORD(sInstrumentsPalette, "Paleta přístrojů");
// The colon and space at the end expect a description of the contents to follow.
QK_RECORD(sClipboardCSp, "Schránka: ");
QK_RECORD(sUnknownTimer, "Neznámý časovač");
// A title prefix, and the next one its form for a running application. The dash and space let a
// file name follow directly.
QK_RECORD(sDashwellD, "Dashwell - ");
QK_RECORD(sDWRunningD, "Dashwell běží - ");
QK_RECORD(sReallyCloseDW, "Skutečně chcete ukončit Dashwell?");
// A full sentence that tells nothing about the cause, so it can be combined with different
// reasons.
QK_RECORD(sUnableToRun, "Aplikaci nelze spustit.");
// Continues the record after it: "Aplikace běží," and then "nejdříve je nutné ji zastavit." The
// comma there and the small letter here belong together.
QK_RECORD(sYouMustStopItFirst, "nejdříve je nutné ji zastavit.");
QK_RECORD(sAppIsRunning, "Aplikace běží,");
// Contains the system's name and no word of warning. The caption near the end of the list adds
// "upozornění" to the same name.
QK_RECORD(sWarning, "Quorvik Lab");
QK_RECORD(sBuildingAppStructure, "Vytvářejí se editační struktury");
// Coordinates end with a colon and a space, so the number can be put straight after them. The same
// holds for the object's values that follow.
QK_RECORD(sGuideLineYCoord, "Vodicí čára Y: ");
QK_RECORD(sGuideLineXCoord, "Vodicí čára X: ");
QK_RECORD(sObjectD, "H: ");
// The letter comes from the Czech word for width and isn't ASCII, so it depends on the code page,
// unlike the X and Y labels.
QK_RECORD(sObjectW, "Š: ");
QK_RECORD(sObjectY, "Y: ");
QK_RECORD(sObjectX, "X: ");
// Neuter and in brackets, so it can't be taken for a real value in a field.
QK_RECORD(sUndefined, "(nedefinováno)");
QK_RECORD(sRemark, "Poznámka");
QK_RECORD(sBubble, "Bublina");
// A bare letter without a colon, in contrast to the coordinate prefixes above, which expect a
// number.
QK_RECORD(sLabelY, "Y");
QK_RECORD(sLabelX, "X");
QK_RECORD(sIDEAction, "Činnost IDE");
// Czech needs three forms after a number: 1 bajt, 2 to 4 bajty, and bajtů for 0 and from 5 up. So
// 1 takes the record ending in E1, 3 the one in L5, and 7 this one. Zero has a record of its own
// although its words are the same, so that it could be worded differently.
QK_RECORD(_SpBytesOth, " bajtů");
QK_RECORD(_SpBytesL5, " bajty");
QK_RECORD(_SpBytesE1, " bajt");
QK_RECORD(_SpBytesE0, " bajtů");
// The same choice by number, but the stem changes as well: prvek, prvky, prvků. The plural can't
// be made by adding an ending to the singular, so whole words are kept.
QK_RECORD(_SpItemsOth, " prvků");
QK_RECORD(_SpItemsL5, " prvky");
QK_RECORD(_SpItemsE1, " prvek");
QK_RECORD(_SpItemsE0, " prvků");
// Characters follow the same rule: 1 znak, 4 znaky, 5 znaků. The leading space separates the word
// from the number.
QK_RECORD(_SpCharsOth, " znaků");
QK_RECORD(_SpCharsL5, " znaky");
QK_RECORD(_SpCharsE1, " znak");
QK_RECORD(_SpCharsE0, " znaků");
// The names speak of instruments, but the shown word is "objekt", so a count of 2 reads "2
// objekty". Keep this in mind when looking for the text by what is seen on the screen.
QK_RECORD(_SpInstrumentsOth, " objektů");
QK_RECORD(_SpInstrumentsL5, " objekty");
QK_RECORD(_SpInstrumentsE1, " objekt");
QK_RECORD(_SpInstrumentsE0, " objektů");
// Ends with a space for the instrument's name, and the next one with a space for the class name.
// The first tells that creating failed, the second that the class isn't known.
QK_RECORD(sUnableCreateInstrument, "Nelze vytvořit přístroj ");
QK_RECORD(sUnknownInstrumentClass, "Neznámá třída přístroje ");
// Complete with its full stop; it gives no reason why the editor can't be opened.
QK_RECORD(sUnableToSwitchToGraphicsEditor, "Nelze přepnout do grafického editoru.");
// A damaged library and one that wasn't found are different failures with different texts. The
// palette and the component each have their own text for damage, while the text for a library not
// found speaks of the component.
QK_RECORD(sWizardPaletteDLLCorrupted, "DLL palety průvodců je porušena.");
// Ends with a space for a name, but the similar text for the wizard below doesn't; code that adds
// a name there has to supply the space itself.
QK_RECORD(sUnableToOpenWizardPalette, "Nelze otevřít paletu průvodců ");
QK_RECORD(sAppWizardDLLCorrupted, "DLL komponenty je porušena.");
QK_RECORD(sComponentsDLLNotFound, "DLL komponenty nebyla nalezena.");
QK_RECORD(sUnableToOpenApplicationWizard, "Nelze otevřít Průvodce");
QK_RECORD(sWizardPalette, "Paleta průvodců");
// Headings of the four groups of instruments: untimed, timed, invisible and visible. The placement
// refusals above use the same words for the groups, in another case, so renaming a group means
// changing them too.
QK_RECORD(sTreeUntimed, "Nečasované přístroje");
QK_RECORD(sTreeTimed, "Časované přístroje");
QK_RECORD(sTreeInvisible, "Neviditelné přístroje");
QK_RECORD(sTreeVisible, "Viditelné přístroje");
// Cross reference headings come in pairs of opposite direction. This one lists those that call the
// instrument and "Volá přístroje" those it calls; "Aktivován" and "Aktivuje" do the same for
// activation. Passive and active forms are all that separates them.
QK_RECORD(sIIsCalled, "Volán z přístrojů");
QK_RECORD(sIReceives, "Aktivován z přístrojů");
QK_RECORD(sICalls, "Volá přístroje");
QK_RECORD(sISends, "Aktivuje přístroje");
QK_RECORD(sIUserProcedures, "Uživatelské procedury");
QK_RECORD(sINativeProcedures, "Nativní procedury");
QK_RECORD(sIEventProcedures, "Událostní procedury");
// Written elements here and read elements in the next record are again two directions of one
// relation.
QK_RECORD(sIDEWrite, "Zapisované elementy");
QK_RECORD(sIDERead, "Čtené elementy");
// This and the next two are short headings: the selected instrument, timing and appearance. The
// last says "Vzhled", not visible, whatever its name suggests.
QK_RECORD(sHeadInstrument, "Vybraný přístroj");
QK_RECORD(sHeadTimming, "Časování");
QK_RECORD(sHeadVisible, "Vzhled");
// The two project commands differ in the verb and in the case of the noun, "z projektu" and "do
// projektu", so they aren't built from a common part.
QK_RECORD(sRemoveProject, "Odstranit z projektu");
QK_RECORD(sAddProject, "Přidat do projektu");
QK_RECORD(sGraphicsEditor, "Grafický editor");
QK_RECORD(sInspectors, "Datové inspektory");
QK_RECORD(sModules, "Moduly");
QK_RECORD(sAbout, "O systému Quorvik Lab");
// The help commands with three dots expect a further choice or open a list, by the usual custom;
// the contents and the environment's help have none.
QK_RECORD(sHelpDrivers, "Popis ovladačů...");
QK_RECORD(sHelpInstruments, "Popis přístrojů...");
QK_RECORD(sHelpIndex, "Rejstřík...");
QK_RECORD(sHelpSearch, "Hledat...");
QK_RECORD(sHelpIDE, "Vývojové prostředí");
QK_RECORD(sHelpContents, "Obsah");
QK_RECORD(sHelp, "Nápověda");
QK_RECORD(sDocumentation, "Dokumentace");
// Reports a finished compilation, while the next record names the task itself. The first is a
// sentence with a full stop, the second a title.
QK_RECORD(sSuccesfullyCompiled, "Úspěšně přeloženo.");
QK_RECORD(sCompile, "Překlad aplikace");
// Starting and stopping are separate texts with the same object, so one button can show either.
QK_RECORD(sRun, "Spustit aplikaci");
QK_RECORD(sStop, "Zastavit aplikaci");
QK_RECORD(sDWAppEditor, "Editor aplikace Dashwell");
QK_RECORD(sAlign, "Zarovnat...");
QK_RECORD(sDuplicate, "Duplikovat");
QK_RECORD(sExit, "Konec");
QK_RECORD(sEditor, "Editor");
QK_RECORD(sCalculator, "Kalkulátor");
// Driver configuration and the user rights wizard carry dots, while the editor and the calculator
// before them don't.
QK_RECORD(sDriverConfig, "Konfigurace ovladačů...");
QK_RECORD(sLoginTool, "Průvodce právy uživatelů aplikace...");
QK_RECORD(sTools, "Nástroje");
QK_RECORD(sApplication, "Aplikace");
QK_RECORD(sArrange, "Uspořádání");
QK_RECORD(sInsertObject, "Vložit objekt...");
// The same words as the palette title above plus three dots. In this list a name ending in 3D
// marks the text with dots, as also for the inspector, the properties and the preferences; the
// form without dots serves as a title.
QK_RECORD(sInstrumentsPalette3D, "Paleta přístrojů...");
QK_RECORD(sEditorOptions, "Volby editoru");
QK_RECORD(sTextEditor, "Textový editor");
// Unlocking comes in four extents: everything, the instrument with its owner, the owner alone, and
// the instrument alone. Locking has just the last one.
QK_RECORD(sUnlockAll, "Odemknout vše");
QK_RECORD(sUnlockSelfAndOwner, "Odemknout přístroj i vlastníka");
QK_RECORD(sUnlockOwner, "Odemknout vlastníka");
QK_RECORD(sUnlock, "Odemknout");
QK_RECORD(sLock, "Zamknout");
// Same words as the text for adding a module. The next one, editing in place, is repeated further
// down under another name, so look for both when changing it.
QK_RECORD(sAdd, "Přidat nový...");
QK_RECORD(sEdit, "Editovat na místě...");
QK_RECORD(sDeselect, "Zrušit vybrání");
// Speaks of switching the window over, with no mention of its present state, so one text fits both
// directions.
QK_RECORD(sToggleWindow, "Přepnout okno");
QK_RECORD(sSelectOwner, "Vybrat vlastníka");
// Shows the owning panel, and the next record hides it: its text says "Skrýt" although the name
// contains Save. The plain panel pair below follows the same pattern.
QK_RECORD(sShowOwningPanel, "Zobrazit vlastnící panel");
QK_RECORD(sSaveOwningPanel, "Skrýt vlastnící panel");
QK_RECORD(sShowPanel, "Zobrazit panel");
QK_RECORD(sSavePanel, "Skrýt panel");
// Moves to the very bottom and the next one to the very top, whereas the two after them move by
// one place. "Dno" and "povrch" are bottom and surface, so the order of overlapping is meant.
QK_RECORD(sMoveDown, "Na dno");
QK_RECORD(sMoveUp, "Na povrch");
QK_RECORD(sOneDown, "O jeden dolů");
QK_RECORD(sOneUp, "O jeden nahoru");
// Registers into the background, while the next one registers into a panel. The latter has the
// same words as the record two places further on, so the user can't tell those two commands apart
// by their text.
QK_RECORD(sToBack, "Zaregistrovat do pozadí");
QK_RECORD(sToFront, "Zaregistrovat do panelu");
QK_RECORD(sUnregister, "Odregistrovat");
QK_RECORD(sRegisterToPanel, "Zaregistrovat do panelu");
QK_RECORD(sSavePreferences, "Uložit nastavení");
QK_RECORD(sOwnPalette, "Paleta přístroje...");
// Sorting by name is phrased in the infinitive, like a command, and has no dots because nothing
// more has to be entered.
QK_RECORD(sSortProcedures, "Řadit procedury podle jména");
QK_RECORD(sEditInPlace, "Editovat na místě...");
QK_RECORD(sInspector3D, "Inspektor přístroje...");
QK_RECORD(sProperties3D, "Vlastnosti...");
QK_RECORD(sPreferences3D, "Nastavit...");
// Uses the Czech term for cross references; the headings of the single relations are listed
// further up.
QK_RECORD(sCrossReference, "Křížové odkazy...");
QK_RECORD(sFilePrint, "Tisk vzhledu...");
// Running, choosing and cancelling a project act at once and have no dots. Opening one has them,
// since a file must be chosen first.
QK_RECORD(sRunProject, "Spustit projekt");
QK_RECORD(sMarkProject, "Vybrat jako projekt");
QK_RECORD(sOpenProject, "Otevřít projekt...");
QK_RECORD(sCancelProject, "Zrušit projekt");
// The generating commands end with dots and name their output: an Internet application, a library,
// an application and a runtime file.
QK_RECORD(sGenerateHTTPD, "Generovat aplikaci pro Internet...");
QK_RECORD(sGenerateLib, "Generovat knihovnu...");
QK_RECORD(sGenerateApp, "Generovat aplikaci...");
QK_RECORD(sGenerateQKX, "Generovat QKX soubor...");
// File type labels show their extensions in brackets for the user to read. They hold no search
// pattern, so an extension changed here changes the label alone.
QK_RECORD(sUTextFiles, "UNICODE textové soubory (.txu)");
QK_RECORD(sATextFiles, "ANSI textové soubory (.txt)");
// Covers both text types above, with the extensions separated by a semicolon and no space.
QK_RECORD(sTTextFiles, "Textové soubory (.txt;.txu)");
QK_RECORD(sQKXFiles, "Runtime aplikace systému Quorvik Lab (.qkx)");
QK_RECORD(sDWXFiles, "Runtime aplikace systému Dashwell (.dwx)");
QK_RECORD(sQKUFiles, "Aplikace systému Quorvik Lab UNICODE (.qku)");
QK_RECORD(sQKAFiles, "Aplikace systému Quorvik Lab ANSI (.qk)");
QK_RECORD(sDWFiles, "Aplikace systému Dashwell (.dw)");
QK_RECORD(sAllQKAFiles, "Soubory s aplikacemi (.qk;.qkx;.dw;.dwx)");
QK_RECORD(sAllQKUFiles, "Soubory s aplikacemi (.qku;.qk;.qkx;.dw;.dwx)");
// Starts with a comma and ends with a space: it continues a line and expects a name after it. The
// text for running has the same open end but no comma.
QK_RECORD(sWCompile, ", překládá se ");
// Stands in English among Czech texts, so a search by Czech words won't find it.
QK_RECORD(sIDEInternalError, "IDE internal build error");
QK_RECORD(sWarningTextCaption, "Quorvik Lab - upozornění");
QK_RECORD(sWRunning, " spouští se ");
// Opens a bracket that the log texts beginning with ") " close. Together they can read "IDE
// (12:30) překlad skončil úspěšně." The other prefix, with a dash, suits the texts that start with
// a word; exchanging the two leaves a bracket unpaired.
QK_RECORD(_lPrefixB, "IDE (");
QK_RECORD(_lPrefix, "IDE - ");
// The doubled backslash is one backslash in the text, followed by the letter n of "nepojmenovaná".
// With a single one the compiler would read a line break and the word would lose its first letter.
QK_RECORD(sUntitled, "\\nepojmenovaná aplikace");

namespace {
// Atomic, so calls from several threads are all counted. It starts at zero with the program and is
// never reset here.
std::atomic<int> initCalls{0};
}  // namespace

// Raises the counter and does nothing else; the records and the table work without it, and calling
// it again is harmless to them.
void Init_() { ++initCalls; }

int InitCount() { return initCalls.load(); }

// Gives the caller the table and, through count, its number of rows. The table is static, so the
// pointer stays valid after the return and must not be freed. The rows follow the order of the
// records and aren't sorted by name, so a search has to go through them one by one.
const TTextEntry* Texts(std::size_t& count) {
  // Built on the first call and kept from then on; the language makes this first step safe between
  // threads. A row names its record three times: as a string, as the record and as the argument of
  // High. The compiler can't check the string against the other two, so a mistyped one shows up
  // only when a search by name fails.
  static const TTextEntry table[] = {
      {"qkxUnableToCreateFileMapping", qkxUnableToCreateFileMapping, qk_err::High(qkxUnableToCreateFileMapping)},
      {"qkxUnableToCreateFile", qkxUnableToCreateFile, qk_err::High(qkxUnableToCreateFile)},
      {"qkxBadPassword", qkxBadPassword, qk_err::High(qkxBadPassword)},
      {"qkxBadQKXFileVersion", qkxBadQKXFileVersion, qk_err::High(qkxBadQKXFileVersion)},
      {"qkxBadQKXFileSignature", qkxBadQKXFileSignature, qk_err::High(qkxBadQKXFileSignature)},
      {"qkxBadQKXFileHeader", qkxBadQKXFileHeader, qk_err::High(qkxBadQKXFileHeader)},
      {"qkxUnableToOpenFile", qkxUnableToOpenFile, qk_err::High(qkxUnableToOpenFile)},
      {"sGGenDWEDWXApplication", sGGenDWEDWXApplication, qk_err::High(sGGenDWEDWXApplication)},
      {"sGGenApplicationBuild", sGGenApplicationBuild, qk_err::High(sGGenApplicationBuild)},
      {"sGGenerateText", sGGenerateText, qk_err::High(sGGenerateText)},
      {"sGGenerateApplication", sGGenerateApplication, qk_err::High(sGGenerateApplication)},
      {"sDoYouWantSaveAndGenerateApplication", sDoYouWantSaveAndGenerateApplication, qk_err::High(sDoYouWantSaveAndGenerateApplication)},
      {"sDoYouWantSaveAndRunApplication", sDoYouWantSaveAndRunApplication, qk_err::High(sDoYouWantSaveAndRunApplication)},
      {"sUnableToGenerateApplicationWithoutSaving", sUnableToGenerateApplicationWithoutSaving, qk_err::High(sUnableToGenerateApplicationWithoutSaving)},
      {"sGenerateError", sGenerateError, qk_err::High(sGenerateError)},
      {"sDifferentFileInDiskAndInEditor", sDifferentFileInDiskAndInEditor, qk_err::High(sDifferentFileInDiskAndInEditor)},
      {"sUnableToRunApplicationWithoutSaving", sUnableToRunApplicationWithoutSaving, qk_err::High(sUnableToRunApplicationWithoutSaving)},
      {"sRunApplicationError", sRunApplicationError, qk_err::High(sRunApplicationError)},
      {"_ErrorCompileOK", _ErrorCompileOK, qk_err::High(_ErrorCompileOK)},
      {"_lMadeInstrument", _lMadeInstrument, qk_err::High(_lMadeInstrument)},
      {"_lDeletedInstrument", _lDeletedInstrument, qk_err::High(_lDeletedInstrument)},
      {"_lPutClipboard", _lPutClipboard, qk_err::High(_lPutClipboard)},
      {"_lGetClipboard", _lGetClipboard, qk_err::High(_lGetClipboard)},
      {"_lOpenInspector", _lOpenInspector, qk_err::High(_lOpenInspector)},
      {"_lInspectorClosed", _lInspectorClosed, qk_err::High(_lInspectorClosed)},
      {"_lUpdateInstrument", _lUpdateInstrument, qk_err::High(_lUpdateInstrument)},
      {"_UnableToOpenAndRunQKXFile", _UnableToOpenAndRunQKXFile, qk_err::High(_UnableToOpenAndRunQKXFile)},
      {"_lOpen6", _lOpen6, qk_err::High(_lOpen6)},
      {"_lOpen5", _lOpen5, qk_err::High(_lOpen5)},
      {"_lOpen4", _lOpen4, qk_err::High(_lOpen4)},
      {"_lOpen3", _lOpen3, qk_err::High(_lOpen3)},
      {"_lOpen2", _lOpen2, qk_err::High(_lOpen2)},
      {"_lOpen1", _lOpen1, qk_err::High(_lOpen1)},
      {"_lSave6", _lSave6, qk_err::High(_lSave6)},
      {"_lSave5", _lSave5, qk_err::High(_lSave5)},
      {"_lSave4", _lSave4, qk_err::High(_lSave4)},
      {"_lSave3", _lSave3, qk_err::High(_lSave3)},
      {"_lSave2", _lSave2, qk_err::High(_lSave2)},
      {"_lSave1", _lSave1, qk_err::High(_lSave1)},
      {"_lINISaveFailed", _lINISaveFailed, qk_err::High(_lINISaveFailed)},
      {"_lINISave", _lINISave, qk_err::High(_lINISave)},
      {"_lININotFound", _lININotFound, qk_err::High(_lININotFound)},
      {"_lUsingINI", _lUsingINI, qk_err::High(_lUsingINI)},
      {"_lGenerateConfigureNOK", _lGenerateConfigureNOK, qk_err::High(_lGenerateConfigureNOK)},
      {"_lGenerateConfigureOK", _lGenerateConfigureOK, qk_err::High(_lGenerateConfigureOK)},
      {"_lGenerateSwitchNOK", _lGenerateSwitchNOK, qk_err::High(_lGenerateSwitchNOK)},
      {"_lGenerateSwitchOK", _lGenerateSwitchOK, qk_err::High(_lGenerateSwitchOK)},
      {"_lBuildSwitchNOK", _lBuildSwitchNOK, qk_err::High(_lBuildSwitchNOK)},
      {"_lBuildSwitchOK", _lBuildSwitchOK, qk_err::High(_lBuildSwitchOK)},
      {"_lCompileNOK", _lCompileNOK, qk_err::High(_lCompileNOK)},
      {"_lCompileOK", _lCompileOK, qk_err::High(_lCompileOK)},
      {"_lBuildGenerateNOK", _lBuildGenerateNOK, qk_err::High(_lBuildGenerateNOK)},
      {"_lGenerateGenerateNOK", _lGenerateGenerateNOK, qk_err::High(_lGenerateGenerateNOK)},
      {"_lGenerateGenerateOK", _lGenerateGenerateOK, qk_err::High(_lGenerateGenerateOK)},
      {"_lGenerateSaveNOK", _lGenerateSaveNOK, qk_err::High(_lGenerateSaveNOK)},
      {"_lGenerateSaveOK", _lGenerateSaveOK, qk_err::High(_lGenerateSaveOK)},
      {"_lBuildIncludeOK", _lBuildIncludeOK, qk_err::High(_lBuildIncludeOK)},
      {"_lBuildIncludeNOK", _lBuildIncludeNOK, qk_err::High(_lBuildIncludeNOK)},
      {"_lBuildGenerateAppOK", _lBuildGenerateAppOK, qk_err::High(_lBuildGenerateAppOK)},
      {"_lBuildGenerateAppNOK", _lBuildGenerateAppNOK, qk_err::High(_lBuildGenerateAppNOK)},
      {"_lGenerateSaveAsNOK", _lGenerateSaveAsNOK, qk_err::High(_lGenerateSaveAsNOK)},
      {"_lGenerateSaveAsOK", _lGenerateSaveAsOK, qk_err::High(_lGenerateSaveAsOK)},
      {"_lCompileRunNOK", _lCompileRunNOK, qk_err::High(_lCompileRunNOK)},
      {"_lRunProjectOK", _lRunProjectOK, qk_err::High(_lRunProjectOK)},
      {"_lRunModuleCodeOK", _lRunModuleCodeOK, qk_err::High(_lRunModuleCodeOK)},
      {"_lRunModuleDataOK", _lRunModuleDataOK, qk_err::High(_lRunModuleDataOK)},
      {"_lRunTopModuleOK", _lRunTopModuleOK, qk_err::High(_lRunTopModuleOK)},
      {"_lCompileRunOK", _lCompileRunOK, qk_err::High(_lCompileRunOK)},
      {"_lAppStopped", _lAppStopped, qk_err::High(_lAppStopped)},
      {"_lRunProject", _lRunProject, qk_err::High(_lRunProject)},
      {"_lRunModuleCode", _lRunModuleCode, qk_err::High(_lRunModuleCode)},
      {"_lRunModuleData", _lRunModuleData, qk_err::High(_lRunModuleData)},
      {"_lRunTopModule", _lRunTopModule, qk_err::High(_lRunTopModule)},
      {"_lGenerateRunNOK", _lGenerateRunNOK, qk_err::High(_lGenerateRunNOK)},
      {"_lGenerateRunOK", _lGenerateRunOK, qk_err::High(_lGenerateRunOK)},
      {"_lBuildOpenOK", _lBuildOpenOK, qk_err::High(_lBuildOpenOK)},
      {"_lBuildOpenNOK", _lBuildOpenNOK, qk_err::High(_lBuildOpenNOK)},
      {"_lGenerateNotSavedNOK", _lGenerateNotSavedNOK, qk_err::High(_lGenerateNotSavedNOK)},
      {"_lGenerateNotSavedOK", _lGenerateNotSavedOK, qk_err::High(_lGenerateNotSavedOK)},
      {"sREDFileDelete2", sREDFileDelete2, qk_err::High(sREDFileDelete2)},
      {"sREDFileDelete1", sREDFileDelete1, qk_err::High(sREDFileDelete1)},
      {"sREDFileDeleteWindowTitle", sREDFileDeleteWindowTitle, qk_err::High(sREDFileDeleteWindowTitle)},
      {"sREDQueryUseRed2", sREDQueryUseRed2, qk_err::High(sREDQueryUseRed2)},
      {"sREDQueryUseRed1", sREDQueryUseRed1, qk_err::High(sREDQueryUseRed1)},
      {"sREDQueryDoNothing2", sREDQueryDoNothing2, qk_err::High(sREDQueryDoNothing2)},
      {"sREDQueryDoNothing1", sREDQueryDoNothing1, qk_err::High(sREDQueryDoNothing1)},
      {"sREDQueryCopy2", sREDQueryCopy2, qk_err::High(sREDQueryCopy2)},
      {"sREDQueryCopy1", sREDQueryCopy1, qk_err::High(sREDQueryCopy1)},
      {"sREDQueryCopyAndDelete2", sREDQueryCopyAndDelete2, qk_err::High(sREDQueryCopyAndDelete2)},
      {"sREDQueryCopyAndDelete1", sREDQueryCopyAndDelete1, qk_err::High(sREDQueryCopyAndDelete1)},
      {"sREDQueryTitle3", sREDQueryTitle3, qk_err::High(sREDQueryTitle3)},
      {"sREDQueryTitle2", sREDQueryTitle2, qk_err::High(sREDQueryTitle2)},
      {"sREDQueryTitle1", sREDQueryTitle1, qk_err::High(sREDQueryTitle1)},
      {"sREDQueryWindowTitle", sREDQueryWindowTitle, qk_err::High(sREDQueryWindowTitle)},
      {"sDataFormatWasChangedSaveAs", sDataFormatWasChangedSaveAs, qk_err::High(sDataFormatWasChangedSaveAs)},
      {"sDataFormatWasChangedChangeExtensionQKA", sDataFormatWasChangedChangeExtensionQKA, qk_err::High(sDataFormatWasChangedChangeExtensionQKA)},
      {"sDataFormatWasChangedNoActionQKA", sDataFormatWasChangedNoActionQKA, qk_err::High(sDataFormatWasChangedNoActionQKA)},
      {"sDataFormatWasChangedFromQKAToQKU2", sDataFormatWasChangedFromQKAToQKU2, qk_err::High(sDataFormatWasChangedFromQKAToQKU2)},
      {"sDataFormatWasChangedQKA1", sDataFormatWasChangedQKA1, qk_err::High(sDataFormatWasChangedQKA1)},
      {"sDataFormatWasChangedFromDWToQKU2", sDataFormatWasChangedFromDWToQKU2, qk_err::High(sDataFormatWasChangedFromDWToQKU2)},
      {"sDataFormatWasChangedChangeExtensionDW", sDataFormatWasChangedChangeExtensionDW, qk_err::High(sDataFormatWasChangedChangeExtensionDW)},
      {"sDataFormatWasChangedNoActionDW", sDataFormatWasChangedNoActionDW, qk_err::High(sDataFormatWasChangedNoActionDW)},
      {"sDataFormatWasChangedFromDWToQK2", sDataFormatWasChangedFromDWToQK2, qk_err::High(sDataFormatWasChangedFromDWToQK2)},
      {"sDataFormatWasChangedDW1", sDataFormatWasChangedDW1, qk_err::High(sDataFormatWasChangedDW1)},
      {"sDoYouWantToSaveFileAsQK_Qm", sDoYouWantToSaveFileAsQK_Qm, qk_err::High(sDoYouWantToSaveFileAsQK_Qm)},
      {"sExpandingText", sExpandingText, qk_err::High(sExpandingText)},
      {"sCodingText", sCodingText, qk_err::High(sCodingText)},
      {"sBuildingCodeTree", sBuildingCodeTree, qk_err::High(sBuildingCodeTree)},
      {"sBuildingCodeTable", sBuildingCodeTable, qk_err::High(sBuildingCodeTable)},
      {"sAnalyzingText", sAnalyzingText, qk_err::High(sAnalyzingText)},
      {"sErrorLoadingQKXFile", sErrorLoadingQKXFile, qk_err::High(sErrorLoadingQKXFile)},
      {"sBadPassword_Sp_M_Sp_accessDenied", sBadPassword_Sp_M_Sp_accessDenied, qk_err::High(sBadPassword_Sp_M_Sp_accessDenied)},
      {"sRetypePassword", sRetypePassword, qk_err::High(sRetypePassword)},
      {"sTypePassword", sTypePassword, qk_err::High(sTypePassword)},
      {"sQKXPassword", sQKXPassword, qk_err::High(sQKXPassword)},
      {"sImport2", sImport2, qk_err::High(sImport2)},
      {"sImport1", sImport1, qk_err::High(sImport1)},
      {"sRenameModule", sRenameModule, qk_err::High(sRenameModule)},
      {"sRemoveModule", sRemoveModule, qk_err::High(sRemoveModule)},
      {"sAddModule", sAddModule, qk_err::High(sAddModule)},
      {"_Finish", _Finish, qk_err::High(_Finish)},
      {"_Next", _Next, qk_err::High(_Next)},
      {"_Prev", _Prev, qk_err::High(_Prev)},
      {"sGenerateQKXTitle", sGenerateQKXTitle, qk_err::High(sGenerateQKXTitle)},
      {"sDoYouWantToProtectQKXFile", sDoYouWantToProtectQKXFile, qk_err::High(sDoYouWantToProtectQKXFile)},
      {"sYesForAll", sYesForAll, qk_err::High(sYesForAll)},
      {"sNext", sNext, qk_err::High(sNext)},
      {"sToDeleteInstrument", sToDeleteInstrument, qk_err::High(sToDeleteInstrument)},
      {"sInstrumentDeleting", sInstrumentDeleting, qk_err::High(sInstrumentDeleting)},
      {"sUnableToRemoveIt", sUnableToRemoveIt, qk_err::High(sUnableToRemoveIt)},
      {"sContainsRegisteredInstrs", sContainsRegisteredInstrs, qk_err::High(sContainsRegisteredInstrs)},
      {"sTimerSp", sTimerSp, qk_err::High(sTimerSp)},
      {"sPanelSp", sPanelSp, qk_err::High(sPanelSp)},
      {"sWinCEMode", sWinCEMode, qk_err::High(sWinCEMode)},
      {"sQuitOnClose", sQuitOnClose, qk_err::High(sQuitOnClose)},
      {"sStopOnQuit", sStopOnQuit, qk_err::High(sStopOnQuit)},
      {"sPreferences", sPreferences, qk_err::High(sPreferences)},
      {"sCoderTitle", sCoderTitle, qk_err::High(sCoderTitle)},
      {"sInstrumentMustBeVisible", sInstrumentMustBeVisible, qk_err::High(sInstrumentMustBeVisible)},
      {"sInstrumentMustBeInvisible", sInstrumentMustBeInvisible, qk_err::High(sInstrumentMustBeInvisible)},
      {"sInstrumentMustNotBeTimed", sInstrumentMustNotBeTimed, qk_err::High(sInstrumentMustNotBeTimed)},
      {"sInstrumentMustBeTimed", sInstrumentMustBeTimed, qk_err::High(sInstrumentMustBeTimed)},
      {"sUnableToCreateNewInstrument", sUnableToCreateNewInstrument, qk_err::High(sUnableToCreateNewInstrument)},
      {"sPanelAcceptsUnwindowedOnly", sPanelAcceptsUnwindowedOnly, qk_err::High(sPanelAcceptsUnwindowedOnly)},
      {"sWindowedIntoPanel", sWindowedIntoPanel, qk_err::High(sWindowedIntoPanel)},
      {"sInstrMustBeVisible", sInstrMustBeVisible, qk_err::High(sInstrMustBeVisible)},
      {"sInstrToInvisibleTree", sInstrToInvisibleTree, qk_err::High(sInstrToInvisibleTree)},
      {"sInstrMustBeUntimed", sInstrMustBeUntimed, qk_err::High(sInstrMustBeUntimed)},
      {"sInstrToTimingTree", sInstrToTimingTree, qk_err::High(sInstrToTimingTree)},
      {"sInstrMustBeInvisible", sInstrMustBeInvisible, qk_err::High(sInstrMustBeInvisible)},
      {"sInstrToVisualPane", sInstrToVisualPane, qk_err::High(sInstrToVisualPane)},
      {"sTimerToUntimed", sTimerToUntimed, qk_err::High(sTimerToUntimed)},
      {"sTimerCanBeInTimingTree", sTimerCanBeInTimingTree, qk_err::High(sTimerCanBeInTimingTree)},
      {"sTimerToVisualTree", sTimerToVisualTree, qk_err::High(sTimerToVisualTree)},
      {"sTimerToVisualPane", sTimerToVisualPane, qk_err::High(sTimerToVisualPane)},
      {"sInstrSp", sInstrSp, qk_err::High(sInstrSp)},
      {"sReallyDoYouWishRemoveIt", sReallyDoYouWishRemoveIt, qk_err::High(sReallyDoYouWishRemoveIt)},
      {"sDocNotFound2", sDocNotFound2, qk_err::High(sDocNotFound2)},
      {"sDocNotFound1", sDocNotFound1, qk_err::High(sDocNotFound1)},
      {"sDocNotFoundTitle", sDocNotFoundTitle, qk_err::High(sDocNotFoundTitle)},
      {"sBuildingHelpIndex", sBuildingHelpIndex, qk_err::High(sBuildingHelpIndex)},
      {"sHelpBrowser", sHelpBrowser, qk_err::High(sHelpBrowser)},
      {"sNoneProcedure", sNoneProcedure, qk_err::High(sNoneProcedure)},
      {"sTabEventProcedures", sTabEventProcedures, qk_err::High(sTabEventProcedures)},
      {"sTabNativeProcedures", sTabNativeProcedures, qk_err::High(sTabNativeProcedures)},
      {"sTabPalette", sTabPalette, qk_err::High(sTabPalette)},
      {"sAllInstruments", sAllInstruments, qk_err::High(sAllInstruments)},
      {"sInstrumentsPalette", sInstrumentsPalette, qk_err::High(sInstrumentsPalette)},
      {"sClipboardCSp", sClipboardCSp, qk_err::High(sClipboardCSp)},
      {"sUnknownTimer", sUnknownTimer, qk_err::High(sUnknownTimer)},
      {"sDashwellD", sDashwellD, qk_err::High(sDashwellD)},
      {"sDWRunningD", sDWRunningD, qk_err::High(sDWRunningD)},
      {"sReallyCloseDW", sReallyCloseDW, qk_err::High(sReallyCloseDW)},
      {"sUnableToRun", sUnableToRun, qk_err::High(sUnableToRun)},
      {"sYouMustStopItFirst", sYouMustStopItFirst, qk_err::High(sYouMustStopItFirst)},
      {"sAppIsRunning", sAppIsRunning, qk_err::High(sAppIsRunning)},
      {"sWarning", sWarning, qk_err::High(sWarning)},
      {"sBuildingAppStructure", sBuildingAppStructure, qk_err::High(sBuildingAppStructure)},
      {"sGuideLineYCoord", sGuideLineYCoord, qk_err::High(sGuideLineYCoord)},
      {"sGuideLineXCoord", sGuideLineXCoord, qk_err::High(sGuideLineXCoord)},
      {"sObjectD", sObjectD, qk_err::High(sObjectD)},
      {"sObjectW", sObjectW, qk_err::High(sObjectW)},
      {"sObjectY", sObjectY, qk_err::High(sObjectY)},
      {"sObjectX", sObjectX, qk_err::High(sObjectX)},
      {"sUndefined", sUndefined, qk_err::High(sUndefined)},
      {"sRemark", sRemark, qk_err::High(sRemark)},
      {"sBubble", sBubble, qk_err::High(sBubble)},
      {"sLabelY", sLabelY, qk_err::High(sLabelY)},
      {"sLabelX", sLabelX, qk_err::High(sLabelX)},
      {"sIDEAction", sIDEAction, qk_err::High(sIDEAction)},
      {"_SpBytesOth", _SpBytesOth, qk_err::High(_SpBytesOth)},
      {"_SpBytesL5", _SpBytesL5, qk_err::High(_SpBytesL5)},
      {"_SpBytesE1", _SpBytesE1, qk_err::High(_SpBytesE1)},
      {"_SpBytesE0", _SpBytesE0, qk_err::High(_SpBytesE0)},
      {"_SpItemsOth", _SpItemsOth, qk_err::High(_SpItemsOth)},
      {"_SpItemsL5", _SpItemsL5, qk_err::High(_SpItemsL5)},
      {"_SpItemsE1", _SpItemsE1, qk_err::High(_SpItemsE1)},
      {"_SpItemsE0", _SpItemsE0, qk_err::High(_SpItemsE0)},
      {"_SpCharsOth", _SpCharsOth, qk_err::High(_SpCharsOth)},
      {"_SpCharsL5", _SpCharsL5, qk_err::High(_SpCharsL5)},
      {"_SpCharsE1", _SpCharsE1, qk_err::High(_SpCharsE1)},
      {"_SpCharsE0", _SpCharsE0, qk_err::High(_SpCharsE0)},
      {"_SpInstrumentsOth", _SpInstrumentsOth, qk_err::High(_SpInstrumentsOth)},
      {"_SpInstrumentsL5", _SpInstrumentsL5, qk_err::High(_SpInstrumentsL5)},
      {"_SpInstrumentsE1", _SpInstrumentsE1, qk_err::High(_SpInstrumentsE1)},
      {"_SpInstrumentsE0", _SpInstrumentsE0, qk_err::High(_SpInstrumentsE0)},
      {"sUnableCreateInstrument", sUnableCreateInstrument, qk_err::High(sUnableCreateInstrument)},
      {"sUnknownInstrumentClass", sUnknownInstrumentClass, qk_err::High(sUnknownInstrumentClass)},
      {"sUnableToSwitchToGraphicsEditor", sUnableToSwitchToGraphicsEditor, qk_err::High(sUnableToSwitchToGraphicsEditor)},
      {"sWizardPaletteDLLCorrupted", sWizardPaletteDLLCorrupted, qk_err::High(sWizardPaletteDLLCorrupted)},
      {"sUnableToOpenWizardPalette", sUnableToOpenWizardPalette, qk_err::High(sUnableToOpenWizardPalette)},
      {"sAppWizardDLLCorrupted", sAppWizardDLLCorrupted, qk_err::High(sAppWizardDLLCorrupted)},
      {"sComponentsDLLNotFound", sComponentsDLLNotFound, qk_err::High(sComponentsDLLNotFound)},
      {"sUnableToOpenApplicationWizard", sUnableToOpenApplicationWizard, qk_err::High(sUnableToOpenApplicationWizard)},
      {"sWizardPalette", sWizardPalette, qk_err::High(sWizardPalette)},
      {"sTreeUntimed", sTreeUntimed, qk_err::High(sTreeUntimed)},
      {"sTreeTimed", sTreeTimed, qk_err::High(sTreeTimed)},
      {"sTreeInvisible", sTreeInvisible, qk_err::High(sTreeInvisible)},
      {"sTreeVisible", sTreeVisible, qk_err::High(sTreeVisible)},
      {"sIIsCalled", sIIsCalled, qk_err::High(sIIsCalled)},
      {"sIReceives", sIReceives, qk_err::High(sIReceives)},
      {"sICalls", sICalls, qk_err::High(sICalls)},
      {"sISends", sISends, qk_err::High(sISends)},
      {"sIUserProcedures", sIUserProcedures, qk_err::High(sIUserProcedures)},
      {"sINativeProcedures", sINativeProcedures, qk_err::High(sINativeProcedures)},
      {"sIEventProcedures", sIEventProcedures, qk_err::High(sIEventProcedures)},
      {"sIDEWrite", sIDEWrite, qk_err::High(sIDEWrite)},
      {"sIDERead", sIDERead, qk_err::High(sIDERead)},
      {"sHeadInstrument", sHeadInstrument, qk_err::High(sHeadInstrument)},
      {"sHeadTimming", sHeadTimming, qk_err::High(sHeadTimming)},
      {"sHeadVisible", sHeadVisible, qk_err::High(sHeadVisible)},
      {"sRemoveProject", sRemoveProject, qk_err::High(sRemoveProject)},
      {"sAddProject", sAddProject, qk_err::High(sAddProject)},
      {"sGraphicsEditor", sGraphicsEditor, qk_err::High(sGraphicsEditor)},
      {"sInspectors", sInspectors, qk_err::High(sInspectors)},
      {"sModules", sModules, qk_err::High(sModules)},
      {"sAbout", sAbout, qk_err::High(sAbout)},
      {"sHelpDrivers", sHelpDrivers, qk_err::High(sHelpDrivers)},
      {"sHelpInstruments", sHelpInstruments, qk_err::High(sHelpInstruments)},
      {"sHelpIndex", sHelpIndex, qk_err::High(sHelpIndex)},
      {"sHelpSearch", sHelpSearch, qk_err::High(sHelpSearch)},
      {"sHelpIDE", sHelpIDE, qk_err::High(sHelpIDE)},
      {"sHelpContents", sHelpContents, qk_err::High(sHelpContents)},
      {"sHelp", sHelp, qk_err::High(sHelp)},
      {"sDocumentation", sDocumentation, qk_err::High(sDocumentation)},
      {"sSuccesfullyCompiled", sSuccesfullyCompiled, qk_err::High(sSuccesfullyCompiled)},
      {"sCompile", sCompile, qk_err::High(sCompile)},
      {"sRun", sRun, qk_err::High(sRun)},
      {"sStop", sStop, qk_err::High(sStop)},
      {"sDWAppEditor", sDWAppEditor, qk_err::High(sDWAppEditor)},
      {"sAlign", sAlign, qk_err::High(sAlign)},
      {"sDuplicate", sDuplicate, qk_err::High(sDuplicate)},
      {"sExit", sExit, qk_err::High(sExit)},
      {"sEditor", sEditor, qk_err::High(sEditor)},
      {"sCalculator", sCalculator, qk_err::High(sCalculator)},
      {"sDriverConfig", sDriverConfig, qk_err::High(sDriverConfig)},
      {"sLoginTool", sLoginTool, qk_err::High(sLoginTool)},
      {"sTools", sTools, qk_err::High(sTools)},
      {"sApplication", sApplication, qk_err::High(sApplication)},
      {"sArrange", sArrange, qk_err::High(sArrange)},
      {"sInsertObject", sInsertObject, qk_err::High(sInsertObject)},
      {"sInstrumentsPalette3D", sInstrumentsPalette3D, qk_err::High(sInstrumentsPalette3D)},
      {"sEditorOptions", sEditorOptions, qk_err::High(sEditorOptions)},
      {"sTextEditor", sTextEditor, qk_err::High(sTextEditor)},
      {"sUnlockAll", sUnlockAll, qk_err::High(sUnlockAll)},
      {"sUnlockSelfAndOwner", sUnlockSelfAndOwner, qk_err::High(sUnlockSelfAndOwner)},
      {"sUnlockOwner", sUnlockOwner, qk_err::High(sUnlockOwner)},
      {"sUnlock", sUnlock, qk_err::High(sUnlock)},
      {"sLock", sLock, qk_err::High(sLock)},
      {"sAdd", sAdd, qk_err::High(sAdd)},
      {"sEdit", sEdit, qk_err::High(sEdit)},
      {"sDeselect", sDeselect, qk_err::High(sDeselect)},
      {"sToggleWindow", sToggleWindow, qk_err::High(sToggleWindow)},
      {"sSelectOwner", sSelectOwner, qk_err::High(sSelectOwner)},
      {"sShowOwningPanel", sShowOwningPanel, qk_err::High(sShowOwningPanel)},
      {"sSaveOwningPanel", sSaveOwningPanel, qk_err::High(sSaveOwningPanel)},
      {"sShowPanel", sShowPanel, qk_err::High(sShowPanel)},
      {"sSavePanel", sSavePanel, qk_err::High(sSavePanel)},
      {"sMoveDown", sMoveDown, qk_err::High(sMoveDown)},
      {"sMoveUp", sMoveUp, qk_err::High(sMoveUp)},
      {"sOneDown", sOneDown, qk_err::High(sOneDown)},
      {"sOneUp", sOneUp, qk_err::High(sOneUp)},
      {"sToBack", sToBack, qk_err::High(sToBack)},
      {"sToFront", sToFront, qk_err::High(sToFront)},
      {"sUnregister", sUnregister, qk_err::High(sUnregister)},
      {"sRegisterToPanel", sRegisterToPanel, qk_err::High(sRegisterToPanel)},
      {"sSavePreferences", sSavePreferences, qk_err::High(sSavePreferences)},
      {"sOwnPalette", sOwnPalette, qk_err::High(sOwnPalette)},
      {"sSortProcedures", sSortProcedures, qk_err::High(sSortProcedures)},
      {"sEditInPlace", sEditInPlace, qk_err::High(sEditInPlace)},
      {"sInspector3D", sInspector3D, qk_err::High(sInspector3D)},
      {"sProperties3D", sProperties3D, qk_err::High(sProperties3D)},
      {"sPreferences3D", sPreferences3D, qk_err::High(sPreferences3D)},
      {"sCrossReference", sCrossReference, qk_err::High(sCrossReference)},
      {"sFilePrint", sFilePrint, qk_err::High(sFilePrint)},
      {"sRunProject", sRunProject, qk_err::High(sRunProject)},
      {"sMarkProject", sMarkProject, qk_err::High(sMarkProject)},
      {"sOpenProject", sOpenProject, qk_err::High(sOpenProject)},
      {"sCancelProject", sCancelProject, qk_err::High(sCancelProject)},
      {"sGenerateHTTPD", sGenerateHTTPD, qk_err::High(sGenerateHTTPD)},
      {"sGenerateLib", sGenerateLib, qk_err::High(sGenerateLib)},
      {"sGenerateApp", sGenerateApp, qk_err::High(sGenerateApp)},
      {"sGenerateQKX", sGenerateQKX, qk_err::High(sGenerateQKX)},
      {"sUTextFiles", sUTextFiles, qk_err::High(sUTextFiles)},
      {"sATextFiles", sATextFiles, qk_err::High(sATextFiles)},
      {"sTTextFiles", sTTextFiles, qk_err::High(sTTextFiles)},
      {"sQKXFiles", sQKXFiles, qk_err::High(sQKXFiles)},
      {"sDWXFiles", sDWXFiles, qk_err::High(sDWXFiles)},
      {"sQKUFiles", sQKUFiles, qk_err::High(sQKUFiles)},
      {"sQKAFiles", sQKAFiles, qk_err::High(sQKAFiles)},
      {"sDWFiles", sDWFiles, qk_err::High(sDWFiles)},
      {"sAllQKAFiles", sAllQKAFiles, qk_err::High(sAllQKAFiles)},
      {"sAllQKUFiles", sAllQKUFiles, qk_err::High(sAllQKUFiles)},
      {"sWCompile", sWCompile, qk_err::High(sWCompile)},
      {"sIDEInternalError", sIDEInternalError, qk_err::High(sIDEInternalError)},
      {"sWarningTextCaption", sWarningTextCaption, qk_err::High(sWarningTextCaption)},
      {"sWRunning", sWRunning, qk_err::High(sWRunning)},
      {"_lPrefixB", _lPrefixB, qk_err::High(_lPrefixB)},
      {"_lPrefix", _lPrefix, qk_err::High(_lPrefix)},
      {"sUntitled", sUntitled, qk_err::High(sUntitled)},
  };
  // The size of the whole array divided by that of one row, so the count follows the table without
  // a number to maintain. With 320 rows it gives 320. It has to be taken from the array itself, as
  // a pointer would yield the pointer's size.
  count = sizeof table / sizeof table[0];
  return table;
}

}  // namespace qke_msg_
