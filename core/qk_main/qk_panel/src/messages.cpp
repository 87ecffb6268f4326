// Texts of the panel.
#include "qk_panel/messages.h"

namespace qk_panel_ {

QK_RECORD(_Allowed_modes, "Přípustné módy jsou normal, window_less a off_screen");
QK_RECORD(_Minimize_only_in_window, "Toto má smysl pouze je-li panel v okně");
QK_RECORD(_Win_icon_ignored, ": parametr win_icon ignorován");
QK_RECORD(_Internal_const_bool, "panel internal error - ReadEquConstBoolExpr");
QK_RECORD(_Windowless_refuses_windows, "Vlastnící windowless panel nepovoluje registraci přístrojů s oknem");
QK_RECORD(_Windowless_refuses_3d, "Vlastnící windowless panel nepovoluje registraci 3D přístrojů");

// AttachDataView uses this text twice: for a file that does not exist, and for one the DataView
// fails to open without giving a text of its own.
QK_RECORD(_Bad_dataview_file, "Nesprávný DataView soubor");
// Reported for an id that is not registered and for a registered type whose DataView could not be
// created.
QK_RECORD(_Cannot_create_dataview, "Nelze vytvořit DataView požadovaného typu");
// Reported when no id was given and no registered type opens the file's extension.
QK_RECORD(_No_dataview_for_file, "Neexistuje DataView pracující s daným souborem");
QK_RECORD(_Palette_normal,
          "Normální panely vytvoří objekt okna systému Windows pro každý vložený přístroj. Přístroje se překreslují "
          "shora dolů a plocha přístrojů je při kreslení odřezána z plochy panelu.");
QK_RECORD(_Palette_window_less,
          "WindowLess panely nevytvoří objekt okna systému Windows pro každý vložený přístroj. Plocha panelu je "
          "překreslována zespoda nahoru a při překreslování může problikávat. WindowLess panely šetří prostředky "
          "Windows při použití velkého množství přístrojů.");
QK_RECORD(_Palette_off_screen,
          "OffScreen panely jsou také WindowLess, ale jejich překreslování se provádí mimo obrazovku. Překreslování "
          "OffScreen panelů neproblikává a jsou vhodné pro průhledné přístroje");
// Added as a warning, not an error: AttachDataView then returns before creating a DataView.
QK_RECORD(_No_image_view, "Prohlížeč obrázků (DataView .IMG) není nainstalován: panel zobrazí jen své pozadí");

}  // namespace qk_panel_
