// The message records of qk_err_ and the table from status codes to them.
#include "qk_err/messages.h"

#include <algorithm>
#include <iterator>

#include "qk_err/codes.h"
#include "qk_err/record.h"
#include "qk_err/status.h"

namespace qk_err_ {

// Holds the Czech message texts as constant records and finds the record that belongs to a status
// code. The records come first, one named array per text, and callers that know which text they
// want use them by name. A table sorted by code then pairs status codes with references to part of
// these records, and the lookup searches it by halving and returns a pointer into it, or null when
// no row has the code. A row holds a pointer and a length taken from the record itself, so an
// edited text reaches both paths. The order of the table rows matters to the search; the order of
// the records does not.
QK_RECORD(_resIN_Authorized, "Úspěšná autorizace");
// The length is part of the record's type. This text has 19 characters in CP1250, so the array has
// 20 elements and its highest index is 19; the declaration in the header must give the same 20.
// Adding one letter therefore means changing the declaration too, and rebuilding the modules that
// import the record, because they take sizeof and High from the declared size and not from the
// data.
QK_RECORD(_ecBackupAlreadyExists, "Záloha již existuje");
// The comma inside the literal does not split the macro arguments, because the preprocessor takes
// a string literal as one token. The texts can thus contain commas, parentheses and braces without
// extra brackets around the argument.
QK_RECORD(_ecBackupCreateInsteadOfOpen, "Zálohu není možné otevřít, bude proto automaticky založena");
// The reference is bound to its array during constant initialisation, not by code that runs at
// start. Constructors of other global objects in this module can therefore already read the text,
// whatever order they run in.
QK_RECORD(_ecDBNoData, "V databázi nejsou žádná data");
// The cause is the same as in _resCO_NoIPAddress, an unknown IP address, but here it stopped the
// initialisation and there the connection. The wording of the phase is what tells the two apart
// for a reader of the message, so keep it in both.
QK_RECORD(_resIN_NoIPAddress, "Chyba inicializace, není známa IP adresa");
QK_RECORD(_resIN_NotConnected, "Chyba inicializace, neexistuje spojení");
// Reports fewer data than expected, a state that further receiving can still end.
// _resRC_BufferFull describes the opposite limit, where the receive buffer has no room left, so
// the two must not be exchanged.
QK_RECORD(_resRC_WaitForMore, "Přijato méně dat, než je očekáváno");
QK_RECORD(_resRC_BufferFull, "Příjmový datový buffer je plný");
// Says that the search for the remote section is still running, so nothing is known yet about the
// section. _ecQuerySectionNotFound is the text for a search that has ended without finding it, and
// it leaves open whether the section is not running or cannot be reached.
QK_RECORD(_ecQuerySectionPending, "Vyhledání vzdálené sekce stále probíhá");
QK_RECORD(_ecQuerySectionNotFound, "Vzdálená sekce nebyla nalezena -- buď neběží, nebo není dostupná");
QK_RECORD(_ecGenericInfo, "Obecná informace");
QK_RECORD(_ecClusterFailureRequest, "Požadavek pro Cluster přejít do offline režimu");
QK_RECORD(_ecAutomaticallyAddedServerNotRemoved, "Automaticky nalezený server nebyl odstraněn");
// The section and module forms are two full sentences because the Czech adjectives agree with the
// noun: "Publikovaná sekce ... dostupná ... jiná" here, "Publikovaný modul ... dostupný ... jiný"
// in the next record. One pattern with a slot for the noun would give wrong grammar for one of
// them.
QK_RECORD(_ecSharedSectionExists, "Publikovaná sekce nebude dostupná, neboť jiná sekce téhož jména již běží");
QK_RECORD(_ecSharedModuleExists, "Publikovaný modul nebude dostupný, neboť jiný modul téhož jména již běží");
QK_RECORD(_ecCompileProjectWait, "Překlad projektu je pozastaven");
QK_RECORD(_ecDiscard, "Zrušeno");
QK_RECORD(_ecLevelForDriverIsObsolete, "Úroveň přístupu k ovladači je zastaralá a bude ignorována");
QK_RECORD(_ecUnableToRunUnnamedModule, "Nelze spustit server, jehož jméno/soubor není známo");
QK_RECORD(_ecCompileProjectAlreadyRunning, "Projekt se již překládá");
QK_RECORD(_ecOpenPending, "Spojení se právě navazuje");
QK_RECORD(_ecExternalUnconnectedSectionShouldNotBeEmpty, "Dovážená sekce nevyžadující spojení při startu by neměla být prázdná");
QK_RECORD(_ecLocalSynchronizedServerWillBeIgnored, "Synchronizace s místním serverem stejného jména není možná, tento server bude ignorován");
QK_RECORD(_ecCloseDuringSetPassive, "Klient byl odpojen kvůli přechodu do pasivního režimu");
QK_RECORD(_ecEmptySectionWillNotBeConnected, "Dovážená sekce je prázdná a nebude spojena se žádným serverem");
// Concerns an index that does not fit the backup. The records after it separate a missing section
// or element from one that was found but differs in type, name or array range, so the message
// tells which property to compare.
QK_RECORD(_ecBackupBadItemIndex, "Chybný index elementu zálohy");
QK_RECORD(_ecBackupOpenSectionNotFound, "Otevíraná sekce nebyla v záloze nalezena");
QK_RECORD(_ecBackupOpenElementNotFound, "Element nebyl v záloze nalezen");
QK_RECORD(_ecBackupOpenInconsistentType, "Neodpovídá typ elementu zálohy");
QK_RECORD(_ecBackupOpenInconsistentName, "Neodpovidá jméno elementu zálohy");
QK_RECORD(_ecBackupOpenUnnamedSectionIsNotBackuped, "Bezejmenná sekce nebude zálohována");
QK_RECORD(_ecBackupOpenInconsistentArrayRange, "Neodpovídá rozsah pole zálohy");
QK_RECORD(_ecNothingDescribed, "Nic nebylo popsáno");
// Names the database as the party that did not answer in time. _resTI_Timeout is the text without
// a named party, and the outcome records further down cover calls and writes whose reply is
// missing.
QK_RECORD(_ecDBTimeout, "Vypršel čas komunikace s databází");
QK_RECORD(_resBU_Overflow, "Přetečení datového bufferu");
// The counterpart of _resIN_Authorized: the same authorisation step, ended with a refusal. It does
// not say which part of the identification was wrong.
QK_RECORD(_resIN_Denied, "Chyba autorizace");
QK_RECORD(_resCO_NoIPAddress, "Chyba spojení, není známa IP adresa");
QK_RECORD(_resCO_NotConnected, "Spojení nebylo navázáno");
QK_RECORD(_resTI_Timeout, "Chyba timeout");
// One text covers two causes: a record that did not pass its check, and a peer that refused the
// connection. The message alone does not show which of them happened, so a diagnosis needs other
// information.
QK_RECORD(_resLK_Broken, "Zabezpečené spojení selhalo: záznam neprošel kontrolou nebo protistrana spojení odmítla");
// The section was found by name, but its elements are of another kind. This differs from
// _ecSectionNotFound, where the name itself had no match; here changing the name is of no use
// unless another section was meant.
QK_RECORD(_ecSectionElementKindMismatch, "Sekce s odpovídajícím jménem byla nalezena, avšak tato sekce obsahuje elementy jiného druhu");
QK_RECORD(_ecGenericCompileError, "Obecná chyba překladu");
QK_RECORD(_ecGenericRuntimeError, "Obecná chyba běhu systému");
QK_RECORD(_ecGenericFailure, "Obecná kritická chyba");
QK_RECORD(_ecLaunchFailed, "Chyba při startu systému QuorvikLab");
QK_RECORD(_ecLoadApplicationFailed, "Chyba při otevření aplikace");
QK_RECORD(_ecSectionNotFound, "Sekce nebyla nalezena");
// The name was not enough to choose a section and must be qualified. An unknown name has its own
// text in _ecSectionNotFound, so a user can tell an incomplete name from a wrong one.
QK_RECORD(_ecSectionRequiresQualification, "Jméno sekce vyžaduje kvalifikaci");
QK_RECORD(_ecUnknownRecipient, "Neznámý příjemce");
QK_RECORD(_ecServerIdDoesNotMatch, "Nesouhlasí identifikace serveru");
QK_RECORD(_ecUnableToRemoveAutomaticallyAddedServer, "Nelze odstranit automaticky nalezený server");
QK_RECORD(_ecFloatDivisionByZero, "Dělení nulou");
// In IEEE 754 arithmetic rounding alone makes a result inexact: 1.0 / 3.0 has no finite binary
// form, so the stored value is only near the true one. The condition thus accompanies quite
// ordinary calculations, unlike a division by zero or an invalid operation.
QK_RECORD(_ecFloatInexactResult, "Nepřesný výsledek");
QK_RECORD(_ecFloatInvalidOperation, "Neplatná operace");
QK_RECORD(_ecFloatOverflow, "Přetečení");
// Concerns a result too small to be held as a normal number. _ecFloatDenormalOperand concerns an
// input instead: a nonzero double below about 2.2e-308, which is stored with reduced precision,
// was used as an operand.
QK_RECORD(_ecFloatUnderflow, "Podtečení");
QK_RECORD(_ecFloatStackCheck, "Chyba zásobníku");
QK_RECORD(_ecFloatDenormalOperand, "Denormalizovaný operand");
QK_RECORD(_ecFloatSqrtOfNegative, "Odmocnina záporného operandu");
QK_RECORD(_ecFloatUnemulated, "Neemulovaná operace");
QK_RECORD(_ecSynchronizedSectionExists, "Synchronizovanou sekci nelze spusit, neboť jiná sekce téhož jména již běží");
QK_RECORD(_ecSynchronizedSectionLocalServerDenied, "Nelze spustit synchronizovanou sekci omezenou jen na místní počítač");
QK_RECORD(_ecSyncUnknownServer, "Neznámý server synchronizované sekce");
QK_RECORD(_ecSyncUnknownSection, "Neznámá synchronizovaná sekce");
// With 155 characters this text is longer than many buffers that suit the other records. By the
// rule in status.h a buffer with highest index 127 receives the first 128 characters, which end
// with "svého " including its space, and no terminator. Readers of such a buffer must stop at its
// capacity and not look for a zero.
QK_RECORD(_ecSyncServerIsolated, "Vzdálená synchronizovaná sekce byla nalezena, nemůže však být použita pro synchronizaci, neboť nedefinuje tuto sekci jako svého synchronizovaného partnera.");
QK_RECORD(_ecHKLMOperationFailed, "Nelze zapsat do HKLM registru");
// The driver does not provide the named procedure. _ecDriverBufferInfoFailure is for the other
// case, where the procedure exists but ended with an error. The procedure name is an identifier of
// the driver interface, so it stays untranslated and must follow a change of that interface.
QK_RECORD(_ecDriverMissingBufferInfo, "Chybí procedura ovladače BufferInfo");
QK_RECORD(_ecDriverMissingSetBufferAddr, "Chybí procedura ovladače SetBufferAddr");
QK_RECORD(_ecDriverMissingQueryProc, "Chybí procedura ovladače QueryProc");
QK_RECORD(_ecDriverBufferInfoFailure, "Procedura ovladače BufferInfo skončila chybou");
QK_RECORD(_ecDriverBadAllocation, "Ovladač způsobil chybu alokace paměti");
QK_RECORD(_ecDriverBadInputRoutine, "Chybná procedura ovladače GetInput");
QK_RECORD(_ecDriverBadInputFinalizedRoutine, "Chybná procedura ovladače InputFinalized");
QK_RECORD(_ecDriverBadOutputRoutine, "Chybná procedura ovladače OutputRequest");
QK_RECORD(_ecDriverBadOutputFinalizedRoutine, "Chybná procedura ovladače OutputFinalized");
QK_RECORD(_ecDriverBadDriverMajorVersion, "Neznámá verze ovladače");
// Names the kind of parameter whose memory the driver overwrote, here a string; the next record is
// the same report for a buffer parameter. Keeping both lets a driver's author see which argument
// was written to wrongly.
QK_RECORD(_ecDriverOverwrittenString, "Ovladač přepsal paměť řetězcového parametru");
QK_RECORD(_ecDriverOverwrittenBuffer, "Ovladač přepsal paměť parametru typu buffer");
// Applies when the driver asks for less than it is offered: with 4096 bytes offered, a request for
// 1024 matches this text and a request for 8192 does not. The next record concerns how often the
// driver asks, namely a second request to enlarge the input buffer.
QK_RECORD(_ecDriverRequestForLessMemory, "Ovladač požaduje méně paměti, než kolik mu je nabízeno");
QK_RECORD(_ecDriverSecondRequestForAllocation, "Druhý požadavek ovladače zvětšit vstupní buffer");
// _IndexOutOfRange below has exactly the same text. The tag type made by QK_RECORD gives each of
// them its own storage, so they have different addresses and a change in one does not reach the
// other; edit both if they are to stay equal.
QK_RECORD(_ecIndexOutOfRange, "Index mimo rozsah");
QK_RECORD(_ecStrToNumFailed, "Řetězec nelze převést na číslo");
QK_RECORD(_ecBadPassword, "Chybné heslo");
QK_RECORD(_ecFileFormatSourceBufferCollision, "Kolize formátů souboru -- source buffer cannot interpret format");
QK_RECORD(_ecSourceTextBufferIsReadOnly, "Source buffer je určen jen pro čtení");
QK_RECORD(_ecFileIsEmpty, "Soubor je prázdný");
// Separates a wrong version from _ecBadDWXFile, where the file itself is wrong, and from
// _ecUnableToRunDWX, where it could not be started. The three lead a user to different remedies,
// so none of them can stand in for the others.
QK_RECORD(_ecBadDWXVersion, "Chybná verze DWX souboru");
QK_RECORD(_ecBadDWXFile, "Chybný DWX soubor");
QK_RECORD(_ecUnableToRunDWX, "Nelze spustit DWX soubor");
// The QKX records tell apart a wrong signature, a wrong version, an unknown version, a wrong
// password and an application that already runs. The password text names the QKX file, which keeps
// it distinct from the general _ecBadPassword.
QK_RECORD(_ecBadQKXFileSignature, "Chybná signatura QKX souboru");
QK_RECORD(_ecBadQKXFileVersion, "Chybná verze QKX souboru");
QK_RECORD(_ecUnknownQKXFileVersion, "Neznámá verze QKX souboru");
QK_RECORD(_ecBadQKXPassword, "Chybné heslo QKX souboru");
QK_RECORD(_ecUnableToRunQKX_AppIsRunning, "Nelze spustit QKX soubor, aplikace již běží");
QK_RECORD(_ecPrepareCompileEmptyText, "Není co překládat");
QK_RECORD(_ecPrepareCompileScanBlocksFails, "Obecná chyba vyhledávání bloku");
QK_RECORD(_ecUnknownIdentifier, "Neznámý identifikátor");
QK_RECORD(_ecInvalidIdentifier, "Neplatný identifikátor");
// _Identifier_redefined further down differs from this text only in its first letter, which is
// small there. A comparison of the two texts by bytes therefore fails, and swapping the records
// changes how a message begins.
QK_RECORD(_ecIdentifierRedefined, "Identifikátor redefinován");
QK_RECORD(_ecIdentifierRequiresQualification, "Identifikátor vyžaduje kvalifikaci");
QK_RECORD(_ecAnotherUnqualifiedIdentifierAlreadyExists, "Nekvalifikovaný identifikátor téhož jména je již definován");
QK_RECORD(_ecUnknownIdentifierSection, "Neznámá sekce identifikátoru");
QK_RECORD(_ecChannelWithSameDriverNumberAlreadyExists, "Kanál se shodným číslem kanálu ovladače je již definován");
QK_RECORD(_ecSynchronizedSectionIsNotShared, "Synchronizovaná sekce musí být sdílená");
QK_RECORD(_ecUnknownCalledInstrument, "Volaný přístroj nebyl nalezen");
QK_RECORD(_ecUnknownMessageReceiver, "Neznámý příjemce výjimky");
// The server was reached, but the requested section does not run on it. That is a narrower
// statement than _ecQuerySectionNotFound, which also allows that the section is merely
// unavailable.
QK_RECORD(_ecUnknownSection, "Požadovaná sekce na serveru neběží");
QK_RECORD(_ecUnknownModule, "Požadovaný modul na serveru neběží");
QK_RECORD(_ecUnableToRunProjectNotCompiled, "Nelze spustit projekt, který není přeložen");
// Says "musí", a duty, where the next record says "by měla", a recommendation for exported
// sections. The difference in wording carries meaning for the user and should survive any
// rewording.
QK_RECORD(_ecSynchronizedSectionMustHaveAccessRightsDefined, "Synchronizovaná sekce musí definovat přístupová práva");
QK_RECORD(_ecExternalSectionShouldHaveAccessRightDefined, "Vyvážená sekce by měla mít definována přístupová práva");
// No server is defined at all, so the project has to be changed. _ecNoNextServerAvailable, in
// contrast, says that servers were available to choose from but no connection to any of them
// succeeded.
QK_RECORD(_ecNoServerDefined, "Není definován žádný server");
QK_RECORD(_ecNoNextServerAvailable, "Nepodařilo se navázat spojení s žádným dostupným serverem");
QK_RECORD(_ecUnknownConnectMethod, "Neznámý způsob spojení");
QK_RECORD(_ecUnknownClient, "Neznámý klient");
QK_RECORD(_ecClientNotOpened, "Spojení s klientem není navázáno");
QK_RECORD(_ecClientAlreadyExists, "Klient již existuje");
QK_RECORD(_ecConnectEmptyClientItems, "Nelze se připojit, požadovaná skupina elementů je prázdná");
QK_RECORD(_ecConnectBadClientItemsStream, "Nelze se připojit, server přijal chybný požadavek");
QK_RECORD(_ecUnexpectedClientStubState, "Neočekávaný stav klienta");
QK_RECORD(_ecIllegalOpenRemoteServer, "Neplatný pokus o navázání spojení se vzdáleným serverem");
QK_RECORD(_ecIllegalOpenLocalServer, "Neplatný pokus o navázání spojení s místním serverem");
QK_RECORD(_ecOpenedHintBadLength, "Chybná délka doplňkových informací o spojení");
QK_RECORD(_ecClientIsUnableToConfirmAlarms, "Klient není schopen pracovat s alarmy");
QK_RECORD(_ecUnexpectedOpeningState, "Neočekávaný stav navazování spojení");
// Differs from _ecQueryMatchError only by the function name in parentheses, QueryElements here and
// QueryAndMatchElements there. Without the parentheses both messages would read the same and would
// no longer show which step failed.
QK_RECORD(_ecQueryElementsError, "Nastala chyba při ověřování elementů serveru (QueryElements)");
QK_RECORD(_ecQueryElementsErrorIdConflict, "Identifikátor redefinován (QueryElements)");
QK_RECORD(_ecQueryElementsErrorAddElement, "Nelze přidat element (QueryElements)");
QK_RECORD(_ecQueryMatchError, "Nastala chyba při ověřování elementů serveru (QueryAndMatchElements)");
// Describes a shortage only: if the client requires 10 elements and the section has 8, the text
// fits, while a section with 12 does not match it. _ecQueryMatchBadNumberOfInstruments expresses
// the same relation for the instruments of a module.
QK_RECORD(_ecQueryMatchBadNumberOfElements, "Sekce má menší počet elementů, než je klientem požadováno (QueryAndMatchElements)");
QK_RECORD(_ecQueryMatchBadKindOrType, "Neodpovídá druh nebo typ elementu (QueryAndMatchElements)");
QK_RECORD(_ecQueryMatchBadArrayRange, "Neodpovídá rozsah pole elementu (QueryAndMatchElements)");
// Gives the test of running as the reason why the section became passive.
// _ecUnableToConnectPassiveSynchronizedSection describes a later consequence, a refused connection
// to a section already in that mode, and _ecCloseDuringSetPassive the client that was disconnected
// by the change.
QK_RECORD(_ecPassiveSetDueToKeepAliveFailure, "Synchronizovaná sekce přešla do pasivního režimu, přechod způsoben testem běhu");
QK_RECORD(_ecUnableToConnectPassiveSynchronizedSection, "Nelze navázat spojení se synchronizovanou sekcí v pasivním režimu");
QK_RECORD(_ecUnsupportedClientType, "Neznámý druh ADP klienta");
// Both conditions named here belong to the message: automatic selection is off, and no direct
// server is prepared. If only one of them holds, the text would mislead.
QK_RECORD(_ecAutomaticSelectionDisabledAndNoServerIsPrepared, "Automatický výběr serveru je vypnut a žádný přímý server není připraven");
// The last word is a keyword of the source language, spelled as in the list of
// _Expected_scope_keyword. It has to keep that spelling so that the user can find the value in the
// project text.
QK_RECORD(_ecConstantCannotBeSynchronized, "Sekce s konstantami nemůže být synchronized_shared_remotely");
QK_RECORD(_ecUnableToAllocateBuffer, "Nelze alokovat paměť pro buffer");
QK_RECORD(_ecDriverBufferAllocatedFailed, "Chyba procedury ovladače BufferAllocated");
QK_RECORD(_ecEvaluateDuringCreateRunData, "Chyba vyhodnocení při budování struktur elementu");
QK_RECORD(_ecUnableToStoreValue, "Nelze uložit hodnotu");
QK_RECORD(_ecUnableToSetValue, "Nelze zapsat hodnotu");
QK_RECORD(_ecBadValueIndex, "Chybný index hodnoty");
QK_RECORD(_ecBadElementIndex, "Chybný index elementu");
QK_RECORD(_ecBackupNotFound, "Záloha nebyla nalezena");
QK_RECORD(_ecBackupBadBackupDescriptor, "Chybný popisovač zálohy");
QK_RECORD(_ecBackupBadSectionDescriptor, "Chybný popisovač sekce zálohy");
// Calls the attempt to open a backup during its creation unexpected, while
// _ecBackupOpenNotAllowedDuringCreating states that such opening is not permitted. They have
// separate rows in kCodeTexts, so the two codes remain distinguishable although the situation is
// similar.
QK_RECORD(_ecBackupCreateOpenCollision, "Neočekávaný pokus otevřít zálohu během jejího vytváření");
// The allocation texts follow the levels of a backup: section, element, value. The level named
// shows how far the building of the structure had got when memory could not be obtained.
QK_RECORD(_ecBackupUnableToAllocateSection, "Nelze alokovat sekci zálohy");
QK_RECORD(_ecBackupUnableToAllocateItem, "Nelze alokovat element zálohy");
QK_RECORD(_ecBackupUnableToAllocateValue, "Nelze alokovat hodnotu zálohy");
// Says that the content of the file is damaged. The next record is for a file whose version is not
// known, which need not be damaged at all, so a reader should not treat the two as the same loss
// of data.
QK_RECORD(_ecBackupFileCorrupted, "Soubor se zálohou je poškozen");
QK_RECORD(_ecBackupUnsupportedFileVersion, "Neznámá verze souboru se zálohou");
QK_RECORD(_ecBackupOpenNotAllowedDuringCreating, "Nelze otevřít zálohu během jejího vytváření");
QK_RECORD(_ecBackupOpenIdentifierCorrupted, "Poškozena identifikace zálohy");
QK_RECORD(_ecUnableToDeleteRequiredAttribute, "Povinný atribut není možné smazat");
QK_RECORD(_ecUnableToSwitchToGraphicsEditor, "Není možné překlopit se do grafického editoru");
QK_RECORD(_ecTimerNameRedefined, "Jméno časovače redefinováno");
QK_RECORD(_ecPanelNameRedefined, "Jméno panelu redefinováno");
QK_RECORD(_ecDBGenericError, "Obecná chyba databáze");
QK_RECORD(_ecDBInternalError_InvalidBuffer, "Vnitřní chyba databáze - Neplatný buffer");
QK_RECORD(_ecDBInternalError_InvalidSemantics, "Vnitřní chyba databáze - Chybná sémantika");
// The two records before it blame an internal fault, an invalid buffer or wrong semantics; this
// one reports a lost connection, a condition outside the program's own calls. _ecDBGenericError
// remains for a fault without a closer description.
QK_RECORD(_ecDBError_ConnectionLost, "Chyba databáze - ztráta spojení");
QK_RECORD(_ecDBPrepareDataNothingToRead, "Není co číst (příprava databáze)");
QK_RECORD(_ecDBPrepareDataBadType, "Chybný typ elementu (příprava databáze)");
QK_RECORD(_ecDBUnableToPerformRemoteCallInLocalSection, "Požadavek získat vzdálená data je v místní sekci neplatný");
QK_RECORD(_ecQueryMatchBadNumberOfInstruments, "Klient požaduje větší množství přístrojů, než modul má");
QK_RECORD(_ecQueryMatchBadInstrumentName, "Neznámé jméno přístroje");
QK_RECORD(_ecQueryInstrumentsError, "Nastala chyba při ověřování přístrojů serveru (QueryAndMatchInstruments)");
QK_RECORD(_ecQueryMethodsError, "Nastala chyba při ověřování procedur přístrojů serveru (QueryAndMatchMethods)");
QK_RECORD(_ecQueryMethodsBadStream, "Chybný vstupní stream remapování metod (QueryMethodName)");
QK_RECORD(_ecQueryMethodsMethodUnknown, "Neznámá procedura");
QK_RECORD(_ecQueryMethodsBadInstrumentHandle, "Chybný handle přístroje");
QK_RECORD(_ecBadNumberOfParametersReceived, "Přijat chybný počet parametrů");
QK_RECORD(_ecCallDiscardedByServer, "Volání bylo zrušení serverem");
QK_RECORD(_ecGenericInvokeFailure, "Obecná chyba volání");
// Not a report of failure: the reply did not come in time or the connection ended, so the server
// may or may not have carried out the call. A caller that repeats the call after this code can
// make it run twice. _ecWriteOutcomeUnknown says the same for a write whose confirmation is
// missing.
QK_RECORD(_ecCallOutcomeUnknown, "Výsledek volání není znám: odpověď serveru nepřišla včas nebo spojení skončilo");
QK_RECORD(_ecWriteOutcomeUnknown, "Výsledek zápisu není znám: potvrzení serveru nepřišlo včas nebo spojení skončilo");
QK_RECORD(_ecInternalRemapInstrument, "Internal -- RemapInstrument");
QK_RECORD(_ecCallDiscardedByClient, "Volání bylo zrušení klientem");
QK_RECORD(_ecContainerNameRedefined, "Jméno kontejneru redefinováno");
// kCodeTexts uses this record for ecTypeMismatch, although its name lacks the prefix of the other
// records listed there. The text therefore serves as a complete status message too, and it begins
// with a small letter in that use as well. Renaming or removing the record also affects the table.
QK_RECORD(_Type_mismatch, "nesprávný typ");
// Ends with a question, so whatever shows it has to offer the user a way to agree and a way to
// refuse. It first states the reason, a changed driver configuration, and then asks whether the
// driver manager is to be set up again.
QK_RECORD(_Driver_manager_reconfig_Q, "Konfigurace ovladačů byla změněna. Má být správce ovladačů znovu nastaven?");
QK_RECORD(_Driver_manager_title, "Správce ovladačů");
QK_RECORD(_System_initialization_error, "Chyba inicializace systému");
QK_RECORD(_Driver_missing_Stop, "Chybí procedura ovladače Stop");
QK_RECORD(_Driver_missing_Run, "Chybí procedura ovladače Run");
QK_RECORD(_Cannot_load_DLL, "Nelze zavést knihovnu DLL");
QK_RECORD(_Bad_DLL_version, "Nesprávná verze DLL knihovny s ovladačem zařízení");
QK_RECORD(_Found, "Nalezeno");
QK_RECORD(_Checking, "Probíhá kontrola");
QK_RECORD(_Instr_check, "Kontrola knihoven přístrojů");
QK_RECORD(_Drv_check, "Kontrola knihoven ovladačů");
// A long text of 199 characters with instructions in a fixed order: check that the named service
// runs, and if that does not help, log in with administrative rights. A buffer needs a highest
// index of at least 199 to hold the text with its terminator; a shorter one loses the end, which
// is the second instruction. The service name in it must match the installed one.
QK_RECORD(_Cannot_update_registry, "Nelze zapsat konfiguraci do systémového registru. Ověřte, zda běží služba Quorvik Lab Service. Pokud problém přetrvá, přihlaste se jako uživatel s administrativním oprávněním a dokončete konfiguraci.");
QK_RECORD(_Check_not_found, "Kontrolovaná knihovna nebyla nalezena");
// The backup run texts stand in reverse order of the work they describe. Read from the last to the
// first they are opening the backup, starting the storing, storing the data, ending the storing
// and closing the backup, with a separate text for the failure of each step.
QK_RECORD(_BackupRunUnableToCloseBackup, "Nelze uzavřít zálohu");
QK_RECORD(_BackupRunUnableToStopDataStoring, "Nelze ukončit ukládání dat zálohy");
QK_RECORD(_BackupRunUnableToStoreData, "Nelze uložit data zálohy");
QK_RECORD(_BackupRunUnableToStartDataStoring, "Nelze zahájit ukládání dat zálohy");
QK_RECORD(_BackupRunUnableToOpenBackup, "Nelze otevřít zálohu");
QK_RECORD(_UnableToReadProcedure, "Nelze přečíst proceduru");
// Refuses a loop in the ownership of timers. If timer 1 is above timer 2, registering timer 1
// under timer 2 would make it its own ancestor, and a walk through the descendants would not end.
// The next record states the same rule for panels.
QK_RECORD(_Unable_to_register_timming_ancestor_as_descendant, "Nadřazený časovač nelze registrovat jako podřízený časovač.");
QK_RECORD(_Unable_to_register_visual_ancestor_as_descendant, "Vlastnící panel nelze registrovat jako vlastněný panel.");
QK_RECORD(_Expected_window_type, "Očekáváno none normal tool");
QK_RECORD(_Expected_origin_y, "Očekáván y-offset | top | center_y | bottom");
QK_RECORD(_Expected_origin_x, "Očekáván x-offset | left | center_x | right");
// Offers a remedy, the tool window, and quotes the setting to write: window = tool. The value is
// one of those listed by _Expected_window_type, so both texts must change if the keyword does. The
// next record is for a case without that advice.
QK_RECORD(_Windowed_instrument_too_small_use_tool, "Přístroj je příliš malý a nemůže být umístěn do normálního okna, použijte nástrojové okno (window = tool)");
QK_RECORD(_Windowed_instrument_too_small, "Přístroj je příliš malý a nemůže být umístěn do okna");
// These three keywords are also the second half of the list in the next record, which adds left,
// right and center_x before them. A new vertical keyword has to be entered in both texts.
QK_RECORD(_Expected_vertical_gravity_keyword, "Očekáváno top bottom center_y");
QK_RECORD(_Expected_any_gravity_keyword, "Očekáváno left right center_x top bottom center_y");
QK_RECORD(_Expected_group_id, "Očekáváno jméno skupiny přístrojů");
QK_RECORD(_DriverExceptionMaskedByPause, "driver_exception přijat během čekání unitř příkazu pause nebo wait -- to může vést k nechtěnému chování procedury/ovladače");
// Equals _QCLCallError followed by " -- ", so 27 characters become 31. The space at the end
// belongs to the text: a detail can be joined directly after it. Use _QCLCallError when there is
// no detail, or the message ends in loose dashes.
QK_RECORD(_QCLCallErrorPrefix, "Chyba při volání QCL metody -- ");
QK_RECORD(_QCLCallError, "Chyba při volání QCL metody");
QK_RECORD(_Unsupported_method_call, "Volání neexistující metody (neznámé jméno metody nebo nesouhlasí počet nebo typ argumentů)");
// The comparison in the text is strict: a MethodId equal to QCLProcedureBase is not the case
// described, one smaller by 1 is. The text marks the condition as an internal error, so it is not
// something a user can correct in a project.
QK_RECORD(_AbstractInvokeCall, "Vnitřní chyba - volání Invoke s MethodId < QCLProcedureBase");
QK_RECORD(_Cannot_assign_readonly_dataelement, "Nelze zapsat do datového elementu určeného jen pro čtení");
QK_RECORD(_Expression_not_allowed_here, "Výraz zde není přípustný");
// The trailing space is deliberate data, counted in the highest index. Text joined after it needs
// no separator of its own; trimming the record would run the two parts together.
QK_RECORD(_Error_evaluating_QCL_parameter, "Chyba při vyčíslení parametru QCL metody ");
QK_RECORD(_Can_not_encode_method_name, "Nelze zakódovat signatura QCL metody");
QK_RECORD(_Incorrect_mask_format, "Nesprávný formát masky");
QK_RECORD(_Incorrect_sound_file_format, "Nesprávný formát zvukového souboru");
QK_RECORD(_Expression_undefined, "Výraz nedefinován");
QK_RECORD(_Expression_redefined, "Výraz redefinován");
QK_RECORD(_Wrong_API_version, "Nepřípustná verze API");
QK_RECORD(_Direct_channel_must_be_numbered, "Očekáváno číslo kanálu ovladače");
QK_RECORD(_Duplicate_driver_channel, "Kanál ovladače je definován vícekrát");
// Lists what may follow, with spaces between the choices: the name of a section, a semicolon or a
// left brace. The punctuation marks here are the expected symbols themselves and not part of the
// Czech sentence.
QK_RECORD(_Expected_section_name_or_semicolon_or_lcurlybracket, "Očekáváno jméno sekce ; {");
// The names after the dashes are words of the source language and stay untranslated, since the
// user has to type them as shown. The same holds for the other keyword lists below. A list is
// plain text and does not follow a change of the accepted keywords by itself, so it must be edited
// together with them.
QK_RECORD(_Expected_data_section, "Očekávána datová sekce -- const var channel expression schedule archive alarm alarm_and_archive");
QK_RECORD(_Expected_messages_logging, "Očekáváno log_window_enabled log_window_history clear_log_on_start ignore_same_message ignore_time_interval log_file_size");
QK_RECORD(_Expected_expression_exceptions, "Očekáváno divide_by_zero overflow index_out_of_range string_conversion invalid_operation");
QK_RECORD(_Expected_login_record, "Očekáváno login_system_enabled login_window_visible receivers");
QK_RECORD(_Expected_output_action, "Očekáváno compatible set_all set_local set_remote none");
QK_RECORD(_Expected_startup_options, "Očekáváno call_procedures activate_receivers");
QK_RECORD(_Expected_system_dsn_data, "Očekáváno name user_name password");
QK_RECORD(_Expected_backup_data, "Očekáváno method period storage name");
QK_RECORD(_Expected_element_send_same_data, "Očekáváno on off instrument_driven");
QK_RECORD(_Expected_on_off_default, "Očekáváno on off default");
QK_RECORD(_Expected_slow_normal_quick, "Očekáváno slow normal quick");
QK_RECORD(_Network_section_redefined, "Sekce network redefinována");
QK_RECORD(_Network_must_be_before_any_data_section, "Sekce network musí předcházet všem datovým sekcím");
QK_RECORD(_Module_definitions_crossed, "Definice modulů se kříží");
QK_RECORD(_Single_login_possible, "V rámci lokálního projektu je přípustná pouze jedna login sekce");
QK_RECORD(_Attach_must_have_full_path, "Připojovaný modul musí mít úplnou cestu");
// A tail that begins with a space, to be joined after a complete message. After
// _Unable_to_register_existing_module it gives exactly the text of
// _Unable_to_register_existing_module_with_new_path: 38 + 15 = 53 characters. A change of wording
// in one of the three breaks that match.
QK_RECORD(_with_new_path, " s novou cestou");
QK_RECORD(_Unable_to_register_existing_module, "Nelze registrovat již existující modul");
QK_RECORD(_Unable_to_use_remote_modules, "Vzdálené moduly nelze použít");
QK_RECORD(_Unable_to_register_existing_module_with_new_path, "Nelze registrovat již existující modul s novou cestou");
QK_RECORD(_Unable_to_register_module, "Nelze registrovat modul");
QK_RECORD(_Module_already_registered, "Modul je již registrován");
QK_RECORD(_Module_redefined, "Modul redefinován");
QK_RECORD(_Unknown_module, "Neznámý modul");
QK_RECORD(_Warning, "Upozornění");
QK_RECORD(_Empty_module_path_is_not_allowed, "Prázdná cesta k modulu není povolena");
QK_RECORD(_Expected_remote_computer_name_or_IP_address, "Očekáváno jméno nebo IP adresa vzdáleného počítače");
QK_RECORD(_Expected_remote_module_path, "Očekávána cesta ke vzdálenému modulu");
QK_RECORD(_Expected_module_path, "Očekávána cesta k modulu");
QK_RECORD(_Expected_local_remote, "Očekáváno local remote");
QK_RECORD(_Expected_OF, "Očekáváno of");
QK_RECORD(_Expected_ARRAY, "Očekáváno array");
QK_RECORD(_Expected_constant, "Očekávána konstanta");
QK_RECORD(_Expected_cardinal, "Očekáváno cardinal číslo");
QK_RECORD(_Expected_integer, "Očekáváno integer číslo");
// The limits are part of the message: 0 is permitted, because the number need only not be
// negative, and 4294967 is already too much, because the bound is strict. A time without limit is
// written as the word infinite and not as a large number.
QK_RECORD(_Expected_time_value, "Očekávána časová hodnota v [sec] (nezáporné real číslo menší než 4294967) nebo infinite");
QK_RECORD(_Expected_real, "Očekáváno real číslo");
QK_RECORD(_Expected_boolean, "Očekáváno true false nebo jméno konstanty");
// The form of the first word depends on the symbol: "Očekávána ," but "Očekáván ;" and "Očekáváno
// =", because the Czech names of the symbols differ in gender. These messages therefore cannot be
// put together from _Expected_ and a symbol, since that record has the neuter form.
QK_RECORD(_Expected_comma, "Očekávána ,");
QK_RECORD(_Expected_string, "Očekáván řetězec");
QK_RECORD(_Expected_number, "Očekáváno číslo");
QK_RECORD(_Expected_identifier, "Očekáván identifikátor");
// The two dots are the expected symbol, and the single dot in the next record is another symbol,
// not a full stop. The texts have 12 and 11 characters and differ only in that last dot, so a
// clean-up of punctuation at the end of messages must leave them alone.
QK_RECORD(_Expected_DoublePoint, "Očekávána ..");
QK_RECORD(_Expected_point, "Očekávána .");
QK_RECORD(_Expected_RCurlyBracket, "Očekávána }");
QK_RECORD(_Expected_LCurlyBracket, "Očekávána {");
QK_RECORD(_Expected_RSquareBracket, "Očekávána ]");
QK_RECORD(_Expected_LSquareBracket, "Očekávána [");
QK_RECORD(_Expected_RParenthesis, "Očekávána )");
QK_RECORD(_Expected_LParenthesis, "Očekávána (");
QK_RECORD(_Expected_plus_minus, "Očekávána + -");
QK_RECORD(_Expected_colon_equals_lcurlybracket, "Očekáváno : = {");
QK_RECORD(_Expected_equals_lcurlybracket, "Očekáváno = {");
QK_RECORD(_Expected_colon_lcurlybracket, "Očekávána : {");
QK_RECORD(_Expected_comma_semicolon_or_lcurlybracket, "Očekávána , ; {");
QK_RECORD(_Expected_comma_or_lcurlybracket, "Očekávána , {");
QK_RECORD(_Expected_comma_or_rparenthesis, "Očekávána , )");
QK_RECORD(_Expected_comma_or_lparenthesis, "Očekávána , (");
QK_RECORD(_Expected_comma_or_semicolon, "Očekávána , ;");
QK_RECORD(_Expected_end, "Očekáváno end");
QK_RECORD(_Expected_identifier_or_end, "Očekáván identifikátor nebo end");
QK_RECORD(_Expected_identifier_or_number, "Očekáván identifikátor číslo");
QK_RECORD(_Expected_identifier_or_semicolon, "Očekáván ; identifikátor");
QK_RECORD(_Expected_semicolon, "Očekáván ;");
QK_RECORD(_Expected_colon, "Očekávána :");
QK_RECORD(_Expected_equ, "Očekáváno =");
// Extends _Expected_boolean with the reason for the refusal: an element was given, but it is not
// constant. The shorter _Expected_T_F leaves out the name of a constant as a choice, so it suits
// places where just the two literals are accepted.
QK_RECORD(_Expected_T_F_Element, "Očekáváno true false nebo jméno konstanty, uvedený element není konstantní");
QK_RECORD(_Expected_T_F, "Očekáváno true false");
QK_RECORD(_Expected_block_name, "Očekáváno const var driver channel timer instrument login application runtime");
// A head of 10 characters including its final space; the expected item is joined directly after
// it. It is unfinished as a sentence, so it should not be shown alone. Its neuter ending limits
// which words can follow it correctly.
QK_RECORD(_Expected_, "Očekáváno ");
QK_RECORD(_Unknown_keyword, "Neznámé klíčové slovo");
QK_RECORD(_Expected_timer_instrument_login_run_time, "Očekáváno timer instrument login runtime");
QK_RECORD(_Instrument_does_not_work_in_WinCE, "Přístroj není schopen práce ve WinCE runtime");
QK_RECORD(_Unable_to_create_invisible_instrument_with_window, "Neviditelný přístroj nemůže mít okno");
// The owning panel does not permit instruments with a window.
// _Windowless_panel_does_not_accept_windowed_instruments gives another reason for a similar
// refusal, that the panel itself has no window, so the remedy differs.
QK_RECORD(_Owner_does_not_accept_windowed_instruments, "Vlastnící panel nepovoluje registraci přístrojů s oknem");
QK_RECORD(_Windowless_panel_does_not_accept_3D_instruments, "Panel bez okna nepřijímá 3D přístroje");
QK_RECORD(_Windowless_panel_does_not_accept_windowed_instruments, "Panel bez okna nepřijímá přístroje s oknem");
QK_RECORD(_Unexpected_end_of_source, "Neočekávaný konec zdrojového textu");
// _Expected_instrument_class is the same text without the choice "nebo window". Use this one where
// a window definition may still follow, and the shorter one where it may not.
QK_RECORD(_Expected_instrument_class_or_window, "Očekáváno jméno třídy přístroje nebo end_instrument nebo window");
QK_RECORD(_Instrument_name_collides_with_section, "Konflikt jména přístroje se jménem datové sekce");
QK_RECORD(_Instrument_name_collides_with_driver, "Konflikt jména přístroje se jménem ovladače");
QK_RECORD(_Unknown_instrument, "Neznámý přístroj");
QK_RECORD(_Expected_instrument_class, "Očekáváno jméno třídy přístroje nebo end_instrument");
QK_RECORD(_Expected_framework_class, "Očekáváno jméno třídy časovače, skupiny nebo end_timer");
QK_RECORD(_External_element_cannot_be_used_in_data_sections, "Vzdálený datový element nemůže být použit uvnitř datové sekce (ani v definici elementu ani v proceduře)");
QK_RECORD(_Unknown_element_in_not_required_section, "Neznámý element nevyžadované sekce -- aby bylo možné takový element použít, musí jej sekce definovat včetně typu");
// The two conditions are alternatives: an external section that defines elements passes if it is
// required neither continuously nor at startup, and an empty one passes in any case. The words
// correspond to continuously and on_startup in the list of _Expected_required_keyword.
QK_RECORD(_External_section_must_be_empty_or_not_required, "Vzdálená sekce musí být prázdná nebo nesmí být nepřetržitě ani při startu vyžadována");
QK_RECORD(_External_section_must_have_name, "Vzdálená sekce musí být pojmenovaná");
QK_RECORD(_Exported_section_must_have_name, "Exportovaná sekce musí být pojmenovaná");
QK_RECORD(_Identifier_is_not_dataelement, "Identifikátor není datový element");
QK_RECORD(_Unknown_section_kind, "Neznámý druh sekce ");
QK_RECORD(_Unknown_element_name, "Jméno elementu není definováno");
QK_RECORD(_Unknown_element_section, "Sekce jména elementu není definována");
QK_RECORD(_Element_requires_qualification, "Element vyžaduje kvalifikaci, chybí jméno sekce");
QK_RECORD(_Init_expression_has_another_type, "Typ inicializačního výrazu neodpovídá typu elementu");
// FillErrorStringWithCount puts a head, the count and a tail together, and this pair is for 0 and
// for 5 or more. A count of 22 also belongs here, since the choice follows the whole number and
// not its last digit: 21 + 2 + 6 = 29 characters. The spaces beside the number are part of the
// head and the tail.
QK_RECORD(_n_Errors_found_tail, " chyb.");
QK_RECORD(_n_Errors_found_head, "Bylo nalezeno celkem ");
// The pair for counts from 2 to 4. Head and tail must come from the same pair, because the verb
// and the noun both change with the count: "Byly nalezeny celkem 3 chyby." against "Bylo nalezeno
// celkem 5 chyb."
QK_RECORD(_4_Errors_found_tail, " chyby.");
QK_RECORD(_4_Errors_found_head, "Byly nalezeny celkem ");
// The pair for a count of exactly 1. The result has 21 + 1 + 7 = 29 characters, so a buffer with
// highest index 28 holds it whole but without a terminator, and one with highest index 20 receives
// the head alone.
QK_RECORD(_1_Errors_found_tail, " chyba.");
QK_RECORD(_1_Errors_found_head, "Byla nalezena celkem ");
QK_RECORD(_Expected_time, "Očekáván výraz s časem");
QK_RECORD(_Expected_timeout, "Očekáván timeout");
QK_RECORD(_Expected_user_expression, "Očekáván výraz s uživatelským textem");
QK_RECORD(_Expected_buffer_length, "Očekáván výraz s délkou bufferu");
QK_RECORD(_Expected_channel_number, "Očekáván výraz s číslem kanálu");
QK_RECORD(_Expected_high_index, "Očekáván výraz s horním indexem");
QK_RECORD(_Expected_low_index, "Očekáván výraz s dolním indexem");
QK_RECORD(_Expected_init_value, "Očekáván inicializační výraz");
// Compared with _Expected_constant_text_value this adds that the given element is not constant.
// The text and number variants each exist in both forms, so the choice depends on the type wanted
// and on whether the user wrote an element.
QK_RECORD(_Expected_constant_text_value_Element, "Očekávána konstatní hodnota (jméno konstanty nebo řetězec), uvedený element není konstantní");
QK_RECORD(_Expected_constant_numeric_value_Element, "Očekávána konstatní hodnota (jméno konstanty nebo číslo), uvedený element není konstantní");
QK_RECORD(_Expected_constant_text_value, "Očekávána konstatní hodnota (jméno konstanty nebo řetězec)");
QK_RECORD(_Expected_constant_numeric_value, "Očekávána konstatní hodnota (jméno konstanty nebo číslo)");
QK_RECORD(_Expected_constant_expression, "Očekáván konstatní výraz");
// Go by the text and not by the name: it asks for the beginning of an application section. It
// therefore fits the place where a new section may start, not an unexpected symbol inside one.
QK_RECORD(_Unexpected_token, "Očekáván začátek aplikační sekce");
// Joined as _Section_, a name and this tail it gives, for the name network, "Sekce network
// redefinována": 6 + 7 + 13 = 26 characters, the same text as _Network_section_redefined. The
// leading space keeps the name apart from the tail.
QK_RECORD(_Section_redefined, " redefinována");
// Stands between two variable parts, the name of the section before it and the missing item after
// it, and so has a space at both ends. Losing either space would join a name to the sentence.
QK_RECORD(_Section_corrupted_Missing_, " je porušena, chybí ");
QK_RECORD(_Section_, "Sekce ");
QK_RECORD(_Compiler, "Překladač");
QK_RECORD(_ArrayParameterNoAllowed, "Parametr typu pole není dovolen u vzdáleného volání procedur");
QK_RECORD(_IndexOutOfRange, "Index mimo rozsah");
QK_RECORD(_Gray_icon_not_available, "Nelze vytvořit ikonu pro vzhled ");
QK_RECORD(_File_not_found, "Soubor nenalezen");
QK_RECORD(_Constant_wo_minus_required, "Očekáváno jméno konstanty bez unárního minus nebo číslo");
QK_RECORD(_Constant_is_not_allowed, "Konstanta zde není přípustná");
QK_RECORD(_Unknown_data_element, "Neznámý datový element");
QK_RECORD(_Evaluate, "Chyba při vyhodnocení výrazu");
QK_RECORD(_ArrayIndexOutOfRange, "Index do pole mimo definovamý rozsah:");
// Ends with a comma and a space, so a reason or the name of the element can follow at once. The
// records after it up to _UnableMarkDataElement have the same ending and differ in the operation
// that failed, which lets one caller append its detail in the same way to whichever fits.
QK_RECORD(_UnableGetExternal, "Nelze přečíst vzdálený element, ");
QK_RECORD(_UnableSetExternal, "Nelze zapsat vzdálený element, ");
QK_RECORD(_UnableStoreDataElement, "Nelze uložit element, ");
QK_RECORD(_UnableSetDataElement, "Nelze zapsat element, ");
QK_RECORD(_UnableGetDataElement, "Nelze přečíst element, ");
QK_RECORD(_UnableMarkDataElement, "Nelze označit element, ");
// The next record lists the same words without only_archive and only_alarm. This longer list is
// the right one where an action can be limited to one of the two uses; elsewhere it would offer
// words that do not apply.
QK_RECORD(_Expected_action_AR_AL_keyword, "Očekáváno disabled enabled only_archive only_alarm");
QK_RECORD(_Expected_action_keyword, "Očekáváno disabled enabled");
// Demands a logical expression. The records from _HiAlarm_must_be_logical_or_numeric on also admit
// a number: a limit of 80 satisfies those but not this one, while a comparison such as a value
// greater than 80 satisfies both.
QK_RECORD(_HiAlarm_must_be_logical, "Výraz high_alarm musí být logický");
QK_RECORD(_LoAlarm_must_be_logical, "Výraz low_alarm musí být logický");
QK_RECORD(_HiWarning_must_be_logical, "Výraz high_warning musí být logický");
QK_RECORD(_LoWarning_must_be_logical, "Výraz low_warning musí být logický");
QK_RECORD(_HiAlarm_must_be_logical_or_numeric, "Výraz high_alarm musí být číselný nebo logický");
QK_RECORD(_LoAlarm_must_be_logical_or_numeric, "Výraz low_alarm musí být číselný nebo logický");
QK_RECORD(_HiWarning_must_be_logical_or_numeric, "Výraz high_warning musí být číselný nebo logický");
QK_RECORD(_LoWarning_must_be_logical_or_numeric, "Výraz low_warning musí být číselný nebo logický");
QK_RECORD(_Expected_message_head, "Očekáván výraz s hlavičkou zprávy (řetězec)");
QK_RECORD(_Expected_alarm_action, "Očekávána akce alarmu");
QK_RECORD(_Expected_alarm_priority, "Očekáván výraz s prioritou alarmu (číslo)");
QK_RECORD(_Expected_alarm_id, "Očekáván výraz s identifikací alarmu (číslo)");
// One of the two names is enough: either the attribute archive_table_name or the name of the
// section. The message fits only if both are absent. The next record has the same rule with the
// attribute table_name.
QK_RECORD(_Archive_table_name_or_section_name_must_be_defined, "Atribut archive_table_name nebo jméno sekce musí být definován");
QK_RECORD(_Table_name_or_section_name_must_be_defined, "Atribut table_name nebo jméno sekce musí být definován");
QK_RECORD(_Table_name_expression_must_be_constant, "Výraz se jménem tabulky musí být konstantní");
QK_RECORD(_Expected_field_name, "Očekáván výraz se jménem položky");
QK_RECORD(_Expected_DB_password, "Očekáván výraz s heslem uživatele databáze");
QK_RECORD(_Expected_DB_user_name, "Očekáván výraz s uživatelem databáze");
QK_RECORD(_Expected_DSN, "Očekáván výraz s DSN");
QK_RECORD(_Expected_date_field_name, "Očekáván výraz se jménem položky s datem");
QK_RECORD(_History_value_redefined, "Hodnota historie redefinována");
QK_RECORD(_Expected_history_length_modifier, "Očekáváno days hours minutes");
// Positive excludes 0, so a history of 0 days is refused. That is stricter than
// _Expected_time_value, whose text admits 0.
QK_RECORD(_History_value_must_be_positive, "Hodnota historie musí být kladná");
QK_RECORD(_Expected_numeric_expression, "Očekáván číselný výraz");
QK_RECORD(_Expected_duration, "Očekávána doba trvání");
QK_RECORD(_Expected_storage_method, "Očekáváno table journal");
QK_RECORD(_Expected_creation_method, "Očekáván způsob vytvoření");
QK_RECORD(_Expected_table_name_expression, "Očekáván výraz se jménem tabulky");
QK_RECORD(_Expected_table_name_format, "Očekáván formát jména tabulky");
QK_RECORD(_Unable_to_obtain_expression_type, "Chybný výraz, nelze zjistit jeho typ");
QK_RECORD(_Expression_has_another_type, "Typ výrazu není kompatibilní s typem elementu");
QK_RECORD(_Attribute_already_defined, "Atribut je již definován");
QK_RECORD(_Attribute_disallowed_for_remote_section_elements, "Atribut není pro vzdálený element povolen");
QK_RECORD(_The_element_has_not_init_value, "Element nemá počáteční hodnotu");
QK_RECORD(_This_attribute_is_not_allowed_here, "Atribut není v dovážené sekci povolen");
QK_RECORD(_This_attribute_is_not_defined_for_this_element, "Atribut není pro element definován");
// Points the user to the section as the place to try the attribute, and the next record points
// back to the element. Exchanging the two would send the user to the place just refused.
QK_RECORD(_This_attribute_is_not_allowed_for_elements, "Atribut není pro element definován, zkuste jej zapsat v sekci");
QK_RECORD(_This_attribute_is_not_allowed_for_sections, "Atribut není pro sekci definován, zkuste jej zapsat v element");
QK_RECORD(_Expected_attribute_or_rcurlybracket, "Očekáváno jméno atributu nebo }");
QK_RECORD(_Low_index_is_disallowed_for_scalars, "Atribut low_index není pro skaláry povolen");
QK_RECORD(_Driver_index_is_disallowed_for_arrays, "Atribut driver_index není pro pole povolen");
// The first of several tails that complete a sentence about an attribute. _Attribute_, the name
// low_index and _is_not_defined_for_constants give "Atribut low_index není pro konstanty
// definován", 8 + 9 + 29 = 46 characters. The leading space is needed because the name brings
// none.
QK_RECORD(_is_not_defined_for_externals, " není pro vzdálené elementy definován");
QK_RECORD(_is_not_defined_for_bidirectional_channels, " není pro obousměrné kanály definován");
QK_RECORD(_is_not_defined_for_output_channels, " není pro výstupní kanály definován");
QK_RECORD(_is_not_defined_for_input_channels, " není pro vstupní kanály definován");
QK_RECORD(_is_not_defined_for_variables, " není pro proměnné definován");
QK_RECORD(_is_not_defined_for_constants, " není pro konstanty definován");
QK_RECORD(_is_not_defined_for_specified_dataelement, " není pro specifikovaný datový element definován");
// A sentence head with a capital letter and a final space. The next record is the bare word in
// small letters without a space, for use inside a text; there the caller has to add the space
// itself.
QK_RECORD(_Attribute_, "Atribut ");
QK_RECORD(_attribute, "atribut");
QK_RECORD(_Unknown_attribute_name, "Neznámé jméno atributu");
// Ends without a colon or a space, unlike the heads above that carry their own separator. Whatever
// adds the expanded name has to supply one; the same holds for the module form in the next record.
QK_RECORD(_NotDefinedSectionExpandedTo, "Prázdné jméno sekce bylo rozvinuto na");
QK_RECORD(_NotDefinedModuleExpandedTo, "Prázdné jméno modulu bylo rozvinuto na");
QK_RECORD(_Expected_allow_interactive_logon, "Očekáván výraz allow_interactive_logon");
QK_RECORD(_Expected_user_logon_password, "Očekáváno přihlašovací heslo");
QK_RECORD(_Expected_user_logon_name, "Očekáváno přihlašovací jméno");
QK_RECORD(_Expected_client_IP, "Očekávána IP adresa nebo DNS jméno klienta");
QK_RECORD(_Expected_server_IP_mask, "Očekávána IP maska serveru");
QK_RECORD(_Expected_server_IP, "Očekávána IP adresa nebo DNS jméno serveru");
QK_RECORD(_Expected_section_name, "Očekáváno vzdálené jméno sekce");
QK_RECORD(_Expected_access_modifier, "Očekáváno clients level");
QK_RECORD(_Expected_access_keyword, "Očekáváno allow deny widen narrow");
QK_RECORD(_Expected_dependency_keyword_or_server, "Očekáváno dependent standalone start_if_needed nebo definice serveru");
// Repeats the list of _Expected_dependency_keyword_or_server with primary and backup placed before
// it. A change to the shared words has to be made in both texts.
QK_RECORD(_Expected_priority_dependency_keyword_or_server, "Očekáváno primary backup dependent standalone start_if_needed nebo definice serveru");
QK_RECORD(_Expected_required_keyword, "Očekáváno default on_startup continuously");
QK_RECORD(_Expected_importance_keyword, "Očekáváno primary sibling backup");
QK_RECORD(_Expected_data_flow_mode_keyword, "Očekáváno current_values server_driven");
QK_RECORD(_Expected_imported_module_keyword, "Očekáváno scope required server");
QK_RECORD(_Expected_print_method_keyword, "Očekáváno screen_in_place screen_on_top bitmap_keep_context bitmap_remove_context");
QK_RECORD(_Expected_3D_settings, "Očekáváno z_buffer_depth stencil_buffer_depth slices line_smooth view_angle eye_distance_factor");
QK_RECORD(_Expected_remote_access, "Očekáváno scope default_access_policy client_access");
QK_RECORD(_Expected_access_policy_keyword, "Očekáváno allow deny");
QK_RECORD(_Expected_section_scan_keyword, "Očekáváno default always on_demand never");
QK_RECORD(_Expected_imported_module_scope_keyword_L, "Očekáváno imported_locally");
QK_RECORD(_Expected_imported_module_scope_keyword, "Očekáváno imported_locally imported_remotely");
QK_RECORD(_Expected_module_scope_keyword_L, "Očekáváno private shared_locally");
QK_RECORD(_Expected_module_scope_keyword, "Očekáváno private shared_locally shared_remotely");
QK_RECORD(_Expected_OPC_scope_keyword_L, "Očekáváno private shared_locally");
QK_RECORD(_Expected_OPC_scope_keyword, "Očekáváno shared_locally shared_remotely");
// A shorter form of the next list without the values for remote use: three words here, six there.
// The missing ones are shared_remotely, imported_remotely and synchronized_shared_remotely. The
// pairs for imported modules and for modules also leave out their remote value in the form ending
// in _L.
QK_RECORD(_Expected_scope_keyword_L, "Očekáváno private shared_locally imported_locally");
QK_RECORD(_Expected_scope_keyword, "Očekáváno private shared_locally shared_remotely imported_locally imported_remotely synchronized_shared_remotely");
// Tells the user which value is assumed in place of the missing attribute, so the value in the
// text has to agree with the one the caller applies. The next record is the same notice for
// imported_remotely; using the wrong one would misreport the direction of sharing.
QK_RECORD(_Undefined_scope_assuming_shared, "Atribut scope ještě nebyl definován, předpokládá se scope = shared_remotely");
QK_RECORD(_Undefined_scope_assuming_remote, "Atribut scope ještě nebyl definován, předpokládá se scope = imported_remotely");
QK_RECORD(_Undefined_module_scope, "modul nemá definován parametr scope");
QK_RECORD(_Attribute_of_not_constant_type_is_disallowed_here, "Atribut nekonstantního typu zde není přípustný");
QK_RECORD(_UnableToIdentifyDataElement, "Nelze identifikovat datový element");
QK_RECORD(_Unable_allocate_buffer, "Nelze alokovat buffer");
QK_RECORD(_Element_is_not_buffer, "element není buffer, attribut buffer_type není povolen");
QK_RECORD(_Channel_not_allowed, "Kanál zde není přípustný");
QK_RECORD(_Wrong_argument, "Špatný argument");
QK_RECORD(_Array_too_long, "příliš dlouhé pole");
QK_RECORD(_Element_name_redefined, "jméno elementu redefinováno");
QK_RECORD(_Identifier_redefined, "identifikátor redefinován");
QK_RECORD(_Expected_external, "Očekáván vzdálený element");
// The type collision texts name the types that would have been accepted: two choices here and in
// the next record, a single one in the three that follow. Choosing a text with too few types hides
// a valid correction from the user.
QK_RECORD(_Expected_real_string_type, "kolize typů, očekáván real nebo string");
QK_RECORD(_Expected_boolean_real_type, "kolize typů, očekáván boolean nebo real");
QK_RECORD(_Expected_string_type, "kolize typů, očekáván string");
QK_RECORD(_Expected_boolean_type, "kolize typů, očekáván boolean");
QK_RECORD(_Expected_real_type, "kolize typů, očekáván real");
QK_RECORD(_Invalid_type, "neplatný typ");
QK_RECORD(_Invalid_indexes, "neplatné indexy");
QK_RECORD(_Expression_expected, "očekáván výraz");
QK_RECORD(_Syntax_error, "syntaktická chyba");
QK_RECORD(_Unknown_external, "Neznámý vzdálený element");
QK_RECORD(_Unknown_function, "Neznámá funkce");
// The same text as _ecUnknownIdentifier, in storage of its own. kCodeTexts refers to that other
// record, so an edit made here alone does not change the message of the status code.
QK_RECORD(_Unknown_identifier, "Neznámý identifikátor");
QK_RECORD(_Literal_not_terminated, "Textový řetězec není ukončen");
QK_RECORD(_Comment_not_terminated, "Komentář není ukončen");
// Adds the rule that a string must end on the line where it began, so a closing quote on a later
// line does not help. _Literal_not_terminated reports a missing end without mentioning that rule.
QK_RECORD(_String_not_terminated, "neukončený řetězec (nekončí na stejném řádku)");
QK_RECORD(_String_too_long, "příliš dlouhý řetězec");
QK_RECORD(_Unrecognized_token, "chybný token");
QK_RECORD(_Wrong_number, "nesprávné číslo");
// Two control characters, carriage return and line feed, in an array of three with the terminator:
// the highest index is 2. It is a record like the others so that line breaks can be appended by
// the same means, with pointer and length.
QK_RECORD(CRLF, "\r\n");

}  // namespace qk_err_

namespace qk_err {

namespace {

// A row of the lookup table. The table is an array of these in static storage, so a row and the
// address of its Text member stay valid as long as the module is loaded, and a result of the
// lookup needs no release.
struct TCodeText {
  // The search key. Codes are compared as unsigned numbers, so the families sort as 0x2120xxxx,
  // 0x6120xxxx and 0xE120xxxx: MakeCode(0, 5) is 0x21200005 and MakeCode(3, 5) is 0xE1200005. With
  // a signed type the error family would be negative and come first. A new row must go to its
  // place by value, not to the end.
  qk::DWORD Code;
  // Pointer and highest index of the record, not a copy of its text. QK_RECORD_REF takes both from
  // the same name, so the length cannot belong to another text.
  TRecordRef Text;
};

// Ascending by code.
const TCodeText kCodeTexts[] = {
    {resIN_Authorized, QK_RECORD_REF(qk_err_::_resIN_Authorized)},
    {ecBackupAlreadyExists, QK_RECORD_REF(qk_err_::_ecBackupAlreadyExists)},
    {ecBackupCreateInsteadOfOpen, QK_RECORD_REF(qk_err_::_ecBackupCreateInsteadOfOpen)},
    {ecDBNoData, QK_RECORD_REF(qk_err_::_ecDBNoData)},
    {resIN_NoIPAddress, QK_RECORD_REF(qk_err_::_resIN_NoIPAddress)},
    {resIN_NotConnected, QK_RECORD_REF(qk_err_::_resIN_NotConnected)},
    {resRC_WaitForMore, QK_RECORD_REF(qk_err_::_resRC_WaitForMore)},
    {resRC_BufferFull, QK_RECORD_REF(qk_err_::_resRC_BufferFull)},
    {ecQuerySectionPending, QK_RECORD_REF(qk_err_::_ecQuerySectionPending)},
    {ecQuerySectionNotFound, QK_RECORD_REF(qk_err_::_ecQuerySectionNotFound)},
    {ecGenericInfo, QK_RECORD_REF(qk_err_::_ecGenericInfo)},
    {ecClusterFailureRequest, QK_RECORD_REF(qk_err_::_ecClusterFailureRequest)},
    {ecAutomaticallyAddedServerNotRemoved, QK_RECORD_REF(qk_err_::_ecAutomaticallyAddedServerNotRemoved)},
    {ecSharedSectionExists, QK_RECORD_REF(qk_err_::_ecSharedSectionExists)},
    {ecSharedModuleExists, QK_RECORD_REF(qk_err_::_ecSharedModuleExists)},
    {ecCompileProjectWait, QK_RECORD_REF(qk_err_::_ecCompileProjectWait)},
    {ecDiscard, QK_RECORD_REF(qk_err_::_ecDiscard)},
    {ecLevelForDriverIsObsolete, QK_RECORD_REF(qk_err_::_ecLevelForDriverIsObsolete)},
    {ecUnableToRunUnnamedModule, QK_RECORD_REF(qk_err_::_ecUnableToRunUnnamedModule)},
    {ecCompileProjectAlreadyRunning, QK_RECORD_REF(qk_err_::_ecCompileProjectAlreadyRunning)},
    {ecOpenPending, QK_RECORD_REF(qk_err_::_ecOpenPending)},
    {ecExternalUnconnectedSectionShouldNotBeEmpty, QK_RECORD_REF(qk_err_::_ecExternalUnconnectedSectionShouldNotBeEmpty)},
    {ecLocalSynchronizedServerWillBeIgnored, QK_RECORD_REF(qk_err_::_ecLocalSynchronizedServerWillBeIgnored)},
    {ecCloseDuringSetPassive, QK_RECORD_REF(qk_err_::_ecCloseDuringSetPassive)},
    {ecEmptySectionWillNotBeConnected, QK_RECORD_REF(qk_err_::_ecEmptySectionWillNotBeConnected)},
    {ecBackupBadItemIndex, QK_RECORD_REF(qk_err_::_ecBackupBadItemIndex)},
    {ecBackupOpenSectionNotFound, QK_RECORD_REF(qk_err_::_ecBackupOpenSectionNotFound)},
    {ecBackupOpenElementNotFound, QK_RECORD_REF(qk_err_::_ecBackupOpenElementNotFound)},
    {ecBackupOpenInconsistentType, QK_RECORD_REF(qk_err_::_ecBackupOpenInconsistentType)},
    {ecBackupOpenInconsistentName, QK_RECORD_REF(qk_err_::_ecBackupOpenInconsistentName)},
    {ecBackupOpenUnnamedSectionIsNotBackuped, QK_RECORD_REF(qk_err_::_ecBackupOpenUnnamedSectionIsNotBackuped)},
    {ecBackupOpenInconsistentArrayRange, QK_RECORD_REF(qk_err_::_ecBackupOpenInconsistentArrayRange)},
    {ecNothingDescribed, QK_RECORD_REF(qk_err_::_ecNothingDescribed)},
    {ecDBTimeout, QK_RECORD_REF(qk_err_::_ecDBTimeout)},
    {resBU_Overflow, QK_RECORD_REF(qk_err_::_resBU_Overflow)},
    {resIN_Denied, QK_RECORD_REF(qk_err_::_resIN_Denied)},
    {resCO_NoIPAddress, QK_RECORD_REF(qk_err_::_resCO_NoIPAddress)},
    {resCO_NotConnected, QK_RECORD_REF(qk_err_::_resCO_NotConnected)},
    {resTI_Timeout, QK_RECORD_REF(qk_err_::_resTI_Timeout)},
    {resLK_Broken, QK_RECORD_REF(qk_err_::_resLK_Broken)},
    {ecSectionElementKindMismatch, QK_RECORD_REF(qk_err_::_ecSectionElementKindMismatch)},
    {ecGenericCompileError, QK_RECORD_REF(qk_err_::_ecGenericCompileError)},
    {ecGenericRuntimeError, QK_RECORD_REF(qk_err_::_ecGenericRuntimeError)},
    {ecGenericFailure, QK_RECORD_REF(qk_err_::_ecGenericFailure)},
    {ecLaunchFailed, QK_RECORD_REF(qk_err_::_ecLaunchFailed)},
    {ecLoadApplicationFailed, QK_RECORD_REF(qk_err_::_ecLoadApplicationFailed)},
    {ecSectionNotFound, QK_RECORD_REF(qk_err_::_ecSectionNotFound)},
    {ecSectionRequiresQualification, QK_RECORD_REF(qk_err_::_ecSectionRequiresQualification)},
    {ecUnknownRecipient, QK_RECORD_REF(qk_err_::_ecUnknownRecipient)},
    {ecServerIdDoesNotMatch, QK_RECORD_REF(qk_err_::_ecServerIdDoesNotMatch)},
    {ecUnableToRemoveAutomaticallyAddedServer, QK_RECORD_REF(qk_err_::_ecUnableToRemoveAutomaticallyAddedServer)},
    {ecFloatDivisionByZero, QK_RECORD_REF(qk_err_::_ecFloatDivisionByZero)},
    {ecFloatInexactResult, QK_RECORD_REF(qk_err_::_ecFloatInexactResult)},
    {ecFloatInvalidOperation, QK_RECORD_REF(qk_err_::_ecFloatInvalidOperation)},
    {ecFloatOverflow, QK_RECORD_REF(qk_err_::_ecFloatOverflow)},
    {ecFloatUnderflow, QK_RECORD_REF(qk_err_::_ecFloatUnderflow)},
    {ecFloatStackCheck, QK_RECORD_REF(qk_err_::_ecFloatStackCheck)},
    {ecFloatDenormalOperand, QK_RECORD_REF(qk_err_::_ecFloatDenormalOperand)},
    {ecFloatSqrtOfNegative, QK_RECORD_REF(qk_err_::_ecFloatSqrtOfNegative)},
    {ecFloatUnemulated, QK_RECORD_REF(qk_err_::_ecFloatUnemulated)},
    {ecSynchronizedSectionExists, QK_RECORD_REF(qk_err_::_ecSynchronizedSectionExists)},
    {ecSynchronizedSectionLocalServerDenied, QK_RECORD_REF(qk_err_::_ecSynchronizedSectionLocalServerDenied)},
    {ecSyncUnknownServer, QK_RECORD_REF(qk_err_::_ecSyncUnknownServer)},
    {ecSyncUnknownSection, QK_RECORD_REF(qk_err_::_ecSyncUnknownSection)},
    {ecSyncServerIsolated, QK_RECORD_REF(qk_err_::_ecSyncServerIsolated)},
    {ecHKLMOperationFailed, QK_RECORD_REF(qk_err_::_ecHKLMOperationFailed)},
    {ecDriverMissingBufferInfo, QK_RECORD_REF(qk_err_::_ecDriverMissingBufferInfo)},
    {ecDriverMissingSetBufferAddr, QK_RECORD_REF(qk_err_::_ecDriverMissingSetBufferAddr)},
    {ecDriverMissingQueryProc, QK_RECORD_REF(qk_err_::_ecDriverMissingQueryProc)},
    {ecDriverBufferInfoFailure, QK_RECORD_REF(qk_err_::_ecDriverBufferInfoFailure)},
    {ecDriverBadAllocation, QK_RECORD_REF(qk_err_::_ecDriverBadAllocation)},
    {ecDriverBadInputRoutine, QK_RECORD_REF(qk_err_::_ecDriverBadInputRoutine)},
    {ecDriverBadInputFinalizedRoutine, QK_RECORD_REF(qk_err_::_ecDriverBadInputFinalizedRoutine)},
    {ecDriverBadOutputRoutine, QK_RECORD_REF(qk_err_::_ecDriverBadOutputRoutine)},
    {ecDriverBadOutputFinalizedRoutine, QK_RECORD_REF(qk_err_::_ecDriverBadOutputFinalizedRoutine)},
    {ecDriverBadDriverMajorVersion, QK_RECORD_REF(qk_err_::_ecDriverBadDriverMajorVersion)},
    {ecDriverOverwrittenString, QK_RECORD_REF(qk_err_::_ecDriverOverwrittenString)},
    {ecDriverOverwrittenBuffer, QK_RECORD_REF(qk_err_::_ecDriverOverwrittenBuffer)},
    {ecDriverRequestForLessMemory, QK_RECORD_REF(qk_err_::_ecDriverRequestForLessMemory)},
    {ecDriverSecondRequestForAllocation, QK_RECORD_REF(qk_err_::_ecDriverSecondRequestForAllocation)},
    {ecIndexOutOfRange, QK_RECORD_REF(qk_err_::_ecIndexOutOfRange)},
    {ecStrToNumFailed, QK_RECORD_REF(qk_err_::_ecStrToNumFailed)},
    {ecBadPassword, QK_RECORD_REF(qk_err_::_ecBadPassword)},
    {ecFileFormatSourceBufferCollision, QK_RECORD_REF(qk_err_::_ecFileFormatSourceBufferCollision)},
    {ecSourceTextBufferIsReadOnly, QK_RECORD_REF(qk_err_::_ecSourceTextBufferIsReadOnly)},
    {ecFileIsEmpty, QK_RECORD_REF(qk_err_::_ecFileIsEmpty)},
    {ecBadDWXVersion, QK_RECORD_REF(qk_err_::_ecBadDWXVersion)},
    {ecBadDWXFile, QK_RECORD_REF(qk_err_::_ecBadDWXFile)},
    {ecUnableToRunDWX, QK_RECORD_REF(qk_err_::_ecUnableToRunDWX)},
    {ecBadQKXFileSignature, QK_RECORD_REF(qk_err_::_ecBadQKXFileSignature)},
    {ecBadQKXFileVersion, QK_RECORD_REF(qk_err_::_ecBadQKXFileVersion)},
    {ecUnknownQKXFileVersion, QK_RECORD_REF(qk_err_::_ecUnknownQKXFileVersion)},
    {ecBadQKXPassword, QK_RECORD_REF(qk_err_::_ecBadQKXPassword)},
    {ecUnableToRunQKX_AppIsRunning, QK_RECORD_REF(qk_err_::_ecUnableToRunQKX_AppIsRunning)},
    {ecPrepareCompileEmptyText, QK_RECORD_REF(qk_err_::_ecPrepareCompileEmptyText)},
    {ecPrepareCompileScanBlocksFails, QK_RECORD_REF(qk_err_::_ecPrepareCompileScanBlocksFails)},
    {ecUnknownIdentifier, QK_RECORD_REF(qk_err_::_ecUnknownIdentifier)},
    {ecInvalidIdentifier, QK_RECORD_REF(qk_err_::_ecInvalidIdentifier)},
    {ecIdentifierRedefined, QK_RECORD_REF(qk_err_::_ecIdentifierRedefined)},
    {ecIdentifierRequiresQualification, QK_RECORD_REF(qk_err_::_ecIdentifierRequiresQualification)},
    {ecAnotherUnqualifiedIdentifierAlreadyExists, QK_RECORD_REF(qk_err_::_ecAnotherUnqualifiedIdentifierAlreadyExists)},
    {ecUnknownIdentifierSection, QK_RECORD_REF(qk_err_::_ecUnknownIdentifierSection)},
    {ecChannelWithSameDriverNumberAlreadyExists, QK_RECORD_REF(qk_err_::_ecChannelWithSameDriverNumberAlreadyExists)},
    {ecSynchronizedSectionIsNotShared, QK_RECORD_REF(qk_err_::_ecSynchronizedSectionIsNotShared)},
    {ecTypeMismatch, QK_RECORD_REF(qk_err_::_Type_mismatch)},
    {ecUnknownCalledInstrument, QK_RECORD_REF(qk_err_::_ecUnknownCalledInstrument)},
    {ecUnknownMessageReceiver, QK_RECORD_REF(qk_err_::_ecUnknownMessageReceiver)},
    {ecUnknownSection, QK_RECORD_REF(qk_err_::_ecUnknownSection)},
    {ecUnknownModule, QK_RECORD_REF(qk_err_::_ecUnknownModule)},
    {ecUnableToRunProjectNotCompiled, QK_RECORD_REF(qk_err_::_ecUnableToRunProjectNotCompiled)},
    {ecSynchronizedSectionMustHaveAccessRightsDefined, QK_RECORD_REF(qk_err_::_ecSynchronizedSectionMustHaveAccessRightsDefined)},
    {ecExternalSectionShouldHaveAccessRightDefined, QK_RECORD_REF(qk_err_::_ecExternalSectionShouldHaveAccessRightDefined)},
    {ecNoServerDefined, QK_RECORD_REF(qk_err_::_ecNoServerDefined)},
    {ecNoNextServerAvailable, QK_RECORD_REF(qk_err_::_ecNoNextServerAvailable)},
    {ecUnknownConnectMethod, QK_RECORD_REF(qk_err_::_ecUnknownConnectMethod)},
    {ecUnknownClient, QK_RECORD_REF(qk_err_::_ecUnknownClient)},
    {ecClientNotOpened, QK_RECORD_REF(qk_err_::_ecClientNotOpened)},
    {ecClientAlreadyExists, QK_RECORD_REF(qk_err_::_ecClientAlreadyExists)},
    {ecConnectEmptyClientItems, QK_RECORD_REF(qk_err_::_ecConnectEmptyClientItems)},
    {ecConnectBadClientItemsStream, QK_RECORD_REF(qk_err_::_ecConnectBadClientItemsStream)},
    {ecUnexpectedClientStubState, QK_RECORD_REF(qk_err_::_ecUnexpectedClientStubState)},
    {ecIllegalOpenRemoteServer, QK_RECORD_REF(qk_err_::_ecIllegalOpenRemoteServer)},
    {ecIllegalOpenLocalServer, QK_RECORD_REF(qk_err_::_ecIllegalOpenLocalServer)},
    {ecOpenedHintBadLength, QK_RECORD_REF(qk_err_::_ecOpenedHintBadLength)},
    {ecClientIsUnableToConfirmAlarms, QK_RECORD_REF(qk_err_::_ecClientIsUnableToConfirmAlarms)},
    {ecUnexpectedOpeningState, QK_RECORD_REF(qk_err_::_ecUnexpectedOpeningState)},
    {ecQueryElementsError, QK_RECORD_REF(qk_err_::_ecQueryElementsError)},
    {ecQueryElementsErrorIdConflict, QK_RECORD_REF(qk_err_::_ecQueryElementsErrorIdConflict)},
    {ecQueryElementsErrorAddElement, QK_RECORD_REF(qk_err_::_ecQueryElementsErrorAddElement)},
    {ecQueryMatchError, QK_RECORD_REF(qk_err_::_ecQueryMatchError)},
    {ecQueryMatchBadNumberOfElements, QK_RECORD_REF(qk_err_::_ecQueryMatchBadNumberOfElements)},
    {ecQueryMatchBadKindOrType, QK_RECORD_REF(qk_err_::_ecQueryMatchBadKindOrType)},
    {ecQueryMatchBadArrayRange, QK_RECORD_REF(qk_err_::_ecQueryMatchBadArrayRange)},
    {ecPassiveSetDueToKeepAliveFailure, QK_RECORD_REF(qk_err_::_ecPassiveSetDueToKeepAliveFailure)},
    {ecUnableToConnectPassiveSynchronizedSection, QK_RECORD_REF(qk_err_::_ecUnableToConnectPassiveSynchronizedSection)},
    {ecUnsupportedClientType, QK_RECORD_REF(qk_err_::_ecUnsupportedClientType)},
    {ecAutomaticSelectionDisabledAndNoServerIsPrepared, QK_RECORD_REF(qk_err_::_ecAutomaticSelectionDisabledAndNoServerIsPrepared)},
    {ecConstantCannotBeSynchronized, QK_RECORD_REF(qk_err_::_ecConstantCannotBeSynchronized)},
    {ecUnableToAllocateBuffer, QK_RECORD_REF(qk_err_::_ecUnableToAllocateBuffer)},
    {ecDriverBufferAllocatedFailed, QK_RECORD_REF(qk_err_::_ecDriverBufferAllocatedFailed)},
    {ecEvaluateDuringCreateRunData, QK_RECORD_REF(qk_err_::_ecEvaluateDuringCreateRunData)},
    {ecUnableToStoreValue, QK_RECORD_REF(qk_err_::_ecUnableToStoreValue)},
    {ecUnableToSetValue, QK_RECORD_REF(qk_err_::_ecUnableToSetValue)},
    {ecBadValueIndex, QK_RECORD_REF(qk_err_::_ecBadValueIndex)},
    {ecBadElementIndex, QK_RECORD_REF(qk_err_::_ecBadElementIndex)},
    {ecBackupNotFound, QK_RECORD_REF(qk_err_::_ecBackupNotFound)},
    {ecBackupBadBackupDescriptor, QK_RECORD_REF(qk_err_::_ecBackupBadBackupDescriptor)},
    {ecBackupBadSectionDescriptor, QK_RECORD_REF(qk_err_::_ecBackupBadSectionDescriptor)},
    {ecBackupCreateOpenCollision, QK_RECORD_REF(qk_err_::_ecBackupCreateOpenCollision)},
    {ecBackupUnableToAllocateSection, QK_RECORD_REF(qk_err_::_ecBackupUnableToAllocateSection)},
    {ecBackupUnableToAllocateItem, QK_RECORD_REF(qk_err_::_ecBackupUnableToAllocateItem)},
    {ecBackupUnableToAllocateValue, QK_RECORD_REF(qk_err_::_ecBackupUnableToAllocateValue)},
    {ecBackupFileCorrupted, QK_RECORD_REF(qk_err_::_ecBackupFileCorrupted)},
    {ecBackupUnsupportedFileVersion, QK_RECORD_REF(qk_err_::_ecBackupUnsupportedFileVersion)},
    {ecBackupOpenNotAllowedDuringCreating, QK_RECORD_REF(qk_err_::_ecBackupOpenNotAllowedDuringCreating)},
    {ecBackupOpenIdentifierCorrupted, QK_RECORD_REF(qk_err_::_ecBackupOpenIdentifierCorrupted)},
    {ecUnableToDeleteRequiredAttribute, QK_RECORD_REF(qk_err_::_ecUnableToDeleteRequiredAttribute)},
    {ecUnableToSwitchToGraphicsEditor, QK_RECORD_REF(qk_err_::_ecUnableToSwitchToGraphicsEditor)},
    {ecTimerNameRedefined, QK_RECORD_REF(qk_err_::_ecTimerNameRedefined)},
    {ecPanelNameRedefined, QK_RECORD_REF(qk_err_::_ecPanelNameRedefined)},
    {ecDBGenericError, QK_RECORD_REF(qk_err_::_ecDBGenericError)},
    {ecDBInternalError_InvalidBuffer, QK_RECORD_REF(qk_err_::_ecDBInternalError_InvalidBuffer)},
    {ecDBInternalError_InvalidSemantics, QK_RECORD_REF(qk_err_::_ecDBInternalError_InvalidSemantics)},
    {ecDBError_ConnectionLost, QK_RECORD_REF(qk_err_::_ecDBError_ConnectionLost)},
    {ecDBPrepareDataNothingToRead, QK_RECORD_REF(qk_err_::_ecDBPrepareDataNothingToRead)},
    {ecDBPrepareDataBadType, QK_RECORD_REF(qk_err_::_ecDBPrepareDataBadType)},
    {ecDBUnableToPerformRemoteCallInLocalSection, QK_RECORD_REF(qk_err_::_ecDBUnableToPerformRemoteCallInLocalSection)},
    {ecQueryMatchBadNumberOfInstruments, QK_RECORD_REF(qk_err_::_ecQueryMatchBadNumberOfInstruments)},
    {ecQueryMatchBadInstrumentName, QK_RECORD_REF(qk_err_::_ecQueryMatchBadInstrumentName)},
    {ecQueryInstrumentsError, QK_RECORD_REF(qk_err_::_ecQueryInstrumentsError)},
    {ecQueryMethodsError, QK_RECORD_REF(qk_err_::_ecQueryMethodsError)},
    {ecQueryMethodsBadStream, QK_RECORD_REF(qk_err_::_ecQueryMethodsBadStream)},
    {ecQueryMethodsMethodUnknown, QK_RECORD_REF(qk_err_::_ecQueryMethodsMethodUnknown)},
    {ecQueryMethodsBadInstrumentHandle, QK_RECORD_REF(qk_err_::_ecQueryMethodsBadInstrumentHandle)},
    {ecBadNumberOfParametersReceived, QK_RECORD_REF(qk_err_::_ecBadNumberOfParametersReceived)},
    {ecCallDiscardedByServer, QK_RECORD_REF(qk_err_::_ecCallDiscardedByServer)},
    {ecGenericInvokeFailure, QK_RECORD_REF(qk_err_::_ecGenericInvokeFailure)},
    {ecCallOutcomeUnknown, QK_RECORD_REF(qk_err_::_ecCallOutcomeUnknown)},
    {ecWriteOutcomeUnknown, QK_RECORD_REF(qk_err_::_ecWriteOutcomeUnknown)},
    {ecInternalRemapInstrument, QK_RECORD_REF(qk_err_::_ecInternalRemapInstrument)},
};

}  // namespace

// Finds the row by binary search and hands out the address of its reference, so the caller gets
// the text together with its length and copies nothing here. The result belongs to the constant
// table and must not be freed or changed. Null is the normal answer for a code without a row,
// including platform codes and 0, and has to be checked before use; GetErrorMessage is declared to
// give a numbered text for unknown own codes.
const TRecordRef* FindStatusText(qk::DWORD code) {
  // Gives the first row whose code is not less than the one sought, after at most eight
  // comparisons of codes for the 180 rows. The result is right only while the rows ascend: a row
  // out of place can be missed without any error. If a code stood in two rows, the first would be
  // found and the second never reached. The comparison takes the row first and the plain code
  // second, the order in which lower_bound passes them.
  auto it = std::lower_bound(std::begin(kCodeTexts), std::end(kCodeTexts), code,
                             [](const TCodeText& e, qk::DWORD c) { return e.Code < c; });
  // The end has to be tested first, because a code above the last row gives the end position,
  // which must not be read. The second test is needed because the search also stops at a
  // neighbour: with rows for 10 and 20, a search for 15 stops at 20, and without the comparison
  // the caller would receive the text of a different code.
  if (it == std::end(kCodeTexts) || it->Code != code) return nullptr;
  // Points into the table itself and not at a local copy, so the address remains valid after the
  // return, and repeated calls with the same code give the same pointer.
  return &it->Text;
}

}  // namespace qk_err
