// Three process-wide services of the 3D instruments: the display-list
// manager (display lists of one rendering context shared by instruments
// that draw the same geometry or font, with reference counts), the
// pick-name counter (selection names unique in the process, for the
// sub-objects a plug-in draws, apart from the groups' pick names) and the
// list of instruments waiting for the release of the mouse button after a
// pick.
//
// Each is one object reached through its global pointer, made when the
// library loads and ended (Done, then freed) when it unloads.
//
// Keys of display lists: (context, class index and id, space); a set is
// shared by two instruments only when their spaces are equal component by
// component. Shared sets (fonts) carry class index -1 and a zero space.
//
// Ownership: the manager owns its entries and their glyph metrics; the
// lists live in the rendering contexts. Threads: the display-list manager
// and the pick names are used while the calling thread holds SelectCS
// (the GL hooks) or on the GUI thread during initialisation; the release
// list on the GUI thread only. Errors: a set that is not in the tree is
// only cleared in the caller's variable; a list base that is no longer a
// list of the current context is not deleted.
#pragma once

#include <cstdint>

#include "glview/glmath.h"
#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"
#include "views/vcore.h"

namespace qk_3d {

class C3DInstrument;

// The glyph metrics of one list of a font set (24 bytes, as the outline
// fonts give them).
struct TGMF {
  float BlackBoxX, BlackBoxY;
  float GlyphOriginX, GlyphOriginY;
  float CellIncX, CellIncY;
};

// The class index of a set shared by every instrument of a context.
inline constexpr qk::INT kSharedClassIndex = -1;

class CDisplayListElem : public vtree::CAVLTreeElem {
 public:
  CDisplayListElem() = default;
  // Context, then class index and id, then space (x, y, z in turn).
  qk::INT Compare(vtree::CAVLTreeElem* other) override;

  qk::INT ClassIndex = 0;
  qk::DWORD Id = 0;
  std::uint64_t Context = 0;
  qk::DWORD ListBase = 0;
  glview::TVertex Space{0, 0, 0};
  qk::DWORD Count = 1;
  TGMF* GlyphMetrics = nullptr;
  qk::DWORD References = 0;
};

class CDisplayListManager {
 public:
  CDisplayListManager() = default;
  virtual ~CDisplayListManager() = default;
  CDisplayListManager(const CDisplayListManager&) = delete;
  CDisplayListManager& operator=(const CDisplayListManager&) = delete;

  // The set of count lists for the key, made when missing (created true:
  // the caller fills the lists and the metrics).
  virtual qk::DWORD CreateSetOfFontDisplayLists(C3DInstrument* instrument, qk::DWORD id, qk::DWORD count,
                                                bool* created, qk::DWORD* countOut, TGMF** metricsOut);
  // Keyed by the instrument's class and space, without glyph metrics.
  virtual qk::DWORD CreateSetOfDisplayLists(C3DInstrument* instrument, qk::DWORD id, qk::DWORD count,
                                            bool* created);
  virtual qk::DWORD CreateDisplayList(C3DInstrument* instrument, qk::DWORD id, bool* created);
  // Gives back one reference of the set of *listBase; *listBase := 0.
  virtual void DeleteDisplayList(C3DInstrument* instrument, qk::DWORD* listBase, bool shared);
  // A list the caller made, with one reference. When the key exists the
  // entry takes one more reference and the caller's list, when it is not
  // the entry's, is deleted: the key's geometry is drawn from one list.
  virtual void AppendDisplayList(C3DInstrument* instrument, qk::DWORD id, qk::DWORD listBase);
  virtual void DeleteAllDisplayLists();
  virtual void Done();

  // The number of sets (for tests).
  qk::DWORD SetCount() const { return entries_.count; }

 private:
  void MakeKey(C3DInstrument* instrument, qk::DWORD id, CDisplayListElem& key) const;
  static void FreeLists(CDisplayListElem* entry);
  vtree::CAVLTree entries_;
  bool fontLists_ = true;
  bool shared_ = true;
};

class CNamesManager {
 public:
  CNamesManager() = default;
  virtual ~CNamesManager() = default;
  CNamesManager(const CNamesManager&) = delete;
  CNamesManager& operator=(const CNamesManager&) = delete;

  // 1, 2, 3 ... in the process, all below the groups' pick names
  // (glview::kFirstGroupPickName), so that no sub-object name is ever a
  // group's.
  virtual qk::DWORD GetName();
  // The first of n consecutive new names; 0 (no name, and the counter
  // stays) when the block would reach the groups' names.
  virtual qk::DWORD GetNames(qk::DWORD n);
  virtual void Done() {}

 private:
  qk::DWORD last_ = 0;
};

class CMouseUpElem : public vlist::CListElem {
 public:
  C3DInstrument* Instrument = nullptr;
  qk::DWORD Name = 0;
  float A = 0;
  float B = 0;
};

class CMouseUpManager {
 public:
  CMouseUpManager() = default;
  virtual ~CMouseUpManager() = default;
  CMouseUpManager(const CMouseUpManager&) = delete;
  CMouseUpManager& operator=(const CMouseUpManager&) = delete;

  virtual void RegisterWaitingForMouseUp(C3DInstrument* instrument, qk::DWORD name, float a, float b);
  // Each waiting instrument's GLProcessMousePick with one synthetic release
  // (kind 0x20, at 0, 0, left button state), in registration order; then
  // the list is empty.
  virtual void SendMouseUpToInstruments();
  virtual bool Empty();
  // Frees the entries without calling anybody.
  virtual void Done();
  // Takes out the entries of an instrument that ends.
  void ForgetInstrument(C3DInstrument* instrument);

 private:
  vlist::CList waiting_;
};

// The synthetic release of SendMouseUpToInstruments.
inline constexpr std::uint32_t kSyntheticReleaseKind = 0x20;
inline constexpr std::uint32_t kSyntheticReleaseButtons = 1;

extern CDisplayListManager* PDisplayListManager;
extern CNamesManager* PNamesManager;
extern CMouseUpManager* PMouseUpManager;

// The library's module initialiser (the chain of the modules it uses, once).
void Init_();
// How many times Init_ ran its chain (for tests).
unsigned InitChainRuns();

}  // namespace qk_3d
