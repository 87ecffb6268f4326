// The drawing's default attribute records, the expansion of a record into
// the framework's graphics context, and the default colour palette.
#include "dv_sketch/sk_cnst.h"

namespace sk_cnst {

// These seven records are shared, writable globals. They take their defaults in InitDefaults,
// which the first Init_ runs, so code that copies one earlier does not get these colours or the
// font. The slide reader, for example, assigns NewObjectAttributes to each line and chain it
// builds and then changes the ink in its own copy, leaving the shared record as it was.
TAttributes PaperAttributes;
TAttributes NewObjectAttributes;
TAttributes GridAttributes;
TAttributes SlidePaperAttributes;
TAttributes HandleAttributes;
TAttributes XorPenAttributes;
TAttributes DashedXorPenAttributes;

// Entries 0 to 15 carry the flag 0, the others 1.
const TPaletteEntry DefaultPalette[kPaletteEntries] = {
    {0x000000, 0}, {0x7F0000, 0}, {0x00007F, 0}, {0x7F007F, 0}, {0x007F00, 0}, {0x7F7F00, 0}, {0x007F7F, 0}, {0x7F7F7F, 0},
    {0xBFBFBF, 0}, {0xFF0000, 0}, {0x0000FF, 0}, {0xFF00FF, 0}, {0x00FF00, 0}, {0xFFFF00, 0}, {0x00FFFF, 0}, {0xFFFFFF, 0},
    {0x000000, 1}, {0x171717, 1}, {0x232323, 1}, {0x2F2F2F, 1}, {0x3B3B3B, 1}, {0x474747, 1}, {0x535353, 1}, {0x636363, 1},
    {0x737373, 1}, {0x838383, 1}, {0x939393, 1}, {0xA3A3A3, 1}, {0xB7B7B7, 1}, {0xCBCBCB, 1}, {0xE3E3E3, 1}, {0xFFFFFF, 1},
    {0xFF0000, 1}, {0xFF4300, 1}, {0xFF7F00, 1}, {0xFFBF00, 1}, {0xFFFF00, 1}, {0xBFFF00, 1}, {0x7FFF00, 1}, {0x43FF00, 1},
    {0x00FF00, 1}, {0x00FF43, 1}, {0x00FF7F, 1}, {0x00FFBF, 1}, {0x00FFFF, 1}, {0x00BFFF, 1}, {0x007FFF, 1}, {0x0043FF, 1},
    {0x0000FF, 1}, {0x4300FF, 1}, {0x7F00FF, 1}, {0xBF00FF, 1}, {0xFF00FF, 1}, {0xFF00BF, 1}, {0xFF007F, 1}, {0xFF0043, 1},
    {0xFF7F7F, 1}, {0xFF9F7F, 1}, {0xFFBF7F, 1}, {0xFFDF7F, 1}, {0xFFFF7F, 1}, {0xDFFF7F, 1}, {0xBFFF7F, 1}, {0x9FFF7F, 1},
    {0x7FFF7F, 1}, {0x7FFF9F, 1}, {0x7FFFBF, 1}, {0x7FFFDF, 1}, {0x7FFFFF, 1}, {0x7FDFFF, 1}, {0x7FBFFF, 1}, {0x7F9FFF, 1},
    {0x7F7FFF, 1}, {0x9F7FFF, 1}, {0xBF7FFF, 1}, {0xDF7FFF, 1}, {0xFF7FFF, 1}, {0xFF7FDF, 1}, {0xFF7FBF, 1}, {0xFF7F9F, 1},
    {0xFFB7B7, 1}, {0xFFC7B7, 1}, {0xFFDBB7, 1}, {0xFFEBB7, 1}, {0xFFFFB7, 1}, {0xEBFFB7, 1}, {0xDBFFB7, 1}, {0xC7FFB7, 1},
    {0xB7FFB7, 1}, {0xB7FFC7, 1}, {0xB7FFDB, 1}, {0xB7FFEB, 1}, {0xB7FFFF, 1}, {0xB7EBFF, 1}, {0xB7DBFF, 1}, {0xB7C7FF, 1},
    {0xB7B7FF, 1}, {0xC7B7FF, 1}, {0xDBB7FF, 1}, {0xEBB7FF, 1}, {0xFFB7FF, 1}, {0xFFB7EB, 1}, {0xFFB7DB, 1}, {0xFFB7C7, 1},
    {0xFFBFBF, 1}, {0xFFDFBF, 1}, {0xDFFFBF, 1}, {0x9FDF9F, 1}, {0x7FBF7F, 1}, {0x5F9F5F, 1}, {0x3F7F3F, 1}, {0x2B5F2B, 1},
    {0x007300, 1}, {0x007331, 1}, {0x00733B, 1}, {0x007357, 1}, {0x007373, 1}, {0x005773, 1}, {0x003B73, 1}, {0x001F73, 1},
    {0x000073, 1}, {0x1F0073, 1}, {0x3B0073, 1}, {0x570073, 1}, {0x730073, 1}, {0x730057, 1}, {0x73003B, 1}, {0x73001F, 1},
    {0x733B3B, 1}, {0x73473B, 1}, {0x73573B, 1}, {0x73633B, 1}, {0x73733B, 1}, {0x63733B, 1}, {0x57733B, 1}, {0x47733B, 1},
    {0x3B733B, 1}, {0x3B7347, 1}, {0x3B7357, 1}, {0x3B7363, 1}, {0x3B7373, 1}, {0x3B6373, 1}, {0x3B5773, 1}, {0x3B4773, 1},
    {0x3B3B73, 1}, {0x473B73, 1}, {0x573B73, 1}, {0x633B73, 1}, {0x733B73, 1}, {0x733B63, 1}, {0x733B57, 1}, {0x733B47, 1},
    {0x735353, 1}, {0x735B53, 1}, {0x736353, 1}, {0x736B53, 1}, {0x737353, 1}, {0x6B7353, 1}, {0x637353, 1}, {0x5B7353, 1},
    {0x537353, 1}, {0x53735B, 1}, {0x537363, 1}, {0x53736B, 1}, {0x537373, 1}, {0x536B73, 1}, {0x536373, 1}, {0x535B73, 1},
    {0x535373, 1}, {0x5B5373, 1}, {0x635373, 1}, {0x6B5373, 1}, {0x735373, 1}, {0x73536B, 1}, {0x735363, 1}, {0x73535B, 1},
    {0x430000, 1}, {0x431300, 1}, {0x432300, 1}, {0x433300, 1}, {0x434300, 1}, {0x334300, 1}, {0x234300, 1}, {0x134300, 1},
    {0x004300, 1}, {0x004313, 1}, {0x004323, 1}, {0x004333, 1}, {0x004343, 1}, {0x003343, 1}, {0x002343, 1}, {0x001343, 1},
    {0x000043, 1}, {0x130043, 1}, {0x230043, 1}, {0x330043, 1}, {0x430043, 1}, {0x430033, 1}, {0x430023, 1}, {0x430013, 1},
    {0x432323, 1}, {0x432B23, 1}, {0x433323, 1}, {0x433B23, 1}, {0x434323, 1}, {0x3B4323, 1}, {0x334323, 1}, {0x2B4323, 1},
    {0x234323, 1}, {0x23432B, 1}, {0x234333, 1}, {0x23433B, 1}, {0x234343, 1}, {0x233B43, 1}, {0x233343, 1}, {0x232B43, 1},
    {0x232343, 1}, {0x2B2343, 1}, {0x332343, 1}, {0x3B2343, 1}, {0x432343, 1}, {0x43233B, 1}, {0x432333, 1}, {0x43232B, 1},
    {0x432F2F, 1}, {0x43332F, 1}, {0x43372F, 1}, {0x433F2F, 1}, {0x43432F, 1}, {0x3F432F, 1}, {0x37432F, 1}, {0x33432F, 1},
    {0x2F432F, 1}, {0x2F4333, 1}, {0x2F4337, 1}, {0x2F433F, 1}, {0x2F4343, 1}, {0x2F3F43, 1}, {0x2F3743, 1}, {0x2F3343, 1},
    {0x2F2F43, 1}, {0x332F43, 1}, {0x372F43, 1}, {0x3F2F43, 1}, {0x432F43, 1}, {0x432F3F, 1}, {0x432F37, 1}, {0x432F33, 1},
    {0x432F2F, 1}, {0x332F2F, 1}, {0x2B2F2F, 1}, {0x232F2F, 1}, {0x2B2F33, 1}, {0x332F33, 1}, {0x373B3B, 1}, {0x374343, 1},
};

namespace {

constexpr vgr::TColor kBlack = 0x000000;
constexpr vgr::TColor kWhite = 0xFFFFFF;
// Red sits in the lowest byte and blue in the third, so 0xFF0000 is blue here and 0x0000FF is red,
// the reverse of the usual web notation.
constexpr vgr::TColor kBlue = 0xFF0000;
constexpr vgr::TColor kRed = 0x0000FF;
constexpr vgr::TColor kUpperShadow = 0xBFBFBF;
constexpr vgr::TColor kLowerShadow = 0x7F7F7F;
constexpr std::uint32_t kDefaultTextAlign = 1;

// The context that ApplyAttributes makes current.
vgr::TGContext applied;
// Counts the calls of Init_; only the call that finds 0 does the work.
int initCount = 0;

// Sets the fields in which the defaults differ from its parameters and gives the rest one common
// value: line width 1, solid paper mode, the two grey shadows. RasterColor, Raster and
// FrameworkBytes are not touched, so a record that is filled again keeps whatever those held.
void Fill(TAttributes& a, vgr::TColor ink, std::uint32_t lineKind, vgr::TColor paper, vgr::TColor text,
          std::uint32_t writeMode, vgr::HFONT font) {
  a.InkColor = ink;
  a.LineKind = lineKind;
  a.LineWidth = 1;
  a.PaperMode = vgr::pmSolid;
  a.PaperColor = paper;
  a.UpperShadow = kUpperShadow;
  a.LowerShadow = kLowerShadow;
  a.Font = font;
  a.TextAlign = kDefaultTextAlign;
  a.TextColor = text;
  a.WriteMode = writeMode;
  a.Last = 0;
}

}  // namespace

// May be called repeatedly: the second call finds the count at 1 and returns, so attributes
// changed since the first call are not reset. The framework is initialised first because
// InitDefaults asks it for the default font.
void Init_() {
  if (initCount++ != 0) return;
  vgr::Init_();
  InitDefaults();
}

// Overwrites all seven records, so calling it directly discards changes made to them. They all
// receive the same font handle, fetched once.
void InitDefaults() {
  vgr::HFONT font = vgr::DefaultFont();
  Fill(PaperAttributes, kBlack, vgr::isSolid, kWhite, kBlack, vgr::wmPaint, font);
  Fill(NewObjectAttributes, kBlack, vgr::isSolid, kWhite, kBlack, vgr::wmPaint, font);
  Fill(GridAttributes, kBlue, vgr::isSolid, kWhite, kBlack, vgr::wmPaint, font);
  // White ink on black paper, the reverse of the normal paper; the slide reader gives this record
  // to the paper of a slide it opens.
  Fill(SlidePaperAttributes, kWhite, vgr::isSolid, kBlack, kBlack, vgr::wmPaint, font);
  // White ink in xor mode inverts every colour bit, so drawing the same shape twice restores the
  // picture: 0xBFBFBF becomes 0x404040 and then 0xBFBFBF again. Another ink would invert only some
  // of the bits, and black would change nothing.
  Fill(HandleAttributes, kWhite, vgr::isSolid, kWhite, kBlack, vgr::wmXor, font);
  Fill(XorPenAttributes, kWhite, vgr::isSolid, kWhite, kRed, vgr::wmXor, font);
  Fill(DashedXorPenAttributes, kWhite, vgr::isDash, kWhite, kBlack, vgr::wmXor, font);
}

// Builds a complete context from the record and makes it current. The fields are copied, so a
// later change to the record has no effect on drawing until it is applied again. A null record
// leaves the current context in place.
void ApplyAttributes(const TAttributes* a) {
  if (a == nullptr) return;
  // Starting from a fresh context keeps settings of the previously applied record from carrying
  // over into fields not assigned below.
  vgr::TGContext gc;
  gc.InkColor = a->InkColor;
  // The line kind passes through untranslated, so a record must already hold the framework's ink
  // style number; this is why the older file reader turns its pattern 0xCCCC into kind 2 while
  // loading.
  gc.InkStyle = a->LineKind;
  gc.InkWidth = static_cast<std::int32_t>(a->LineWidth);
  gc.PaperMode = a->PaperMode;
  gc.PaperColor = a->PaperColor;
  gc.PaperFColor = a->RasterColor;
  for (int i = 0; i < 8; ++i) gc.Pattern.Rows[i] = a->Raster[i];
  gc.FrameworkWord1 = a->FrameworkBytes[0];
  gc.FrameworkWord2 = a->FrameworkBytes[1];
  gc.TShadow = a->UpperShadow;
  gc.BShadow = a->LowerShadow;
  // The record carries no inner shadow ring: the context keeps its defaults.
  gc.Font = a->Font;
  gc.TextJustify = a->TextAlign;
  gc.TextColor = a->TextColor;
  gc.WriteMode = a->WriteMode;
  gc.Flags = a->Last;
  // The framework is handed the address of the file-level object, not of the local one, whose
  // lifetime ends with this call. Each call overwrites that same object.
  applied = gc;
  vgr::SetGContext(&applied);
}

}  // namespace sk_cnst
