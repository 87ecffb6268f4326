// The image format registry: the one road from the image view to the
// readers and writers. It derives data ids from file names, recognises a
// stream's format from its first bytes, hands a stream to the reader of
// its format and a bitmap to the writer of a chosen format, and lists the
// formats that can be opened and saved (descriptions, depth ranges and
// compression choices). It also enumerates the format plug-in libraries
// img_*.so of the run directory into two lists that nothing else reads.
//
// Ids are texts: "." and three or four upper-case letters; the empty text
// is vdata::NilId, which starts and ends every list walk. Texts cross as
// (highest index, pointer) and are cut to the caller's capacity.
//
// Ownership: a reader result belongs to the caller (img_dlg::DoneBitmap).
// The plug-in lists own their elements (storage blocks).
// Threads: GUI thread (the codecs advance the shared progress bar).
// Errors: an unrecognised stream is ".NIL" and reads as null; a reader's
// refusal leaves its message in the caller's buffer. Plug-ins that do not
// load or lack an export are skipped without a message.
#pragma once

#include <cstdint>

#include "dv_pict/bitmap.h"
#include "utilkit/list.h"
#include "views/vdata.h"
#include "views/vstream.h"

namespace img_dlg {

// Id buffers of the callers, and descriptions.
inline constexpr std::uint32_t kIdHigh = 31;
inline constexpr std::uint32_t kDescHigh = 79;
// The depth range of a format the lists do not name.
inline constexpr std::uint32_t kMinDepth = 1;
inline constexpr std::uint32_t kMaxDepth = 24;
// Compression codes of the save dialog's list (0 ends the walk).
inline constexpr std::uint32_t kCompressEnd = 0;
inline constexpr std::uint32_t kCompressNone = 1;
inline constexpr std::uint32_t kCompressImgRLE = 2;
inline constexpr std::uint32_t kCompressTiffLZW = 2;
inline constexpr std::uint32_t kCompressTiffRLE = 9;
// The id of a stream no reader recognises.
inline constexpr char kUnknownType[] = ".NIL";

// id := the name from its last "." on, upper case; empty without a ".";
// cut to idHigh characters and always terminated.
void GetDataId(std::uint32_t nameHigh, const char* name, std::uint32_t idHigh, char* id);

// One step of the open list: from the empty id the first entry, from an
// entry's id text the next one (".JPG" and ".JPEG" step as their entry);
// after the last entry or from a text not in the list the empty id, an
// empty description and the depths 1 to 24.
void GetOpenId(std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc, std::uint32_t& minDepth,
               std::uint32_t& maxDepth);
// The same over the save list.
void GetSaveId(std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc, std::uint32_t& minDepth,
               std::uint32_t& maxDepth);
// The depth range of a save type; 1 to 24 when it is none of the list's.
void GetSaveDepths(const char* type, std::uint32_t& minDepth, std::uint32_t& maxDepth);
// One step of a save type's compression choices: code 0 gives the first,
// each code the next, the last 0 (name then unchanged).
void GetCompression(const char* type, std::uint32_t& code, std::uint32_t nameHigh, char* name);

// The format of the stream from its first 256 bytes; the stream is left
// at position 0. hint is the data id of the file's name (".TGA" is known
// only by it); null takes it from an img_dlg::CFileStream.
vdata::TStr3_ GetImageType(vstream::CStream* stream, const char* hint = nullptr);
// Detects the format and reads the image with its reader; null for an
// unknown format or a refused file (message in the buffer).
TOBitmap* ReadImage(vstream::CStream* stream, std::uint32_t msgHigh, char* msg, const char* hint = nullptr);
// Writes the bitmap in the format of the id (compared whole); compression
// is the 1-based position chosen in the save dialog. False for an id
// without writer and for a writer's failure.
bool SaveImage(vstream::CStream* stream, std::uint32_t idHigh, const char* id, const TPackedBitmap* bitmap,
               std::uint32_t compression, std::uint32_t msgHigh, char* msg);

// --- Format plug-ins ---------------------------------------------------------
// One format a plug-in library names.
class CFileElem : public vlist::CListElem {
 public:
  static constexpr std::uint32_t kFileNameHigh = 31;
  vdata::TStr3_ id = vdata::NilId;
  char description[kDescHigh + 1] = {};
  std::uint32_t minDepth = 0;
  std::uint32_t maxDepth = 0;
  char fileName[kFileNameHigh + 1] = {};  // the library's, cut to 31 characters
};

// The exports NAME$GetOpenId and NAME$GetSaveId of img_NAME.so (NAME the
// file's name without ".so" in lower case): each call steps id from
// vdata::NilId through the library's formats back to vdata::NilId.
using TFormatIdProc = void (*)(vdata::TStr3_& id, std::uint32_t descHigh, char* desc, std::uint32_t& minDepth,
                               std::uint32_t& maxDepth);
inline constexpr char kOpenIdExport[] = "$GetOpenId";
inline constexpr char kSaveIdExport[] = "$GetSaveId";
inline constexpr char kPlugInPattern[] = "img_*.so";
// Formats taken from one export at most (a library that never ends its
// walk stops here).
inline constexpr std::uint32_t kMaxPlugInFormats = 256;

// Fills the lists from the libraries of vcore::ExecPath(); nothing when
// the open list is not empty.
void InitListId(vlist::CList& openList, vlist::CList& saveList);
// The process's two lists, and their release.
vlist::CList& PlugInOpenList();
vlist::CList& PlugInSaveList();
void DoneListId();

}  // namespace img_dlg
