// The sql instrument's sheet and look procedures (vi_query/procedures.h):
// showing and selecting in the results sheet, the sheet's and its
// columns' properties, the colours, printing, and the look files.
#include <cstring>
#include <string>

#include "qk_expr/convert.h"
#include "qk_net/value.h"
#include "qk_tool/fonts.h"
#include "rtbase/str.h"
#include "vi_odbc/odbc.h"
#include "vi_query/procedure_call.h"
#include "vi_query/procedures.h"
#include "vi_query/sql_sheet.h"
#include "vi_query_/texts.h"
#include "views/vdata.h"
#include "views/view.h"

namespace vi_query {

namespace {

// Runs the script procedures that act on the results sheet. One switch on the listed procedure
// reads the arguments through the call object, then either acts on the sheet or writes the result
// into one of the call's arguments. Column operations go through the sheet's current table, while
// selection by name goes through the recordset behind the selected table. The look file procedures
// copy between the sheet, the instrument's own LookSettings and a file the caller names. Apart
// from setting a colour, the procedures first ask whether the instrument is busy and, if so,
// return with nothing done.
constexpr DWORD kTextArgumentHigh = 255;

// The font of a description: none for "default", the library's default
// font for one that does not parse.
vgr::HFONT FontOf(const std::string& text, bool& own) {
  own = text != "default";
  if (!own) return nullptr;
  vgr::HFONT font = nullptr;
  if (!qk_tool::CreateFontEx(DWORD(text.size()), text.c_str(), font) || font == nullptr) {
    own = false;
    return vgr::DefaultFont();
  }
  return font;
}

}  // namespace

// The return value says whether the procedure belongs to this group, not whether it succeeded: a
// busy instrument, a missing sheet or an unknown name still gives true, and only an unlisted
// procedure gives false. Procedures that report success do so through c.Answer.
bool CSQLInstrument::RunSheetProcedure(TSqlCall& c) {
  CSQLSheet* s = Sheet;
  switch (c.Listed) {
    case spShowTable:
    case spShowView:
    case spShowRecordset: {
      if (c.Busy() || s == nullptr) return true;
      const std::string name = c.Text(0, kTextArgumentHigh);
      const DWORD group = c.Listed == spShowTable ? kTablesNode : c.Listed == spShowView ? kViewsNode : kRecordsetsNode;
      s->ShowTableByName(group, DWORD(name.size()), name.c_str());
      return true;
    }
    case spSelectRow:
      if (!c.Busy() && s != nullptr) s->SelRowNumber(c.Card(0));
      return true;
    case spSelectCellNumber:
      if (!c.Busy() && s != nullptr) s->SelCellNumber(c.Card(0), c.Card(1));
      return true;
    case spSelectColumnNumber:
      if (!c.Busy() && s != nullptr) s->SelColumnNumber(c.Card(0));
      return true;
    // The name is turned into a column number by the recordset of the selected table, then the
    // numeric selection is used. For a cell, argument 0 is the row and argument 1 the column name;
    // for a column, the name is argument 0. A name that is not found leaves the selection as it
    // was.
    case spSelectCellName:
    case spSelectColumnName: {
      if (c.Busy() || s == nullptr) return true;
      const bool cell = c.Listed == spSelectCellName;
      const std::string column = c.Text(cell ? 1 : 0, kTextArgumentHigh);
      DWORD handle = dv_leaf::kNoHandle;
      s->GetSelTableHandle(handle);
      vi_odbc::CRecordset* r = nullptr;
      vi_odbc::CColumnListElem* col = nullptr;
      DWORD number = 0;
      if (s->FindItemById(handle, r) && r->FindColumnByName(DWORD(column.size()), column.c_str(), col, number)) {
        if (cell) s->SelCellNumber(c.Card(0), number);
        else s->SelColumnNumber(number);
      }
      return true;
    }
    case spGetColumnProperty: {
      if (c.Busy()) return true;
      // Read as a signed number so that zero and negative values can be refused before the cast;
      // -1 cast to DWORD would become 4294967295.
      const std::int32_t number = c.Count(0);
      const std::string property = c.Text(1, kTextArgumentHigh);
      dv_leaf::CColumnListElem* col = nullptr;
      bool ok = false;
      if (s != nullptr && s->currentTable != nullptr && number > 0 &&
          s->currentTable->FindColumnNumber(DWORD(number), col)) {
        // Argument 2 receives the value. It is written only for a known property of an existing
        // column; otherwise it stays untouched and the answer is false.
        if (property == "name") {
          qk_expr::AssignValueStringEx(&c.A[2], rtbase::StrLength(vi_odbc::kNameHigh, col->title), col->title, this);
          ok = true;
        } else if (property == "visibility") {
          qk_expr::AssignValueBooleanEx(&c.A[2], !col->Hidden(), this);
          ok = true;
        }
      }
      c.Answer(ok);
      return true;
    }
    case spGetSheetProperty: {
      if (c.Busy()) return true;
      const std::string property = c.Text(0, kTextArgumentHigh);
      // The type of the receiving argument matters: it decides what selected_column returns, and
      // selected_table answers false unless it is a string.
      const DWORD type = c.TypeOf(1);
      bool ok = false;
      if (s != nullptr && s->currentTable != nullptr) {
        DWORD handle = dv_leaf::kNoHandle, row = 0, column = 0;
        s->GetSelTableHandle(handle);
        s->GetSelCellNumber(row, column);
        vi_odbc::CRecordset* r = nullptr;
        // Shared by the text results below; writes into argument 1, the receiving argument.
        const auto string = [&](const char* text) {
          qk_expr::AssignValueStringEx(&c.A[1], DWORD(std::strlen(text)), text, this);
        };
        if (property == "selected_row") {
          qk_expr::AssignValueCard32Ex(&c.A[1], row, this);
          ok = true;
        } else if (property == "selected_column") {
          // With column 3 selected, a string argument receives the title of column 3 and an
          // argument of another type receives the number 3.
          if (type == qk_def::vtString) {
            dv_leaf::CColumnListElem* col = nullptr;
            if (s->currentTable->FindColumnNumber(column, col)) {
              string(col->title);
              ok = true;
            }
          } else {
            qk_expr::AssignValueCard32Ex(&c.A[1], column, this);
            ok = true;
          }
        } else if (property == "selected_table") {
          if (type == qk_def::vtString && s->FindItemById(handle, r)) {
            string(r->Name);
            ok = true;
          }
        } else if (property == "selected_table_type") {
          if (s->FindItemById(handle, r)) {
            // The kind is derived from the handle alone. Named recordsets are tested first, as a
            // range from kRecordsetsNode upwards; below it the number bits are masked off and what
            // remains tells a view from a table.
            const DWORD kind = handle >= kRecordsetsNode ? vi_odbc::rkNamed : (handle & ~kHandleNumberMask) == kViewsNode
                                                                                  ? vi_odbc::rkView
                                                                                  : vi_odbc::rkTable;
            qk_expr::AssignValueCard32Ex(&c.A[1], kind, this);
            ok = true;
          }
        } else if (property == "rows_count") {
          qk_expr::AssignValueCard32Ex(&c.A[1], s->DS_ReadRowsCount(handle), this);
          ok = true;
        }
      }
      c.Answer(ok);
      return true;
    }
    // The two procedures differ only in how argument 0 finds the column; from there on they share
    // the code. A column that is not found ends the call silently, as no answer is given here.
    case spSetColumnPropertyNumber:
    case spSetColumnPropertyName: {
      if (c.Busy() || s == nullptr || s->currentTable == nullptr) return true;
      dv_leaf::CColumnListElem* col = nullptr;
      if (c.Listed == spSetColumnPropertyNumber) {
        if (!s->currentTable->FindColumnNumber(c.Card(0), col)) return true;
      } else {
        const std::string name = c.Text(0, kTextArgumentHigh);
        if (!s->currentTable->FindColumnName(DWORD(name.size()), name.c_str(), col)) return true;
      }
      const std::string property = c.Text(1, kTextArgumentHigh);
      const DWORD type = c.TypeOf(2);
      // Stays empty for an argument that is not a string, so no keyword below can match it.
      const std::string text = type == qk_def::vtString ? c.Text(2, kTextArgumentHigh) : std::string();
      if (property == "font") {
        if (type != qk_def::vtString) return true;
        bool own = false;
        col->font = FontOf(text, own);
        // Only a font created by FontOf is handed to the sheet to keep. Null and the library's
        // default font are merely referred to by the column.
        if (own) s->KeepColumnFont(col->font);
        s->ColumnsChanged();
      } else if (property == "width") {
        if (type == qk_def::vtString) {
          // An unknown word leaves the width mode unchanged.
          if (text == "default") col->widthMode = dv_leaf::wmStandard;
          else if (text == "optimal") col->widthMode = dv_leaf::wmOptimal;
          else if (text == "maximal") col->widthMode = dv_leaf::wmMaximal;
        } else if (IsNumericType(type)) {
          // A number needs both fields: the mode says that a user width applies, and userWidth
          // holds it.
          col->widthMode = dv_leaf::wmUser;
          col->userWidth = qk_expr::ValueToInt32Ex(c.A[2], this);
        }
        s->ColumnsChanged();
      } else if (property == "justify") {
        if (type != qk_def::vtString) return true;
        // Zero stands for an unknown word and keeps the present alignment.
        const DWORD bits = text == "left"     ? DWORD(vgr::tjLeft)
                           : text == "center" ? DWORD(vgr::tjCenter)
                           : text == "right"  ? DWORD(vgr::tjRight)
                                              : 0;
        // The three alignment bits are cleared before one is set, so going from left to right
        // cannot leave both on. Other bits of textJustify survive.
        if (bits != 0) col->textJustify = (col->textJustify & ~DWORD(vgr::tjLeft | vgr::tjCenter | vgr::tjRight)) | bits;
        s->InvalidateView();
      } else if (property == "visibility") {
        // The flag is the opposite of the stored bit: visible means csHidden is cleared.
        if (c.Flag(2)) col->stateFlags &= ~DWORD(dv_leaf::csHidden);
        else col->stateFlags |= dv_leaf::csHidden;
        s->ColumnsChanged();
      }
      return true;
    }
    case spSetSheetProperty: {
      if (c.Busy() || s == nullptr) return true;
      const std::string property = c.Text(0, kTextArgumentHigh);
      const DWORD type = c.TypeOf(1);
      const std::string text = type == qk_def::vtString ? c.Text(1, kTextArgumentHigh) : std::string();
      if (property == "h_lines" || property == "v_lines") {
        // Horizontal lines are the row lines and vertical ones the column lines; just that one bit
        // of drawFlags is changed.
        const DWORD bit = property == "h_lines" ? dv_leaf::dfRowLines : dv_leaf::dfColumnLines;
        if (c.Flag(1)) s->drawFlags |= bit;
        else s->drawFlags &= ~bit;
        s->InvalidateView();
      } else if (property == "effect") {
        if (type != qk_def::vtString) return true;
        // Zero marks an unknown word, so the three effect constants must stay nonzero for the test
        // below to tell them apart from it.
        const DWORD effect = text == "flat"     ? DWORD(dv_leaf::ceFlat)
                             : text == "raised" ? DWORD(dv_leaf::ceRaised)
                             : text == "sunken" ? DWORD(dv_leaf::ceSunken)
                                                : 0;
        if (effect != 0) {
          // The effect and its colours are changed together. Raised and sunken share one paper
          // colour, flat has its own.
          s->cellEffect = effect;
          s->gc->InkColor = kEffectLine;
          s->gc->PaperColor = effect == dv_leaf::ceFlat ? kFlatPaper : kRaisedPaper;
          s->gc->TShadow = kEffectTopShadow;
          s->gc->BShadow = kEffectBottomShadow;
        }
        s->InvalidateView();
      } else if (property == "font") {
        if (type != qk_def::vtString) return true;
        bool own = false;
        vgr::HFONT font = FontOf(text, own);
        s->SetFont(font, s->gc->TextColor, true);
      } else if (property == "column_width") {
        if (type == qk_def::vtString) {
          // The word modes pass a width of 0; only wmUser carries a width from the argument.
          if (text == "default") s->SetColumnMode(dv_leaf::wmStandard, 0, true);
          else if (text == "optimal") s->SetColumnMode(dv_leaf::wmOptimal, 0, true);
          else if (text == "maximal") s->SetColumnMode(dv_leaf::wmMaximal, 0, true);
        } else if (IsNumericType(type)) {
          s->SetColumnMode(dv_leaf::wmUser, qk_expr::ValueToInt32Ex(c.A[1], this), true);
        }
      } else if (property == "row_depth") {
        if (type == qk_def::vtString) {
          // Row modes are plain numbers here: 0 for default, 1 for optimal, 2 for a given depth.
          // Unlike the column width, there is no "maximal".
          if (text == "default") s->SetRowMode(0, 0);
          else if (text == "optimal") s->SetRowMode(1, 0);
        } else if (IsNumericType(type)) {
          s->SetRowMode(2, qk_expr::ValueToInt32Ex(c.A[1], this));
        }
      } else if (property == "word_wrap") {
        s->SetWordWrap(c.Flag(1));
      }
      return true;
    }
    // Needs neither a sheet nor an idle instrument, unlike the other cases here.
    case spSetColor: {
      const std::string name = c.Text(0, kTextArgumentHigh);
      InstrumentSetColor(DWORD(name.size()), name.c_str(), false, qk_expr::ValueColorIndexToColorEx(c.A[1], this));
      return true;
    }
    case spLoadSheetSettings: {
      if (c.Busy()) return true;
      const std::string path = LocatePath(c.Text(0, kPathHigh).c_str(), false);
      // The file is parsed into a separate scanner, so one that cannot be read leaves LookSettings
      // untouched and answers false.
      vscan::CTextScanner loaded;
      bool ok = false;
      if (s != nullptr && loaded.Init(DWORD(path.size()), path.c_str())) {
        char message[kSettingsMessageHigh + 1] = {};
        ok = s->ReadSettings(loaded, kSettingsMessageHigh, message);
        // The texts are taken over; the own file stays the one written.
        const std::string own = LookSettings.fileName;
        // The own file name is copied out first, because LookSettings is torn down here and
        // created again under that name.
        LookSettings.Done();
        LookSettings.Create(0, "", DWORD(own.size()), own.c_str());
        // List order must be kept: a key is added after the section line it stood under.
        for (vlist::CListElem* e = loaded.lines.first; e != nullptr; e = e->next) {
          auto* line = static_cast<vscan::CTextScannerLine*>(e);
          if (line->isSection) LookSettings.CreateSection(DWORD(std::strlen(line->name)), line->name);
          else LookSettings.AddKeyStr(DWORD(std::strlen(line->name)), line->name, DWORD(std::strlen(line->value)),
                                      line->value);
        }
        // The content now comes from another file than the one fileName names, so it counts as
        // unsaved.
        LookSettings.modified = 1;
        NameLookSettings();
      }
      c.Answer(ok);
      return true;
    }
    case spSaveSheetSettings: {
      if (c.Busy()) return true;
      const std::string path = LocatePath(c.Text(0, kPathHigh).c_str(), true);
      // LookSettings is saved under a borrowed name. With own file a and target b, fileName
      // becomes b for Save and is then set back to a, whether or not Save succeeded.
      const std::string own = LookSettings.fileName;
      rtbase::StrAssign(sizeof LookSettings.fileName - 1, LookSettings.fileName, DWORD(path.size()), path.c_str());
      char message[kSettingsMessageHigh + 1] = {};
      // Without a sheet, the settings already held are saved as they are.
      if (s != nullptr) s->WriteSettings(LookSettings, kSettingsMessageHigh, message);
      LookSettings.modified = 1;
      const bool ok = LookSettings.Save();
      rtbase::StrAssign(sizeof LookSettings.fileName - 1, LookSettings.fileName, DWORD(own.size()), own.c_str());
      // Marked as changed again after Save, since the content went to the caller's file and not to
      // the own one.
      LookSettings.modified = 1;
      c.Answer(ok);
      return true;
    }
    case spPrint:
      if (!c.Busy() && s != nullptr) view::CEventHandler::Send(s, vcore::evBroadcast, vdata::cmFilePrintTool);
      return true;
    default:
      return false;
  }
}

}  // namespace vi_query
