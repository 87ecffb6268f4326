// One client connection: its thread, its window's messages, reading,
// sending and keep-alive.
#include "httplink/server.h"

namespace httplink {

CHTTPConnection::CHTTPConnection() : RecvBuffer{}, SendBuffer{} {}

BOOL CHTTPConnection::ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
}

void CHTTPConnection::Done() { view::CEventHandler::Done(); }

bool CHTTPConnection::Start(TSocket, w32::HWND, CDataSource*, DWORD, DWORD) { return false; }

}  // namespace httplink
