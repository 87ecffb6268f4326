// The library value item: a parameter that names a driver library.
//
// The definition gives it its texts and the procedures a chosen library
// must export; the item keeps them for the sheet's candidate search.
//
// Ownership: the item owns its procedure entries; the document is not
// owned. Threads: the window thread only. Errors: none.
#pragma once
#include "qk_pdt/valueitem.h"

namespace qk_pdt {

class CParDocument;

class CDllItem : public CValueItem {
 public:
  CParDocument* document = nullptr;  // not owned
  char label[kTextHigh + 1] = {};
  char bubble[kTextHigh + 1] = {};
  vlist::CList procedures;  // CTextEntry
  BYTE loadPdt = 0;

  CDllItem() { kind = ikDll; }
  void SetDocument(CParDocument* d) { document = d; }
  void SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) override;
  void Clone(CValueItem*& copy) override;
  void Done() override;
};

}  // namespace qk_pdt
