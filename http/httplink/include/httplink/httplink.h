// The HTTP server library: everything a server, a content source or a user
// of the protocol texts and dates needs.
#pragma once

#include "httplink/datasource.h"
#include "httplink/httpdate.h"
#include "httplink/protocol.h"
#include "httplink/request.h"
#include "httplink/server.h"
