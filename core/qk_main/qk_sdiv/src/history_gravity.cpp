// The history editor, the gravity box and its pane
// (qk_sdiv/history_gravity.h).
#include "qk_sdiv/history_gravity.h"

#include "box_text.h"
#include "qk_desc/charsets.h"
#include "qk_keyw/keywords.h"
#include "qk_sdi_/sdi_.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace qk_sdiv {

namespace {

// Between the parts of a history and of a gravity.
constexpr char kPartSeparator[] = ", ";
// The unit is the last character of a part, after its number, so "3d" means three days. The
// letters are lower case and matched exactly.
constexpr char kYears = 'y', kMonths = 'm', kDays = 'd', kHours = 'h';
// The gap above the first group.
constexpr std::int32_t kGroupGap = 3;
// The number of buttons of each group.
constexpr std::uint32_t kGravityChoices = 4;

// The horizontal and vertical bits of the buttons 1 to 3 (0: none).
constexpr std::uint32_t kHorizontalBits[kGravityChoices] = {0, gvLeft, gvRight, gvCenterX};
// Both tables are indexed by radio button number, so their order must match the order in which
// CGravityPane::Build adds the buttons.
constexpr std::uint32_t kVerticalBits[kGravityChoices] = {0, gvTop, gvBottom, gvCenterY};

// The first button of a direction whose bit is set (0: none).
std::int32_t ButtonOf(std::uint32_t bits, const std::uint32_t (&table)[kGravityChoices]) {
  // The search starts at 1 because entry 0 has no bit to test. When several bits of one direction
  // are set, the lowest button wins: gvLeft with gvRight gives 1.
  for (std::uint32_t i = 1; i < kGravityChoices; ++i)
    if (bits & table[i]) return std::int32_t(i);
  return 0;
}

}  // namespace

// --- The history string ------------------------------------------------------------------------------

THistoryParts ParseHistoryString(const std::string& text) {
  // Units that do not occur keep an empty field. "2y, 10d" yields Years "2" and Days "10", while
  // "1y,,3d" yields only Years, since reading ends at the first empty part. A repeated unit
  // overwrites the earlier one.
  THistoryParts parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    // After a trailing comma, from equals the text's length; substr accepts that position and
    // returns an empty string, which ends the loop.
    const std::string part = Trimmed(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    // This test also protects the lines below, where back() and size() - 1 need at least one
    // character.
    if (part.empty()) break;
    // The second trim allows a space before the unit, so "3 d" gives "3". The number itself is not
    // checked and stays text.
    const std::string number = Trimmed(part.substr(0, part.size() - 1));
    switch (part.back()) {
      case kYears: parts.Years = number; break;
      case kMonths: parts.Months = number; break;
      case kDays: parts.Days = number; break;
      case kHours: parts.Hours = number; break;
      default: break;
    }
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return parts;
}

std::string MakeHistoryString(const THistoryParts& parts) {
  std::string out;
  // A field that is blank after trimming is left out together with its unit, and the separator is
  // written only once something precedes it. Years "2" and Days "10" give "2y, 10d", which
  // ParseHistoryString splits back into the same fields.
  const auto add = [&](const std::string& field, char unit) {
    const std::string t = Trimmed(field);
    if (t.empty()) return;
    if (!out.empty()) out += kPartSeparator;
    out += t;
    out += unit;
  };
  add(parts.Years, kYears);
  add(parts.Months, kMonths);
  add(parts.Days, kDays);
  add(parts.Hours, kHours);
  return out;
}

// --- CHistoryEditor -------------------------------------------------------------------------------

CHistoryEditor::~CHistoryEditor() {
  // The editor owns its four boxes. They stay null until CreatePopUpViews has run, hence the null
  // test.
  for (vcont::CEditBox* box : {Hours, Days, Months, Years}) {
    if (box == nullptr) continue;
    box->Done();
    delete box;
  }
}

void CHistoryEditor::CreatePopUpViews() {
  // The edit boxes take a list of characters to refuse, so the set is built as the complement:
  // everything except the characters of real numbers.
  const std::string refused = qk_desc::CharsOf(qk_desc::Without(qk_desc::chsAll, qk_desc::chsRealNumbers));
  // The box is taken by reference so that the new object lands in the member itself, where the
  // property methods and the destructor find it.
  const auto field = [&](vcont::CEditBox*& box, const char* label) {
    box = new vcont::CEditBox;
    box->Init(TRect{0, 0, Rect.w, Rect.h}, kHistoryFieldHigh, "");
    box->SetRefusedChars(refused.c_str());
    AddView(kTitleHigh, label, 0, box);
  };
  field(Hours, qk_sdi_::_HE_Hours);
  field(Days, qk_sdi_::_HE_Days);
  field(Months, qk_sdi_::_HE_Months);
  field(Years, qk_sdi_::_HE_Years);
}

// A field whose box does not exist yet counts as empty, so without the boxes the result is an
// empty string.
void CHistoryEditor::GetPropertyString(vdstr::TDStringA*& value) {
  THistoryParts parts;
  if (Years) parts.Years = Years->Text();
  if (Months) parts.Months = Months->Text();
  if (Days) parts.Days = Days->Text();
  if (Hours) parts.Hours = Hours->Text();
  const std::string text = MakeHistoryString(parts);
  utilkit::DStrAssignChars(value, text.data(), qk::DWORD(text.size()));
}

// Every existing box is written, also for units that the string lacks, so no number of an earlier
// history remains in a field.
void CHistoryEditor::SetPropertyString(const vdstr::TDStringA* value) {
  const THistoryParts parts = ParseHistoryString(TextOf(value));
  if (Years) Years->SetText(parts.Years.c_str());
  if (Months) Months->SetText(parts.Months.c_str());
  if (Days) Days->SetText(parts.Days.c_str());
  if (Hours) Hours->SetText(parts.Hours.c_str());
}

// The text goes to two places: the box's own text, which GetHistory returns, and the single
// fields, which GetPropertyString reads. Both are set here so that they start out equal.
void CHistoryEditor::SetHistory(std::uint32_t textHigh, const char* text) {
  const std::string t = BoundedText(textHigh, text);
  SetTextString(t.c_str());
  DisplayUpdate();
  // SetPropertyString takes a TDStringA, so a temporary one is made from the bounded text. It
  // belongs to this method and is released at the end.
  vdstr::TDStringA* value = nullptr;
  utilkit::DStrAssignChars(value, t.data(), qk::DWORD(t.size()));
  SetPropertyString(value);
  void* block = value;
  rtbase::StorageFree(block);
}

void CHistoryEditor::GetHistory(std::uint32_t textHigh, char* text) { CopyOut(GetTextString(), textHigh, text); }

// --- Gravity --------------------------------------------------------------------------------------------

std::string GravityString(std::uint32_t bits) {
  std::string out;
  // Each direction is reduced to one button number, which then picks its word. Number 0 picks the
  // empty word, so gvTop alone gives just kwTOP, and no bits at all give an empty string.
  const std::int32_t h = ButtonOf(bits, kHorizontalBits);
  const std::int32_t v = ButtonOf(bits, kVerticalBits);
  static const char* const kHorizontalWords[kGravityChoices] = {"", qk_keyw::kwLEFT, qk_keyw::kwRIGHT,
                                                                 qk_keyw::kwCENTERX};
  static const char* const kVerticalWords[kGravityChoices] = {"", qk_keyw::kwTOP, qk_keyw::kwBOTTOM,
                                                               qk_keyw::kwCENTERY};
  out = kHorizontalWords[h];
  if (h != 0 && v != 0) out += kPartSeparator;
  out += kVerticalWords[v];
  return out;
}

std::uint32_t GravityFromText(const std::string& text) {
  // The words are searched anywhere in the text, so their order and the separator do not matter,
  // but their case does.
  const auto has = [&](const char* word) { return text.find(word) != std::string::npos; };
  std::uint32_t bits = 0;
  // The else chain lets one word per direction count, with the same precedence as ButtonOf: a text
  // with both kwLEFT and kwRIGHT gives gvLeft. A direction without a word adds no bit.
  if (has(qk_keyw::kwLEFT)) bits |= gvLeft;
  else if (has(qk_keyw::kwRIGHT)) bits |= gvRight;
  else if (has(qk_keyw::kwCENTERX)) bits |= gvCenterX;
  if (has(qk_keyw::kwTOP)) bits |= gvTop;
  else if (has(qk_keyw::kwBOTTOM)) bits |= gvBottom;
  else if (has(qk_keyw::kwCENTERY)) bits |= gvCenterY;
  return bits;
}

CGravityPane::~CGravityPane() {
  // The pane made these groups in Build and must delete them itself. Each is taken out of the pane
  // first, so the pane keeps no pointer to a deleted view.
  for (vcont::CButtonGroup* g : {Horizontal, Vertical, static_cast<vcont::CButtonGroup*>(SchemeBox)}) {
    if (g == nullptr) continue;
    Forget(g);
    delete g;
  }
}

void CGravityPane::Build(std::int32_t x, std::int32_t y) {
  // The height given here is provisional. The real one depends on the groups and is set by NewRect
  // at the end.
  Init(TRect{x, y, kGravityPaneWidth, kGravityMargin}, kTitleHigh, qk_keyw::kwGRAVITY, false);
  const std::int32_t top = NextFreeY + kGroupGap;
  const auto group = [&](vcont::CButtonGroup*& g, const char* title, std::int32_t at, const char* first,
                         const char* second, const char* third) {
    g = new vcont::CButtonGroup;
    g->Init(TRect{kGravityMargin, at, kGravityGroupWidth, 0}, title);
    // The button order fixes the bits of the group's value: bit 0 is none, bits 1 to 3 are the
    // entries of kHorizontalBits or kVerticalBits. Reordering the texts would change what Chosen
    // and SetBits mean.
    for (const char* text : {qk_sdi_::sgrNone, first, second, third}) g->AddRadioButton(kTitleHigh, text, 0);
    Register(g);
  };
  group(Horizontal, qk_sdi_::sgrHorizontal, top, qk_sdi_::sgrLeft, qk_sdi_::sgrRight, qk_sdi_::sgrCenter);
  // The vertical group is placed by the horizontal group's Rect, so that group must be complete,
  // buttons included, before this call.
  group(Vertical, qk_sdi_::sgrVertical, Horizontal->Rect.y + Horizontal->Rect.h + kGravityMargin, qk_sdi_::sgrTop,
        qk_sdi_::sgrBottom, qk_sdi_::sgrCenter);
  const std::int32_t height = Vertical->Rect.y + Vertical->Rect.h + kGravityMargin;
  SchemeBox = new CGravitySchemeBox;
  // The back pointer is what lets the box's PaintView reach the pane's scheme and its chosen
  // buttons.
  SchemeBox->Pane = this;
  SchemeBox->Init(TRect{kGravitySchemeX, top, kGravityGroupWidth, height - kGravityMargin - top},
                  qk_sdi_::sgrPreview);
  Register(SchemeBox);
  const std::int32_t textHeight = vgr::GetTextD(vgr::DefaultFont());
  const TRect& b = SchemeBox->Rect;
  // The drawing area lies inside the preview box, below one line of title text, with a margin on
  // each side. It is kept in the pane's coordinates, not in the box's.
  Scheme = TRect{b.x + kGravityMargin, b.y + textHeight + kGravityMargin, b.w - 2 * kGravityMargin,
                 b.h - textHeight - 2 * kGravityMargin};
  // The inner rectangle has half the size and is centred: a scheme 80 wide gets an inner one 40
  // wide that starts 20 from its left.
  Inner = TRect{Scheme.x + Scheme.w / 4, Scheme.y + Scheme.h / 4, Scheme.w / 2, Scheme.h / 2};
  NewRect(TRect{x, y, kGravityPaneWidth, height});
}

// The group's value is a bit mask, and the lowest of its four bits that is set gives the button:
// value 4 means button 2. A missing group or a value without these bits counts as button 0, so the
// result can index the bit tables.
std::int32_t CGravityPane::Chosen(vcont::CButtonGroup* group) {
  if (group == nullptr) return 0;
  const std::uint32_t value = group->GetValue();
  for (std::uint32_t i = 0; i < kGravityChoices; ++i)
    if (value & (1u << i)) return std::int32_t(i);
  return 0;
}

void CGravityPane::SetBits(std::uint32_t bits) {
  // gvRight is button 2 and becomes the value 1 << 2 = 4. Without a horizontal bit the value is 1,
  // which checks the none button.
  if (Horizontal) Horizontal->SetValue(1u << ButtonOf(bits, kHorizontalBits));
  if (Vertical) Vertical->SetValue(1u << ButtonOf(bits, kVerticalBits));
  InvalidateView();
}

std::uint32_t CGravityPane::GetBits() { return kHorizontalBits[Chosen(Horizontal)] | kVerticalBits[Chosen(Vertical)]; }

void CGravityPane::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evCommand && event->Code == vcont::ncRadioChanged) {
    // A changed radio button alters only the arrows, so just the preview is redrawn and the event
    // ends here.
    StopEvent(event);
    if (SchemeBox) SchemeBox->InvalidateView();
    return;
  }
  CPropertyPane::ReceiveEvent(event);
}

namespace {

// A line from (x1, y1) to (x2, y2), horizontal or vertical, with a filled
// triangular head at both ends.
void DoubleArrow(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  vgr::Line(x1, y1, x2, y2);
  const std::int32_t h = kGravityArrowHead;
  // Equal y values decide the direction, so a line of zero length is treated as horizontal.
  const bool horizontal = y1 == y2;
  // The tip sits at (x, y), and dir leads from it back along the line to the base. With h = 4, a
  // tip at (10, 20) and dir 1, the base corners are (14, 16) and (14, 24).
  const auto head = [&](std::int32_t x, std::int32_t y, std::int32_t dir) {
    std::int32_t xs[3], ys[3];
    if (horizontal) {
      xs[0] = x; ys[0] = y;
      xs[1] = x + dir * h; ys[1] = y - h;
      xs[2] = x + dir * h; ys[2] = y + h;
    } else {
      xs[0] = x; ys[0] = y;
      xs[1] = x - h; ys[1] = y + dir * h;
      xs[2] = x + h; ys[2] = y + dir * h;
    }
    vgr::PolygonFill(3, 0, xs, 0, ys, true);
  };
  // The sign runs from the first end to the second. The second head gets the opposite sign, so
  // both bases lie on the line between the tips.
  const std::int32_t dir = horizontal ? (x2 > x1 ? 1 : -1) : (y2 > y1 ? 1 : -1);
  head(x1, y1, dir);
  head(x2, y2, -dir);
}

}  // namespace

void CGravitySchemeBox::PaintView() {
  vcont::CButtonGroup::PaintView();
  // The scheme is stored in pane coordinates while the box paints in its own, so the box's
  // position is subtracted. It is painted after the group, on top of its frame.
  if (Pane) Pane->PaintScheme(-Rect.x, -Rect.y);
}

void CGravityPane::PaintScheme(std::int32_t dx, std::int32_t dy) {
  if (vcore::IsEmpty(Scheme)) return;
  const TRect scheme{Scheme.x + dx, Scheme.y + dy, Scheme.w, Scheme.h};
  const TRect inner{Inner.x + dx, Inner.y + dy, Inner.w, Inner.h};
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // The drawing works on a local copy of the current context, so the caller's colours are not
  // changed. The original must be set again before this copy goes out of scope.
  vgr::TGContext look = *gc;
  look.Flags &= static_cast<std::uint8_t>(~vgr::gcOwned);
  look.PaperMode = vgr::pmSolid;
  look.PaperColor = look.BShadow;
  vgr::SetGContext(&look);
  vgr::Rectangle(scheme.x, scheme.y, scheme.w, scheme.h);
  look.PaperColor = look.TShadow;
  vgr::SetGContext(&look);
  vgr::Rectangle(inner.x, inner.y, inner.w, inner.h);
  look.InkColor = kGravityArrowColor;
  look.PaperColor = kGravityArrowColor;
  vgr::SetGContext(&look);
  const std::int32_t h = Chosen(Horizontal), v = Chosen(Vertical);
  // The far edges are inclusive: a scheme at x = 0 with width 80 has right = 79, and its inner
  // rectangle runs from 20 to 59.
  const std::int32_t left = scheme.x, right = scheme.x + scheme.w - 1, top = scheme.y, bottom = scheme.y + scheme.h - 1;
  const std::int32_t innerLeft = inner.x, innerRight = inner.x + inner.w - 1;
  const std::int32_t innerTop = inner.y, innerBottom = inner.y + inner.h - 1;
  const std::int32_t midX = scheme.x + scheme.w / 2, midY = scheme.y + scheme.h / 2;
  constexpr std::int32_t kCentreChoice = 3;
  // Arrows that are not centred are shifted by an eighth of the height. With a height of 80 the
  // middle is 40 and the arrow lies at 30, still within the inner rectangle's 20 to 59.
  const std::int32_t ay = h == kCentreChoice ? midY : midY - scheme.h / 8;
  // For a scheme from 0 to 79 with the inner one from 20 to 59, the arrows run 0 to 20 for none,
  // 20 to 79 for left, 79 to 59 for right, and 0 to 40 plus 40 to 79 for centre.
  switch (h) {
    case 0: DoubleArrow(left, ay, innerLeft, ay); break;
    case 1: DoubleArrow(innerLeft, ay, right, ay); break;
    case 2: DoubleArrow(right, ay, innerRight, ay); break;
    default: DoubleArrow(left, ay, midX, ay); DoubleArrow(midX, ay, right, ay); break;
  }
  const std::int32_t ax = v == kCentreChoice ? midX : midX - scheme.w / 8;
  switch (v) {
    case 0: DoubleArrow(ax, top, ax, innerTop); break;
    case 1: DoubleArrow(ax, innerTop, ax, bottom); break;
    case 2: DoubleArrow(ax, bottom, ax, innerBottom); break;
    default: DoubleArrow(ax, top, ax, midY); DoubleArrow(ax, midY, ax, bottom); break;
  }
  vgr::SetGContext(gc);
}

void CGravityCombo::Init(const TRect& rect) { vcont::CComboBox::Init(rect, 0, 0); }

void CGravityCombo::SetGravityData(std::uint32_t bits) {
  // bits_ is what DoListBox loads into the pane, and the text is what GetGravity returns, so both
  // are set together.
  bits_ = bits;
  SetTextString(GravityString(bits).c_str());
  DisplayUpdate();
}

void CGravityCombo::SetGravity(std::uint32_t textHigh, const char* text) {
  // Going through the bits normalises the shown text: unknown words vanish and the horizontal word
  // comes first.
  SetGravityData(GravityFromText(BoundedText(textHigh, text)));
}

void CGravityCombo::GetGravity(std::uint32_t textHigh, char* text) { CopyOut(GetTextString(), textHigh, text); }

void CGravityCombo::DoListBox() {
  if (view::PBackground == nullptr) return;
  // The pane lives on the stack for one modal run. It opens with its top at the lower edge of the
  // box, in absolute coordinates.
  CGravityPane pane;
  std::int32_t x = 0, y = Rect.h;
  ConvertToAbs(x, y);
  pane.Build(x, y);
  pane.SetBits(bits_);
  // Above the box when it would reach the screen's depth.
  if (y + pane.Rect.h > vcore::ScreenDepth) {
    // Here 0 is the box's own upper edge, converted to absolute. With that edge at 700 and a pane
    // 150 high, the pane moves to 550 and ends where the box begins.
    std::int32_t top = 0;
    std::int32_t ignored = 0;
    ConvertToAbs(ignored, top);
    pane.NewRect(TRect{x, top - pane.Rect.h, pane.Rect.w, pane.Rect.h});
    pane.Options |= kPaneAboveBox;
  } else {
    pane.Options &= ~kPaneAboveBox;
  }
  // The member points to the local pane only while the modal run lasts and must be cleared before
  // the pane is destroyed.
  Pane = &pane;
  const std::uint32_t result = view::PBackground->RunModal(&pane, view::rmAsIs);
  Pane = nullptr;
  Select();
  // Any other result leaves bits_ and the text as they were. The bits are read before Done, while
  // the groups are still usable.
  if (result == vcore::cmOK || result == cmPopUpOK) SetGravityData(pane.GetBits());
  pane.Done();
}

}  // namespace qk_sdiv
