// The data viewer's section reader: the section's own keys, the blocks of
// the chart description and their keyword tables.
#include "vi_cdeview/section.h"

#include <cstring>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_net/value.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vchtool/duration.h"
#include "vi_cdeview/form.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/groups.h"
#include "vi_dlg/names.h"
#include "vi_dlg/print.h"
#include "vi_dlg/readers.h"
#include "views/vtape.h"

namespace vi_cdeview {

namespace {

using vi_dlg::kNoConstant;

// The highest index of a word buffer, not its size: buffers are declared one longer, 256
// characters, to hold the closing zero.
constexpr DWORD kSectionWordHigh = 255;
// In these lists the place of a word is its stored value, so "table" is 1. Reordering or inserting
// words changes what existing descriptions mean.
constexpr char kViewerModes[] = "chart;table";
constexpr char kOrientations[] = "horizontal;vertical";
constexpr char kClusteredModes[] = "ext_avg;ext_mid;avg;mid";
constexpr char kTitlePositions[] = "left;right;center";
constexpr char kLegendPositions[] = "left;right;up;down";
constexpr char kTimeContentWords[] = "time;date;time_stamp";
// The order serves twice: for the content set and as the index into the chart's StatisticsRows.
// Words without a row must stay at the end.
constexpr char kStatisticsWords[] =
    "value;range;sum;average;minimum;maximum;span;dispersion;standard_deviation;average_deviation;"
    "relative_deviation";
constexpr char kChart3DTypes[] = "line;line_3d;block;cylinder;cone";
constexpr char kwEND_DATA_VIEWER[] = "end_data_viewer";
constexpr char kwTIME_STAMP[] = "time_stamp";
constexpr DWORD kInstrumentIdHigh = 79;
constexpr DWORD kTimeStampBit = vchart::kTimeContentStamp;
// The place of "right" in kLegendPositions; the two must change together.
constexpr DWORD kLegendRightDefault = 1;

const char* UnknownChartType() { return "Neznámý typ grafu."_cz; }
const char* ExpectedCommaOrSemicolon() { return "Očekávána , ;"_cz; }
// A data group without entries.
const char* EmptyGroup() { return "Prázdná skupina dat"_cz; }

// Looks the word up and stores its place, so "vertical" in "horizontal;vertical" gives 1. An
// unknown word leaves value untouched, which lets callers either preset a default or keep the
// present setting.
bool InTable(const char* names, const char* word, DWORD& value) {
  const INT i = vi_dlg::ListIndex(names, kSectionWordHigh, word);
  if (i >= 0) value = DWORD(i);
  return i >= 0;
}

// The context of one section read: the instrument, the chart and the
// message buffer.
struct TReader {
  qk_vinst::CInstrument* In;
  CDataViewerChart& Chart;
  // The highest index of Err, passed on to the readers as the limit for their messages.
  DWORD High;
  char* Err;

  // Answers false so that a caller can report and give up in one return statement.
  bool Fail(const char* text) {
    rtbase::StrAssign(High, Err, kSectionWordHigh, text);
    return false;
  }
  // The token is copied into a string first because a string_view need not end with a zero, which
  // the C string parameter requires.
  bool Coded(const char* code, const char* message, std::string_view token) {
    return vi_dlg::CodedError(High, Err, code, message, std::string(token).c_str());
  }
  bool Token(vtape::TToken& t) { return In->ReadToken(High, Err, t, false); }
  bool Semicolon() { return In->ReadSemicolon(High, Err); }

  // keyword = value ; entries.
  bool Bool(std::uint8_t& flag) {
    DWORD c = kNoConstant;
    return vi_dlg::ReadEquBoolean(In, High, Err, true, flag, c);
  }
  bool Card(DWORD& value, DWORD& constant) { return vi_dlg::ReadEquCardinal(In, High, Err, true, value, constant); }
  bool Card(DWORD& value) {
    DWORD c = kNoConstant;
    return Card(value, c);
  }
  bool Int(INT& value) {
    DWORD c = kNoConstant;
    return vi_dlg::ReadEquInteger(In, High, Err, true, value, c);
  }
  bool Real(double& value, INT& constant) {
    DWORD c = kNoConstant;
    const bool ok = vi_dlg::ReadEquReal(In, High, Err, true, value, c);
    // The constant is handed over only after a good read, so a failed one leaves the caller's
    // number as it was.
    if (ok) constant = INT(c);
    return ok;
  }
  // The array's size is taken from its type, so the length limit cannot drift from the buffer:
  // char[80] gives 79. A plain pointer does not compile here.
  template <std::size_t N>
  bool Text(char (&text)[N]) {
    DWORD c = kNoConstant;
    return vi_dlg::ReadEquString(In, High, Err, true, DWORD(N - 1), text, c);
  }
  bool Word(char (&word)[kSectionWordHigh + 1]) {
    return vi_dlg::ReadEquIdentifier(In, High, Err, kSectionWordHigh, word);
  }
  bool Colour(vgr::TColor& colour) {
    // The value travels through a DWORD because the reader takes a reference to that type. It
    // starts as the present colour and is written back whether or not the read succeeded.
    DWORD c = colour;
    const bool ok = In->ReadEquColor(High, Err, c);
    colour = c;
    return ok;
  }
  bool Font(vgr::HFONT& field) {
    vgr::TFontInfoEx info;
    void* font = nullptr;
    if (!In->ReadEquFont(High, Err, info, font)) return false;
    // The new handle is put into the field through the chart's font store rather than assigned
    // directly. A failed read returns before this, so the field keeps its font.
    Chart.Fonts.Take(field, static_cast<vgr::HFONT>(font));
    return true;
  }
  bool Set(DWORD& bits, const char* names) {
    // The names are passed with their highest index: "time;date;time_stamp" has 20 characters and
    // gives 19. The list must not be empty, as the subtraction would then wrap around.
    return In->ReadEquBitset(High, Err, bits, DWORD(std::strlen(names) - 1), names);
  }
  bool BlockStart() { return In->ReadBlockStart(High, Err); }
};

// The answer of a block's key reader.
enum class TKey { Read, Failed, Unknown };

TKey Of(bool ok) { return ok ? TKey::Read : TKey::Failed; }

// The loop of a block: keys until the end keyword and ";". The text's end
// ends the block as read unless failAtEnd; an unknown key is handed to
// unknown (which passes over it or fails).
template <class K, class U>
bool Block(TReader& r, std::string_view end, bool failAtEnd, K key, U unknown) {
  for (;;) {
    vtape::TToken t;
    // With failAtEnd false, as the blocks below pass it, a description that breaks off inside a
    // block still counts as read.
    if (!r.Token(t)) return !failAtEnd;
    // The token carries a length, so its text is copied by that length before it is compared or
    // used as a C string.
    const std::string word(t.Text, t.Length);
    // The end word is tested before the key reader is asked, so a key reader need not know it.
    if (word == end) return r.Semicolon();
    switch (key(t, word)) {
      case TKey::Read: break;
      case TKey::Failed: return false;
      case TKey::Unknown:
        if (!unknown(t, word)) return false;
        break;
    }
  }
}

auto PassOver() {
  // Only the one token is dropped. For an unknown "foo = 5;" the loop comes round four times, for
  // the word, the sign, the number and the semicolon.
  return [](const vtape::TToken&, const std::string&) { return true; };
}

auto Refuse(TReader& r, const char* code, const char* message) {
  // The reader is captured by reference and the texts as pointers, so they must outlive the Block
  // call. The offending word goes into the message.
  return [&r, code, message](const vtape::TToken&, const std::string& word) { return r.Coded(code, message, word); };
}

// Builds the closing keyword from the opening one, so "grid" is closed by "end_grid". A new block
// needs no end keyword of its own.
std::string EndOf(const std::string& word) { return "end_" + word; }

// --- Blocks ---------------------------------------------------------------------------

bool ReadTitleBlock(TReader& r, const std::string& end) {
  vchart::TChartTitle& title = r.Chart.Title;
  return Block(
      r, end, false,
      [&](const vtape::TToken&, const std::string& w) {
        char word[kSectionWordHigh + 1] = {};
        if (w == "position") {
          if (!r.Word(word)) return TKey::Failed;
          // Stricter than the legend: an unknown position fails the description.
          // TextToTitlePosition leaves the position unchanged in that case.
          if (TextToTitlePosition(word, title.Position)) return TKey::Read;
          r.Coded("", qk_err_::_Unknown_keyword, word);
          return TKey::Failed;
        }
        if (w == "transparent") return Of(r.Bool(title.Transparent));
        if (w == "refresh_title") return Of(r.Bool(title.RefreshTitle));
        if (w == "text") return Of(r.Text(title.Text));
        if (w == "text_2") return Of(r.Text(title.Text2));
        if (w == "font") return Of(r.Font(title.Font));
        if (w == "font_2") return Of(r.Font(title.Font2));
        if (w == "group_font") return Of(r.Font(title.GroupFont));
        if (w == "text_color") return Of(r.Colour(title.TextColor));
        if (w == "text_color_2") return Of(r.Colour(title.TextColor2));
        if (w == "group_text_color") return Of(r.Colour(title.GroupTextColor));
        if (w == "paper_color") return Of(r.Colour(title.PaperColor));
        if (w == "frame") return Of(r.Bool(title.Frame));
        if (w == "frame_color") return Of(r.Colour(title.FrameColor));
        return TKey::Unknown;
      },
      PassOver());
}

bool ReadGridBlock(TReader& r, const std::string& end) {
  vchart::TChartGrid& grid = r.Chart.Grid;
  return Block(
      r, end, false,
      [&](const vtape::TToken&, const std::string& w) {
        char word[kSectionWordHigh + 1] = {};
        DWORD style = 0;
        // The 3D viewer's grid lines have no style and are not drawn on
        // top: those words are passed over there.
        const bool lined = ViewerForm().Form != TViewerFormKind::k3D;
        if (w == "grid_on_top" && lined) return Of(r.Bool(grid.GridOnTop));
        if (w == "minor_grid") return Of(r.Bool(grid.MinorGrid));
        if (lined && (w == "line_style" || w == "major_line_style" || w == "minor_line_style")) {
          if (!r.Word(word)) return TKey::Failed;
          vi_dlg::TextToLineStyle(kSectionWordHigh, word, style);
          // The two negative tests let "line_style" pass both and set both styles, while
          // "major_line_style" and "minor_line_style" each pass only their own.
          if (w != "minor_line_style") grid.MajorLineStyle = style;
          if (w != "major_line_style") grid.MinorLineStyle = style;
          return TKey::Read;
        }
        if (w == "grid_color") {
          if (!r.Colour(grid.GridColor)) return TKey::Failed;
          // The description has no separate key for the minor lines in this block, so they follow
          // the grid colour.
          grid.MinorGridColor = grid.GridColor;
          return TKey::Read;
        }
        return TKey::Unknown;
      },
      PassOver());
}

bool ReadTimeAxisBlock(TReader& r, const std::string& end) {
  vchart::CTimeAxis& ta = r.Chart.TimeAxis;
  return Block(
      r, end, false,
      [&](const vtape::TToken&, const std::string& w) {
        char word[kSectionWordHigh + 1] = {};
        bool ok = true;
        if (w == "content") {
          ok = r.Set(ta.Content, kTimeContentWords);
        } else if (w == "grid_count") {
          ok = r.Int(ta.GridCount);
        } else if (w == "time_interval") {
          char text[kSectionWordHigh + 1] = {};
          double seconds = 0;
          ok = r.Text(text);
          // A text that is no duration, or one not above zero, keeps the present interval without
          // failing. Only a fault in reading the text itself counts as an error.
          if (ok && vchtool::ParseDurationSec(text, seconds) && seconds > 0) ta.Interval = seconds;
        } else if (w == "date_mask") {
          ok = r.Text(ta.DateMask);
        } else if (w == "time_mask") {
          ok = r.Text(ta.TimeMask);
        } else if (w == "label") {
          ok = r.Text(ta.Label);
        } else if (w == "units") {
          ok = r.Text(ta.Units);
        } else if (w == "position") {
          ok = r.Word(word);
          // The table's answer is ignored on purpose of the flow here: an unknown word stores 0
          // and reading goes on.
          if (ok) TextToTimeAxisPosition(word, ta.Position);
        } else if (w == "begin_axis") {
          ok = r.Word(word);
          if (ok) TextToAxisPosition(word, ta.Begin);
        } else {
          return TKey::Unknown;
        }
        // A faulty value names the key.
        if (!ok) r.Coded("E007: ", qk_err_::_Expected_identifier, w);
        return Of(ok);
      },
      Refuse(r, "E007: ", qk_err_::_Expected_identifier));
}

// Keeps its own loop instead of using Block because the axis under construction must be freed on
// each way out that fails. Unlike Block as used here, it also fails when the text ends inside the
// element.
bool ReadAxisElementBlock(TReader& r, const std::string& end, vchart::CAxisList& list) {
  vi_deviewdl::CViewerAxis* axis = nullptr;
  // Deleting a null pointer does nothing, so this may run before the first key has created the
  // axis.
  auto release = [&] {
    delete axis;
    axis = nullptr;
  };
  for (;;) {
    vtape::TToken t;
    if (!r.Token(t)) {
      release();
      return false;
    }
    const std::string w(t.Text, t.Length);
    if (t.Kind != vtape::tkIdentifier) {
      release();
      return r.Coded("E008: ", qk_err_::_Expected_identifier, w);
    }
    if (w == end) {
      if (!r.Semicolon()) {
        release();
        return false;
      }
      // From here the list holds the axis, and this function must not free it. The semicolon is
      // read first, so an element with a faulty end is not appended.
      if (axis != nullptr) list.Append(axis);
      return true;
    }
    // Created at the first key rather than at the start, so an element with no keys adds no axis
    // to the list.
    if (axis == nullptr) axis = new vi_deviewdl::CViewerAxis;
    bool ok = true;
    char word[kSectionWordHigh + 1] = {};
    // The numeric keys also keep their constant numbers. Slots 0 to 3 of RangeConstants belong to
    // range_from, range_to, low_limit and high_limit; slots 0 and 1 of IncrementConstants to
    // major_incr and minor_incr.
    if (w == "name") ok = r.Text(axis->Name);
    else if (w == "visible") ok = r.Bool(axis->Visible);
    else if (w == "label") ok = r.Text(axis->Label);
    else if (w == "units") ok = r.Text(axis->Units);
    else if (w == "scale_type") {
      ok = r.Word(word);
      if (ok) TextToScaleType(word, axis->ScaleType);
    } else if (w == "range_from") ok = r.Real(axis->RangeFrom, axis->RangeConstants[0]);
    else if (w == "range_to") ok = r.Real(axis->RangeTo, axis->RangeConstants[1]);
    else if (w == "low_limit") ok = r.Real(axis->LowLimit, axis->RangeConstants[2]);
    else if (w == "high_limit") ok = r.Real(axis->HighLimit, axis->RangeConstants[3]);
    else if (w == "major_incr") ok = r.Real(axis->MajorIncrement, axis->IncrementConstants[0]);
    else if (w == "minor_incr") ok = r.Real(axis->MinorIncrement, axis->IncrementConstants[1]);
    else if (w == "dec_places") {
      // The field is signed but the reader wants a DWORD, so the value goes through a local. Field
      // and constant change together, and only after a good read.
      DWORD d = DWORD(axis->Decimals), c = kNoConstant;
      ok = r.Card(d, c);
      if (ok) {
        axis->Decimals = INT(d);
        axis->DecimalsConstant = INT(c);
      }
    } else {
      r.Fail(qk_err_::_Unknown_identifier);
      ok = false;
    }
    // The common exit for a key that failed; the message has already been written by then.
    if (!ok) {
      release();
      return false;
    }
  }
}

bool ReadYAxesBlock(TReader& r, const std::string& end) {
  return Block(
      r, end, false,
      [&](const vtape::TToken&, const std::string& w) {
        if (w == "position") {
          char word[kSectionWordHigh + 1] = {};
          if (!r.Word(word)) return TKey::Failed;
          // An unknown word stores 0, the same as "left" or "up", and does not fail the block.
          TextToAxisPosition(word, r.Chart.AxisStyle.Position);
          return TKey::Read;
        }
        if (w == "axis_element")
          return Of(r.BlockStart() && ReadAxisElementBlock(r, EndOf(w), *r.Chart.Axes));
        return TKey::Unknown;
      },
      Refuse(r, "E016: ", qk_err_::_Expected_identifier));
}

bool ReadLegendBlock(TReader& r, const std::string& end) {
  vchart::TChartLegend& legend = r.Chart.Legend;
  return Block(
      r, end, false,
      [&](const vtape::TToken&, const std::string& w) {
        if (w == "position") {
          char word[kSectionWordHigh + 1] = {};
          if (!r.Word(word)) return TKey::Failed;
          // An unknown word selects "right", the default that TextToLegendPosition sets before it
          // looks.
          TextToLegendPosition(word, legend.Position);
          return TKey::Read;
        }
        if (w == "font") return Of(r.Font(legend.Font));
        if (w == "text_color") return Of(r.Colour(legend.TextColor));
        if (w == "paper_color") return Of(r.Colour(legend.PaperColor));
        return TKey::Unknown;
      },
      Refuse(r, "E006: ", qk_err_::_Expected_identifier));
}

bool ReadValuesBlock(TReader& r, const std::string& end) {
  vchart::TValuesWindow& values = r.Chart.ValuesWindow;
  return Block(
      r, end, false,
      [&](const vtape::TToken&, const std::string& w) {
        if (w == "dec_places") {
          // Read through a local because the field is signed; it starts from the present count and
          // is stored only when the read succeeds.
          DWORD d = DWORD(values.Decimals);
          if (!r.Card(d)) return TKey::Failed;
          values.Decimals = INT(d);
          return TKey::Read;
        }
        if (w == "date_mask") return Of(r.Text(values.DateMask));
        if (w == "time_mask") return Of(r.Text(values.TimeMask));
        if (w == "font") return Of(r.Font(values.Font));
        if (w == "text_color") return Of(r.Colour(values.TextColor));
        if (w == "paper_color") return Of(r.Colour(values.PaperColor));
        if (w == "frame_color") return Of(r.Colour(values.FrameColor));
        return TKey::Unknown;
      },
      Refuse(r, "E015: ", qk_err_::_Expected_identifier));
}

bool ReadChartDescriptionBlock(TReader& r, const std::string& end) {
  CDataViewerChart& c = r.Chart;
  return Block(
      r, end, false,
      [&](const vtape::TToken&, const std::string& w) {
        char word[kSectionWordHigh + 1] = {};
        if (w == "orientation" || w == "axes_arrange") {
          if (!r.Word(word)) return TKey::Failed;
          // The conditional yields a reference to one of the two fields, so a single call serves
          // both keys. An unknown word stores 0, "horizontal".
          TextToOrientation(word, w == "orientation" ? c.Options.Orientation : c.AxisStyle.Arrange);
          return TKey::Read;
        }
        if (w == "chart_type") {
          if (!r.Word(word)) return TKey::Failed;
          INT type = -1;
          // The set of chart types depends on the form. A form without a table refuses each
          // chart_type, just as an unknown word is refused.
          const auto table = ViewerForm().TextToChartType;
          if (table == nullptr || !table(kSectionWordHigh, word, type)) {
            r.Fail(UnknownChartType());
            return TKey::Failed;
          }
          c.Options.ChartType = DWORD(type);
          return TKey::Read;
        }
        if (w == "clustered_values") {
          if (!r.Word(word)) return TKey::Failed;
          // An unknown word keeps the mode set before, since this table function presets nothing.
          TextToClusteredValues(word, c.Options.ClusteredValues);
          return TKey::Read;
        }
        if (w == "sloping_chart") return Of(r.Bool(c.slopingChart));
        if (w == "axes_ratio") return Of(r.Card(c.AxesRatio));
        // Stored twice: the time axis is drawn like the Y axes.
        if (w == "font" || w == "label_font") {
          // Only the Y axes' field goes through the font store. The time axis then receives a copy
          // of the same handle, so both fields name one font.
          vgr::HFONT& field = w == "font" ? c.AxisStyle.ValueFont : c.AxisStyle.LabelFont;
          if (!r.Font(field)) return TKey::Failed;
          (w == "font" ? c.TimeAxis.ValueFont : c.TimeAxis.LabelFont) = field;
          return TKey::Read;
        }
        if (w == "text_color" || w == "label_color") {
          vgr::TColor& field = w == "text_color" ? c.AxisStyle.TextColor : c.AxisStyle.LabelColor;
          if (!r.Colour(field)) return TKey::Failed;
          (w == "text_color" ? c.TimeAxis.TextColor : c.TimeAxis.LabelColor) = field;
          return TKey::Read;
        }
        if (w == "paper_color") return Of(r.Colour(c.Options.PaperColor));
        // Worked out once here because the keys left to test are blocks; each needs its end word.
        const std::string blockEnd = EndOf(w);
        if (w == "grid") return Of(r.BlockStart() && ReadGridBlock(r, blockEnd));
        if (w == "time_axis") return Of(r.BlockStart() && ReadTimeAxisBlock(r, blockEnd));
        if (w == "y_axes") return Of(r.BlockStart() && ReadYAxesBlock(r, blockEnd));
        // Axes may stand directly in the description as well as inside y_axes. Both ways append to
        // the same list, in the order they are read.
        if (w == "axis_element") return Of(r.BlockStart() && ReadAxisElementBlock(r, blockEnd, *c.Axes));
        if (w == "legend") return Of(r.BlockStart() && ReadLegendBlock(r, blockEnd));
        if (w == "values") return Of(r.BlockStart() && ReadValuesBlock(r, blockEnd));
        return TKey::Unknown;
      },
      Refuse(r, "E004: ", qk_err_::_Unknown_identifier));
}

bool ReadTableDescriptionBlock(TReader& r, const std::string& end) {
  TTableDescription& table = r.Chart.Table;
  return Block(
      r, end, false,
      [&](const vtape::TToken&, const std::string& w) {
        // The table keeps its decimals unsigned, so no local is needed here as it is for the
        // values window.
        if (w == "dec_places") return Of(r.Card(table.Decimals));
        if (w == "date_mask") return Of(r.Text(table.DateMask));
        if (w == "time_mask") return Of(r.Text(table.TimeMask));
        if (w == "font") return Of(r.Font(table.Font));
        if (w == "paper_color") return Of(r.Colour(table.PaperColor));
        if (w == "text_color") return Of(r.Colour(table.TextColor));
        return TKey::Unknown;
      },
      Refuse(r, "E005: ", qk_err_::_Expected_identifier));
}

// "=" title "," length "," decimals ";" of one statistics row (null: a
// word without a row, read and dropped).
bool ReadStatisticsColumn(TReader& r, TStatisticsRow* row) {
  // A word without a row still has its columns parsed, into this local, so that its syntax is
  // checked and the reader stands after the semicolon.
  TStatisticsRow scratch;
  TStatisticsRow& into = row != nullptr ? *row : scratch;
  DWORD c = kNoConstant;
  // The parts are read in their written order and the first fault ends the chain. Parts read
  // before a fault stay in the row.
  return r.In->ReadEqu(r.High, r.Err) &&
         r.In->ReadString(r.High, r.Err, true, sizeof into.Title - 1, into.Title, c) && r.In->ReadComma(r.High, r.Err) &&
         r.In->ReadCardinal(r.High, r.Err, true, into.Length, c) && r.In->ReadComma(r.High, r.Err) &&
         r.In->ReadCardinal(r.High, r.Err, true, into.Precision, c) && r.Semicolon();
}

bool ReadStatisticsHeadBlock(TReader& r, const std::string& end) {
  TStatisticsWindow& s = r.Chart.Statistics;
  return Block(
      r, end, false,
      [&](const vtape::TToken&, const std::string& w) {
        if (w == "font") return Of(r.Font(s.HeadFont));
        if (w == "text_color") return Of(r.Colour(s.HeadTextColor));
        if (w == "paper_color") return Of(r.Colour(s.HeadPaperColor));
        return TKey::Unknown;
      },
      Refuse(r, "E003: ", qk_err_::_Expected_identifier));
}

bool ReadStatisticsBlock(TReader& r, const std::string& end) {
  TStatisticsWindow& s = r.Chart.Statistics;
  return Block(
      r, end, false,
      [&](const vtape::TToken&, const std::string& w) {
        if (w == "position")
          return Of(r.In->ReadEquXYWD(r.High, r.Err, s.Position.x, s.Position.y, s.Position.width, s.Position.height));
        if (w == "content") return Of(r.Set(s.Content, kStatisticsWords));
        if (w == "font") return Of(r.Font(s.Font));
        if (w == "text_color") return Of(r.Colour(s.TextColor));
        if (w == "paper_color") return Of(r.Colour(s.PaperColor));
        if (w == "head") return Of(r.BlockStart() && ReadStatisticsHeadBlock(r, EndOf(w)));
        // Words that are not keys of the block are looked up as row names: "sum" has place 2 and
        // fills StatisticsRows[2].
        const INT i = vi_dlg::ListIndex(kStatisticsWords, kSectionWordHigh, w.c_str());
        if (i < 0) return TKey::Unknown;
        // The two deviations have no row: read and dropped.
        return Of(ReadStatisticsColumn(r, i < INT(kStatisticsRows) ? &r.Chart.StatisticsRows[i] : nullptr));
      },
      Refuse(r, "E002: ", qk_err_::_Expected_identifier));
}

// colors and blink_colors: identifiers only, fail at the text's end.
template <class K>
bool ReadColourBlock(TReader& r, const std::string& end, K key) {
  for (;;) {
    vtape::TToken t;
    if (!r.Token(t)) return false;
    const std::string w(t.Text, t.Length);
    // Stricter than Block: a token that is no identifier fails at once instead of being offered to
    // the key reader.
    if (t.Kind != vtape::tkIdentifier) return r.Fail(qk_err_::_Expected_identifier);
    if (w == end) return r.Semicolon();
    // The key function answers with the address of the field to fill, or null for a word the block
    // does not know.
    vgr::TColor* field = key(w);
    if (field == nullptr) return r.Fail(qk_err_::_Unknown_keyword);
    if (!r.Colour(*field)) return false;
  }
}

// --- The section --------------------------------------------------------------------

bool ReadSectionKey(TReader& r, const std::string& w) {
  // One key per call, with its value or its whole block. False ends the reading of the section, so
  // the branches differ mainly in whether an unknown word is an error or falls back to a default.
  CDataViewerChart& c = r.Chart;
  char word[kSectionWordHigh + 1] = {};
  if (w == "blink") {
    // The key may come again, or the chart may be read a second time; the earlier expression is
    // released before its pointer is filled anew.
    if (c.BlinkCondition != nullptr) r.In->FreeExpression(c.BlinkCondition);
    return r.In->ReadEquExpression(r.High, r.Err, c.BlinkCondition, qk_def::vtBoolean);
  }
  if (w == "blink_rate") return r.In->ReadEquBlinkRate(r.High, r.Err, c.BlinkRate);
  if (w == "viewer_mode") {
    if (!r.Word(word)) return false;
    TextToViewerMode(word, c.ViewMode);
    return true;
  }
  if (w == "time_zone") {
    if (!r.Word(word)) return false;
    vi_dlg::TextToTimeZone(kSectionWordHigh, word, c.TimeZone);
    return true;
  }
  if (w == "instrument_handle") {
    // The value is parsed so that the entry's syntax holds and the reader moves past it, then
    // dropped. The next key is treated the same way.
    DWORD ignored = 0;
    return r.Card(ignored);
  }
  if (w == "instrument_id") {
    char ignored[kInstrumentIdHigh + 1] = {};
    return r.Text(ignored);
  }
  if (w == "user_rights") {
    if (!r.Word(word)) return false;
    // An unknown word is an error here, unlike the viewer mode and time zone above, which read on.
    if (vi_dlg::TextToUserRights(kSectionWordHigh, word, c.UserRights)) return true;
    return r.Coded("E011: ", qk_err_::_Unknown_keyword, word);
  }
  if (w == "refresh_title") return r.Bool(c.Title.RefreshTitle);
  if (w == "background_color") return r.Colour(c.Options.BackgroundColor);
  if (w == "background_blink_color") return r.Colour(c.Options.BlinkColor);
  if (w == "history") return r.Card(c.HistoryLength);
  if (w == "content") return ReadContentSet(r.In, c, c.Content, r.High, r.Err);
  // The permitted words come from the form in use, so the same word may be accepted by one form
  // and refused by another.
  if (w == "tool_content") return r.Set(c.ToolContent, ViewerForm().ToolContent);
  if (w == "active_group") {
    if (!r.Text(c.ActiveGroupName)) return false;
    c.ResolveActiveGroup();
    return true;
  }
  const std::string end = EndOf(w);
  if (w == "title") return r.BlockStart() && ReadTitleBlock(r, end);
  if (w == "chart_description") return r.BlockStart() && ReadChartDescriptionBlock(r, end);
  if (w == "table_description") return r.BlockStart() && ReadTableDescriptionBlock(r, end);
  if (w == "statistics") return r.BlockStart() && ReadStatisticsBlock(r, end);
  if (w == "print_setup")
    return r.BlockStart() && vi_dlg::ReadPrintSetupBlock(r.In, end.c_str(), c.PrintSetup, c.Fonts, r.High, r.Err);
  if (w == "mask_element") return r.BlockStart() && vi_dlg::ReadMaskElementBlock(r.In, end.c_str(), c.Masks, r.High, r.Err);
  if (w == "data_group") {
    // The group belongs to this function until Append; the failing branch below has to delete it.
    auto* group = new vi_dlg::CViewerGroup;
    const bool ok = r.BlockStart() && vi_dlg::ReadDataGroupBlock(r.In, end.c_str(), *group, r.High, r.Err);
    // An empty group fails the description.
    if (!ok || group->Items == nullptr || group->Items->IsEmpty()) {
      // A message is added only if the block itself read well, otherwise the reader's own message
      // would be lost. The name is used before the group is deleted.
      if (ok) r.Coded("", EmptyGroup(), group->Name);
      delete group;
      return false;
    }
    c.Groups->Append(group);
    return true;
  }
  if (w == "colors")
    return r.BlockStart() && ReadColourBlock(r, end, [&](const std::string& k) -> vgr::TColor* {
             if (k == "background_color") return &c.Options.BackgroundColor;
             if (k == "low_limit_color") return &c.Grid.LowLimitColor;
             if (k == "high_limit_color") return &c.Grid.HighLimitColor;
             if (k == "grid_color") return &c.Grid.GridColor;
             return nullptr;
           });
  if (w == "blink_colors")
    return r.BlockStart() && ReadColourBlock(r, end, [&](const std::string& k) -> vgr::TColor* {
             return k == "background_blink_color" ? &c.Options.BlinkColor : nullptr;
           });
  // The form's own keywords come last, so they cannot replace a key handled above. A form that
  // claims a word but has no reader for it fails the section.
  const TViewerForm& form = ViewerForm();
  if (form.IsExtraKeyword != nullptr && form.IsExtraKeyword(r.In, DWORD(w.size() - 1), w.c_str()))
    return form.ReadExtraKeyword != nullptr && form.ReadExtraKeyword(r.In, c, w.c_str(), r.High, r.Err);
  return r.Coded("E011: ", qk_err_::_Unknown_keyword, w);
}

}  // namespace

// --- Keyword tables ------------------------------------------------------------------------

bool TextToViewerMode(const char* word, DWORD& mode) {
  // The preset makes an unknown word mean "chart"; the answer still tells the caller that the word
  // was not found.
  mode = 0;
  return InTable(kViewerModes, word, mode);
}

bool TextToOrientation(const char* word, DWORD& orientation) {
  orientation = 0;
  return InTable(kOrientations, word, orientation);
}

// Without a preset, an unknown word leaves the mode as it was.
bool TextToClusteredValues(const char* word, DWORD& mode) { return InTable(kClusteredModes, word, mode); }

bool TextToTitlePosition(const char* word, DWORD& position) { return InTable(kTitlePositions, word, position); }

bool TextToLegendPosition(const char* word, DWORD& position) {
  // Set before the lookup, so the position is defined even when the answer is false.
  position = kLegendRightDefault;
  return InTable(kLegendPositions, word, position);
}

bool TextToAxisPosition(const char* word, DWORD& position) {
  const std::string_view w(word);
  // Value 1 stands for "right" and "down". "left", "up" and unknown words give 0; only the answer
  // tells an unknown word from the first two.
  position = w == "right" || w == "down" ? 1 : 0;
  return w == "left" || w == "right" || w == "up" || w == "down";
}

bool TextToTimeAxisPosition(const char* word, DWORD& position) {
  const std::string_view w(word);
  // Differs from TextToAxisPosition in the vertical words: "up" gives 1 here and 0 there, so the
  // two functions cannot be merged.
  position = w == "right" || w == "up" ? 1 : 0;
  return w == "left" || w == "right" || w == "up" || w == "down";
}

bool TextToScaleType(const char* word, INT& type) {
  // Any word but "log" means a linear scale, and the answer is true in both cases, so a scale type
  // cannot fail a description.
  type = std::string_view(word) == "log" ? vchart::kScaleLog : vchart::kScaleLinear;
  return true;
}

bool TextToChart3DType(DWORD high, const char* word, INT& type) {
  // An unknown word stores the lookup's negative answer in type, so the caller must check the
  // result before using it.
  type = vi_dlg::ListIndex(kChart3DTypes, high, word);
  return type >= 0;
}

bool Chart3DTypeToText(DWORD type, DWORD high, char* word) {
  // A number outside the list writes the first word, "line", so the caller has a usable word even
  // when the answer is false.
  if (vi_dlg::ListWord(kChart3DTypes, type, high, word)) return true;
  vi_dlg::ListWord(kChart3DTypes, 0, high, word);
  return false;
}

// --- Readers -------------------------------------------------------------------------------

bool ReadContentSet(qk_vinst::CInstrument* in, CDataViewerChart& chart, DWORD& set, DWORD errHigh, char* err) {
  // Reads "= word, word;" with each word setting the bit of its place in the form's list, so
  // places 0 and 3 give 1 + 8 = 9. Faults leave through RecoverToSemicolon, whose answer becomes
  // the result; bits set before the fault remain.
  set = 0;
  const char* names = ViewerForm().Content;
  if (!in->ReadEqu(errHigh, err)) return in->RecoverToSemicolon(errHigh, err);
  for (;;) {
    vtape::TToken t;
    if (!in->ReadToken(errHigh, err, t, false)) return in->RecoverToSemicolon(errHigh, err);
    // At least one word is required: in "= ;" the semicolon arrives here as the wrong kind of
    // token. A comma directly before the semicolon fails the same way.
    if (t.Kind != vtape::tkIdentifier) {
      rtbase::StrAssign(errHigh, err, kSectionWordHigh, qk_err_::_Expected_identifier);
      return in->RecoverToSemicolon(errHigh, err);
    }
    const std::string word(t.Text, t.Length);
    if (word == kwTIME_STAMP) {
      // This word does not enter the set. It raises a flag that ReadViewerSection turns into a bit
      // of the time axis content.
      chart.timeStampFlag = 1;
    } else {
      const INT bit = vi_dlg::ListIndex(names, kSectionWordHigh, word.c_str());
      if (bit < 0) {
        rtbase::StrAssign(errHigh, err, kSectionWordHigh, qk_err_::_Unknown_keyword);
        return in->RecoverToSemicolon(errHigh, err);
      }
      // Shifting a 32-bit value by 32 or more is undefined, so a word placed that far down the
      // list is accepted without a bit.
      if (bit < 32) set |= 1u << bit;
    }
    if (!in->ReadToken(errHigh, err, t, false)) return in->RecoverToSemicolon(errHigh, err);
    if (t.Kind == vtape::tkSemicolon) return true;
    if (t.Kind != vtape::tkComma) {
      rtbase::StrAssign(errHigh, err, kSectionWordHigh, ExpectedCommaOrSemicolon());
      return in->RecoverToSemicolon(errHigh, err);
    }
  }
}

bool ReadViewerSection(qk_vinst::CInstrument* in, CDataViewerChart& chart, DWORD errHigh, char* err) {
  chart.BeforeRead();
  // The qualified name calls the base reader itself, even if the instrument's class overrides
  // ReadSelf. A virtual call could lead back into this function.
  if (!in->qk_vinst::CInstrument::ReadSelf(errHigh, err)) return false;
  // The sets start empty, so a chart read again does not keep bits from the previous description.
  chart.Content = 0;
  chart.ToolContent = 0;
  chart.TimeAxis.Content = 0;
  chart.timeStampFlag = 0;
  TReader r{in, chart, errHigh, err};
  for (;;) {
    // Done at the top of each round, before the next token, so that it also holds when the text
    // ends. Repeating it makes the order of keys unimportant: a time_axis block read after the
    // content set may replace the bits, and the stamp is then added again.
    if (chart.TimeAxis.Content == 0) chart.TimeAxis.Content = kDefaultTimeContent;
    if (chart.timeStampFlag != 0) chart.TimeAxis.Content |= kTimeStampBit;
    vtape::TToken t;
    // A section without its closing keyword is accepted when the text ends between two keys.
    if (!r.Token(t)) return true;
    const std::string w(t.Text, t.Length);
    if (t.Kind != vtape::tkIdentifier) return r.Coded("E011: ", qk_err_::_Expected_identifier, w);
    if (w == kwEND_DATA_VIEWER) return r.Semicolon();
    DWORD id = 0;
    // The instrument's common keywords are tried first, so a section key with the same name would
    // not be reached.
    if (in->IsSystemKeyword(DWORD(w.size() - 1), w.c_str(), id)) {
      if (!in->ReadSystemKeyword(errHigh, err, id)) return false;
      if (w == "position") {
        // The base reader has stored the position in the instrument; the chart keeps its own copy
        // of the window's rectangle, which has to follow.
        const view::TRect rect = in->GetRect(true);
        chart.WindowRect.Init(rect.x, rect.y, rect.w, rect.h);
      }
      continue;
    }
    if (!ReadSectionKey(r, w)) return false;
  }
}

}  // namespace vi_cdeview
