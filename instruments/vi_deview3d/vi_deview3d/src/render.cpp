// The render pass of the 3D data viewer and its labels: the frame, the
// series, the limit planes and the time cursor in their passes, the time
// and value labels, the title and the lost-connection message.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "glview/glstate.h"
#include "glview/group.h"
#include "qk/cp1250.h"
#include "rtbase/str.h"
#include "vchart/axis.h"
#include "vchart/chart.h"
#include "vchart/groups.h"
#include "vchtool/chtool.h"
#include "vi_deview3d/drawing.h"
#include "views/vgdi.h"

namespace vi_deview3d {

namespace {

const char* const kConnectionLostText = "Chyba databáze - ztráta spojení"_cz;
constexpr vgr::TColor kErrorColour = 0x0000FF;
// The render call's mark in the chart's flag set.
constexpr DWORD kRenderingFlag = 1u << 8;
// Bitmap text sizes from the framework's text metrics.
constexpr float kLineHeightShare = 0.39f;
constexpr float kWidthShare = 0.475f;
// Outline text: the font scale times this is the model size of an em.
constexpr double kOutlineSize = 6.5;
// The gap labels keep to each other and to the box.
constexpr float kLabelGap = 3.0f;
// Walks of value labels end after this many tries, whatever the axis.
constexpr int kMostLabelTries = 10000;
// Highest character index rather than a size: buffers are declared one larger to hold the
// terminating zero.
constexpr DWORD kTextHigh = 79;
constexpr DWORD kTitleHigh = 127;
constexpr double kPointsPerInch = 72.0;
constexpr double kPointsPerScale = 8.0;

// How one text is drawn: bitmap or outline glyphs of one font index.
struct TTextFont {
  CViewer* v;
  // Picks both the glyph lists and the glyph metrics, so text is measured with the same font it is
  // drawn with.
  DWORD index;
  bool bitmap;
  vgr::HFONT font;
  double s;  // outline scale

  float LineHeight() const { return float(vchart::TextExtent(font, 0, "", vchart::kExtentHeight)) * kLineHeightShare; }
  float BitmapWidth(const char* text) const {
    return float(vchart::TextExtent(font, kTitleHigh, text, 0)) * kWidthShare;
  }
  // Gives the size in unscaled glyph units; callers multiply W and H by s to get box units.
  void Measure(const char* text, float& W, float& H) const {
    v->MeasureText(v->glyphMetrics[index], W, H, kTitleHigh, text);
  }
  // Bitmap text at a raster position in the front plane.
  void Raster(float x, float y, const char* text) const {
    // OpenGL takes the raster colour at glRasterPos, so the colour has to be set before this call.
    // A position that falls outside the view volume drops the whole text rather than a part of it.
    glRasterPos3f(x, y, v->chart.View3D.Box[2]);
    v->DrawText(v->fontLists[index], kTitleHigh, text);
  }
  // Outline text with its origin at (x, y, z).
  void Outline(float x, float y, float z, const char* text) const {
    glPushMatrix();
    // Translating before scaling keeps x, y and z in box units; only the glyphs are scaled. Depth
    // has a factor of its own, made from textDepth and Space.z.
    glTranslatef(x, y, z);
    glScalef(float(s), float(s), float(s * v->textDepth / (4 * v->Space.z)));
    v->DrawText(v->fontLists[index], kTitleHigh, text);
    glPopMatrix();
  }
  // Puts outline glyphs half a text depth in front of the box's front plane.
  float OutlineZ() const { return float(v->chart.View3D.Box[2] + v->textDepth / 2); }
};

TTextFont FontOf(CViewer& v, DWORD index) {
  const vgr::HFONT f = ChartFont(v, index);
  return TTextFont{&v, index, v.chart.FontType == 1, f, FontScale(f) * kOutlineSize};
}

void CopyText(char* to, DWORD high, const char* from) { rtbase::StrCopyCut(to, std::size_t(high) + 1, from, high); }

// "label [units]", or the label alone; empty without a label.
void Caption(const char* label, const char* units, DWORD high, char* text) {
  text[0] = 0;
  if (label[0] == 0) return;
  CopyText(text, high, label);
  if (units[0] == 0) return;
  rtbase::StrAppendCut(text, std::size_t(high) + 1, " [");
  rtbase::StrAppendCut(text, std::size_t(high) + 1, units, high);
  rtbase::StrAppendCut(text, std::size_t(high) + 1, "]");
}

// Right-aligns the labels against the box's left edge and remembers how far left the widest one
// reaches, so that the axis caption can stand beyond it. Bitmap glyphs cannot be rotated, so a
// bitmap caption is stacked letter by letter, while an outline caption is turned to read upwards.
void DrawAxisLabels(CViewer& v, const vchart::CAxis& axis, const TValueAxis& a) {
  const float hw = v.chart.View3D.Box[0], hh = v.chart.View3D.Box[1];
  const TTextFont f = FontOf(v, kFontChart);
  const float lineH = f.LineHeight();
  // Half the height the layout must keep free around a label: the same for each bitmap text,
  // measured per text for outlines.
  auto half = [&](const char* text) {
    if (f.bitmap) return lineH / 2;
    float W = 0, H = 0;
    f.Measure(text, W, H);
    return float(f.s * H / 2);
  };
  // The -1 tells the layout to reserve the end labels' own half heights; bitmap fonts reserve a
  // full line there instead.
  const std::vector<TValueLabel> labels = LayoutValueLabels(a, axis.Decimals, hh, half, f.bitmap ? lineH : -1);
  float leftmost = 0;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const TValueLabel& l = labels[k];
    if (f.bitmap) {
      const float x = -hw - f.BitmapWidth(l.text) - kLabelGap;
      // The top label (the second one) hangs below the box's top edge.
      f.Raster(x, k == 1 ? hh - lineH : l.y - lineH / 2, l.text);
      leftmost = std::min(leftmost, x);
    } else {
      float W = 0, H = 0;
      f.Measure(l.text, W, H);
      const float x = float(-hw - f.s * W - kLabelGap);
      f.Outline(x, float(l.y - f.s * H / 2), f.OutlineZ(), l.text);
      leftmost = std::min(leftmost, x);
    }
  }
  char caption[kTextHigh + 1];
  Caption(axis.Label, axis.Units, kTextHigh, caption);
  if (caption[0] == 0) return;
  if (f.bitmap) {
    const float c = float(vchart::TextExtent(f.font, 0, "W", vchart::kExtentWideChar)) * kWidthShare;
    const float colX = leftmost - c - 1;
    const DWORD n = rtbase::StrLength(kTextHigh, caption);
    // Half the height left over by the stack lies above the first baseline. With hh 50, lineH 4
    // and 5 letters the stack takes 21.2 of 100, so y starts at 50 - 39.4 = 10.6 and falls by 4.2
    // per letter.
    float y = hh - (2 * hh - float(n) * (lineH + 0.2f) - 0.2f) / 2;
    for (DWORD k = 0; k < n; ++k, y -= lineH + 0.2f) {
      const char one[2] = {caption[k], 0};
      f.Raster(colX + (c - f.BitmapWidth(one)) / 2, y, one);
    }
  } else {
    float W = 0, H = 0;
    f.Measure(caption, W, H);
    glPushMatrix();
    // After the quarter turn the text's height grows to the left and its width upwards. The origin
    // therefore sits one text height left of the labels, which leaves that much gap, and half the
    // width below the middle, which centres the caption.
    glTranslatef(float(leftmost - f.s * H), float(-f.s * W / 2), 0);
    glRotatef(90, 0, 0, 1);
    f.Outline(0, 0, f.OutlineZ(), caption);
    glPopMatrix();
  }
}


// OpenGL applies the last call first: vertices are rotated, then scaled. It multiplies the current
// matrix, so callers wrap it in a push and a pop.
void BoxTransform(const CViewer& v) {
  glScalef(v.chart.View3D.Scale[0], v.chart.View3D.Scale[1], v.chart.View3D.Scale[2]);
  ApplyChartRotation(v);
}

}  // namespace

// Turns the font's pixel height into points and divides by 8, so an 8-point font has scale 1. A
// height of -16 at 96 dpi is 12 points and gives 1.5; the sign is dropped because Windows uses
// negative heights for character height. A missing font, failed query or unknown resolution gives
// 1.
double FontScale(vgr::HFONT font) {
  vgr::TFontInfoEx info;
  if (font == nullptr || !vgr::GetFontInfoEx(font, info)) return 1.0;
  const w32::HDC ic = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  const int dpi = ic != nullptr ? w32::GetDeviceCaps(ic, w32::LOGPIXELSY) : 0;
  if (ic != nullptr) w32::DeleteDC(ic);
  if (dpi <= 0) return 1.0;
  return std::fabs(double(info.Height)) * kPointsPerInch / double(dpi) / kPointsPerScale;
}

// The result's order matters: the bottom label comes first and the top label second, which
// DrawAxisLabels relies on, then the inner labels in the order they were placed. Both end labels
// are added untested; inner ones are placed greedily, and one that would touch a neighbour is left
// out.
std::vector<TValueLabel> LayoutValueLabels(const TValueAxis& a, INT decimals, float hh,
                                           const std::function<float(const char*)>& halfHeight,
                                           float edgeHeight) {
  std::vector<TValueLabel> out;
  auto text = [&](double v, char* t) {
    vchtool::FormatRealPicture(nullptr, v, decimals, kTextHigh, t);
  };
  auto add = [&](double v, float y) -> float {
    TValueLabel l;
    l.value = v;
    l.y = y;
    text(v, l.text);
    out.push_back(l);
    return halfHeight(l.text);
  };
  // A label that fits between lo and up is drawn; its half height is given.
  auto tryLabel = [&](double v, float y, float lo, float up, float& h) {
    char t[kTextHigh + 1];
    text(v, t);
    h = halfHeight(t);
    // Written as a negated test so that a NaN position or height rejects the label. h is set even
    // on rejection, but callers use it only after success.
    if (!(h < up - y && h < y - lo)) return false;
    add(v, y);
    return true;
  };
  // A logarithmic axis starting below 1 is labelled 1 at its bottom.
  const double bottom = a.log ? std::max(1.0, a.from) : a.from;
  float h = add(bottom, -hh);
  // lo and up bound the free space between the end labels; the walks below narrow it as labels are
  // placed.
  float lo = -hh + (edgeHeight >= 0 ? edgeHeight : h) + kLabelGap;
  h = add(a.to, hh);
  float up = hh - (edgeHeight >= 0 ? edgeHeight : h) - kLabelGap;
  const double inc = a.major;
  const float step = float(a.yScale * inc);
  int tries = 0;
  if (a.log) {
    // Labels whole decades only, starting one above the exponent found for the lower end. With
    // exponent 0 and an upper end of 1000 it tries 10 and 100; 1000 already stands at the top
    // edge.
    for (double v = std::pow(10.0, vchtool::DecadeExponent(true, a.from)) * 10; v < a.to && tries < kMostLabelTries;
         v *= 10, ++tries) {
      const float y = float(-hh + a.yOffset + std::log10(v) * a.yScale);
      if (tryLabel(v, y, lo, up, h)) lo = y + h + kLabelGap;
    }
    return out;
  }
  // A zero, negative or NaN step cannot advance the walks, so only the end labels remain.
  if (!(inc > 0) || !(step > 0)) return out;
  // Values count from the range's lower end, not from multiples of the step: from 3 with step 5
  // gives 8, 13 and so on. For 0 to 10, step 2, hh 50 and yScale 10, labels 2, 4, 6 and 8 land at
  // -30, -10, 10 and 30.
  if (a.from >= 0) {
    double v = a.from + inc;
    for (float y = -hh + step; y < hh && v < a.to && tries < kMostLabelTries; v += inc, y += step, ++tries)
      if (tryLabel(v, y, lo, up, h)) lo = y + h + kLabelGap;
  } else if (a.to <= 0) {
    // A range without positive values is walked downwards from its upper end, so each placed label
    // lowers up instead of raising lo.
    double v = a.to - inc;
    for (float y = hh - step; y > -hh && v > a.from && tries < kMostLabelTries; v -= inc, y -= step, ++tries)
      if (tryLabel(v, y, lo, up, h)) up = y - h - kLabelGap;
  } else {
    const float y0 = -hh + a.yOffset;
    float h0 = 0;
    // In a range spanning zero, the zero label is placed first and both walks start from it. If it
    // does not fit, no other inner label is tried.
    if (!tryLabel(0.0, y0, lo, up, h0)) return out;
    float bound = y0 - h0 - kLabelGap;
    double v = -inc;
    // This walk and the upward one share tries, so the limit holds for both together.
    for (float y = y0 - step; y > -hh && v > a.from && tries < kMostLabelTries; v -= inc, y -= step, ++tries)
      if (tryLabel(v, y, lo, bound, h)) bound = y - h - kLabelGap;
    float lower = y0 + h0 + kLabelGap;
    v = inc;
    for (float y = y0 + step; y < hh && v < a.to && tries < kMostLabelTries; v += inc, y += step, ++tries)
      if (tryLabel(v, y, lower, up, h)) lower = y + h + kLabelGap;
  }
  return out;
}

void CViewer::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  (void)group;
  // Without series buffers nothing is drawn, the connection message included.
  if (seriesBuffers == nullptr || info == nullptr) return;
  // A pick pass draws the cursor's slices and nothing else: the scene
  // hands the bits of every drawing pass with it, and what those draw
  // carries no name.
  if (glview::IsSelectionPass(info->Options)) {
    if ((info->Options & glview::roSelectRunTime) != 0 && chart.BrowseMode != 0) DrawPickSlices(info->Options);
    return;
  }
  // Set only after the early returns, so the clearing at the end matches it; a return added in
  // between would leave the flag standing.
  chart.FlagWord |= kRenderingFlag;
  // The label methods draw from the font lists and metrics, so the fonts are built before the
  // passes.
  if (chart.FontType == 0) BuildOutlineFonts();
  else BuildBitmapFonts();
  const DWORD mode = info->Options;
  const bool colourless = IsColourless(mode);
  const std::uint32_t units = TextureUnits(*this);
  // Run again between the label steps because each sets its own colours, and glPushMatrix saves
  // the matrix but no colour or material.
  auto material = [&] {
    if (!colourless) seriesMaterial.SetGLMaterial(mode, 1, units);
    glview::GLSetStandardRenderingParameters(mode);
  };
  if ((mode & glview::roLines) != 0) {
    material();
    glPushMatrix();
    BoxTransform(*this);
    DrawTimeLabels(mode);
    material();
    DrawValueLabels(mode);
    material();
    DrawTitle(mode);
    material();
    DrawConnectionLost(mode);
    material();
    DrawFrame(mode);
    glPopMatrix();
  }
  if ((mode & glview::roSolid) != 0) {
    material();
    glPushMatrix();
    BoxTransform(*this);
    // Winding is set explicitly because DrawPickSlices switches to clockwise and does not switch
    // back.
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    DrawSeries(mode);
    glPopMatrix();
  }
  if ((mode & glview::roTransparent) != 0) {
    glview::GLSetStandardRenderingParameters(mode);
    glPushMatrix();
    BoxTransform(*this);
    if ((chart.Content & kContentLimits) != 0) DrawLimitPlanes(mode);
    if (chart.BrowseMode != 0) DrawTimeCursor(mode);
    glPopMatrix();
  }
  chart.FlagWord &= ~kRenderingFlag;
}

// Cuts the box across its width into planes of full height and depth, each under its own name, so
// a hit name minus pickNameBase gives the slice i and its time position. With hw 50 and 100 names,
// slice 25 lies at x = -25. The last plane stands one step short of the right edge.
void CViewer::DrawPickSlices(DWORD mode) {
  const float hw = chart.View3D.Box[0], hh = chart.View3D.Box[1], hz = chart.View3D.Box[2];
  glFrontFace(GL_CW);
  glview::GLSetStandardRenderingParameters(mode);
  glPushMatrix();
  BoxTransform(*this);
  const float step = 2 * hw / float(kCursorPickNames);
  for (DWORD i = 0; i < kCursorPickNames; ++i) {
    const float x = -hw + float(i) * step;
    // Has to stay outside glBegin and glEnd, and needs a name already on the stack to replace.
    glLoadName(pickNameBase + i);
    glBegin(GL_QUADS);
    glVertex3f(x, hh, -hz);
    glVertex3f(x, hh, hz);
    glVertex3f(x, -hh, hz);
    glVertex3f(x, -hh, -hz);
    glEnd();
  }
  // Keeps later geometry from being picked as the last slice.
  glLoadName(0);
  glPopMatrix();
}

void CViewer::DrawTimeLabels(DWORD mode) {
  if ((chart.Content & kContentXAxis) == 0) return;
  SetLabelMaterial(mode, chart.AxisStyle.TextColor, false);
  const float hw = chart.View3D.Box[0], hh = chart.View3D.Box[1];
  const double begin = chart.TimeAxis.Start.JulianDate, end = chart.TimeAxis.End.JulianDate;
  const bool local = chart.TimeZone == vchtool::kZoneLocal;
  char t[4][kTextHigh + 1] = {};
  const double at[2] = {begin, end};
  for (int k = 0; k < 2; ++k) {
    // The bias is looked up for each end separately, so a range across a clock change shows the
    // right local time at both. It is in days: -1/24 moves the label one hour forward.
    const double jd = at[k] - (local ? vchtool::GetZoneBias(vchtool::kZoneLocal, at[k]) : 0.0);
    // Slots 0 and 1 hold the start's time and date, 2 and 3 the end's.
    vchtool::FormatDateTime(chart.TimeAxis.TimeMask, jd, 0, 1, kTextHigh, t[2 * k]);
    vchtool::FormatDateTime(chart.TimeAxis.DateMask, jd, 1, 0, kTextHigh, t[2 * k + 1]);
  }
  char caption[kTitleHigh + 1];
  Caption(chart.TimeAxis.Label, chart.TimeAxis.Units, kTitleHigh, caption);
  const TTextFont f = FontOf(*this, kFontChart);
  if (f.bitmap) {
    const float lineH = f.LineHeight();
    f.Raster(-hw - f.BitmapWidth(t[0]) / 2, -hh - lineH - 2, t[0]);
    f.Raster(-hw - f.BitmapWidth(t[1]) / 2, -hh - 2 * lineH - 3, t[1]);
    f.Raster(hw - f.BitmapWidth(t[2]) / 2, -hh - lineH - 2, t[2]);
    f.Raster(hw - f.BitmapWidth(t[3]) / 2, -hh - 2 * lineH - 3, t[3]);
    if (caption[0] != 0) f.Raster(-f.BitmapWidth(caption) / 2, -hh - lineH - 5, caption);
    return;
  }
  const float s = float(f.s), z = f.OutlineZ();
  float W = 0, H = 0, Wd = 0, Hd = 0;
  f.Measure(t[0], W, H);
  f.Measure(t[1], Wd, Hd);
  float y1 = -hh - s * H - 3;
  f.Outline(-hw - s * W / 2, y1, z, t[0]);
  f.Outline(-hw - s * Wd / 2, y1 - (s + 1) * H, z, t[1]);
  y1 = -hh - s * Hd - 3;
  f.Measure(t[2], W, H);
  f.Measure(t[3], Wd, Hd);
  f.Outline(hw - s * W / 2, y1, z, t[2]);
  f.Outline(hw - s * Wd / 2, y1 - (s + 1) * H, z, t[3]);
  if (caption[0] != 0) {
    f.Measure(caption, W, H);
    f.Outline(-s * W / 2, -hh - s * H - 3, z, caption);
  }
}

// At run time, and with bitmap fonts in either mode, the first axis of the list is labelled;
// outline text outside run time uses MainAxis. 2 * hh is the box height over which the snapshot
// spreads the axis.
void CViewer::DrawValueLabels(DWORD mode) {
  if ((chart.Content & kContentYAxis) == 0) return;
  const float hh = chart.View3D.Box[1];
  vchart::CAxis* first =
      chart.Axes != nullptr && chart.Axes->first != nullptr ? vchart::AxisOf(chart.Axes->first) : nullptr;
  SetLabelMaterial(mode, chart.AxisStyle.TextColor, false);
  if (chart.FontType == 1) {
    if (first != nullptr) DrawAxisLabels(*this, *first, SnapshotOfAxis(*first, 2 * hh, IsRuntime(*this)));
    return;
  }
  if (IsRuntime(*this)) {
    if (first != nullptr) DrawAxisLabels(*this, *first, SnapshotOfAxis(*first, 2 * hh, true));
    return;
  }
  if (chart.MainAxis == nullptr) return;
  // Laid out for the drawing only: the axis itself belongs to the GUI thread.
  DrawAxisLabels(*this, *chart.MainAxis, SnapshotOfAxis(*chart.MainAxis, 2 * hh, false));
}

void CViewer::DrawTitle(DWORD mode) {
  if ((chart.Content & kContentTitle) == 0) return;
  // ActiveGroup counts from 1, with 0 for no group, hence the index less one. The title is fetched
  // at each drawing; if that fails, the earlier GroupText stays.
  if (chart.Groups != nullptr && chart.ActiveGroup > 0) {
    char group[kTitleHigh + 1] = {};
    if (chart.Groups->GetTitle(chart.ActiveGroup - 1, kTitleHigh, group)) CopyText(chart.Title.GroupText, kTitleHigh, group);
  }
  const char* line1 = chart.Title.Text;
  const char* line2 = chart.Title.GroupText;
  if (line1[0] == 0 && line2[0] == 0) return;
  SetLabelMaterial(mode, chart.Title.TextColor, true);
  const float hh = chart.View3D.Box[1];
  const TTextFont f1 = FontOf(*this, kFontTitle1), f2 = FontOf(*this, kFontTitle2);
  const bool colourless = IsColourless(mode);
  if (f1.bitmap) {
    const float lineH1 = f1.LineHeight(), lineH2 = line2[0] != 0 ? f2.LineHeight() : 0.0f;
    // With hh 50 and line heights 5 and 4 the title stands at 56.6 and the group line at 50.8, its
    // top at 54.8. Without a group line lineH2 is 0 and the title moves down to 55.
    if (line1[0] != 0) f1.Raster(-f1.BitmapWidth(line1) / 2, hh + lineH1 + 0.4f * lineH2, line1);
    if (line2[0] != 0) {
      if (!colourless) SetColour(chart.Title.GroupTextColor);
      f2.Raster(-f2.BitmapWidth(line2) / 2, hh + 0.2f * lineH2, line2);
    }
    return;
  }
  float W1 = 0, H1 = 0, W2 = 0, H2 = 0;
  f1.Measure(line1, W1, H1);
  if (line2[0] != 0) f2.Measure(line2, W2, H2);
  else H2 = 0;
  float y = hh;
  const float s1 = float(f1.s), s2 = float(f2.s);
  if (line1[0] != 0) {
    y = hh + 0.2f * s1 * H1;
    // H2 is 0 without a group line, so the title is raised only when there is something to put
    // beneath it.
    f1.Outline(-s1 * W1 / 2, y + 1.1f * s1 * H2, f1.OutlineZ(), line1);
  }
  if (line2[0] != 0) {
    y = y - H2 / 2;
    if (!colourless) SetColour(chart.Title.GroupTextColor, 0.8f);
    if (line1[0] == 0) y = y + 0.2f * s2 * H2;
    f2.Outline(-s2 * W2 / 2, y, f2.OutlineZ(), line2);
  }
}

void CViewer::DrawConnectionLost(DWORD mode) {
  if (dbConnectionLost == 0) return;
  SetLabelMaterial(mode, kErrorColour, true);
  const TTextFont f = FontOf(*this, kFontTitle1);
  if (f.bitmap) {
    const float lineH = f.LineHeight();
    f.Raster(-f.BitmapWidth(kConnectionLostText) / 2, -lineH / 2, kConnectionLostText);
    return;
  }
  float W = 0, H = 0;
  f.Measure(kConnectionLostText, W, H);
  // Centred across the box at its front plane.
  f.Outline(float(-f.s * W / 2), -H, chart.View3D.Box[2], kConnectionLostText);
}

}  // namespace vi_deview3d
