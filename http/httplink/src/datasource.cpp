// The base content source: every GET is not found, every PUT refused, every
// other operation does nothing.
#include "httplink/datasource.h"

namespace httplink {

void CDataSource::Init(DWORD, const char*, DWORD, const char*) {}

std::int32_t CDataSource::OpenGet(DWORD, const char*, DWORD, DWORD, const char*, DWORD, const char*,
                                  const w32::SYSTEMTIME&, vlist::CList&, std::int32_t*, DWORD, char*,
                                  vlist::CList**, std::int32_t*, bool) {
  return kGetNotFound;
}

bool CDataSource::Get(char*, DWORD, DWORD* count) {
  if (count) *count = 0;
  return true;
}

void CDataSource::CloseGet() {}

void CDataSource::OpenPost(std::int32_t, DWORD, const char*, DWORD, const char*, DWORD) {}
void CDataSource::Post(const char*, DWORD) {}
void CDataSource::ClosePost(DWORD, const char*) {}

std::int32_t CDataSource::OpenPut(DWORD, const char*, DWORD, vlist::CList&, std::int32_t*, std::int32_t*) {
  return kPutRefuse;
}

void CDataSource::Put(const char*, DWORD) {}
void CDataSource::ClosePut() {}
void CDataSource::Cleanup() {}
void CDataSource::LogMessage(DWORD, const char*) {}

}  // namespace httplink
