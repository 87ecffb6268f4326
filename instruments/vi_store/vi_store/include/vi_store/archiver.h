// The archiver, class "archiver" of vi_store: on every activation (and on
// its procedure DoArchive#) it evaluates its items and writes them as one
// record into the archive its file configuration describes, through the
// archive data engine of qk_odbc (dBase files or ODBC tables, named by
// period, with their date and time fields, write cache and history).
// FlushBuffer# writes the cache out. Its view is a strip 28 pixels high: a
// button at the left that opens the engine's file box, and the name of the
// engine's current file.
//
// Section entries besides the base's: condition, output, the archive
// sub-sections file, date_item, time_item and odbc (and the obsolete flat
// keywords of older sources), item ... end_item blocks (name, type,
// length, dec_places, expression; the type before the expression), a
// colors block, and icon (read and ignored, with a log line).
//
// The archive viewing list (FillViewingList) is the one the archiving
// instruments of the library share: three presentations of an archive in
// the file box, their captions from section "qk_odbc" of the runtime
// message file.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. It owns its items and their expressions, its condition,
// output index and, through the strip (vi_store/strip.h), its button,
// contexts and engine (made by a successful ReadSelf, ended by the
// reset). Threads: the GUI thread.
// Errors: ReadSelf and Initialize answer false with the message (the
// engine's text for a refused Init, AddItem, connection or structure); a
// failed evaluation abandons the cycle, a failed write sets the output to
// false (the engine logs its own error).
#pragma once

#include <functional>

#include "qk/types.h"
#include "qk_arcom/arcom.h"
#include "qk_odbc/descriptor.h"
#include "qk_odbc/engine.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_store/strip.h"
#include "views/vgr.h"

namespace vi_store {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr DWORD kItemNameHigh = 63;
// No item type given.
inline constexpr INT kNoItemType = -1;
// The file box command.
inline constexpr DWORD cmFileBox = 1001;
// The drawing icon of the strip.
inline constexpr DWORD kStripIcon = 1005;
// The procedures, by id.
enum : DWORD { prDoArchive = 0, prFlushBuffer = 1, kArchiverProcedures = 2 };
extern const char* const ArchiverProcedures[kArchiverProcedures];

// One archived field.
class CArchiverItem : public vlist::CListElem {
 public:
  char Name[kItemNameHigh + 1] = {};
  DWORD NameConst = qk_odbc::kNoConst;
  INT Type = kNoItemType;  // index into qk_odbc::isItemType
  DWORD Length = 0;
  DWORD LengthConst = qk_odbc::kNoConst;
  DWORD Decimals = 0;
  DWORD DecimalsConst = qk_odbc::kNoConst;
  qk_expr::TExprTreeRecord* Expression = nullptr;
  DWORD ExpressionType = 0;
};

class CArchiver : public CArchiveStrip {
 public:
  CArchiver();
  ~CArchiver() override;

  qk_expr::TExprTreeRecord* Condition = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  vlist::CList Items;

  void Done() override;
  void PaintViewSelect() override;
  void Action(DWORD reasons) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool ReadSelf(DWORD high, char* err) override;

 private:
  // Back to the defaults: the descriptor, the viewing list, the
  // condition, the output, the items, the contexts and the engine.
  void Reset();
  void DisposeItems();
  bool ReadItem(DWORD high, char* err);
};

// Gives an archive's settings back the values of a new descriptor,
// releasing the expressions and values it held through the instrument.
void ResetDescriptor(qk_odbc::CFileDescriptor& descriptor, qk_vinst::CInstrument* instrument);
// A colors block after its keyword, up to end_colors and ";": each
// "name = colour ;" is stored with the index indexOf gives its name; a
// name it does not know (-1) is refused ("Neznámé klíčové slovo").
bool ReadColorsBlock(qk_vinst::CInstrument& instrument, DWORD high, char* err,
                     const std::function<INT(const char* word)>& indexOf,
                     const std::function<void(DWORD index, DWORD color)>& store);
// A copy of one of the core's shared graphics contexts (an empty one when
// the core has none).
void CopySharedContext(vgr::TGContext& to, std::uint32_t index);
// Refills an archive's viewing list with the library's three
// presentations (".DBF", ".ODB", ".TBL").
void FillViewingList(qk_odbc::CFileDescriptor& descriptor);

// The library's maker of the class.
qk_vinst::CInstrument* MakeArchiver();

}  // namespace vi_store
