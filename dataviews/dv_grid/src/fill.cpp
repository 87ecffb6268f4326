// Series and area fill of the cell storage: numeric, date and time series
// from the first or last cell of each row or column, and the fill handle's
// continuation of numbers, month, weekday and season names, texts ending
// in a number and formulas, with plain copies of everything else.
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <string>

#include "dv_grid/areas.h"
#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/numbers.h"
#include "dv_grid/texts.h"
#include "rtbase/convert.h"
#include "views/vcore.h"
#include "views/vdate.h"

namespace sw_dta {

namespace {

using gr_dta::TItem;

constexpr std::uint32_t kDateClass = 3;
constexpr std::uint32_t kTimeClass = 4;
constexpr std::uint32_t kWeekDays = 7;

// The series value of a start cell: a number's own; a cell that holds no
// number (empty, format only, a text, a logical value) starts from 0
// unless its item keeps a value (an empty or format-only cell may).
double SeriesStart(const TItem& start, bool number) {
  if (number) return gr_dta::ItemReal(start);
  if (start.type != gr_dta::ctEmpty && start.type != gr_dta::ctFormat) return 0;
  const double v = gr_dta::ItemReal(start);
  return std::isfinite(v) ? v : 0;
}

// A whole number of days, months, years, hours, minutes or seconds from a
// real, held to the 32-bit range the calendar counts in.
std::int32_t WholeSteps(double v) {
  if (!std::isfinite(v)) return 0;
  return std::int32_t(std::clamp(std::trunc(v), double(std::numeric_limits<std::int32_t>::min()),
                                 double(std::numeric_limits<std::int32_t>::max())));
}

// The name tables in the order they are tried: search form, display form.
struct TNames {
  const dv_grid_::TPeriod& search;
  const dv_grid_::TPeriod& display;
  std::uint32_t count;
};
const TNames kNameTables[] = {
    {dv_grid_::_Months, dv_grid_::_FillMonth, dv_grid_::kMonthCount},
    {dv_grid_::_Days, dv_grid_::_FillDay, dv_grid_::kDayCount},
    {dv_grid_::_Days2, dv_grid_::_FillDay2, dv_grid_::kDayCount},
    {dv_grid_::_Seasons, dv_grid_::_FillSeason, dv_grid_::kSeasonCount},
};

// The start cell's style, attributes, private parts and format block.
void TakeFormat(TItem& to, const TItem& from) {
  to.style = from.style;
  to.attrib = from.attrib;
  to.privateParts = from.privateParts;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&to) + gr_dta::kFormatBlockOffset,
              reinterpret_cast<const std::uint8_t*>(&from) + gr_dta::kFormatBlockOffset, gr_dta::kFormatBlockSize);
  to.stylePaints = from.stylePaints;
}

// The cell type a formula's element kind gives.
std::uint8_t FormulaType(std::uint32_t kind, std::uint8_t start) {
  switch (kind) {
    case sw_expr::vtBoolean: return gr_dta::ctFormulaLogical;
    case sw_expr::vtReal: return gr_dta::ctFormulaNumber;
    case sw_expr::vtString: return gr_dta::ctFormulaText;
    case sw_expr::vtMatrix: return gr_dta::ctArrayNumber;
    default: return start;
  }
}

// The rows (inRows) or columns of a rectangle, and the cells of one of
// them counted from its start cell: the first one going forward, else the
// last.
struct TLines {
  std::int32_t r1, c1, r2, c2;
  bool inRows, forward;
  std::int32_t Count() const { return inRows ? r2 - r1 + 1 : c2 - c1 + 1; }
  std::int32_t Length() const { return inRows ? c2 - c1 + 1 : r2 - r1 + 1; }
  void Place(std::int32_t line, std::int32_t k, std::int32_t& row, std::int32_t& col) const {
    const std::int32_t along = forward ? k : Length() - 1 - k;
    row = inRows ? r1 + line : r1 + along;
    col = inRows ? c1 + along : c1 + line;
  }
};

// A text that ends in a number: the prefix, the number, its step, its
// decimals and the width it keeps its leading zeros in.
struct TNumbered {
  std::string prefix;
  double number = 0;
  double increment = 1;
  std::int32_t decimals = 0;
  std::uint32_t width = 0;
};

bool SplitNumbered(const std::string& s, TNumbered& out) {
  std::size_t end = s.size(), at = end;
  while (at > 0 && s[at - 1] >= '0' && s[at - 1] <= '9') --at;
  if (at == end) return false;
  std::string integer, fraction;
  std::size_t prefixEnd = at;
  if (at > 0 && s[at - 1] == '.') {
    fraction = s.substr(at);
    std::size_t i = at - 1;
    while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
    integer = s.substr(i, at - 1 - i);
    prefixEnd = i;
    if (integer.empty()) integer = "0";
  } else {
    integer = s.substr(at);
  }
  out.prefix = s.substr(0, prefixEnd);
  out.decimals = std::int32_t(fraction.size());
  out.increment = std::pow(10.0, -out.decimals);
  const std::string text = integer + (fraction.empty() ? "" : "." + fraction);
  bool ok = false;
  out.number = rtbase::StrToReal(static_cast<qk::DWORD>(text.size() - 1), text.c_str(), ok);
  out.width = text[0] == '0' ? std::uint32_t(text.size()) : 0;
  return ok;
}

std::string NumberedText(const TNumbered& n, double value) {
  char digits[64];
  bool ok = false;
  rtbase::FixLngRealToStr(n.decimals, std::fabs(value), sizeof digits - 1, digits, ok);
  std::string s = digits;
  s.erase(0, s.find_first_not_of(' '));
  if (!s.empty() && s[0] == '-') s.erase(0, 1);
  if (n.width > s.size()) s.insert(0, n.width - s.size(), '0');
  return n.prefix + s;
}

}  // namespace

// --- Series ---------------------------------------------------------------------------------------

void CDataTable::SeriesFill(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2, std::uint32_t flags,
                            double step, double finalValue, sw_expr::CTableExprEngine* engine) {
  if (engine && engine->AreaInPMatrix(curLayer, r1, c1, r2, c2)) {
    vcore::MessageBeep(0);
    return;
  }
  const std::int32_t layer = curLayer;
  UndoStart(layer, r1, c1, r1, c1, r2, c2, ukFill, 0, engine);
  AppendElem1(engine);
  UndoFinish();
  finalValue = std::fabs(finalValue);
  const TLines lines{r1, c1, r2, c2, (flags & sfAlongRows) != 0, (flags & sfForward) != 0};
  std::uint8_t lastType = gr_dta::ctEmpty;
  const std::int32_t length = lines.Length();
  for (std::int32_t line = 0; line < lines.Count(); ++line) {
    auto place = [&](std::int32_t k, std::int32_t& row, std::int32_t& col) { lines.Place(line, k, row, col); };
    std::int32_t row, col;
    place(0, row, col);
    ReadLayerElem(layer, row, col);
    const TItem start = item;
    const std::uint32_t klass = start.numberFormat >> 8;
    const bool number = start.type == gr_dta::ctNumber || start.type == gr_dta::ctFormulaNumber ||
                        start.type == gr_dta::ctArrayNumber;
    // A date or time series also starts from a cell of another kind that
    // carries a date or time format.
    const bool dated = ((flags & sfDate) && klass == kDateClass) || ((flags & sfTime) && klass == kTimeClass);
    if (!(flags & sfCopy) && !number && !dated) continue;
    double value = SeriesStart(start, number);
    const sw_expr::CExprListElem2* formula =
        engine && gr_dta::IsExpression(start.type) ? engine->ElemOfRef(start.exprRef) : nullptr;
    for (std::int32_t k = 1; k < length; ++k) {
      place(k, row, col);
      ReadLayerElem(layer, row, col);
      if (flags & sfCopy) {
        if (engine && gr_dta::IsExpression(item.type)) engine->ClearExpressionElem();
        item = start;
        if (formula) {
          // Each copy of a formula gets an element of its own.
          char msg[81];
          sw_expr::CExprListElem2* e =
              engine->AddExpressionElem(layer, row, col, 255, formula->formula, 80, msg, 0);
          item.exprRef = e->handle;
          item.type = FormulaType(e->kind, start.type);
        }
        SeekLayerElem(layer, row, col);
        PutElem();
        SendEvent();
        lastType = item.type;
        continue;
      }
      if (klass == kDateClass) {
        value = std::trunc(value);
        const auto s = WholeSteps(step);
        const auto date = WholeSteps(value);
        if (flags & sfDays) value = vdate::IncDate(date, s, 0, 0);
        else if (flags & sfMonths) value = vdate::IncDate(date, 0, s, 0);
        else if (flags & sfYears) value = vdate::IncDate(date, 0, 0, s);
        else if (flags & sfWeeks) value = vdate::IncDate(date, std::int32_t(kWeekDays) * s, 0, 0);
      } else if (klass == kTimeClass) {
        const auto s = WholeSteps(step);
        const auto time = WholeSteps(value);
        if (flags & sfHours) value = vdate::IncTime(time, s, 0, 0);
        else if (flags & sfMinutes) value = vdate::IncTime(time, 0, s, 0);
        else if (flags & sfSeconds) value = vdate::IncTime(time, 0, 0, s);
      } else {
        value = (flags & sfGeometric) ? value * step : value + step;
      }
      if (finalValue != 0 && std::fabs(value) > finalValue) break;
      if (engine && gr_dta::IsExpression(item.type)) engine->ClearExpressionElem();
      const std::uint8_t attrib = item.attrib;
      TakeFormat(item, start);
      item.attrib = attrib;
      item.type = gr_dta::ctNumber;
      item.exprRef = 0;
      gr_dta::SetItemReal(item, value);
      SeekLayerElem(layer, row, col);
      PutElem();
      SendEvent();
      lastType = item.type;
    }
  }
  if (lastType > gr_dta::ctFormat && view) view::CEventHandler::Send(view, kEventKindData, kEventSheetExtent);
}

// --- The fill handle ------------------------------------------------------------------------------

void CDataTable::FillArea(std::int32_t layer, std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2,
                          std::uint32_t direction, std::uint8_t copy, std::uint32_t mode, double step,
                          sw_expr::CTableExprEngine* engine) {
  if (direction < fdRight || direction > fdUp) return;
  Push();
  if (layer == 0) layer = curLayer;
  SeekLayer(layer);
  const bool inRows = direction == fdRight || direction == fdLeft;
  const bool forward = direction == fdRight || direction == fdDown;
  if (engine) {
    switch (direction) {
      case fdRight: engine->ClearArea(layer, r1, c1 + 1, r2, c2); break;
      case fdLeft: engine->ClearArea(layer, r1, c1, r2, c2 - 1); break;
      case fdDown: engine->ClearArea(layer, r1 + 1, c1, r2, c2); break;
      default: engine->ClearArea(layer, r1, c1, r2 - 1, c2); break;
    }
  }
  bool formulas = false;
  const TLines lines{r1, c1, r2, c2, inRows, forward};
  const std::int32_t length = lines.Length();
  for (std::int32_t line = 0; line < lines.Count(); ++line) {
    auto place = [&](std::int32_t k, std::int32_t& row, std::int32_t& col) { lines.Place(line, k, row, col); };
    std::int32_t row, col;
    place(0, row, col);
    ReadLayerElem(layer, row, col);
    const TItem start = item;
    const sw_expr::CExprListElem2* formula =
        engine && start.type > gr_dta::ctLogical ? engine->ElemOfRef(start.exprRef) : nullptr;
    const std::int32_t sign = forward ? 1 : -1;

    // A target shaped by the mode: its own format (values), or the start's.
    auto shaped = [&](std::int32_t k) {
      place(k, row, col);
      ReadLayerElem(layer, row, col);
      if (mode != fmValues) TakeFormat(item, start);
      item.exprRef = 0;
    };
    auto write = [&]() {
      SeekLayerElem(layer, row, col);
      PutElem();
      SendEvent();
    };
    // Registers the formula text at the current target.
    auto registered = [&](const char* text) {
      char msg[81];
      sw_expr::CExprListElem2* e = engine->AddExpressionElem(layer, row, col, 255, text, 80, msg, 0);
      item.type = FormulaType(e->kind, start.type);
      item.exprRef = e->handle;
      formulas = true;
    };
    auto plainCopy = [&]() {
      for (std::int32_t k = 1; k < length; ++k) {
        place(k, row, col);
        if (!inRows) {
          // Down or up: the whole start item, a formula registered anew.
          item = start;
          write();
          if (formula) {
            ReadLayerElem(layer, row, col);
            registered(formula->formula);
            write();
          }
          continue;
        }
        if (mode == fmWhole) {
          item = start;
        } else {
          ReadLayerElem(layer, row, col);
          if (mode == fmValues) {
            item.type = start.type;
            std::memcpy(item.value, start.value, sizeof item.value);
          } else {
            if (item.type == gr_dta::ctEmpty) item.type = gr_dta::ctFormat;
            TakeFormat(item, start);
          }
        }
        if (formula) registered(formula->formula);
        write();
      }
    };
    auto writeText = [&](std::int32_t k, const std::string& text) {
      shaped(k);
      item.type = gr_dta::ctText;
      gr_dta::SetItemText(item, text.c_str());
      write();
    };

    if (copy || start.type == gr_dta::ctLogical) {
      plainCopy();
    } else if (start.type == gr_dta::ctText) {
      const std::string own = gr_dta::ItemText(start);
      char ascii[256];
      sw_dlg::ToASCII(255, own.c_str(), ascii);
      std::string key = ascii;
      key.erase(0, key.find_first_not_of(' '));
      key.erase(key.find_last_not_of(' ') + 1);
      for (char& ch : key) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
      std::uint32_t index = 0;
      const TNames* names = nullptr;
      for (const TNames& t : kNameTables)
        if (gr_dta::InPeriod(std::uint32_t(key.size()), key.c_str(), t.search, t.count, index)) {
          names = &t;
          break;
        }
      TNumbered numbered;
      if (names) {
        for (std::int32_t k = 0; k < length; ++k) {
          const auto n = std::int32_t(names->count);
          const std::int32_t at = ((std::int32_t(index) + sign * k) % n + n) % n;
          writeText(k, names->display.Names[at]);
        }
      } else if (SplitNumbered(own, numbered)) {
        for (std::int32_t k = 0; k < length; ++k)
          writeText(k, NumberedText(numbered, numbered.number + sign * k * numbered.increment));
      } else if (inRows) {
        plainCopy();
      } else {
        for (std::int32_t k = 1; k < length; ++k) writeText(k, own);
      }
    } else if (formula) {
      for (std::int32_t k = 1; k < length; ++k) {
        shaped(k);
        char text[256];
        std::strcpy(text, formula->formula);
        const std::int32_t along = sign * k;
        engine->ChangeExprString(inRows ? 0 : along, inRows ? along : 0, 255, text);
        std::memcpy(item.value, start.value, sizeof item.value);
        item.type = start.type;
        registered(text);
        write();
      }
    } else if (start.type == gr_dta::ctNumber) {
      const double v = gr_dta::ItemReal(start);
      for (std::int32_t k = 1; k < length; ++k) {
        shaped(k);
        item.type = start.type;
        gr_dta::SetItemReal(item, v + sign * k * step);
        write();
      }
    }
  }
  if (formulas && engine) engine->SortExprList();
  Pop();
}

}  // namespace sw_dta
