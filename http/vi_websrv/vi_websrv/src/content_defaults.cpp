// The content side's operations of the httpd instrument in their plainest
// form: the connection's content source is the server library's base one
// (every GET "404 Not Found"), the cache holds nothing, and every GUI-thread
// request is answered at once. The content source, its document cache,
// dynamic pages, forms and pictures replace this file as a whole.
#include "httplink/datasource.h"
#include "utilkit/storage_new.h"
#include "vi_websrv/httpd.h"

namespace vi_websrv {

httplink::CDataSource* CHttpd::CreateDataSource() { return utilkit::StorageNew<httplink::CDataSource>(); }

void CHttpd::RegisterFileEntries() {}

void CHttpd::EmptyDocumentCache() {}

void CHttpd::ExpireDocument(DWORD, const char*) {}

bool CHttpd::SweepCache(w32::HANDLE) { return true; }

void CHttpd::ApplyFormResults() { Flags &= ~(hfFormValues | hfFormReceivers | hfFormCalls); }

void CHttpd::RenderPicture() { SignalDone(); }

void CHttpd::RunPageProcedure() { SignalDone(); }

void CHttpd::RunFormEvent(INT, qk_def::TValue*) { SignalDone(); }

void CHttpd::PreparePage(DWORD reasons) { CInstrument::Prepare(reasons); }

void CHttpd::ActionPage(DWORD reasons) {
  CInstrument::Action(reasons);
  if (Flags & hfPageWaits) {
    Flags &= ~hfPageWaits;
    SignalDone();
  }
}

bool CHttpd::AppendBitmapAsPNG(const BYTE*, DWORD) { return false; }

}  // namespace vi_websrv
