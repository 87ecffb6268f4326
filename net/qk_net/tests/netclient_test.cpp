// The client end of remote sections: elements and their index ranges, the
// name-mask search helper, a reply chunk taken apart into elements with
// the protocol's numbers, and a stand-alone client that opens a section
// through the stream manager against a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ipclink/ipserver.h"
#include "ipclink/sockstart.h"
#include "qk_net/adpmsg.h"
#include "qk_net/netclient.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"
#include "w32/winsock.h"

namespace {

using namespace qk_clnt;
using qk::DWORD;

constexpr DWORD kClientWaitMs = 20000;
bool WaitUntil(const std::function<bool()>& pred) {
  return testkit::WaitUntil(pred, static_cast<int>(kClientWaitMs), 2);
}

const DWORD kLoopbackAddress = w32::htonl(w32::INADDR_LOOPBACK);
constexpr DWORD kNumberType = 20;

// An element description: type and flags, a counted ANSI name, the index
// range of an array element.
void PutDescription(std::vector<std::uint8_t>& b, DWORD word, const std::string& name, bool array = false,
                    DWORD low = 0, DWORD high = 0) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  b.push_back(static_cast<std::uint8_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  if (array) {
    for (DWORD v : {low, high})
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}

// The same with a name in the UTF-16 form (a 16-bit count).
void PutDescriptionW(std::vector<std::uint8_t>& b, DWORD word, const std::u16string& name, bool array = false,
                     DWORD low = 0, DWORD high = 0) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  b.push_back(static_cast<std::uint8_t>(name.size() & 0xFF));
  b.push_back(static_cast<std::uint8_t>(name.size() >> 8));
  for (char16_t u : name) {
    b.push_back(static_cast<std::uint8_t>(u & 0xFF));
    b.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  if (array) {
    for (DWORD v : {low, high})
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}

// A chunk of element descriptions with its first-item number.
std::vector<std::uint8_t> Chunk(DWORD first, const std::vector<std::uint8_t>& items) {
  std::vector<std::uint8_t> b(kChunkHeader, 0);
  b.insert(b.end(), items.begin(), items.end());
  const DWORD n = static_cast<DWORD>(b.size());
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<std::uint8_t>(skValues >> (8 * i));
    b[4 + i] = static_cast<std::uint8_t>(n >> (8 * i));
    b[8 + i] = static_cast<std::uint8_t>(first >> (8 * i));
  }
  return b;
}

struct MadeElement {
  DWORD number, flags, type;
  std::string name;
  qk::INT low, high;
  std::u16string wide;  // a name given in UTF-16
};

// A stand-alone client whose elements are plain elements of its section,
// recorded as they are made (on the stream's thread).
class ElementClient : public CSAClient {
 public:
  std::mutex m;
  std::vector<MadeElement> made;
  std::vector<std::unique_ptr<CElement>> elements;
  std::atomic<int> responsesDone{0};
  CElement* current = nullptr;

  DWORD CreateElement(DWORD number, DWORD flags, DWORD type, CElement*& element) override {
    std::lock_guard<std::mutex> g(m);
    element = new CElement;
    element->section = section;
    element->elementFlags = flags;
    elements.emplace_back(element);
    made.push_back({number, flags, type, "", 0, 0, {}});
    current = element;
    return 0;
  }
  DWORD SetDataElementIdAddressA(const char* chars, DWORD count) override {
    std::lock_guard<std::mutex> g(m);
    made.back().name.assign(chars, count);
    return 0;
  }
  DWORD SetDataElementIdAddressW(const char16_t* chars, DWORD count) override {
    std::lock_guard<std::mutex> g(m);
    made.back().wide.assign(chars, count);
    return 0;
  }
  DWORD AddElementToStructures(CElement*) override { return 0; }
  DWORD rcbQueryElementsResponseDone(DWORD) override {
    ++responsesDone;
    return 0;
  }
  std::vector<MadeElement> Made() {
    std::lock_guard<std::mutex> g(m);
    std::vector<MadeElement> out = made;
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i].low = elements[i]->lowIndex;
      out[i].high = elements[i]->highIndex;
    }
    return out;
  }
};

TEST(NetClient, ElementsCheckTheirIndexAndTheirSectionsRights) {
  CSection section;
  CElement e;
  e.section = &section;
  e.lowIndex = 0;
  e.highIndex = 9;
  qk::INT out = -1;
  EXPECT_FALSE(e.CheckIndex(5, out)) << "not an array element";
  e.elementFlags = efArray;
  struct Case {
    qk::INT index;
    bool ok;
    qk::INT out;
  } cases[] = {{12, false, 9}, {-1, false, 0}, {0, true, 0}, {9, true, 9}, {4, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    out = -100;
    EXPECT_EQ(c.ok, e.CheckIndex(c.index, out));
    EXPECT_EQ(c.out, out);
  }

  section.state = ssFound;
  EXPECT_EQ(stMarkingNotAllowed, e.Mark());
  section.state |= ssMayMark | ssMarkingRefused;
  EXPECT_EQ(stMarkingRefused, e.Mark());
  section.state &= ~ssMarkingRefused;
  EXPECT_EQ(stMarked, e.Mark());
  EXPECT_EQ(efMarked, e.flags & efMarked);
  EXPECT_EQ(stWritingNotAllowed, e.SetValue(nullptr));
  section.state |= ssMayWrite;
  EXPECT_EQ(stNotImplemented, e.SetValue(nullptr));
  EXPECT_EQ(efWritten, e.flags & efWritten);
  section.Done();
}

TEST(NetClient, ANameMaskFindsSectionsOfItsKindWithoutRegardToCase) {
  auto entry = [](DWORD kind, const std::u16string& name) {
    auto e = std::make_unique<CSectionTreeElem>();
    e->kind = kind;
    utilkit::WDStrAssignChars(e->name, name.data(), static_cast<DWORD>(name.size()));
    return e;
  };
  CSectionMatchingSearchHelper helper;
  const char mask[] = "KOTE*";
  helper.Init(sizeof mask - 2, mask, skSection);
  auto kotelna = entry(skSection, u"kotelna");
  auto unnamed = entry(skSection, u"");
  auto module = entry(skModule, u"kotelna");
  auto other = entry(skSection, u"zasobnik");
  EXPECT_EQ(0, helper.Compare(kotelna.get()));
  EXPECT_EQ(0, helper.Compare(unnamed.get()));
  EXPECT_EQ(-1, helper.Compare(module.get())) << "a module sorts after every section";
  EXPECT_NE(0, helper.Compare(other.get()));
  // Exact order of entries: kind, name, owner name.
  auto a = entry(skSection, u"A"), b = entry(skSection, u"B");
  EXPECT_EQ(-1, a->ExactCompare(b.get()));
  EXPECT_EQ(1, module->ExactCompare(kotelna.get()));
  EXPECT_EQ(0, a->ExactCompare(a.get()));
  for (auto* e : {kotelna.get(), unnamed.get(), module.get(), other.get(), a.get(), b.get()}) e->Done();
}

TEST(NetClient, ReplyChunksGiveElementsWithTheProtocolsNumbers) {
  CSection section;
  ElementClient client;
  client.section = &section;
  const DWORD plain = kNumberType, readOnly = kNumberType | efReadOnlyHint;
  std::vector<std::uint8_t> first, second;
  PutDescription(first, plain, "T1");
  PutDescription(first, readOnly, "T2");
  PutDescription(second, kNumberType | efArray, "Pole", true, 0, 9);
  PutDescription(second, plain, "");
  auto c1 = Chunk(100, first), c2 = Chunk(102, second);
  CChunkedStream s1(c1.data(), static_cast<DWORD>(c1.size())), s2(c2.data(), static_cast<DWORD>(c2.size()));
  ASSERT_EQ(0u, client.rcbQueryElementsResponse(&s1));
  ASSERT_EQ(0u, client.rcbQueryElementsResponse(&s2));
  ASSERT_EQ(0u, client.rcbQueryElementsResponse(nullptr));

  const auto made = client.Made();
  ASSERT_EQ(4u, made.size());
  const DWORD numbers[] = {100, 101, 102, 103};
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(numbers[i], made[i].number);
    EXPECT_EQ(kNumberType, made[i].type);
    qk_def::TLWord w = 0;
    ASSERT_TRUE(section.elements.GetIndex(static_cast<DWORD>(i), w));
    EXPECT_EQ(numbers[i], w);
  }
  EXPECT_EQ("T1", made[0].name);
  EXPECT_EQ("Pole", made[2].name);
  EXPECT_EQ("", made[3].name);
  EXPECT_EQ(efReadable | efWritable | efDescribedByServer, made[0].flags);
  EXPECT_EQ(efReadOnlyHint | efReadable | efDescribedByServer, made[1].flags);
  EXPECT_EQ(efArray, made[2].flags & efArray);
  EXPECT_EQ(0, made[2].low);
  EXPECT_EQ(9, made[2].high);
  client.Done(false);
  section.Done();
}

TEST(NetClient, AChunkThatRunsPastItsLengthAddsNoFurtherElement) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> tail;  // after one good description
  };
  std::vector<std::uint8_t> longName;
  PutDescription(longName, kNumberType, "Dlouhe");
  longName.resize(longName.size() - 3);  // the name's count runs past the chunk
  std::vector<std::uint8_t> shortArray;
  PutDescription(shortArray, kNumberType | efArray, "P", true, 0, 9);
  shortArray.resize(shortArray.size() - 2);  // the second index word is cut
  const Case cases[] = {{"name", longName}, {"array indexes", shortArray}, {"type word", {1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSection section;
    ElementClient client;
    client.section = &section;
    std::vector<std::uint8_t> items;
    PutDescription(items, kNumberType, "OK");
    items.insert(items.end(), c.tail.begin(), c.tail.end());
    auto bytes = Chunk(7, items);
    CChunkedStream s(bytes.data(), static_cast<DWORD>(bytes.size()));
    EXPECT_EQ(qk_adp::stProtocolError, client.rcbQueryElementsResponse(&s));
    EXPECT_EQ(1u, client.Made().size());
    EXPECT_EQ(1u, section.elements.OccupiedElements());
    client.Done(false);
    section.Done();
  }
}

// --- Against a loopback server --------------------------------------------------------------------------

// The server end of an opened section: answers the element query with two
// chunks, the second with an array element.
class ChunkServer : public CADPHandler {
 public:
  CADPNetworkCallbackInterface answers;
  ChunkServer() { Init(false, afSection, nullptr, &answers); }
  DWORD rclQueryElements() override {
    cbStartQueryElementsResponse(1);
    std::vector<std::uint8_t> a, b;
    if (TextForm().unicode) {
      PutDescriptionW(a, kNumberType, u"Teplota");
      PutDescriptionW(a, kNumberType, u"Tlak \u03A9");  // no character of code page 1250
      PutDescriptionW(b, kNumberType | efArray, u"Hodnoty", true, 1, 12);
    } else {
      PutDescription(a, kNumberType, "Teplota");
      PutDescription(a, kNumberType, "Tlak");
      PutDescription(b, kNumberType | efArray, "Hodnoty", true, 1, 12);
    }
    for (auto [first, items] : {std::pair<DWORD, std::vector<std::uint8_t>*>{0, &a}, {2, &b}}) {
      auto bytes = Chunk(first, *items);
      CChunkedStream chunk(static_cast<DWORD>(bytes.size()));
      std::memcpy(chunk.Bytes() + kChunkHeader, bytes.data() + kChunkHeader, bytes.size() - kChunkHeader);
      std::memcpy(chunk.Bytes() + kStreamHeader, bytes.data() + kStreamHeader, 4);
      chunk.SetHeader(skValues, static_cast<DWORD>(bytes.size()));
      cbQueryElementsResponse(&chunk);
    }
    cbQueryElementsResponseDone(0);
    return 0;
  }
};

class ChunkServerManager : public qk_adp::CADPStreamManager {
 public:
  std::mutex m;
  std::vector<std::unique_ptr<ChunkServer>> handlers;
  std::vector<std::u16string> opened;
  DWORD OpenLocalServer(qk_adp::CADPStream* stream, const std::uint8_t* msg, DWORD&, DWORD&) override {
    qk_adp::TADPCall open;
    qk_adp::ParseADPMessage(msg, qk_adp::adpGetLength(qk_adp::adp_clOpen), open);
    auto h = std::make_unique<ChunkServer>();
    h->answers.SetHcbReceiver(open.receiver);
    stream->FriendRegister(h.get());
    h->cbOpened(h->Handle(), 1, 0);
    std::lock_guard<std::mutex> g(m);
    opened.push_back(std::u16string(open.names[1]));
    handlers.push_back(std::move(h));
    return 0;
  }
  void ForgetHandlers() {
    std::lock_guard<std::mutex> g(m);
    for (auto& h : handlers) h->Done(false);
  }
  std::vector<std::u16string> Opened() {
    std::lock_guard<std::mutex> g(m);
    return opened;
  }
};

class StandAloneClient : public ::testing::Test {
 protected:
  qk_adp::CADPStreamManager* client = nullptr;
  ChunkServerManager* server = nullptr;
  DWORD port = 0;
  CServerListElem serverEntry;

  void SetUp() override {
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = kLoopbackAddress;
    vnet::SetListenAddress(lo);
    client = utilkit::StorageNew<qk_adp::CADPStreamManager>();
    server = utilkit::StorageNew<ChunkServerManager>();
    ASSERT_EQ(0u, client->Init(qk_ipc::TUniqueId{7, 0}, qk_adp::kADPStreamClass));
    ASSERT_EQ(0u, server->Init(qk_ipc::undefUniqueId, qk_adp::kADPStreamClass));
    w32::SOCKET s = w32::INVALID_SOCKET;
    ASSERT_EQ(0u, ipclink::RegisterIPServerPort(0, vnet::lsStream, server, 0, &s));
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
    port = ip->PortOfSocket(s);
    ASSERT_NE(0u, port);
    serverEntry.address = kLoopbackAddress;
  }
  void TearDown() override {
    if (server) server->ForgetHandlers();
    ipclink::StopIPCServer();
    for (qk_ipc::CStreamManager* m : {static_cast<qk_ipc::CStreamManager*>(client),
                                      static_cast<qk_ipc::CStreamManager*>(server)}) {
      if (m == nullptr) continue;
      m->Done();
      vwthread::ReleaseStorage(m);
    }
    serverEntry.Done();
    vnet::CleanupSockets();
  }
  void Describe(CSection& s, const std::u16string& name) {
    s.kind = skSection;
    s.server = &serverEntry;
    s.descriptor = {1, qk_ipc::TUniqueId{3, 4}, port};
    utilkit::WDStrAssignChars(s.name, name.data(), static_cast<DWORD>(name.size()));
  }
};

TEST_F(StandAloneClient, OpensASectionAndBuildsItsElementsFromSeveralChunks) {
  CSection section;
  Describe(section, u"Kotel");
  ElementClient c;
  c.Init(client, true, nullptr, nullptr);
  ASSERT_EQ(0u, section.clOpen(client, &c));
  ASSERT_TRUE(WaitUntil([&] { return c.responsesDone.load() == 1; }));
  EXPECT_EQ(std::vector<std::u16string>{u"Kotel"}, server->Opened());
  const auto made = c.Made();
  ASSERT_EQ(3u, made.size());
  EXPECT_EQ(0u, made[0].number);
  EXPECT_EQ(1u, made[1].number);
  EXPECT_EQ(2u, made[2].number);
  EXPECT_EQ("Hodnoty", made[2].name);
  qk::INT out = 0;
  EXPECT_FALSE(c.elements[2]->CheckIndex(13, out));
  EXPECT_EQ(12, out);
  EXPECT_EQ(3u, section.elements.OccupiedElements());

  c.DetachFromSection(false);
  EXPECT_EQ(nullptr, c.attached);
  EXPECT_TRUE(WaitUntil([&] { return !client->StreamExists(kLoopbackAddress, port); }));
  c.Done(false);
  section.client = nullptr;
  section.Done();
}

// A connection in the UTF-16 form: the names reach the client as they
// came, in UTF-16.
TEST_F(StandAloneClient, ElementNamesOfAUnicodeConnectionComeInUtf16) {
  const DWORD options = qk_adp::ADPOptions.load();
  qk_adp::SetADPOptions(options | qk_adp::aoAnswerAnsiWithUnicode);
  CSection section;
  Describe(section, u"Kotel");
  ElementClient c;
  c.Init(client, true, nullptr, nullptr);
  ASSERT_EQ(0u, section.clOpen(client, &c));
  const bool answered = WaitUntil([&] { return c.responsesDone.load() == 1; });
  qk_adp::SetADPOptions(options);
  ASSERT_TRUE(answered);
  const auto made = c.Made();
  ASSERT_EQ(3u, made.size());
  EXPECT_EQ(u"Teplota", made[0].wide);
  EXPECT_EQ(u"Tlak \u03A9", made[1].wide);
  EXPECT_EQ(u"Hodnoty", made[2].wide);
  EXPECT_EQ("", made[1].name) << "no ANSI name as well";
  EXPECT_EQ(12, c.elements[2]->highIndex);
  c.DetachFromSection(false);
  EXPECT_TRUE(WaitUntil([&] { return !client->StreamExists(kLoopbackAddress, port); }));
  c.Done(false);
  section.client = nullptr;
  section.Done();
}

TEST_F(StandAloneClient, AttachingTwiceDetachesFromTheFirstSection) {
  CSection first, second;
  Describe(first, u"Prvni");
  Describe(second, u"Druha");
  CSAClient c;
  c.Init(client, true, nullptr, nullptr);
  EXPECT_EQ(stNoServer, [&] {
    CSection unknown;
    unknown.server = &serverEntry;
    const DWORD r = c.AttachToSection(&unknown, true);
    c.DetachFromSection(false);
    unknown.Done();
    return r;
  }());
  ASSERT_EQ(0u, c.AttachToSection(&first, true));
  ASSERT_TRUE(WaitUntil([&] { return client->StreamExists(kLoopbackAddress, port); }));
  EXPECT_EQ(stHasStream, c.StartCommunication());
  ASSERT_EQ(0u, c.AttachToSection(&second, false));
  EXPECT_EQ(&second, c.attached);
  EXPECT_EQ(nullptr, c.stream.load());
  EXPECT_TRUE(WaitUntil([&] { return !client->StreamExists(kLoopbackAddress, port); }));
  c.DetachFromSection(false);
  c.Done(false);

  CSAClient unmanaged;
  EXPECT_EQ(stNoManager, unmanaged.AttachToSection(&first, true));
  first.Done();
  second.Done();
}

}  // namespace
