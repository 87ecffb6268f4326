// The draw instrument's source section: reading its statements and its
// three subsections, the drawing section shared by the instrument and its
// groups, the event procedures of the class, and the section written back
// (the rows of the inspector and the generated text).
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_keyw/keywords.h"
#include "qk_tool/colors.h"
#include "qk_tool/literals.h"
#include "qk_vinst/description.h"
#include "qk_comp/redirection.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "drawlib/manager.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvsi/color_pane.h"
#include "vi_cnvsi/expr_pane.h"
#include "vi_cnvsi/tab_pane.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/group.h"
#include "views/vtape.h"

namespace vi_cnvs {

QK_RECORD(_Section_incomplete, "Sekce není úplná");
QK_RECORD(_Drawing_not_closed, "Sekce 'drawing' není uzavřena, očekáváno 'end'");

namespace {

// The class's keywords.
constexpr char kwCOLOR[] = "color";
constexpr char kwTRANSPARENT[] = "transparent";
constexpr char kwZOOMABLE[] = "zoomable";
constexpr char kwDRAW_SIZE[] = "draw_size";
constexpr char kwBLINK[] = "blink";
constexpr char kwBLINK_RATE[] = "blink_rate";
constexpr char kwEXPRESSIONS[] = "expressions";
constexpr char kwEND_EXPRESSIONS[] = "end_expressions";
constexpr char kwCOLORS[] = "colors";
constexpr char kwEND_COLORS[] = "end_colors";
constexpr char kwEMBEDDED_CONTENT[] = "embedded_content";
constexpr char kwDRAWING[] = "drawing";
constexpr char kwINSPECTOR_SETTINGS[] = "inspector_settings";
constexpr char kwEND[] = "end";

// The inspector's hints of the rows.
QK_RECORD(kwTRANSPARENTc, "Objekt bez pozadí");
QK_RECORD(kwZOOMABLEc, "Vyplnit obrázkem plochu přístroje");
QK_RECORD(kwCOLORc, "Pozadí");
QK_RECORD(kwDRAW_SIZEc, "Skutečná velikost obrázku");
QK_RECORD(kwBLINKc, "Podmínka pro blikání");
QK_RECORD(kwBLINK_RATEc, "Frekvence blikání");
QK_RECORD(kwEXPRESSIONSc, "Sekce obsahuje výrazy, které jsou během aktivace vyhodnocovány");
QK_RECORD(kwCOLORSc, "Sekce obsahuje barvy a výrazy, které jsou během aktivace vyhodnocovány");
QK_RECORD(kwDRAWINGc, "Kresba");

// The fixed texts of a statement's rules.
constexpr char kEqualSign[] = " = ";
constexpr char kComma[] = ",";
// Blanks a subsection's lines are indented by beyond its keyword.
constexpr INT kSubsectionIndent = 2;
// The longest line of the generated text.
constexpr DWORD kLineHigh = kWrittenLineHigh;
// The longest keyword read.
constexpr DWORD kWordHigh = 63;
// Characters of the joined event name and signature.
constexpr DWORD kEventNameHigh = 63;

// Every "high" in this code is the greatest text length a buffer holds, without the terminator.
// For a literal that is its array size less one: " = " takes 4 chars, so High gives 3. A buffer
// for the same limit is declared one longer, as char word[kWordHigh + 1].
template <std::size_t N>
constexpr DWORD High(const char (&)[N]) {
  return DWORD(N - 1);
}

// Puts the text into err and returns false, so a reader can set the message and leave in one
// statement: return Fail(...).
bool Fail(DWORD high, char* err, const char* text) {
  rtbase::StrAssign(high, err, DWORD(std::strlen(text)), text);
  return false;
}

}  // namespace

// The order of the rows is the index into EventIds: ReadSelf fills EventIds[i] from row i and
// DescribeProcedures reads it back the same way. A row added or moved changes the meaning of these
// indexes. Signature is the procedure's name joined directly with its parameter signature, the
// form IdentifyEventProcedure compares against.
const TDrawEvent kDrawEventTable[kDrawEvents] = {
    {"OnBlink#l", "BlinkOn"},
    {"OnObjectSelect#Cl", "ObjectHandle Selected"},
    {"OnObjectClick#C#l", "ObjectHandle"},
    {"OnModalMouseMove#II", "MouseX MouseY"},
};

// --- Reading the section ----------------------------------------------------------------------

bool CDraw::ReadSelf(DWORD high, char* err) {
  // The statements "zoomable" and "draw_size" only ever set these flags to 1. They are cleared
  // here so that a repeated read of a section without those statements does not keep the old
  // values.
  Zoomable = 0;
  DrawSizeGiven = 0;
  if (!Table || !PCompiler) return false;
  // The table must be empty and bound to this instrument before the entries are read, because
  // ReadExpressionsSubsection puts its expressions into it.
  Table->Clear();
  Table->SetInstrument(this);
  Expressions = Table;
  if (!EnsureObjectConstants()) return false;
  if (!CInstrument::ReadSelf(high, err)) return false;
  ClearObjects();
  // The first function handles a rectangle entry, the second an entry that starts with a keyword.
  const bool read = ReadSectionEntries(
      high, err,
      [&] {
        INT x = 0, y = 0, w = 0, h = 0;
        if (!ReadEquRectangle(high, err, x, y, w, h)) return RecoverToSemicolon(high, err);
        view::TRect r{x, y, w, h};
        AdjustRectToOrigin(r);
        NewRect(r);
        // The rectangle's size is also the first draw size. With w = 200 and h = 100 the drawing
        // counts as 200 by 100 until a later "draw_size" statement replaces it.
        DrawWidth = w;
        DrawHeight = h;
        return true;
      },
      [&](const char* word) {
        // The result of ReadSimpleStatement means something only when known is true. It also
        // returns false for a word it does not handle, so known has to be tested first.
        bool known = false;
        const bool ok = ReadSimpleStatement(high, err, word, known);
        if (known) return ok;
        const std::string_view w(word);
        if (w == kwEXPRESSIONS) return ReadExpressionsSubsection(high, err);
        if (w == kwCOLORS) return ReadColorsSubsection(high, err);
        // Embedded content and a drawing of the section's own exclude each other, in either order.
        // Once objects have been read, "embedded_content" is refused here; once "embedded_content"
        // has been read, "drawing" falls through to the unknown keyword below. An empty drawing
        // section leaves Objects empty and so does not block embedded content.
        if (w == kwEMBEDDED_CONTENT) {
          if (!Objects.IsEmpty()) {
            // The statement's "=" is met where a keyword is expected.
            return Fail(high, err, qk_err_::_Expected_identifier);
          }
          return ReadEmbeddedContent(high, err);
        }
        if (w == kwDRAWING && !(ContentFlags & kContentEmbedded)) return ReadDrawingSection(high, err, nullptr);
        return Fail(high, err, qk_err_::_Unknown_keyword);
      });
  if (!read) return false;
  // Loading waits for the end of the section because it saves and restores Rect and Transparent,
  // and statements that follow "embedded_content" can still change both.
  if ((ContentFlags & kContentEmbedded) && !LoadEmbeddedContent(high, err)) return false;
  // The rectangle is applied again now that the objects, the zoom flag and the draw size are all
  // known; the first call, at the rectangle entry, came before the statements after it.
  NewRect(Rect);
  // An event the section has no procedure for is left with kNoMethodId, which DescribeProcedures
  // takes to mean undefined.
  for (DWORD i = 0; i < kDrawEvents; ++i) {
    const char* s = kDrawEventTable[i].Signature;
    EventIds[i] = GetIdOfName(DWORD(std::strlen(s)), s, true, 0, nullptr);
  }
  const bool disabled = TransparencyDisabled();
  SetTransparent(Transparent && !disabled);
  TransparencySuppressed = (Transparent && disabled) ? 1 : 0;
  HasSelectable = HasSelectableObjects(Objects) ? 1 : 0;
  return true;
}

// Handles the statements that fit on one line. For any other word it sets known to false and reads
// nothing, so the caller can go on to try the subsections with the input where it was.
bool CDraw::ReadSimpleStatement(DWORD high, char* err, const char* word, bool& known) {
  const std::string_view w(word);
  known = true;
  bool ok = true;
  if (w == kwCOLOR) {
    ok = ReadEquColor(high, err, Background);
  } else if (w == kwTRANSPARENT) {
    Transparent = 1;
    ok = ReadSemicolon(high, err);
  } else if (w == kwZOOMABLE) {
    Zoomable = 1;
    // A draw size already given is kept; only when one of its sides is zero does the current
    // rectangle stand in for it. With 0 by 50 both sides are replaced, not just the zero one.
    if (DrawWidth == 0 || DrawHeight == 0) {
      DrawWidth = Rect.w;
      DrawHeight = Rect.h;
    }
    ok = ReadSemicolon(high, err);
  } else if (w == kwDRAW_SIZE) {
    // The size is read into locals first, so a faulty statement leaves the previous draw size and
    // DrawSizeGiven untouched.
    INT width = 0, height = 0;
    ok = ReadEquXY(high, err, width, height);
    if (ok) {
      DrawWidth = width;
      DrawHeight = height;
      DrawSizeGiven = 1;
    }
  } else if (w == kwBLINK) {
    // A repeated "blink" statement replaces the earlier condition, so the old expression is
    // released before the pointer is filled again.
    if (BlinkExpression) FreeExpression(BlinkExpression);
    ok = ReadEquExpression(high, err, BlinkExpression, qk_def::vtBoolean);
  } else if (w == kwBLINK_RATE) {
    ok = ReadEquBlinkRate(high, err, BlinkRate);
  } else {
    known = false;
    return false;
  }
  // A fault of a simple statement is a compile error; reading goes on.
  return ok || RecoverToSemicolon(high, err);
}

bool CDraw::ReadEmbeddedContent(DWORD high, char* err) {
  ContentFlags |= kContentEmbedded;
  DWORD constant = 0;
  if (!ReadEqu(high, err) || !ReadString(high, err, false, kEmbeddedFileHigh, EmbeddedFile, constant) ||
      !ReadComma(high, err) || !ReadString(high, err, false, kEmbeddedItemHigh, EmbeddedItem, constant) ||
      !ReadSemicolon(high, err))
    return RecoverToSemicolon(high, err);
  return true;
}

// Loads the named library item into this very instrument. The load may overwrite the instrument's
// own properties, so the rectangle and the transparency given by the section are saved before it
// and put back after it, whether it succeeded or not.
bool CDraw::LoadEmbeddedContent(DWORD high, char* err) {
  // Room for a terminator after a path that fills the buffer.
  char path[kEmbeddedFileHigh + 2] = {};
  const DWORD n = DWORD(std::strlen(EmbeddedFile));
  // The redirections get the first try at the file name; when there are none, or they do not
  // resolve it, the general path lookup fills the buffer.
  if (!PRed || !PRed->GetFullPath(n, EmbeddedFile, kEmbeddedFileHigh, path))
    rtbase::RedFullPath(n, EmbeddedFile, kEmbeddedFileHigh, path);
  ContentFlags |= kContentEmbedded | kContentLoaded;
  const view::TRect rect = Rect;
  const BYTE transparent = Transparent;
  const bool loaded = drawlib::LoadLibraryDrawing(high, err, path, EmbeddedItem, this);
  Transparent = transparent;
  if (loaded) {
    // The item's drawing, of the size it brought, is zoomed into the
    // rectangle the section gave.
    Zoomable = 1;
    // Rect still holds the item's own rectangle here, so its size must be taken before NewRect
    // restores the section's. For an item of 400 by 300 in a section rectangle of 200 by 150, the
    // draw size becomes 400 by 300 and the drawing is shown at half size.
    DrawWidth = Rect.w;
    DrawHeight = Rect.h;
  }
  NewRect(rect);
  return loaded;
}

// The shared loop of the "expressions" and "colors" subsections: it reads a name, hands it to
// entry for the rest of the line, and ends at endWord with its semicolon. entry has two ways to
// report trouble. Calling fault records a compile error and lets the loop go on, so that one read
// can report several faulty entries; setting stop ends the loop at once. Either way the subsection
// as a whole fails at the end.
bool CDraw::ReadSubsection(DWORD high, char* err, const char* endWord, DWORD nameHigh,
                           const std::function<void(char* name, const std::function<void()>& fault, bool& stop)>& entry) {
  if (!ReadBlockStart(high, err)) return false;
  bool result = true;
  // The message recorded is the one in err at that moment, so fault has to be called before
  // another read can overwrite it.
  const std::function<void()> fault = [&] {
    AddCompileError(-1, high, err);
    result = false;
  };
  for (;;) {
    vtape::TToken t;
    // The last argument true only looks at the token and leaves it in the input, which is why
    // ReadIdentifier can still read the same word below.
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) return Fail(high, err, qk_err_::_Expected_identifier);
    char name[kEntryNameHigh + 1] = "";
    if (!ReadIdentifier(high, err, nameHigh, name)) return false;
    if (std::strcmp(name, endWord) == 0) {
      if (!ReadSemicolon(high, err)) fault();
      break;
    }
    bool stop = false;
    entry(name, fault, stop);
    if (stop) {
      result = false;
      break;
    }
  }
  // The particular faults are already recorded as compile errors, so err can now be replaced by
  // the summary message for the caller.
  if (!result) return Fail(high, err, _Section_incomplete);
  return true;
}

// The comment of an entry when a "," follows: its literal.
void CDraw::ReadEntryComment(DWORD high, char* err, char* comment, const std::function<void()>& fault, bool& stop) {
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) {
    stop = true;
    return;
  }
  DWORD constant = 0;
  if (t.Kind == vtape::tkComma &&
      (!ReadComma(high, err) || !ReadString(high, err, false, kEntryCommentHigh, comment, constant)))
    fault();
}

// Reads lines of the form name = expression, 'comment'; where the comment may be missing. Until
// AddExpressionEntry accepts it, the expression belongs to this function, so the paths that
// abandon it must release it to the table.
bool CDraw::ReadExpressionsSubsection(DWORD high, char* err) {
  return ReadSubsection(high, err, kwEND_EXPRESSIONS, kEntryNameHigh, [&](char* name, const auto& fault, bool& stop) {
    vi_cnvse::TExprEntry* entry = nullptr;
    char comment[kEntryCommentHigh + 1] = "";
    if (!ReadEqu(high, err) || !Table->ReadExpression(high, err, entry, vi_cnvse::kTypeAny) || !entry) fault();
    ReadEntryComment(high, err, comment, fault, stop);
    if (stop) {
      Table->Release(entry);
      return;
    }
    if (!ReadSemicolon(high, err)) fault();
    // After a fault in the expression entry may be null; there is then nothing to add, but the
    // rest of the line has still been read.
    if (entry && !AddExpressionEntry(high, err, kEntryNameHigh, name, kEntryCommentHigh, comment, entry, 0)) {
      Table->Release(entry);
      fault();
    }
  });
}

// Reads lines of the form name = color, 'comment' followed by optional color changes and a
// semicolon. The entry joins the color table before its value is read, so a faulty line still
// leaves an entry there, with the design color it was created with.
bool CDraw::ReadColorsSubsection(DWORD high, char* err) {
  return ReadSubsection(high, err, kwEND_COLORS, kColorNameHigh, [&](char* name, const auto& fault, bool& stop) {
    CDrawColorEntry* entry = AddColorEntry(kColorNameHigh, name);
    DWORD color = entry->Record.Design;
    if (!ReadEqu(high, err) || !ReadColor(high, err, color))
      fault();
    else
      entry->Record.SetColorValue(color);
    ReadEntryComment(high, err, entry->Comment, fault, stop);
    if (stop) return;
    if (!entry->Record.ReadChangeColor(this, high, err)) {
      fault();
      // On to the end of the subsection.
      vtape::TToken t;
      // Skips ahead token by token, looking first and consuming after. The end keyword itself is
      // left unread, so that the loop in ReadSubsection finds it and closes the subsection
      // normally.
      while (ReadToken(high, err, t, true) &&
             !(t.Kind == vtape::tkIdentifier && std::string_view(t.Text, t.Length) == kwEND_COLORS))
        if (!ReadToken(high, err, t, false)) break;
      return;
    }
    entry->Record.TableEntry = entry;
    if (!ReadSemicolon(high, err)) fault();
  });
}

// Reads objects into the group's members, or into the instrument's own list when group is null, up
// to "end;". Attribute statements are not tied to one object: they change state, and every object
// that follows takes its attributes from it. A color set once therefore applies to all later
// objects until another statement changes it. Each call starts with a fresh state, so a group
// inherits none from the section around it.
bool CDraw::ReadDrawingSection(DWORD high, char* err, vi_cnvso::CDrawGroup* group) {
  vi_cnvso::CObjectCommon state;
  state.EnsureAttributes(vi_cnvso::kAllKinds, true);
  vlist::CBList& target = group ? group->Members : Objects;
  const bool running = IsRunning();
  bool result = false;
  // Every way out of this loop is a break, never a return, because the attributes held by state
  // have to be freed after it. The result stays false unless "end" and its semicolon were read.
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) {
      Fail(high, err, _Drawing_not_closed);
      break;
    }
    if (t.Kind != vtape::tkIdentifier) {
      Fail(high, err, qk_err_::_Expected_identifier);
      break;
    }
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) break;
    // Attribute keywords are tried first; what is left is "end", the inspector's settings or the
    // keyword of an object.
    if (vi_cnvso::IsAttributeKeyword(word)) {
      if (!vi_cnvso::ReadAttributeStatement(state, this, word, high, err)) break;
      continue;
    }
    const std::string_view w(word);
    if (w == kwEND) {
      result = ReadSemicolon(high, err);
      break;
    }
    if (w == kwINSPECTOR_SETTINGS) {
      DWORD constant = 0;
      if (!ReadEqu(high, err) ||
          !ReadString(high, err, false, kInspectorSettingsHigh, InspectorSettings, constant) ||
          !ReadSemicolon(high, err))
        break;
      continue;
    }
    INT kind = 0, look = 0;
    // One kind of object may be reached by several keywords; kind selects what is created and look
    // is stored in the object.
    if (!vi_cnvso::FindObjectKeyword(word, kind, look)) {
      Fail(high, err, qk_err_::_Unknown_keyword);
      break;
    }
    vi_cnvso::CDrawObject* object = vi_cnvso::CreateDrawObject(kind, this, group);
    if (!object) {
      Fail(high, err, qk_err_::_Unknown_keyword);
      break;
    }
    object->Look = look;
    object->Parent = group;
    object->SetOwner(this);
    if (!object->ReadSource(high, err)) {
      // The object is not yet in any list, so it is disposed of here. Its parent is cleared first,
      // since the group never received it as a member.
      object->Parent = nullptr;
      vi_cnvso::DisposeDrawObject(object);
      break;
    }
    if (object->Attributes) {
      // A running instrument copies the attributes chosen by the object's style mask and marks the
      // object as declared. Otherwise the object's Style selects them, and ReadState additionally
      // keeps all kinds in force at this point, including those the object itself does not use.
      if (running) {
        state.CopyMaskedTo(this, object->Attributes, object->GetStyleMask(), false);
        object->Flags |= vi_cnvso::kObjectDeclared;
      } else {
        state.CopyMaskedTo(this, object->Attributes, object->Style, false);
      }
      object->Attributes->SaveDesignPaperType();
      object->Attributes->ResetRuntimeState();
      if (!running) {
        object->ReadState = utilkit::StorageNew<vi_cnvso::CObjectCommon>();
        state.CopyMaskedTo(this, object->ReadState, vi_cnvso::kAllKinds, true);
      }
    }
    target.Append(object);
    // Members take the zoom of their group, other objects that of the instrument. The zoom must be
    // set before the screen coordinates are calculated.
    object->SetZoom(group ? group->ZoomX : ZoomX, group ? group->ZoomY : ZoomY);
    object->CalcScreenCoords();
  }
  state.FreeAttributes(this);
  return result;
}

// --- Event procedures -----------------------------------------------------------------------------

bool CDraw::IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature, DWORD& event,
                                   bool& sorted, bool& second, DWORD& form) {
  if (CInstrument::IdentifyEventProcedure(nameHigh, name, sigHigh, signature, event, sorted, second, form))
    return true;
  char joined[kEventNameHigh + 1] = "";
  rtbase::StrAssign(kEventNameHigh, joined, nameHigh, name);
  rtbase::StrAppend(kEventNameHigh, joined, sigHigh, signature);
  for (const TDrawEvent& e : kDrawEventTable) {
    if (std::strcmp(joined, e.Signature) != 0) continue;
    event = kNoMethodId;
    sorted = false;
    second = true;
    form = 0;
    return true;
  }
  return false;
}

void CDraw::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) {
  CInstrument::DescribeProcedures(flags, enumerator);
  if (!enumerator || !(flags & qk_vinst::dpEvents)) return;
  for (DWORD i = 0; i < kDrawEvents; ++i) {
    const bool defined = EventIds[i] != kNoMethodId;
    // Events without a procedure are listed only when the caller asks for them as well; defined
    // says which sort each one is.
    if (!defined && !(flags & qk_vinst::dpUnimplementedEvents)) continue;
    const TDrawEvent& e = kDrawEventTable[i];
    enumerator->Signature(defined, qk_desc::pekEvent, DWORD(std::strlen(e.Signature)), e.Signature,
                          DWORD(std::strlen(e.Parameters)), e.Parameters);
  }
}

// --- Writing the section --------------------------------------------------------------------------

void CDraw::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (!e || part != qk_vinst::kFirstClassPart) return;
  const bool embedded = (ContentFlags & kContentEmbedded) != 0;
  const bool generate = e->ForGenerate();
  DescribeFlag(e, High(kwTRANSPARENT), kwTRANSPARENT, qk_err::High(kwTRANSPARENTc), kwTRANSPARENTc, Transparent != 0);
  // With embedded content the zoom flag and the draw size come from LoadEmbeddedContent, not from
  // the section, so these statements are not described.
  if (!embedded) {
    DescribeFlag(e, High(kwZOOMABLE), kwZOOMABLE, qk_err::High(kwZOOMABLEc), kwZOOMABLEc, Zoomable != 0);
    DescribeKeywordEquColor(e, High(kwCOLOR), kwCOLOR, qk_err::High(kwCOLORc), kwCOLORc, Background, 0xFFFFFF);
    if (Zoomable && (DrawWidth == 0 || DrawHeight == 0)) {
      DrawWidth = Rect.w;
      DrawHeight = Rect.h;
    }
    // Set when zoomable, or when the section gave it (a draw size kept
    // for a later zoom is the author's, and a save keeps it).
    DescribeKeywordEquPoint(e, High(kwDRAW_SIZE), kwDRAW_SIZE, qk_err::High(kwDRAW_SIZEc), kwDRAW_SIZEc,
                            Zoomable != 0 || DrawSizeGiven != 0, 0, "", 0, "", qk_vinst::TPoint{DrawWidth, DrawHeight});
  }
  DescribeKeywordEquExpression(e, High(kwBLINK), kwBLINK, qk_err::High(kwBLINKc), kwBLINKc, BlinkExpression);
  DescribeBlinkRate(e, qk_err::High(kwBLINK_RATEc), kwBLINK_RATEc, BlinkRate);
  // The tables are described for embedded content too; the writers themselves leave out the
  // entries flagged as library ones.
  if (generate) {
    WriteExpressionsSubsection();
    WriteColorsSubsection();
  } else {
    // Each pane is a statement of its own: the rules after it are not its
    // parts. The inspector edits the two tables in sheet panes it owns
    // from here on.
    Rule(qk_desc::stSheetPane, 0, High(kwEXPRESSIONS), kwEXPRESSIONS, qk_err::High(kwEXPRESSIONSc), kwEXPRESSIONSc,
         qk_vinst::rfEndOfStatement, qk_desc::eaNone, 0, "", e->ForInspector() ? vi_cnvsi::MakeExpressionsPane(this) : nullptr,
         e);
    Rule(qk_desc::stSheetPane, 0, High(kwCOLORS), kwCOLORS, qk_err::High(kwCOLORSc), kwCOLORSc,
         qk_vinst::rfEndOfStatement, qk_desc::eaNone, 0, "", e->ForInspector() ? vi_cnvsi::MakeColorsPane(this) : nullptr,
         e);
  }
  if (embedded) {
    // "embedded_content = 'file', 'item';": the file a file cell.
    const std::uint64_t quoted = qk_vinst::rfQuoted;
    Rule(qk_desc::stKeyword, 0, High(kwEMBEDDED_CONTENT), kwEMBEDDED_CONTENT, 0, "", qk_vinst::rfDefined,
         qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stEqual, 0, High(kEqualSign), kEqualSign, 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stString, 0, kEmbeddedFileHigh, EmbeddedFile, 0, "", quoted, qk_desc::eaFile, 0, "", nullptr, e);
    Rule(qk_desc::stSeparator, 0, High(kComma), kComma, 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stString, 0, kEmbeddedItemHigh, EmbeddedItem, 0, "", quoted | qk_vinst::rfEndOfStatement,
         qk_desc::eaNone, 0, "", nullptr, e);
    // The drawing belongs to the embedded item, so the section gets no "drawing" part. ReadSelf
    // would refuse the two together.
    return;
  }
  if (generate) {
    // An empty drawing is normally left out of the text; it is written only when the undefined
    // statements are wanted too.
    if (!Objects.IsEmpty() || e->Undefined()) WriteDrawingSubsection();
  } else {
    // The inspector's "Kresba" tab edits the drawing in the editor's pane.
    Rule(qk_desc::stTabPane, 0, High(kwDRAWING), kwDRAWING, qk_err::High(kwDRAWINGc), kwDRAWINGc,
         qk_vinst::rfEndOfStatement, qk_desc::eaNone, 0, "", e->ForInspector() ? vi_cnvsi::MakeDrawingPane(this) : nullptr,
         e);
  }
}

// The counterpart of ReadExpressionsSubsection, writing lines such as name = expression,
// 'comment';. The indent raised after the keyword must be lowered by the same amount before the
// end keyword, or everything written later is shifted.
void CDraw::WriteExpressionsSubsection() {
  if (!ExpressionEntries || ExpressionEntries->IsEmpty()) return;
  WriteIndentedLine(High(kwEXPRESSIONS), kwEXPRESSIONS);
  AdjustIndent(kSubsectionIndent);
  const bool embedded = (ContentFlags & kContentEmbedded) != 0;
  for (vlist::CListElem* l = ExpressionEntries->first; l; l = l->next) {
    auto* entry = static_cast<CDrawExpressionEntry*>(l);
    if (entry->Flags & kLibraryEntry) continue;
    qk_expr::CDataElement* variable = ResolveVariable(entry);
    // The name and the comment are taken from the variable, not from the entry, so an entry whose
    // variable cannot be resolved has no line.
    if (!variable) continue;
    std::string line(variable->GetId2().Text);
    line += " = ";
    char text[vi_cnvse::kExpressionTextHigh + 1] = "";
    Table->GetExpressionText(entry->Expression, vi_cnvse::kExpressionTextHigh, text);
    line += text;
    char comment[kEntryCommentHigh + 1] = "";
    variable->GetComment(kEntryCommentHigh, comment);
    if (!embedded && comment[0]) {
      // Room for a comment in which every character is doubled, two quotes and the terminator: a
      // limit of 10 would need 2 * 10 + 3 = 23 characters.
      char literal[2 * kEntryCommentHigh + 3] = "";
      qk_tool::StringToStringLiteral(sizeof literal - 1, literal, kEntryCommentHigh, comment);
      line += ", ";
      line += literal;
    }
    line += ";";
    WriteIndentedLine(DWORD(line.size()), line.c_str());
  }
  AdjustIndent(-kSubsectionIndent);
  const std::string end = std::string(kwEND_EXPRESSIONS) + ";";
  WriteIndentedLine(DWORD(end.size()), end.c_str());
}

// The counterpart of ReadColorsSubsection; name, color, comment and changes are written in the
// order in which that function reads them.
void CDraw::WriteColorsSubsection() {
  if (!ColorTable || ColorTable->IsEmpty()) return;
  WriteIndentedLine(High(kwCOLORS), kwCOLORS);
  AdjustIndent(kSubsectionIndent);
  const bool embedded = (ContentFlags & kContentEmbedded) != 0;
  for (vlist::CListElem* l = ColorTable->first; l; l = l->next) {
    auto* entry = static_cast<CDrawColorEntry*>(l);
    if (entry->Flags & kLibraryEntry) continue;
    char line[kLineHigh + 1] = "";
    rtbase::StrAssign(kLineHigh, line, kColorNameHigh, entry->Name);
    rtbase::StrAppend(kLineHigh, line, 3, " = ");
    qk_tool::CreateColorString(entry->Record.Design, true, kLineHigh, line);
    if (!embedded && entry->Comment[0]) {
      char literal[2 * kEntryCommentHigh + 3] = "";
      qk_tool::StringToStringLiteral(sizeof literal - 1, literal, kEntryCommentHigh, entry->Comment);
      rtbase::StrAppend(kLineHigh, line, 2, ", ");
      rtbase::StrAppend(kLineHigh, line, sizeof literal - 1, literal);
    }
    // A color without changes ends its statement on the same line. Otherwise the line goes out
    // without a semicolon, because the changes written by WriteChangeColor still belong to the
    // statement.
    if (entry->Record.HasNoChanges()) {
      rtbase::StrAppend(kLineHigh, line, 1, ";");
      WriteIndentedLine(kLineHigh, line);
    } else {
      WriteIndentedLine(kLineHigh, line);
      line[0] = '\0';
      entry->Record.WriteChangeColor(this, kLineHigh, line, false);
    }
  }
  AdjustIndent(-kSubsectionIndent);
  const std::string end = std::string(kwEND_COLORS) + ";";
  WriteIndentedLine(DWORD(end.size()), end.c_str());
}

// Writes what ReadDrawingSection reads for the instrument itself, with the inspector's settings,
// if there are any, ahead of the objects.
void CDraw::WriteDrawingSubsection() {
  WriteIndentedLine(High(kwDRAWING), kwDRAWING);
  AdjustIndent(kSubsectionIndent);
  if (InspectorSettings[0]) {
    const std::string line = std::string(kwINSPECTOR_SETTINGS) + " = '" + InspectorSettings + "';";
    WriteIndentedLine(DWORD(line.size()), line.c_str());
  }
  WriteDrawingObjects(Objects);
  AdjustIndent(-kSubsectionIndent);
  const std::string end = std::string(kwEND) + ";";
  WriteIndentedLine(DWORD(end.size()), end.c_str());
}

// Keeps in state the attributes left by the objects already written, just as ReadDrawingSection
// carries them from one object to the next. Each object is written against that state and then
// adds its own attributes to it, so the copy must follow WriteSource: done earlier, the object
// would be compared with itself.
void CDraw::WriteDrawingObjects(vlist::CBList& list) {
  vi_cnvso::CObjectCommon state;
  state.EnsureAttributes(vi_cnvso::kAllKinds, true);
  std::string buffer(kLineHigh + 1, '\0');
  for (vlist::CBListElem* e = list.first; e; e = e->next) {
    auto* object = static_cast<vi_cnvso::CDrawObject*>(e);
    buffer[0] = '\0';
    object->WriteSource(kLineHigh, buffer.data(), &state);
    if (object->Attributes) object->Attributes->CopyMaskedTo(this, &state, object->GetStyleMask(), true);
  }
  state.FreeAttributes(this);
}

}  // namespace vi_cnvs
