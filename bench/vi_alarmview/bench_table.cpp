// A full window of the current alarm table (40 rows by 12 columns)
// repainted after each live event: the frame adds the event (a full
// ascending table drops its oldest row) and the shown window is painted,
// the table's every cell through the sheet's callbacks with the fonts and
// colours of its rows; against QPainter drawing the same texts in the same
// cells, in the colours of the rows, on an image of the same size.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

#include "ratio.h"
#include "vi_aldlg/model.h"
#include "vi_alarmview/frame.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace vi_alarmview_bench {

using qk::DWORD;
using qk::INT;

constexpr INT kRows = 40;
constexpr INT kColumns = 12;
constexpr double kDay = 2461000.5;

struct Table {
  vi_aldlg::CAlarmViewerModel model;
  vi_alarmview::CAlarmTableFrame frame;
  view::CBackground background;
  vwin::CWindow window;
  QImage image;
  QFont font;
  int events = 0;
  Table() {
    view::Init_();
    dv_leaf::Init_();
    vi_aldlg::Init_();
    model.RunState |= 1u << 1;   // running
    model.ListContent = 0xFFF;   // the twelve list columns
    model.BuildLayouts();
    // Without the runtime's contexts the table's font is the default one.
    model.Font = vgr::DefaultFont();
    frame.Init(0, 0, 1400, 1200, &model, nullptr, 0, 0);
    // A shown window holds the frame, as the viewer's does.
    window.Init(view::TRect{0, 0, 1420, 1220}, 0, "Alarmy");
    window.Register(&frame);
    background.Register(&window);
    window.Show();
    vi_alarmview::CAlarmSheet& t = *frame.Table;
    t.NewRect({0, 0, 1400, kRows * t.rowHeight});
    t.SetCapacity(kRows, false);
    for (int i = 0; i < kRows; ++i) AddEvent();
    image = vtest::WindowImage(&window);
    vgr::TFontInfoEx info;
    vgr::GetFontInfoEx(model.Font ? model.Font : vgr::DefaultFont(), info);
    font = QFont(QString::fromLatin1(info.FaceName));
    font.setPixelSize(info.Height < 0 ? -info.Height : std::max(1, info.Height));
    font.setStyleStrategy(QFont::NoAntialias);
  }
  // The next live event: rises, finishes and confirmations of 7 alarms.
  void AddEvent() {
    const int n = events++;
    vi_alarmview::TAlarmRow r;
    std::snprintf(r.Name, sizeof r.Name, "section.element_%d", n % 7);
    r.EventKind = DWORD(1 + n % 3);
    r.AlarmKey = qk_def::CUTC{kDay + (n / 3) / 1440.0, 0};
    r.AlarmKind = DWORD(n % 5 == 2 ? 4 : n % 5);
    r.AlarmId = DWORD(n);
    r.Priority = n % 9;
    std::snprintf(r.Text, sizeof r.Text, "Alarm text %d", n);
    r.First.Present = 1;
    r.First.Time = qk_def::CUTC{kDay + n / 86400.0, 0};
    std::snprintf(r.First.Operator, sizeof r.First.Operator, "operator");
    std::snprintf(r.First.Value, sizeof r.First.Value, "%d.50", n % 100);
    frame.AddEvent(r);
  }
};

Table& T() {
  static Table t;
  return t;
}

void Ours() {
  Table& t = T();
  t.AddEvent();
  // The window painted: the table's cells through its callbacks.
  t.image = vtest::WindowImage(&t.window);
  qkbench::Keep(t.image.constBits());
}

// The same texts in the same cells and colours, read once from the table.
void Theirs() {
  Table& t = T();
  t.AddEvent();
  vi_alarmview::CAlarmSheet& s = *t.frame.Table;
  QPainter painter(&t.image);
  painter.setFont(t.font);
  painter.fillRect(0, 0, t.image.width(), t.image.height(), Qt::white);
  const std::int32_t rh = s.rowHeight;
  char text[256];
  for (INT row = 1; row <= kRows; ++row) {
    const std::int32_t y = (row - 1) * rh;
    for (DWORD c = 1; c <= DWORD(kColumns); ++c) {
      const dv_leaf::CColumnListElem* col = s.ColumnAt(c);
      if (col == nullptr) break;
      s.GetCellText(row, c, sizeof text - 1, text);
      const DWORD colour = s.Row(row).EventKind == 1 ? t.model.ActiveAlarm : t.model.InactiveAlarm;
      painter.setPen(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
      painter.drawText(QRect(col->x + 2, y + 1, col->width - 4, rh - 2), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromLatin1(text));
    }
  }
  painter.end();
  qkbench::Keep(t.image.constBits());
}

QK_RATIO("alarm_table_paint_vs_qpainter", Ours, Theirs);

}  // namespace vi_alarmview_bench
