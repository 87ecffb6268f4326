// The frame the small instrument libraries share: the library record and
// class table each library answers the instrument manager from, the one
// implementation of the exported entry points over them (Version, Check,
// GetDLLInfo, GetInstrumentName, GetInstrumentInfo, MakeInstrument and
// MakeInstrumentPalette; plain C names with the types of
// qk_serv/instrument_library.h), the run-once
// counter of the libraries' module initialisers, and the icon work of their
// attach and detach.
//
// A library links the frame (an object library, so every library carries
// its own copy of the exports) and defines vi_frame::ThisLibrary: its
// record, its class table and its quirks. Nothing else of the exports is
// written per library.
//
// Class table: an entry whose class is not in the library yet has no
// maker; GetInstrumentName and GetInstrumentInfo answer it from the table
// and MakeInstrument answers null, as for an unknown name. A library
// without palette pages leaves the record's palette maker null, and
// MakeInstrumentPalette answers null for each of its classes. Class names are
// compared exactly (rtbase::StrCompare, case-sensitive) in table order.
//
// Ownership: instances belong to the caller (destroyed through their
// virtual Done). The icons handed out stay the library's and live while it
// is loaded. Threads: the thread that loads the library and the GUI
// thread; the tables are read-only. Errors: FALSE, null or the fixed side
// effects of the record's quirks; Check writes the core's message.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "qk_err/record.h"
#include "qk_serv/instrument_library.h"
#include "views/vgr.h"

namespace qk_vinst {
class CInstrument;
}
namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_frame {

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;

// The instrument interface (the core's fourth version number) the
// libraries accept.
inline constexpr DWORD kInstrumentInterface = 5;

// Makes an instance of a class (its storage from rtbase::StorageAllocate).
using TInstrumentMaker = qk_vinst::CInstrument* (*)();

struct TClassEntry {
  const char* Name;
  DWORD NameHigh;
  vgr::TIcon* SmallIcon;  // the library's icon globals, read when asked
  vgr::TIcon* Icon;
  DWORD ClassFlags;
  const char* Description;
  DWORD DescriptionHigh;
  TInstrumentMaker Make;  // null: the class is not built yet
};

// Makes the palette page of a class (its index in the table) in a
// rectangle; null when the class has none. The page belongs to the caller.
using TPaletteMaker = qk_pal::CAbstractPaletteNode* (*)(DWORD classIndex, qk::INT x, qk::INT y, qk::INT width,
                                                        qk::INT height);

// What GetInstrumentInfo does to its outputs for a name it does not know.
enum class TUnknownName {
  Untouched,   // the outputs stay as they were
  FlagsFirst,  // the record's flags word is stored before the names are compared
  Cleared,     // null icons, flags 0, an empty description
};

// What GetInstrumentName does to the buffer for an index it does not have.
enum class TUnknownIndex {
  Untouched,
  Emptied,
};

struct TLibraryRecord {
  const char* Text;  // shown in the palette (CP1250)
  DWORD TextHigh;
  vgr::TIcon* SmallIcon;
  vgr::TIcon* Icon;
  const TClassEntry* Classes;
  DWORD ClassCount;
  TUnknownIndex UnknownIndex;
  TUnknownName UnknownName;
  DWORD FlagsFirst;  // the word TUnknownName::FlagsFirst stores
  TPaletteMaker MakePalette = nullptr;  // null: the library has no palette pages
  const char* CheckMessage = nullptr;   // Check's refusal; null: the core's "Wrong API version" message
};

// Defined by each library: its record.
const TLibraryRecord& ThisLibrary();

// The entry of a class name in table order, or null (also for a null name).
const TClassEntry* FindClass(const TLibraryRecord& library, DWORD nameHigh, const char* name);

// A module initialiser's guard: reads and increments the counter; true
// only for the call that found it at 0 or below.
bool FirstRun(int& counter);

// The library's attach and detach, made a static object of its entry file
// (linked after its generated icon table, so its resources are known):
// when the library loads, its own start-up chain runs first (init), then
// its icon work (attach); when it unloads, detach (null: nothing).
class TLibraryEntry {
 public:
  TLibraryEntry(void (*init)(), void (*attach)(), void (*detach)());
  ~TLibraryEntry();
  TLibraryEntry(const TLibraryEntry&) = delete;
  TLibraryEntry& operator=(const TLibraryEntry&) = delete;

 private:
  void (*detach_)();
};

// A class table entry of a class record, its icon globals, flags word,
// description record and maker (null until the class is built).
#define VI_FRAME_CLASS(name, smallIcon, icon, flags, description, make)                                \
  ::vi_frame::TClassEntry {                                                                            \
    name, ::qk_err::High(name), smallIcon, icon, flags, description, ::qk_err::High(description), make \
  }

// --- Icons of attach and detach -----------------------------------------------
// Single icons compiled into the library (qk_embed_single_icons): the
// records' addresses and sizes.
struct TSingleIcons {
  const unsigned char* const* Records;
  const std::size_t* Sizes;
  std::size_t Count;
};

// Announces every record as a resource icon (views/vicon_records.h) and
// sets images[i] to it (null for a record that is not a whole icon).
void AnnounceImages(const TSingleIcons& records, vgr::TIcon* images);
// Forgets every record; the image pointers are left as they are.
void ForgetImages(const TSingleIcons& records);
// Releases each framework icon icons[i] and makes it anew from sources[i]
// (vgr::InitIcon).
void RemakeIcons(vgr::TIcon* icons, const vgr::TIcon* sources, std::size_t count);
// Releases each framework icon (its pointer is cleared with it).
void ReleaseIcons(vgr::TIcon* icons, std::size_t count);
// Clears each pointer without releasing anything.
void ClearIcons(vgr::TIcon* icons, std::size_t count);
// Sets icons[i] to the resource icon ids[i] of the module (vgr::ResIconNum;
// null when missing).
void ResourceIcons(void* module, const DWORD* ids, vgr::TIcon* icons, std::size_t count);

}  // namespace vi_frame

extern "C" {
qk::DWORD Version();
qk::BOOL Check(qk::DWORD errorHigh, char* error, qk::DWORD v0, qk::DWORD v1, qk::DWORD v2, qk::DWORD v3, qk::DWORD v4);
void GetDLLInfo(qk::DWORD high, char* name, vgr::TIcon* smallIcon, vgr::TIcon* icon, qk::BYTE* flag);
qk::BOOL GetInstrumentName(qk::DWORD index, qk::DWORD high, char* name);
qk::BOOL GetInstrumentInfo(qk::DWORD nameHigh, const char* name, vgr::TIcon* smallIcon, vgr::TIcon* icon,
                           qk::DWORD* classFlags, qk::DWORD descriptionHigh, char* description);
qk_vinst::CInstrument* MakeInstrument(qk::DWORD nameHigh, const char* name);
qk_pal::CAbstractPaletteNode* MakeInstrumentPalette(qk::DWORD nameHigh, const char* name, qk::INT x, qk::INT y,
                                                    qk::INT width, qk::INT height);
}
