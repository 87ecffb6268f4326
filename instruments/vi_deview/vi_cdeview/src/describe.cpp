// The title block's keys described to the inspector, in the section's
// order, with their hints and their "set" rules.
#include <cstring>

#include "qk/cp1250.h"
#include "qk_err/record.h"
#include "qk_vinst/instrument.h"
#include "vchart/defaults.h"
#include "vi_cdeview/form.h"
#include "vi_cdeview/section.h"
#include "vi_deviewdl/chart.h"

namespace vi_cdeview {

namespace {

// The order of the words gives the values of Position: left 0, right 1, center 2. kCentred has to
// follow any change here.
constexpr char kDescribedTitlePositions[] = "left;right;center";
constexpr DWORD kCentred = 2;

// One keyword and its hint (both CP1250).
struct TDescribedKey {
  // Both strings must be non-empty. The High methods return the index of the last character, 3 for
  // "font", and an empty string would wrap round to the largest DWORD.
  const char* word;
  const char* hint;
  DWORD WordHigh() const { return DWORD(std::strlen(word) - 1); }
  DWORD HintHigh() const { return DWORD(std::strlen(hint) - 1); }
};

}  // namespace

// Reports each key with its current value and whether it counts as set, meaning that it differs
// from its default. The small lambdas hold one such rule per value type, so the list below stays a
// plain sequence whose order is the order of description. Without an instrument or an enumerator
// nothing is described.
void DescribeTitleProperties(const vchart::TChartTitle& title, qk_vinst::CInstrument* in,
                             qk_desc::CPropertiesEnumerator* e) {
  if (in == nullptr || e == nullptr) return;
  const vgr::HFONT font = vchart::Defaults.Font;
  // A text counts as set when it is not empty.
  auto text = [&](const TDescribedKey& k, const char* value, DWORD high) {
    in->DescribeKeywordEquString(e, k.WordHigh(), k.word, k.HintHigh(), k.hint, value[0] != 0, high, value,
                                 qk_vinst::kLiteralConst);
  };
  // The caller supplies the set rule because the defaults differ: transparent and refresh_title
  // count as set when switched off, frame when switched on.
  auto flag = [&](const TDescribedKey& k, std::uint8_t value, bool set) {
    in->DescribeKeywordEquBoolean(e, k.WordHigh(), k.word, k.HintHigh(), k.hint, set, value != 0,
                                  qk_vinst::kLiteralConst);
  };
  // A font is set when its handle differs from the chart's default font, read once at the start of
  // the call.
  auto typeface = [&](const TDescribedKey& k, vgr::HFONT value) {
    in->DescribeKeywordEquFont(e, k.WordHigh(), k.word, k.HintHigh(), k.hint, value != font, value, false, true);
  };
  // No set flag is passed for a colour; the default goes along with the value instead.
  auto colour = [&](const TDescribedKey& k, vgr::TColor value, vgr::TColor fallback) {
    in->DescribeKeywordEquColor(e, k.WordHigh(), k.word, k.HintHigh(), k.hint, value, fallback);
  };
  if (ViewerForm().Form == TViewerFormKind::k3D) {
    // The 3D chart's title has no place, paper, frame or second line to set.
    flag({"refresh_title", "Povoluje aktualizaci titulku grafu při změně zobrazované skupiny."_cz}, title.RefreshTitle,
         title.RefreshTitle == 0);
    text({"text", "První řádek titulku"_cz}, title.Text, sizeof title.Text - 1);
    typeface({"font", "Font"}, title.Font);
    colour({"text_color", "Barva textu prvního řádku"_cz}, title.TextColor, vchart::Defaults.TextColor);
    typeface({"group_font", "Font názvu grupy"_cz}, title.GroupFont);
    colour({"group_text_color", "Barva textu názvu grupy"_cz}, title.GroupTextColor, vchart::Defaults.TextColor);
    return;
  }
  const TDescribedKey position{"position", "Horizontální umístění titulku"_cz};
  // The size counts the closing zero, so 2 is taken off to get the last index: 17 characters,
  // sizeof 18, result 16. This works only while the constant is an array, not a pointer.
  in->DescribeKeywordEquIdentifier(e, position.WordHigh(), position.word, position.HintHigh(), position.hint,
                                   title.Position != kCentred, title.Position, sizeof kDescribedTitlePositions - 2,
                                   kDescribedTitlePositions);
  flag({"transparent", "Průhledný titulek"_cz}, title.Transparent, title.Transparent == 0);
  flag({"refresh_title", "Povoluje aktualizaci titulku grafu při změně zobrazované skupiny."_cz}, title.RefreshTitle,
       title.RefreshTitle == 0);
  text({"text", "První řádek titulku"_cz}, title.Text, sizeof title.Text - 1);
  typeface({"font", "Font"}, title.Font);
  colour({"text_color", "Barva textu prvního řádku"_cz}, title.TextColor, vchart::Defaults.TextColor);
  text({"text_2", "Druhý řádek titulku"_cz}, title.Text2, sizeof title.Text2 - 1);
  typeface({"font_2", "Font druhého řádku"_cz}, title.Font2);
  colour({"text_color_2", "Barva textu druhého řádku"_cz}, title.TextColor2, vchart::Defaults.TextColor);
  typeface({"group_font", "Font názvu grupy"_cz}, title.GroupFont);
  colour({"group_text_color", "Barva textu názvu grupy"_cz}, title.GroupTextColor, vchart::Defaults.TextColor);
  colour({"paper_color", "Barva pozadí"_cz}, title.PaperColor, vchart::Defaults.PaperColor);
  flag({"frame", "Zobrazovat rámeček (pouze není-li transparent)"_cz}, title.Frame, title.Frame != 0);
  colour({"frame_color", "Barva rámečku"_cz}, title.FrameColor, vchart::Defaults.LineColor);
}

}  // namespace vi_cdeview
