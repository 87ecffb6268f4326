// The wizard library's texts (qk_wiz/texts.h), as records of code page
// 1250.
#include "qk_wiz/texts.h"

#include "qk_err/record.h"

namespace qk_wiz_ {

QK_RECORD(_Back, "<- Zpět");
QK_RECORD(_Next, "Další ->");
QK_RECORD(_Finish, "Dokončit");
QK_RECORD(_Close, "Zrušit");
QK_RECORD(_Title, "Průvodce systému Quorvik Lab");
QK_RECORD(_Abstract, "Volání abstraktní metody");
QK_RECORD(_Error, "Chyba");
QK_RECORD(_Warning, "Upozornění");
QK_RECORD(_Width, "Šířka:");
QK_RECORD(_Depth, "Výška:");
QK_RECORD(_Browse, "Procházet...");
QK_RECORD(_InternalError01, "Wizard-IDE internal error 01");
QK_RECORD(_FolderTitle, "Cílový adresář");
QK_RECORD(_FolderMissing, "Vybraný adresář neexistuje,\r\npřejete si jej vytvořit?");
QK_RECORD(_FolderFailed, "Zadaný adresář nelze vytvořit.");
QK_RECORD(_TOP_Timer, "Časovač nebo časový krok");
QK_RECORD(_TOP_TimerTitle,
          "Časovač může obsahovat přímo číselnou hodnotu udávající periodu časování v sekundách nebo jméno vlastníka "
          "v časovací struktuře.");
QK_RECORD(_TOP_Owner, "Vlastník přístroje");
QK_RECORD(_TOP_OwnerTitle,
          "Přístroj může být umístěn buď přímo na pozadí (background) nebo v panelu. Vyberete-li <none> bude přístroj "
          "neviditelný.");
QK_RECORD(_TOP_Position, "Pozice a rozměry");
QK_RECORD(_TOP_PositionTitle,
          "Pozice určuje umístění a rozměry přístroje. Umístění je relativní k vlastníkovi ve vizuální struktuře. "
          "Rozměry i pozice jsou uvedeny v obrazových bodech.");
QK_RECORD(_TOP_Target, "Zaměřovač");
QK_RECORD(_TOP_TargetText,
          "Zaměřovačem můžete vybrat časovač, vlastníka i umístění přístroje. Stiskněte levé tlačítko nad "
          "zaměřovačem, najeďte kurzorem myši nad požadovaný objekt nebo pozici a uvolněte tlačítko.");

}  // namespace qk_wiz_

namespace qk_wiz {

QK_RECORD(_GetWizardInfo, "GetWizardInfo");
QK_RECORD(_DoWizard, "DoWizard");
QK_RECORD(_GetDriverInfo, "GetDriverInfo");

}  // namespace qk_wiz
