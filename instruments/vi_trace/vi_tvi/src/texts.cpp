// The trend viewer instrument's messages (vi_tvi/texts.h).
#include "vi_tvi/texts.h"

#include "qk_err/record.h"

namespace vi_tvi {

// Callers pass each record together with its own qk_err::High, so text and length stay matched
// when a message is reworded. The texts are Czech and reach the user unchanged.
QK_RECORD(_NoViewer, "DataView 'Trend' nebylo nalezeno! - Přístroj nelze používat!");
QK_RECORD(_NoItemName, "Není definováno jméno položky");
QK_RECORD(_BadItemName, "Chybné jméno položky");
QK_RECORD(_BadItemChar, "Chybné jméno položky - nepřípustný znak");
QK_RECORD(_NameUsed, "Jméno položky je již použito");
QK_RECORD(_BadRange, "Chybně zadaný rozsah");
QK_RECORD(_BadLength, "Chybná délka grafu");
QK_RECORD(_ParameterIgnored, "Parametr ignorován");

}  // namespace vi_tvi
