// Bitmap fills: a raster image that fills an object's area, justified at
// its own size, stretched or tiled, with a background colour for what a
// justified image leaves. The image comes from a memory block or a file
// (module resources are kept but not loaded) and is decoded by a private
// image DataView; the fill keeps a device bitmap made from it. Bitmap
// fills are set by procedures at run time and have no source or stream
// form.
//
// Ownership: the fill owns its data copy, its name strings, its device
// bitmap and its image view; Release frees all of them (the owner calls it
// before it ends the fill). Threads: the GUI thread (the image view and
// the painting). Errors: an image the decoder refuses leaves the fill
// without a bitmap, and Paint then paints nothing; SetData answers false
// for no data.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/dstring.h"
#include "views/vgdi.h"
#include "views/vscreen.h"

namespace dv_pict {
class CImageView;
}
namespace vi_cnvs {
class CDrawHost;
}
namespace vstream {
class CStream;
}

namespace vi_cnvso {

using qk::DWORD;
using qk::INT;

// Flags.
inline constexpr DWORD kTidySource = 1u << 0;  // memory data decoded at once, not kept
inline constexpr DWORD kTidyBitmap = 1u << 1;  // the image view goes once the bitmap is made
// Source kinds.
inline constexpr DWORD kSourceNone = 0;
inline constexpr DWORD kSourceMemory = 1;
inline constexpr DWORD kSourceFile = 2;
inline constexpr DWORD kSourceResource = 3;
// Placement modes.
inline constexpr DWORD kPlaceJustify = 0;
inline constexpr DWORD kPlaceStretch = 1;
inline constexpr DWORD kPlaceTile = 2;
// Justify flags; without them left and top.
inline constexpr DWORD kJustifyRight = 0x2;
inline constexpr DWORD kJustifyCentre = 0x4;
inline constexpr DWORD kJustifyBottom = 0x10;
inline constexpr DWORD kJustifyMiddle = 0x20;
inline constexpr DWORD kJustifyInitial = 9;
// The view's size when none is asked for.
inline constexpr INT kDefaultViewSide = 100;

class CBitmapFill {
 public:
  DWORD Flags = kTidySource;
  DWORD SourceKind = kSourceNone;
  // Kind 1: the data copy; kind 2: the file name; kind 3: module path,
  // resource type and id as numbers and names.
  std::uint8_t* Data = nullptr;
  DWORD DataLength = 0;
  vdstr::TDStringA* FileName = nullptr;
  vdstr::TDStringA* ModulePath = nullptr;
  DWORD ResourceType = 0;
  DWORD ResourceId = 0;
  vdstr::TDStringA* ResourceTypeName = nullptr;
  vdstr::TDStringA* ResourceIdName = nullptr;
  DWORD Mode = kPlaceJustify;
  DWORD JustifyFlags = kJustifyInitial;  // justify mode
  float HorizontalTiles = 0;             // stretch mode, with the three below
  float HorizontalOffset = 0;
  float VerticalTiles = 0;
  float VerticalOffset = 0;
  DWORD StretchOption = 0;
  DWORD Background = 0xFFFFFF;
  w32::HBITMAP Bitmap = nullptr;
  INT BitmapWidth = 0;
  INT BitmapHeight = 0;
  dv_pict::CImageView* View = nullptr;
  INT RequestedWidth = 0;
  INT RequestedHeight = 0;
  INT NaturalWidth = 0;
  INT NaturalHeight = 0;

  CBitmapFill() = default;
  CBitmapFill(const CBitmapFill&) = delete;
  CBitmapFill& operator=(const CBitmapFill&) = delete;

  virtual void Release(vi_cnvs::CDrawHost* instrument);
  // No source text and no stream record exist: these answer false.
  virtual bool ReadSource(vi_cnvs::CDrawHost* instrument, DWORD high, char* err);
  virtual bool WriteSource(vi_cnvs::CDrawHost* writer, DWORD high, char* line);
  virtual bool ReadStream(vstream::CStream& stream, DWORD version, vi_cnvs::CDrawHost* instrument, bool bound);
  virtual bool WriteStream(vstream::CStream& stream, vi_cnvs::CDrawHost* instrument, bool bound);
  virtual bool SetData(const void* data, DWORD length);
  virtual bool SetFile(DWORD high, const char* name);
  virtual bool SetResource(DWORD pathHigh, const char* path, DWORD typeHigh, const char* typeName, DWORD type,
                           DWORD idHigh, const char* idName, DWORD id);
  virtual void SetTidySource(bool on);
  virtual void SetTidyBitmap(bool on);
  virtual void SetJustifyMode(DWORD flags);
  virtual void SetStretchMode(float horizontalTiles, float verticalTiles, float horizontalOffset,
                              float verticalOffset, DWORD option);
  virtual void SetTileMode();
  virtual void FreeBitmap();
  virtual void Clear();
  // Into the current device; nothing with noBitmap.
  virtual void Paint(const vcore::TRect& rect, bool noBitmap);

  // Makes the image view ready for an image of that size (100 x 100 at the
  // image's own size for 0).
  void PrepareView(INT width, INT height);
  // Decodes the source into the view; false without a view or an image.
  bool LoadImage();

 private:
  // The device bitmap, a copy of what the view shows.
  void MakeBitmap();
  void DropView();
};

}  // namespace vi_cnvso
