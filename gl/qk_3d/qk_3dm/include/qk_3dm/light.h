// The material and light module of the 3D support library: the lights an
// instrument carries, the entries of its material list, the list of the
// materials it offers for editing, and the module's run-once initialiser.
//
// The lights are the scene library's light set; the reading, describing
// and writing of the instrument's "light" entry build on it here. A
// material list entry owns one material that the section reader fills.
//
// Ownership: an instrument owns its lights and its material list entries;
// an entry owns its material (ClearMatListElem or DisposeData frees it).
// A material information list belongs to whoever asked for it.
// Threads: the thread that reads or describes the section; the render
// thread reads the lights while it draws a frame of the instrument.
// Errors: ReadLight answers false with the message in the caller's buffer
// (cut at its capacity); the describers and list walks have none.
#pragma once

#include <cstdint>

#include "glview/gllight.h"
#include "glview/material.h"
#include "qk/types.h"
#include "utilkit/list.h"

namespace qk_desc {
class CPropertiesEnumerator;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_3dm {

// The description ids of the "light" section and of its eight lights.
inline constexpr qk::DWORD kLightSectionId = 4106;
inline constexpr qk::DWORD kFirstLightId = 4107;
// The tolerance by which a light's values count as its defaults.
inline constexpr float kLightTolerance = 0.0001f;
// The default distance of the soft shadows' sources.
inline constexpr float kDefaultDiffuseSpace = 0.1f;

// The eight lights of a 3D instrument.
class CInstrumentLight : public glview::CLight {
 public:
  // True when any of the eight lights differs from the defaults.
  virtual qk::BOOLEAN IsAnyDefined();
  // 2 (defined) when light index differs from the defaults, else 0; 0
  // above light 7.
  virtual void MakeIAttr(std::uint32_t index, std::uint64_t* attributes);
  // One sub-section per light (ids 4107 .. 4114).
  virtual void DescribeSections(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* enumerator);
  // The items of the light of id (light 0 for an id outside 4108 .. 4114).
  virtual void DescribeSectionProperties(qk_vinst::CInstrument* instrument, qk::DWORD id,
                                         qk_desc::CPropertiesEnumerator* enumerator);
  // The rest of a "light" entry, after its keyword, through the ";" after
  // "end_light". The instrument must be a 3D instrument.
  virtual qk::BOOLEAN ReadLight(qk_vinst::CInstrument* instrument, qk::DWORD errHigh, char* errBuf);
};

// One material of an instrument's section, or of a material information
// list: a new entry owns a new default material.
class CMatListElem : public vlist::CListElem {
 public:
  CMatListElem();
  glview::CMaterial* Material = nullptr;
};

// Frees an entry's material (its data disposed of first) and clears the
// pointer; a null material does nothing.
void FreeEntryMaterial(CMatListElem* element);

// The materials an instrument offers for editing: copies, owned by the
// list; DisposeData frees them and the entries.
class CMaterialInfo : public vlist::CList {
 public:
  // Appends a copy of material (values and file names, no images).
  void AddMaterial(glview::CMaterial* material);
  // The walk over the list; past the end (or on an empty list) null and
  // false.
  bool GetFirstMaterial(glview::CMaterial*& material);
  bool GetNextMaterial(glview::CMaterial*& material);
  void DisposeData();
};

// The module's run-once initialiser: the modules it uses, then nothing of
// its own.
void Init_();
// How many times Init_ ran its chain (for tests).
unsigned InitChainRuns();

}  // namespace qk_3dm
