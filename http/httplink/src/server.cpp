// The listening server object: start-up, accepting and ending connections.
#include "httplink/server.h"

#include "rtbase/str.h"

namespace httplink {

CHTTPServer::CHTTPServer() = default;

BOOL CHTTPServer::ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
}

void CHTTPServer::Done() { view::CEventHandler::Done(); }

bool CHTTPServer::Init(DWORD, DWORD, DWORD, DWORD, const char*, DWORD, const char*, DWORD errorHigh, char* error) {
  if (error) rtbase::StrAssign(errorHigh, error, 13, "Unknown Error");
  return false;
}

CDataSource* CHTTPServer::CreateDataSource() { return nullptr; }

void CHTTPServer::Accept(WPARAM) {}
void CHTTPServer::Ended(CHTTPConnection*) {}

void Init_() {}

}  // namespace httplink
