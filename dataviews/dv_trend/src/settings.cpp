// The trend document as a settings file (".TVI"): its value forms (colours,
// line styles, the content list, fonts, statistics columns, margins in the
// print units, the enciphered password, the window's start) and Open and
// Save over the text scanner. The archive data are never stored.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dv_trend/settings.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "odbclink/filedsn.h"
#include "rtbase/case.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "utilkit/textscan.h"
#include "views/vgrtext.h"

namespace dv_trend {

namespace {

constexpr char kMain[] = "main";
constexpr char kPrint[] = "print";
constexpr char kTimeStamp[] = "time stamp";
constexpr char kColors[] = "colors";
constexpr char kStatistics[] = "statistics";
constexpr char kXAxis[] = "x_axis";
constexpr char kSeriePrefix[] = "serie_";
constexpr char kDataFromDateMask[] = "dd.mm.yyyy";
constexpr char kDataFromSeparator[] = ", ";
constexpr char kInches[] = "inches";
constexpr char kCentimeters[] = "centimeters";
constexpr double kMarginScale = 1000.0;
constexpr double kMissingMargin = -1.0;
// The margin keys in the order of the print parameters' margins (left,
// top, right, bottom) and the order Save writes them.
constexpr const char* kMarginKeys[4] = {"left_margin", "top_margin", "right_margin", "bottom_margin"};
constexpr int kMarginWriteOrder[4] = {0, 2, 1, 3};
constexpr DWORD kValueHigh = 1023;
constexpr DWORD kPasswordHexHigh = 2 * 80;

std::string LowerText(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), rtbase::CharLower);
  return s;
}

std::string UpperText(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), rtbase::CharUpper);
  return s;
}

template <std::size_t N>
void CopyMember(char (&member)[N], const char* text, std::size_t chars = N - 1) {
  const std::size_t n = std::min({std::strlen(text), chars, N - 1});
  std::memcpy(member, text, n);
  member[n] = '\0';
}

std::string_view TrimText(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The items of a value separated by commas and blanks.
std::vector<std::string> Words(std::string_view s) { return SplitItems(std::string(s), ", \t"); }

bool DecimalWord(const std::string& s, DWORD& value) {
  if (s.empty() || s.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + std::uint64_t(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  value = DWORD(v);
  return true;
}

std::string Fixed(double value, int decimals) { return RangeText(value, decimals); }

// A run of the same letter in a mask (case ignored) filled with the
// value's digits from the right: "0" under a lower-case run, a blank under
// an upper-case one.
std::string FillMask(std::string_view mask, const char letters[3], const std::int32_t values[3]) {
  std::string out(mask);
  for (std::size_t i = 0; i < out.size();) {
    const char lower = char(out[i] | 0x20);
    const char* at = std::strchr(letters, lower);
    if (at == nullptr || lower == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < out.size() && char(out[end] | 0x20) == lower) ++end;
    const char pad = out[i] == lower ? '0' : ' ';
    std::int64_t v = values[at - letters];
    if (v < 0) v = -v;
    for (std::size_t k = end; k > i; --k) {
      out[k - 1] = v > 0 || k == end ? char('0' + v % 10) : pad;
      v /= 10;
    }
    i = end;
  }
  return out;
}

}  // namespace

const char* const kLineStyleNames[kLineStyleCount] = {"full", "dashed", "dot", "dashdot", "dashdotdot"};
const char* const kContentNames[kContentNameCount] = {"title",  "left_y_axis", "right_y_axis", "x_axis",
                                                      "legend", "values",      "statistics",   "time_stamp"};
const char* const kItemTypeNames[kItemTypeNameCount] = {"none", "character", "numeric", "logical", "date"};

std::string ColorText(vgr::TColor color) {
  if (const char* name = vgr::ColorTableName(color & 0xFFFFFF)) return name;
  return std::to_string(color & 0xFF) + ", " + std::to_string((color >> 8) & 0xFF) + ", " +
         std::to_string((color >> 16) & 0xFF);
}

bool ReadColorText(std::string_view text, vgr::TColor& color) {
  if (vgr::ColorFromTableName(text, color)) return true;
  const std::vector<std::string> w = Words(text);
  DWORD rgb[3] = {};
  if (w.size() < 3 || !DecimalWord(w[0], rgb[0]) || !DecimalWord(w[1], rgb[1]) || !DecimalWord(w[2], rgb[2])) return false;
  color = vgr::TColor((rgb[0] & 0xFF) | (rgb[1] & 0xFF) << 8 | (rgb[2] & 0xFF) << 16);
  return true;
}

DWORD ReadLineStyle(std::string_view text) {
  const std::string word = LowerText(std::string(TrimText(text)));
  for (DWORD i = 0; i < kLineStyleCount; ++i)
    if (word == kLineStyleNames[i]) return i;
  return lsFull;
}

std::string ContentText(std::uint32_t content) {
  static constexpr std::uint32_t order[] = {ctTitle, ctLeftAxis, ctRightAxis, ctTimeAxis, ctLegend, ctValues,
                                            ctStatistics};
  std::string out;
  auto add = [&out](std::uint32_t bit) {
    if (!out.empty()) out += ", ";
    out += kContentNames[std::countr_zero(bit)];
  };
  for (std::uint32_t bit : order) {
    if ((content & bit) == 0) continue;
    add(bit);
    if (bit == ctTimeAxis && (content & ctTimeStamps) != 0) add(ctTimeStamps);
  }
  return out;
}

std::uint32_t ReadContentText(std::string_view text) {
  const std::string lower = LowerText(std::string(text));
  std::uint32_t content = 0;
  for (DWORD i = 0; i < kContentNameCount; ++i)
    if (lower.find(kContentNames[i]) != std::string::npos) content |= 1u << i;
  return content;
}

std::string StatColumnText(const TStatColumn& c, bool shown) {
  return "'" + std::string(c.label, ::strnlen(c.label, sizeof c.label)) + "', " + std::to_string(c.width) + ", " +
         std::to_string(c.precision) + ", " + (shown ? "TRUE" : "FALSE");
}

void ReadStatColumnText(std::string_view text, TStatColumn& c, bool& shown) {
  const std::size_t open = text.find('\'');
  std::string_view rest = text;
  if (open != std::string_view::npos) {
    const std::size_t close = text.find('\'', open + 1);
    const std::string_view label =
        text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
    const std::size_t n = std::min(label.size(), sizeof c.label - 1);
    std::memcpy(c.label, label.data(), n);
    c.label[n] = '\0';
    rest = close == std::string_view::npos ? std::string_view() : text.substr(close + 1);
  }
  const std::vector<std::string> w = Words(rest);
  DWORD v = 0;
  if (w.size() > 0 && DecimalWord(w[0], v)) c.width = v;
  if (w.size() > 1 && DecimalWord(w[1], v)) c.precision = v;
  shown = w.size() > 2 && UpperText(w[2]) == "TRUE";
}

std::string DateText(std::string_view mask, std::int32_t date) {
  std::int32_t d = 0, m = 0, y = 0;
  vdate::DateToDMY(date, d, m, y);
  const std::int32_t values[3] = {d, m, y};
  return FillMask(mask, "dmy", values);
}

std::string TimeText(std::string_view mask, std::int32_t time) {
  std::int32_t h = 0, m = 0, s = 0;
  vdate::TimeToHMS(time, h, m, s);
  const std::int32_t values[3] = {h, m, s};
  return FillMask(mask, "hms", values);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The scanner with texts as std::string; a value longer than kValueHigh + 1
// is read cut.
class CSettings {
 public:
  vscan::CTextScanner scanner;
  bool Get(const char* key, std::string& value) {
    char text[kValueHigh + 2] = {};
    if (!scanner.GetKeyStr(DWORD(std::strlen(key)), key, kValueHigh, text)) return false;
    value = text;
    return true;
  }
  // A text key into a member, cut to chars characters.
  template <std::size_t N>
  void GetText(const char* key, std::size_t chars, char (&member)[N]) {
    std::string v;
    if (Get(key, v)) CopyMember(member, v.c_str(), chars);
  }
  void GetFlag(const char* key, bool& flag) {
    std::string v;
    if (!Get(key, v)) return;
    const std::string u = UpperText(std::string(TrimText(v)));
    if (u == "TRUE" || u == "1") flag = true;
    else if (u == "FALSE" || u == "0") flag = false;
  }
  void GetCard(const char* key, DWORD& value) {
    std::string v;
    DWORD n = 0;
    if (Get(key, v) && DecimalWord(std::string(TrimText(v)), n)) value = n;
  }
  bool GetReal(const char* key, double& value) {
    std::string v;
    if (!Get(key, v)) return false;
    const std::string t(TrimText(v));
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (t.empty() || end == nullptr || *end != '\0' || !std::isfinite(d)) return false;
    value = d;
    return true;
  }
  bool Set(const char* key, const std::string& value) {
    return scanner.SetKeyStr(DWORD(std::strlen(key)), key, DWORD(value.size()), value.c_str());
  }
  bool Section(const char* name) { return scanner.SetSection(DWORD(std::strlen(name)), name); }
  bool NewSection(const char* name) { return scanner.CreateSection(DWORD(std::strlen(name)), name); }
};

const char* Flag(bool b) { return b ? "TRUE" : "FALSE"; }

std::string Hexadecimal(const char* password) {
  char hex[kPasswordHexHigh + 2] = {};
  if (!odbclink::EncryptPassword(DWORD(std::strlen(password)), password, kPasswordHexHigh, hex)) return {};
  return hex;
}

void ReadPassword(const std::string& hex, char (&password)[80]) {
  char plain[sizeof password] = {};
  if (!odbclink::DecryptPassword(DWORD(hex.size()), hex.c_str(), sizeof plain - 2, plain)) plain[0] = '\0';
  plain[sizeof plain - 1] = '\0';
  std::memcpy(password, plain, sizeof password);
  std::fill(std::begin(plain), std::end(plain), '\0');
}

}  // namespace

std::string PasswordText(const char* password) { return Hexadecimal(password); }
void ReadPasswordText(const std::string& hex, char (&password)[80]) { ReadPassword(hex, password); }

bool CTrendViewer::Open(DWORD high, const char* name, DWORD errHigh, char* err) {
  if (err != nullptr && errHigh > 0) err[0] = '\0';
  if (name == nullptr) return false;
  const std::string path(name, ::strnlen(name, std::size_t(high) + 1));
  CSettings f;
  if (!f.scanner.Init(DWORD(path.size()), path.c_str()) || !f.Section(kMain)) {
    f.scanner.Done();
    return false;
  }
  Clear();
  std::string v;
  // main
  f.GetText("title", 79, title);
  f.GetText("legend_title", 79, legendTitle);
  if (f.Get("title_font", v)) {
    vgr::ReleaseFont(titleFont);
    titleFont = vgr::FontFromDescription(v);
  }
  if (f.Get("axis_font", v)) {
    vgr::ReleaseFont(PGContext->Font);
    PGContext->Font = vgr::FontFromDescription(v);
    if (statsSheet != nullptr && statsSheet->PGContext != nullptr) statsSheet->PGContext->Font = PGContext->Font;
  }
  f.GetCard("h_grid", hGrid);
  f.GetCard("v_grid", vGrid);
  f.GetFlag("show_grid", showGrid);
  if (f.Get("grid_line", v)) gridLine = ReadLineStyle(v);
  if (f.Get("content", v)) content = ReadContentText(v);
  f.GetText("file_mask", kPathHigh, fileMask);
  if (f.Get("sql_command", v)) {
    utilkit::DStrAssign(sqlCommand, nullptr);
    if (!v.empty()) utilkit::DStrAssignChars(sqlCommand, v.data(), DWORD(v.size()));
  }
  f.GetCard("graph_length", graphLength);
  graphLength = std::max<DWORD>(graphLength, 2);
  f.GetFlag("odbc_enable", odbc.enabled);
  f.GetText("odbc_dsn", kPathHigh, odbc.dataSource);
  f.GetText("odbc_username", 79, odbc.userName);
  if (f.Get("odbc_password", v)) ReadPassword(v, odbc.password);
  DWORD serieCount = 0;
  f.GetCard("series", serieCount);

  // print
  double margins[4] = {kMissingMargin, kMissingMargin, kMissingMargin, kMissingMargin};
  if (f.Section(kPrint)) {
    if (f.Get("units", v)) {
      if (v == kInches) units = unInches;
      else if (v == kCentimeters) units = unCentimetres;
    }
    for (int i = 0; i < 4; ++i) f.GetReal(kMarginKeys[i], margins[i]);
    f.GetReal("graph_width", graphWidth);
    f.GetReal("graph_depth", graphDepth);
    f.GetFlag("bw_print", bwPrint);
    f.GetFlag("landscape", landscape);
    f.GetFlag("done_after_print", doneAfterPrint);
  }
  if (PrintParam == nullptr) PrintParam = InitDefaultPrintPageParam();
  if (PrintParam != nullptr) {
    if (landscape) PrintParam->Options |= vgr::poLandscape;
    else PrintParam->Options &= ~vgr::poLandscape;
    for (int i = 0; i < 4; ++i) {
      if (margins[i] < 0.0) continue;
      double m = margins[i] * kMarginScale;
      if (PrintParam->Unit == unInches && units == unCentimetres) m /= kCmPerInch;
      else if (PrintParam->Unit != unInches && units == unInches) m *= kCmPerInch;
      PrintParam->Margin[i] = std::int32_t(std::clamp(m, -2147483648.0, 2147483647.0));
    }
  }

  // time stamp
  if (f.Section(kTimeStamp)) {
    CopyMember(timeFormat, "hh:mm:ss");
    CopyMember(dateFormat, "dd.mm.yyyy");
    f.GetText("time_format", 31, timeFormat);
    f.GetText("date_format", 31, dateFormat);
    f.GetFlag("show_time", showTime);
    f.GetFlag("show_date", showDate);
  }

  // colors
  if (f.Section(kColors)) {
    view::CView* sheet = statsSheet != nullptr && statsSheet->PGContext != nullptr ? statsSheet : nullptr;
    auto color = [&](const char* key, vgr::TColor& c) {
      if (f.Get(key, v)) ReadColorText(v, c);
    };
    color("text", PGContext->TextColor);
    color("title", titleColor);
    color("grid", PGContext->InkColor);
    color("graph", PGContext->PaperColor);
    color("border", borderColor);
    if (statsScroller != nullptr && statsScroller->PGContext != nullptr) statsScroller->PGContext->PaperColor = borderColor;
    if (sheet != nullptr) {
      color("sheet", sheet->PGContext->PaperColor);
      color("line", sheet->PGContext->InkColor);
      color("value", sheet->PGContext->TextColor);
    }
  }

  // statistics
  if (f.Section(kStatistics)) {
    for (DWORD i = 0; i < kStatCount; ++i) {
      if (!f.Get(StatsNameArr[i].key, v)) continue;
      bool shown = false;
      ReadStatColumnText(v, stats[i], shown);
      if (shown) statsVisible |= 1u << i;
      else statsVisible &= ~(1u << i);
    }
  }

  // x_axis
  bool dataFrom = false;
  vdate::TDateTimeRec from{};
  if (f.Section(kXAxis)) {
    CopyMember(dateItem, dv_trend_::strDATE);
    CopyMember(timeItem, dv_trend_::strTIME);
    CopyMember(timeMask, "hh:mm:ss");
    f.GetText("date_item", 63, dateItem);
    f.GetText("time_item", 63, timeItem);
    if (f.Get("time_mask", v)) CopyMember(timeMask, LowerText(v).c_str(), kTimeMaskHigh);
    if (f.Get("data_from", v)) {
      const std::size_t cut = v.find(kDataFromSeparator);
      if (cut != std::string::npos) {
        const std::string d = v.substr(0, cut), t = v.substr(cut + 2);
        from.date = StrToDate(DWORD(std::strlen(kDataFromDateMask) - 1), kDataFromDateMask, DWORD(d.size()), d.c_str());
        from.time = StrToTime(DWORD(std::strlen(timeMask)), timeMask, DWORD(t.size()), t.c_str());
        dataFrom = from.date != kNoValue && from.time != kNoValue;
      }
    }
    f.GetFlag("show_cursor", showCursor);
    f.GetCard("cursor_pos", cursorPos);
  }

  // serie_1 ... serie_N
  for (DWORD n = 1; n <= serieCount && n != 0; ++n) {
    const std::string section = kSeriePrefix + std::to_string(n);
    if (!f.Section(section.c_str())) continue;
    auto* s = utilkit::StorageNew<CSerieDescriptor>();
    f.GetText("item_name", 127, s->itemName);
    if (f.Get("item_type", v))
      for (std::int32_t t = itCharacter; t <= itDate; ++t)
        if (v == kItemTypeNames[t]) s->itemType = t;
    DWORD prec = 0;
    f.GetCard("item_prec", prec);
    s->precision = std::int32_t(std::min<DWORD>(prec, 0x7FFFFFFF));
    f.GetText("label", 79, s->label);
    f.GetText("units", 63, s->units);
    f.GetReal("range_from", s->rangeFrom);
    f.GetReal("range_to", s->rangeTo);
    if (f.Get("color", v)) ReadColorText(v, s->color);
    if (f.Get("line", v)) s->screenLine = ReadLineStyle(v);
    if (f.Get("screen_line", v)) s->screenLine = ReadLineStyle(v);
    if (f.Get("print_line", v)) s->printLine = ReadLineStyle(v);
    if (f.Get("status", v)) {
      s->status = 0;
      if (v.find("selected") != std::string::npos) s->status |= ssSelected;
      if (v.find("invisible") != std::string::npos) s->status |= ssInvisible;
    }
    series.Append(s);
  }
  f.scanner.Done();

  std::strncpy(FileName, path.c_str(), sizeof FileName - 1);
  FileName[sizeof FileName - 1] = '\0';
  NewRect(Rect);
  CreateTitle();
  CreateFileList();
  SelectFirstShownSerie();
  ReadWindowFrom(dataFrom, from, true);
  AfterOpen(true);
  return true;
}

bool CTrendViewer::Save(DWORD high, const char* name, DWORD errHigh, char* err) {
  if (err != nullptr && errHigh > 0) err[0] = '\0';
  if (name == nullptr) return false;
  const std::string path(name, ::strnlen(name, std::size_t(high) + 1));
  CSettings f;
  bool ok = f.scanner.Create(DWORD(std::strlen(kMain)), kMain, DWORD(path.size()), path.c_str());
  auto set = [&](const char* key, const std::string& value) { ok = ok && f.Set(key, value); };
  auto section = [&](const char* s) { ok = ok && f.NewSection(s); };
  const auto text = [](const char* member, std::size_t size) { return std::string(member, ::strnlen(member, size)); };

  set("title", text(title, sizeof title));
  set("legend_title", text(legendTitle, sizeof legendTitle));
  set("title_font", vgr::FontDescription(titleFont, false));
  set("axis_font", vgr::FontDescription(PGContext->Font, false));
  set("h_grid", std::to_string(hGrid));
  set("v_grid", std::to_string(vGrid));
  set("show_grid", Flag(showGrid));
  set("grid_line", kLineStyleNames[gridLine < kLineStyleCount ? gridLine : lsFull]);
  set("content", ContentText(content));
  set("file_mask", text(fileMask, sizeof fileMask));
  if (sqlCommand != nullptr) {
    const char* sql = nullptr;
    DWORD length = 0;
    utilkit::DStrGet(sqlCommand, sql, length);
    set("sql_command", std::string(sql != nullptr ? sql : "", sql != nullptr ? length : 0));
  }
  set("graph_length", std::to_string(graphLength));
  set("odbc_enable", Flag(odbc.enabled));
  set("odbc_dsn", text(odbc.dataSource, sizeof odbc.dataSource));
  set("odbc_username", text(odbc.userName, sizeof odbc.userName));
  set("odbc_password", Hexadecimal(odbc.password));
  set("series", std::to_string(series.count));

  section(kPrint);
  const int decimals = units == unInches ? 3 : 2;
  if (PrintParam != nullptr)
    for (int i : kMarginWriteOrder) {
      double m = PrintParam->Margin[i] / kMarginScale;
      if (PrintParam->Unit == unInches && units == unCentimetres) m *= kCmPerInch;
      else if (PrintParam->Unit != unInches && units == unInches) m /= kCmPerInch;
      set(kMarginKeys[i], Fixed(m, decimals));
    }
  set("graph_width", Fixed(graphWidth, decimals));
  set("graph_depth", Fixed(graphDepth, decimals));
  set("units", units == unInches ? kInches : kCentimeters);
  set("bw_print", Flag(bwPrint));
  set("landscape", Flag(landscape));

  section(kTimeStamp);
  set("time_format", text(timeFormat, sizeof timeFormat));
  set("date_format", text(dateFormat, sizeof dateFormat));
  set("show_time", Flag(showTime));
  set("show_date", Flag(showDate));

  section(kColors);
  const view::CView* sheet = statsSheet != nullptr && statsSheet->PGContext != nullptr ? statsSheet : this;
  set("text", ColorText(PGContext->TextColor));
  set("title", ColorText(titleColor));
  set("grid", ColorText(PGContext->InkColor));
  set("graph", ColorText(PGContext->PaperColor));
  set("border", ColorText(borderColor));
  set("sheet", ColorText(sheet->PGContext->PaperColor));
  set("line", ColorText(sheet->PGContext->InkColor));
  set("value", ColorText(sheet->PGContext->TextColor));

  section(kStatistics);
  for (DWORD i = 0; i < kStatCount; ++i) set(StatsNameArr[i].key, StatColumnText(stats[i], (statsVisible >> i) & 1));

  if (dateItem[0] != '\0' || timeItem[0] != '\0') {
    section(kXAxis);
    if (dateItem[0] != '\0') set("date_item", text(dateItem, sizeof dateItem));
    if (timeItem[0] != '\0') set("time_item", text(timeItem, sizeof timeItem));
    if (timeMask[0] != '\0') set("time_mask", text(timeMask, sizeof timeMask));
    if (samplesRead > 0 && stamps != nullptr && stamps[0].date != kNoValue && stamps[0].time != kNoValue)
      set("data_from", DateText(kDataFromDateMask, stamps[0].date) + kDataFromSeparator +
                           TimeText(std::string_view(timeMask, ::strnlen(timeMask, sizeof timeMask)), stamps[0].time));
    set("show_cursor", Flag(showCursor));
    if (showCursor) set("cursor_pos", std::to_string(cursorPos));
  }

  DWORD n = 0;
  for (vlist::CListElem* e = series.first; e != nullptr; e = e->next) {
    const auto* s = static_cast<const CSerieDescriptor*>(e);
    section((kSeriePrefix + std::to_string(++n)).c_str());
    set("item_name", text(s->itemName, sizeof s->itemName));
    set("item_type", kItemTypeNames[s->itemType >= itNone && s->itemType <= itDate ? s->itemType : itNone]);
    set("item_prec", std::to_string(std::max(s->precision, 0)));
    set("label", text(s->label, sizeof s->label));
    set("units", text(s->units, sizeof s->units));
    set("range_from", Fixed(s->rangeFrom, s->precision));
    set("range_to", Fixed(s->rangeTo, s->precision));
    set("color", ColorText(s->color));
    set("screen_line", kLineStyleNames[s->screenLine < kLineStyleCount ? s->screenLine : lsFull]);
    set("print_line", kLineStyleNames[s->printLine < kLineStyleCount ? s->printLine : lsFull]);
    const std::uint32_t st = s->status & (ssSelected | ssInvisible);
    if (st != 0)
      set("status", st == (ssSelected | ssInvisible) ? "selected, invisible" : st == ssSelected ? "selected" : "invisible");
  }
  ok = ok && f.scanner.Save();
  f.scanner.Done();
  if (!ok) return false;
  std::strncpy(FileName, path.c_str(), sizeof FileName - 1);
  FileName[sizeof FileName - 1] = '\0';
  CreateTitle();
  NewRect(Rect);
  if (friendStatusBar != nullptr) friendStatusBar->InvalidateView();
  SetSaved(true);
  return true;
}

void CTrendViewer::SelectFirstShownSerie() {
  if (series.IsEmpty()) return;
  for (vlist::CListElem* e = series.first; e != nullptr; e = e->next)
    if ((static_cast<CSerieDescriptor*>(e)->status & ssSelected) != 0) return;
  CSerieDescriptor* chosen = nullptr;
  for (vlist::CListElem* e = series.first; e != nullptr && chosen == nullptr; e = e->next) {
    auto* s = static_cast<CSerieDescriptor*>(e);
    if ((s->status & (ssInvisible | ssUnavailable)) == 0) chosen = s;
  }
  if (chosen == nullptr) chosen = static_cast<CSerieDescriptor*>(series.first);
  chosen->status = ssSelected;
}

void CTrendViewer::ReadWindowFrom(bool given, const vdate::TDateTimeRec& from, bool closeFirst) {
  if (given) {
    for (vlist::CBListElem* e = files.first; e != nullptr; e = e->next) {
      auto* source = static_cast<CFileListElem*>(e);
      char error[80] = {};
      if (!source->IsOpen() && !source->Open(this, &odbc, sizeof error - 1, error)) continue;
      DWORD position = 1;
      bool after = false;
      if (!source->FindRecord(true, from.date, from.time, position, after)) {
        source->Close(this);
        continue;
      }
      if (closeFirst) source->Close(this);
      PrepareSeries(source, position);
      return;
    }
  }
  PrepareSeries(nullptr, 1);
}

void CTrendViewer::FitReadStatistics() {
  constexpr std::int32_t kLeastSplitTop = 100;
  if ((content & ctStatistics) == 0) return;
  SetMaxSheetRect();
  if (splitBar != nullptr && splitBar->Rect.y < kLeastSplitTop) splitBar->Rect.y = kLeastSplitTop;
}

void CTrendViewer::AfterOpen(bool withStatistics) {
  SetSaved(true);
  if (files.IsEmpty()) showCursor = false;
  UpdateMenu();
  if (withStatistics) FitReadStatistics();
  NewRect(Rect);
  if (friendStatusBar != nullptr) friendStatusBar->InvalidateView();
}

}  // namespace dv_trend
