// The drawing document: the DataView class CPicture with its paper,
// palette, coordinate system, zoom and object list; the library's DataView
// entry points; opening and saving drawing files and the native file image
// (a fixed header, the document record, then the objects, each written by
// itself).
//
// Ownership: the caller of InitDataView owns the view (vdata::DoneDataView
// ends it). A CPicture owns the objects of Objects and disposes each through
// its Dispose. Threads: the GUI thread only. Errors: Open and Save answer
// FALSE with one of the system's messages in the caller's buffer; OpenDoc
// answers FALSE with an empty document for a damaged image; SaveDoc answers
// FALSE at the first failed write.
#pragma once

#include <cstdint>

#include "dv_sketch/draw_obj.h"
#include "dv_sketch/sk_cnst.h"
#include "utilkit/list.h"
#include "views/vdata.h"

namespace dv_sketch {

// The paper: 78 bytes in the native file.
struct TPaperSetup {
  std::int32_t Width = 826;
  std::int32_t Height = 1169;
  std::int32_t ShadowWidth = 0;
  std::int32_t FrameWidth = 0;
  std::uint8_t SizeCode = 4;
  std::uint8_t FrameOn = 0;
  std::uint8_t ShadowOn = 0;
  sk_cnst::TAttributes PaperAttributes;
};

// Layout of the native file image.
inline constexpr std::uint32_t kHeaderSize = 30;          // text, space, chunk id
inline constexpr std::uint32_t kEndOffsetPos = 1333;
inline constexpr std::uint32_t kPaperPos = 1337;
inline constexpr std::uint32_t kObjectsPos = 1415;        // also the size of an empty drawing
inline constexpr std::uint32_t kPaperSetupSize = 78;

// Writers of SaveDoc.
enum : std::uint8_t { sfDrawInstrument = 2, sfNative = 4 };
// Display units.
enum : std::uint8_t { unPoints = 0, unCentimetres = 1, unInches = 2 };

inline constexpr float kMinScale = 0.01f;
inline constexpr float kMaxScale = 10.0f;

class CPicture : public vdata::CDataView {
 public:
  vlist::CBList Objects;
  TPaperSetup Paper;
  std::uint8_t SaveFormat = sfNative;
  std::uint8_t ColourBandShown = 1;
  std::uint8_t PaletteShown = 0;
  std::uint8_t RulersShown = 1;
  std::uint8_t Empty = 1;
  std::uint8_t FollowFrame = 1;
  std::uint8_t FollowFrameStored = 1;
  std::uint8_t InContainer = 0;
  std::uint8_t FillOn = 0;
  std::uint8_t OutlineOn = 0;
  std::uint8_t NgonVertices = 3;
  sk_cnst::TAttributes Attributes;
  std::uint8_t Tool = 1;
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;
  float ZoomBackScale = 1.0f;
  float SavedScale = 1.0f;
  float PrintSavedScale = 0.77f;
  vdata::TLogCoord ZoomBackPos;
  vdata::TLogCoord SavedPos;
  std::uint8_t Unit = unPoints;
  float PointerX = 0;
  float PointerY = 0;
  std::int32_t OriginX = 0;
  std::int32_t OriginY = 0;
  std::int32_t SavedOrigin[2] = {0, 0};
  std::int32_t PrintSavedOrigin[2] = {0, 0};
  std::uint8_t XAxisRight = 1;
  std::uint8_t YAxisDown = 1;
  std::uint8_t SavedAxes[2] = {1, 1};
  std::uint8_t PrintSavedAxes[2] = {1, 1};
  std::uint8_t HandlesShown = 1;
  std::uint8_t SelectionPainted = 1;
  std::uint8_t Scrolled = 0;
  draw_obj::CDrawingObject* Selected = nullptr;
  std::uint8_t GridShown = 0;
  std::uint8_t GridKind = 1;
  std::uint8_t GridSnap = 0;
  double GridStep = 0;
  sk_cnst::TAttributes GridAttributes;
  sk_cnst::TPaletteEntry Palette[sk_cnst::kPaletteEntries];
  std::uint8_t PrintTile = 0;
  std::uint8_t PrintFit = 0;
  vdata::TLogCoord PrintPos;
  vdata::TLogCoord PrintStep;
  std::uint32_t PrintOverlap = 5;

  CPicture();
  // Refills the default records, the base's Init, saved, the logical size
  // of the rectangle at the zoom, the dimension and the title.
  void Init(const vdata::TRect& rect);

  void Done() override;
  vdata::TStr3_ GetDataId() override;
  void NewLogDim(vdata::TLogCoord dim) override;
  // Outside printing, a position that would show the window beyond the
  // document's end is pulled back to show the end.
  void NewLogPos(vdata::TLogCoord pos) override;
  void Clear() override;
  bool DataEmpty() override;
  bool Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  bool Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  std::uint32_t DocSize() override;
  bool OpenDoc(vstream::CStream* stream) override;
  bool SaveDoc(vstream::CStream* stream) override;
  bool AbleOpen(std::uint32_t high, const char* id) override;
  bool AbleSave(std::uint32_t high, const char* id) override;
  // The file kinds of the open and save dialogs, one a call: NilId gives
  // the first, any other id the one after the last given; after the last
  // the id becomes NilId and the description empty.
  void GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;
  void GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;

  // Disposes every object and empties the list.
  virtual void DisposePicture();

  // A new origin and axis directions; the objects keep their place on the
  // paper (their coordinates change by the opposite amount).
  void SetCentre(std::int32_t x, std::int32_t y, std::uint8_t xAxisRight, std::uint8_t yAxisDown);
  // A new zoom per axis; a value outside kMinScale .. kMaxScale leaves its
  // axis unchanged, and when neither axis takes its value nothing changes.
  // The origin is scaled with the zoom; unless keepPosition, a position
  // that would show the window beyond the document's end is pulled back.
  void SetScale(vdata::TLogCoord position, float scaleX, float scaleY, bool keepPosition);

  // The document's extent: the paper at the zoom, truncated.
  vdata::TLogCoord Dimension() const;
  // Appends an object read or made for this document.
  void AppendObject(draw_obj::CDrawingObject* object);

 private:
  bool ReadNative(vstream::CStream& s, std::uint8_t format, std::uint32_t& end);
  bool WriteNative(vstream::CStream& s);
  void SetTitleFromName(const char* name);
  std::uint32_t openCursor_ = 0;
  std::uint32_t saveCursor_ = 0;
};

// The DataView entry points.
vdata::CDataView* InitDataView();
void ScanDataId(vdata::TStr3_& id);
void ScanOpenId(std::uint32_t high, char* id);
void ScanPrependId(vdata::TStr3_& id);
std::uint32_t Version();
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon);
void Init_();

// The system's messages of Open and Save.
extern const char* const _OpenError;
extern const char* const _DataCorrupt;
extern const char* const _WrongFormat;
extern const char* const _CannotCreate;
extern const char* const _NotSaved;

}  // namespace dv_sketch
