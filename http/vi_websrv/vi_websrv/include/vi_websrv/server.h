// The httpd instrument's server, vi_websrv::CHttpdServer: the HTTP server
// of httplink with a reference to its instrument, which makes every
// connection's content source (CHttpd::CreateDataSource). Its two
// configuration texts are the instrument's root directory and index file.
//
// Ownership: the instrument owns its server (made by Initialize, freed by
// Finalize after Done); the server does not own the instrument. Threads:
// the GUI thread (the thread of Init); CreateDataSource runs there. Errors:
// as httplink::CHTTPServer.
#pragma once

#include "httplink/server.h"

namespace vi_websrv {

class CHttpd;

class CHttpdServer : public httplink::CHTTPServer {
 public:
  explicit CHttpdServer(CHttpd* instrument) : PInstrument(instrument) {}

  httplink::CDataSource* CreateDataSource() override;

  CHttpd* PInstrument;
};

}  // namespace vi_websrv
