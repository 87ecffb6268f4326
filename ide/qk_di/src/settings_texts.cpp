// The texts of the application settings sheet (qk_di/settings_texts.h), as
// records of code page 1250.
#include "qk_di/settings_texts.h"

#include "qk_err/record.h"

namespace qk_di_ {

QK_RECORD(_ApplicationModeTitle, "Mód aplikace");
QK_RECORD(_DrivenByData, "Aplikace volně běžící v závislosti na změnách dat");
QK_RECORD(_HardRealTime, "Striktní dodržování reálného času");
QK_RECORD(_SuppressTaskSwitch, "Potlačit přepínání mezi aplikacemi");
QK_RECORD(_CoreTimingTitle, "Časování");
QK_RECORD(_ShowTimingInfo, "Zobrazit okno s informacemi o časování aplikace");
QK_RECORD(_ProcessPriority, "Nastavení priority procesu");
QK_RECORD(_KernelTimerResolution, "Četnost přerušování jádra systému");
QK_RECORD(_TimeErrorLimit, "Limit pro vyhodnocení skluzu [sec]");
QK_RECORD(_PaintTimeLimit, "Maximální zpoždění překreslování [sec]");
QK_RECORD(_InputTimeout, "Timeout pro vstupní kanály [sec]");
QK_RECORD(_OutputTimeout, "Timeout pro výstupní kanály [sec]");
QK_RECORD(_IndependentProcExec, "Nezávislý běh všech procedur");
QK_RECORD(_StartApplication, "Start a běh aplikace");
QK_RECORD(_SkipInitOutputs, "Zapisovat do výstupních kanálů při startu");
QK_RECORD(_OutputMode, "Zápisovat shodná data na výstupní kanály");
QK_RECORD(_StartupOptions, "Přístroje při startu aplikace mohou:");
QK_RECORD(_OutputAction, "Způsob zápisu na výstupy přístrojů při startu aplikace");
QK_RECORD(_BackupTitle, "Zálohování dat");
QK_RECORD(_BackupMethod, "Způsob zálohování dat");
QK_RECORD(_BackupPeriod, "Perioda zálohování [sec]");
QK_RECORD(_BackupFile, "Název zálohy dat");
QK_RECORD(_DatabaseTitle, "Databáze");
QK_RECORD(_SystemDSN, "Systémový DSN soubor");
QK_RECORD(_SystemUserName, "Přihlašovací jméno");
QK_RECORD(_SystemPassword, "Heslo přihlašovaného uživatele");
QK_RECORD(_CompactMDBOnStart, "Komprimovat MDB databázi před startem aplikace");
QK_RECORD(_ExprExceptionsTitle, "Vyhodnocování výjimek výrazů");
QK_RECORD(_DivideByZero, "Dělení nulou");
QK_RECORD(_Overflow, "Přetečení");
QK_RECORD(_IndexOutOfRange, "Index prvku pole mimo rozsah");
QK_RECORD(_StrToNumFailed, "Chyba při převodu řetězce na číslo");
QK_RECORD(_InvalidOperation, "Neplatná operace");
QK_RECORD(_3DTitle, "Parametry pro inicializaci 3D vykreslovacího stroje");
QK_RECORD(_Z_BufferDepth, "Hloubka Z bufferu");
QK_RECORD(_StencilBufferDepth, "Hloubka stencil bufferu");
QK_RECORD(_Slices, "Počet segmentů zakřivených objektů");
QK_RECORD(_DetailSlices, "Počet segmentů malých zakřivených objektů");
QK_RECORD(_LineSmooth, "Vyhlazování čar");
QK_RECORD(_ViewAngle, "Svislý zorný úhel perspektivní projekce scény");
QK_RECORD(_EyeDistanceFactor, "Koeficient pozorovací vzdálenosti čelní plochy prostoru scény");
QK_RECORD(_PrintBackgroundColor, "Barva pozadí scény při tisku a tvorbě bitmap pro http server");
QK_RECORD(_OriginalPrintBackgroundColor, "Ponechat původní barvy pozadí scény pro tisky a bitmapy");
QK_RECORD(_ShadowVolumeFrontCapPolygonOfs, "Posun polygonů čelního uzávěru tělesa objemu prostorových stínů");
QK_RECORD(_PlanarShadowPolygonOffset, "Posun polygonů plochých stínů od roviny dopadu stínů");
QK_RECORD(_PrintMethod, "Metoda tisku");
QK_RECORD(_RemoteAccessTitle, "Vzdálený přístup");
QK_RECORD(_RAScope, "Výchozí nastavení vývozu modulů a sekcí");
QK_RECORD(_RAModuleScope, "Vývoz modulu");
QK_RECORD(_RASectionScan, "Způsob vyhledávání vzdálených sekcí");
QK_RECORD(_RARecoverDelay, "Prodleva čekání na zotavení vzdálené sekce");
QK_RECORD(_RAPollingDelay, "Perioda vyhledávání vzdálených sekcí");
QK_RECORD(_RADefaultAccessPolicy, "Výchozí nastavení přístupu do vyvážených sekcí");
QK_RECORD(_RAClientAccess, "Výchozí nastavení přístupu klientů do vyvážených sekcí");
QK_RECORD(_DataViewSettings, "Nastavení DataView");
QK_RECORD(_DVReadOnly, "Zakázat úpravy v DataView");
QK_RECORD(_LogWindowTitle, "Okno zpráv");
QK_RECORD(_LogWindow, "Zobrazit systémové okno zpráv");
QK_RECORD(_LogWindowHistory, "Maximální počet zpráv v okně");
QK_RECORD(_LogWindowClear, "Smazat obsah okna zpráv při startu aplikace");
QK_RECORD(_IgnoreSameMessage, "Zapisovat stejné po sobě jdoucí zprávy");
QK_RECORD(_IgnoreTimeInterval, "Interval mezi zápisem stejných zpráv [sec]");
QK_RECORD(_LogFileSize, "Maximální velikost log souboru [KB]");
QK_RECORD(_LoginTitle, "Login");
QK_RECORD(_UseLogin, "Přihlašovat uživatele");
QK_RECORD(_StopACL, "Přístupová práva pro zastavení aplikace");
QK_RECORD(_ShowLoginWindow, "Zobrazit přihlašovací okno");
QK_RECORD(_ReceiversList, "Seznam objektů");
QK_RECORD(_Priority_Idle, "čekací (idle)");
QK_RECORD(_Priority_Normal, "normální (normal)");
QK_RECORD(_Priority_High, "vysoká (high)");
QK_RECORD(_KTR_Default, "výchozí");
QK_RECORD(_KTR_Low, "základní");
QK_RECORD(_KTR_Medium, "zvýšená");
QK_RECORD(_KTR_High, "vysoká");
QK_RECORD(_StartupOptions_CallProcedures, "volat procedury");
QK_RECORD(_StartupOptions_SendExceptions, "posílat výjimky přístrojům");
QK_RECORD(_OutputAction_Compatible, "kompatibilní s předchozími verzemi");
QK_RECORD(_OutputAction_Default, "výchozí");
QK_RECORD(_OutputAction_SetInit, "nastavit se podle výstupního datového elementu");
QK_RECORD(_OutputAction_SetNone, "nezapisovat");
QK_RECORD(_OutputAction_SetAll, "zapsat na všechny datové elementy");
QK_RECORD(_OutputAction_SetLocal, "zapsat jen na lokální datové elementy");
QK_RECORD(_OutputAction_SetRemote, "zapsat jen na vzdálené datové elementy");
QK_RECORD(_Backup_NoBackup, "nezálohovat");
QK_RECORD(_Backup_Periodic, "periodicky");
QK_RECORD(_Backup_OnDemand, "na požádání");
QK_RECORD(_SectionScan_Default, "výchozí");
QK_RECORD(_SectionScan_Always, "vždy");
QK_RECORD(_SectionScan_OnDemand, "na požádání");
QK_RECORD(_SectionScan_Never, "nikdy");
QK_RECORD(_AccessPolicy_Undefined, "nedefinováno");
QK_RECORD(_AccessPolicy_Deny, "zakázáno");
QK_RECORD(_AccessPolicy_Allow, "povoleno");
QK_RECORD(_pmScreenInPlace, "vyčtení dat z obrazovkového kontextu na původním místě");
QK_RECORD(_pmScreenOnTop, "vyčtení dat z obrazovkového kontextu na povrchu");
QK_RECORD(_pmBitmapKeepContext, "vykreslování do bitmapy při zachovaném obrazovkovém kontextu");
QK_RECORD(_pmBitmapRemoveContext, "vykreslování do bitmapy při zrušeném obrazovkovém kontextu");
QK_RECORD(_RAScope_Default, "výchozí");
QK_RECORD(_RAScope_Private, "nevyvážet");
QK_RECORD(_RAScope_SharedLocally, "vyvážet jen pro místní počítače");
QK_RECORD(_RAScope_SharedRemotely, "vyvážet pro všechny počítače");
QK_RECORD(_Parameter, "Parametr");
QK_RECORD(_Value, "Hodnota");
QK_RECORD(_Yes, "ano");
QK_RECORD(_No, "ne");
QK_RECORD(_Infinite, "nekonečný");
QK_RECORD(_Undefined, "nedefinován");
QK_RECORD(_OutputMode_Compatible, "kompatibilní s předchozími verzemi");
QK_RECORD(_InvalidAccessLevel, "Neplatný formát definice přístupových práv");
QK_RECORD(_SetDefaultValuesQuestion, "Opravdu chcete nastavit výchozí hodnoty?");
QK_RECORD(_SystemTitle, "Nastavení systémových parametrů");
QK_RECORD(_SystemComment, "Nastavením těchto parametrů (sekce 'settings') lze ovlivnit chování při startu a běhu aplikace");
QK_RECORD(_SystemMenu, "Systém");
QK_RECORD(_DefaultSettings, "Výchozí hodnoty");
QK_RECORD(_NotCompiled1, "Zdrojový text aplikace nebyl dosud kompletně přeložen.");
QK_RECORD(_NotCompiled2, "Doba překladu je závislá na velikosti aplikace.");
QK_RECORD(_NotCompiled3, "Chcete nyní přeložit aplikaci?");

const char* const SettingsRowTexts[kSettingsRows + 1] = {
    "",
    _ApplicationModeTitle,
    _DrivenByData,
    _HardRealTime,
    _SuppressTaskSwitch,
    _CoreTimingTitle,
    _ShowTimingInfo,
    _ProcessPriority,
    _KernelTimerResolution,
    _TimeErrorLimit,
    _PaintTimeLimit,
    _InputTimeout,
    _OutputTimeout,
    _IndependentProcExec,
    _StartApplication,
    _SkipInitOutputs,
    _OutputMode,
    _StartupOptions,
    _OutputAction,
    _BackupTitle,
    _BackupMethod,
    _BackupPeriod,
    _BackupFile,
    _DatabaseTitle,
    _SystemDSN,
    _SystemUserName,
    _SystemPassword,
    _CompactMDBOnStart,
    _ExprExceptionsTitle,
    _DivideByZero,
    _Overflow,
    _IndexOutOfRange,
    _StrToNumFailed,
    _InvalidOperation,
    _3DTitle,
    _Z_BufferDepth,
    _StencilBufferDepth,
    _Slices,
    _DetailSlices,
    _LineSmooth,
    _ViewAngle,
    _EyeDistanceFactor,
    _PrintBackgroundColor,
    _OriginalPrintBackgroundColor,
    _ShadowVolumeFrontCapPolygonOfs,
    _PlanarShadowPolygonOffset,
    _PrintMethod,
    _RemoteAccessTitle,
    _RAScope,
    _RAModuleScope,
    _RASectionScan,
    _RARecoverDelay,
    _RAPollingDelay,
    _RADefaultAccessPolicy,
    _RAClientAccess,
    _DataViewSettings,
    _DVReadOnly,
    _LogWindowTitle,
    _LogWindow,
    _LogWindowHistory,
    _LogWindowClear,
    _IgnoreSameMessage,
    _IgnoreTimeInterval,
    _LogFileSize,
    _LoginTitle,
    _UseLogin,
    _StopACL,
    _ShowLoginWindow,
    _ReceiversList,
};

}  // namespace qk_di_
