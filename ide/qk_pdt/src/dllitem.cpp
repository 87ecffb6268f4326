// The library value item's definition: its texts and required procedures.
#include "qk_pdt/dllitem.h"

#include "qk_pdt/containers.h"
#include "qk_pdt/pdt_parser.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_pdt {

void CDllItem::SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) {
  switch (keyword) {
    case kwLabel: rtbase::StrAssign(kTextHigh, label, high, text); break;
    case kwBubble: rtbase::StrAssign(kTextHigh, bubble, high, text); break;
    case kwProcedure: procedures.Append(utilkit::StorageNew<CTextEntry>(high, text)); break;
    case kwLoadPdt: loadPdt = 1; break;
    default: CValueItem::SetAttribute(keyword, valueKind, high, text, scope); break;
  }
}

void CDllItem::Clone(CValueItem*& copy) {
  auto* d = new CDllItem;
  CValueItem* base = d;
  CValueItem::Clone(base);
  d->document = document;
  rtbase::StrAssign(kTextHigh, d->label, kTextHigh, label);
  rtbase::StrAssign(kTextHigh, d->bubble, kTextHigh, bubble);
  for (vlist::CListElem* e = procedures.first; e; e = e->next)
    d->procedures.Append(utilkit::StorageNew<CTextEntry>(kTextHigh, static_cast<CTextEntry*>(e)->text));
  d->loadPdt = loadPdt;
  copy = d;
}

void CDllItem::Done() {
  procedures.DisposeList();
  CValueItem::Done();
}

}  // namespace qk_pdt
