// The texts of the server list box and the procedures editors
// (qk_di/editor_texts.h), as records of code page 1250.
#include "qk_di/editor_texts.h"

#include "qk_err/record.h"

namespace qk_di_ {

QK_RECORD(_Server, "Server");
QK_RECORD(_ServerName, "Jméno nebo IP adresa serveru");
QK_RECORD(_ModulePath, "Cesta k dováženému modulu");
QK_RECORD(_LoginName, "Přihlašovací jméno");
QK_RECORD(_Password, "Heslo");
QK_RECORD(_InteractiveLogin, "Interaktivní přihlašování");
QK_RECORD(_ServerList, "Seznam serverů");

QK_RECORD(_CommentDescription, "Libovolný komentář, poznámky apod.");

QK_RECORD(_Procedures, "Procedury");
QK_RECORD(_ProcedureExpected, "Očekáváno 'procedure'");
QK_RECORD(_CannotSaveProcedure, "Nelze uložit proceduru obsahující chyby!");
QK_RECORD(_CompileProcedure, "Přeložit proceduru");
QK_RECORD(_UserProcListTitle, "Seznam uživatelských procedur");
QK_RECORD(_EventProcListTitle, "Seznam událostních procedur");

}  // namespace qk_di_
