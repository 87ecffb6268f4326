// An administration tool for tests that run the service: it keeps every
// record the service sends it, and enumerates the service's table of
// instances and their published sections and modules.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "admin_testutil.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/records.h"
#include "qk_ipc/server.h"

namespace admintest {

using Bytes = std::vector<std::uint8_t>;

// The service sends a tool the state and notification records of every
// instance, and answers its enumerations.
class CRecordingTool : public qk_ipc::CSingleConnection {
 public:
  DWORD ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) override {
    {
      std::lock_guard<std::mutex> g(lock_);
      records_.emplace_back(record, record + qk_ipc::RequestToSendLen(record));
    }
    return CSingleConnection::ReceiveAdminRequest(record, consumed);
  }
  std::vector<Bytes> Records() {
    std::lock_guard<std::mutex> g(lock_);
    return records_;
  }

 private:
  std::mutex lock_;
  std::vector<Bytes> records_;
};

// What an enumeration of the service's table showed of one instance.
struct TTableView {
  struct TSection {
    DWORD Kind;
    std::u16string Name, Owner;
    bool operator==(const TSection&) const = default;
  };
  std::vector<std::pair<DWORD, std::u16string>> Instances;  // application key, name
  std::vector<TSection> Sections;
};

// Asks the service for its sections and modules and waits for the answer's
// end: what it told of the instance.
inline TTableView Enumerate(CRecordingTool& tool, const qk_ipc::TUniqueId& instance) {
  const std::size_t before = tool.Records().size();
  std::uint8_t request[qk_ipc::kMaxFixedLength] = {};
  qk_ipc::BuildHeader(request, qk_ipc::aiEnumerateSections, qk_ipc::undefUniqueId);
  qk_ipc::PutU32(request, qk_srv::kKindMaskOffset, (1u << qk_srv::skSection) | (1u << qk_srv::skModule));
  EXPECT_EQ(0u, tool.SendAdminRequest(request));
  std::vector<Bytes> answer;
  const bool ended = WaitFor([&] {
    const std::vector<Bytes> all = tool.Records();
    answer.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
    for (const Bytes& r : answer)
      if (qk_ipc::GetAdminId(r.data()) == qk_ipc::aiEnumerationBracket &&
          qk_ipc::GetU32(r.data(), qk_srv::kBracketOffset) == qk_srv::kBracketEnd)
        return true;
    return false;
  });
  EXPECT_TRUE(ended) << "the service answers an enumeration";
  TTableView view;
  for (const Bytes& r : answer) {
    if (qk_ipc::GetSystemId(r.data()) != instance) continue;
    if (qk_ipc::GetAdminId(r.data()) == qk_ipc::aiInstanceFound)
      view.Instances.emplace_back(qk_ipc::GetU32(r.data(), qk_srv::kAppKeyOffset),
                                  qk_ipc::GetWStr(r.data(), qk_srv::kAppNameOffset, qk_srv::kNameUnits));
    if (qk_ipc::GetAdminId(r.data()) == qk_ipc::aiSectionFound)
      view.Sections.push_back({qk_ipc::GetU32(r.data(), qk_srv::kSectionKindOffset),
                               qk_ipc::GetWStr(r.data(), qk_srv::kSectionNameOffset, qk_srv::kNameUnits),
                               qk_ipc::GetWStr(r.data(), qk_srv::kSectionOwnerOffset, qk_srv::kNameUnits)});
  }
  return view;
}

// Enumerates until the view shows what pred wants (records of the instance
// and the tool's request travel on connections of their own, and the
// instance may still be starting): the last view.
template <class Pred>
TTableView EnumerateUntil(CRecordingTool& tool, const qk_ipc::TUniqueId& instance, Pred pred) {
  TTableView view;
  WaitFor([&] {
    view = Enumerate(tool, instance);
    return pred(view);
  });
  return view;
}

}  // namespace admintest
