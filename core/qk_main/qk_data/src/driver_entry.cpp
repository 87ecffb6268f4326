// Driver entries: the driver record, the channel map and its checks, the
// communicator of a running application (see qk_data/channel.h).
#include <atomic>
#include <cstring>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module_services.h"
#include "qk_data/channel.h"
#include "qk_data/element_services.h"
#include "qk_data/communicators.h"
#include "qk_data/reading.h"
#include "qk_err/codes.h"
#include "qk_expr/engine.h"
#include "qk_tool/literals.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_data {

using namespace qk_expr;

namespace {

// Null in either hook means the default class of this module; the hooks are atomic because they
// can be exchanged while entries are being created.
std::atomic<TDriverCommunicatorCreator> gCommunicatorCreator{nullptr};
std::atomic<TChannelMapCreator> gMapCreator{nullptr};

qk_drv::CChannelMap* NewMap() {
  if (TChannelMapCreator make = gMapCreator.load()) return make();
  return new qk_drv::CChannelMap();
}

// The pointer is taken by reference and cleared, so a second release does nothing.
void ReleaseMap(qk_drv::CChannelMap*& map) {
  if (map == nullptr) return;
  map->Done();
  delete map;
  map = nullptr;
}

// A compile outside the running system (a check, without the services that
// bind drivers) cannot ask the driver whether it lists its channels: it
// reads the channel map the entry names, as the runtime reads it for a
// driver that lists none, so that its channels are checked against the same
// map. Without a readable map its channels are refused ("Nesprávné číslo
// kanálu"). False: the entry has no map at all.
bool MapForCheck(CDriversTreeElem& entry) {
  TDriverReadData* data = entry.PReadData;
  if (data == nullptr) return false;
  if (data->Map == nullptr) return false;
  // A map that already has channels is used as it stands. With module services present an empty
  // map is left empty too, because the reading below is meant for a compile without them.
  if (!data->Map->Empty() || qk_comp::GetModuleServices() != nullptr) return true;
  if (entry.PExpressionEngine == nullptr || data->MapFile[0] == '\0') return true;
  char path[kDriverFileHigh + 1] = "";
  // A map file that is not found still counts as having a map: the check then runs against the
  // empty one.
  if (!entry.PExpressionEngine->Redirection.GetFullPath(kDriverFileHigh, data->MapFile, kDriverFileHigh, path))
    return true;
  char message[kDriverFileHigh + 1] = "";
  // A map that cannot be read stays empty: every channel is refused.
  if (!entry.LoadDMFFile(kDriverFileHigh, message, kDriverFileHigh, path, true)) data->Map->Done();
  return true;
}

}  // namespace

// Returns the creator that was set before, so that a caller can put it back later.
TDriverCommunicatorCreator SetDriverCommunicatorCreator(TDriverCommunicatorCreator creator) {
  return gCommunicatorCreator.exchange(creator);
}

TChannelMapCreator SetChannelMapCreator(TChannelMapCreator creator) { return gMapCreator.exchange(creator); }

CDriversTreeElem::CDriversTreeElem() {
  SectionKind = kDriverEntrySectionKind;
  Kind = dkChannel;
  CreateReadData();
}

// Also serves to reset an existing record. The old map must be released before the record is
// overwritten, as the assignment would drop the last pointer to it.
DWORD CDriversTreeElem::CreateReadData() {
  if (PReadData == nullptr) PReadData = new TDriverReadData();
  ReleaseMap(PReadData->Map);
  *PReadData = TDriverReadData{};
  PReadData->Map = NewMap();
  return 0;
}

void CDriversTreeElem::DestroyReadData() {
  if (PReadData == nullptr) return;
  ReleaseMap(PReadData->Map);
  delete PReadData;
  PReadData = nullptr;
}

// An existing communicator means the run data is already there, so a repeated call succeeds
// without creating a second one.
DWORD CDriversTreeElem::CreateRunData() {
  if (PCommunicator) return 0;
  const DWORD r = CIdTreeElem::CreateRunData();
  if (r != 0) return r;
  // A creator from the hook gets the entry and may return null, which the test further down allows
  // for. Init is called here just for the default communicator.
  if (TDriverCommunicatorCreator make = gCommunicatorCreator.load()) {
    PCommunicator = make(this);
  } else {
    auto* communicator = new CDriverCommunicator();
    communicator->Init(this);
    PCommunicator = communicator;
  }
  // The communicator's value lists are indexes into this engine's memory.
  if (PCommunicator) {
    // ValueMemory must be this entry's engine, since an index has meaning in that memory alone.
    // Attach then makes the same engine the one the element services use when none is named.
    PCommunicator->ValueMemory = PExpressionEngine;
    DataElementServices().Attach(PExpressionEngine);
  }
  return 0;
}

// The services let go of the engine first, then the communicator is closed and deleted. Without a
// communicator nothing was attached by this entry, so nothing is detached either.
void CDriversTreeElem::ReleaseCommunicator() {
  if (PCommunicator == nullptr) return;
  DataElementServices().Detach(PExpressionEngine);
  PCommunicator->Done();
  delete PCommunicator;
  PCommunicator = nullptr;
}

void CDriversTreeElem::DestroyRunData() {
  ReleaseCommunicator();
  CIdTreeElem::DestroyRunData();
}

// The communicator keeps its own copy of the driver pointer, so it has to go before the driver is
// closed and deleted.
void CDriversTreeElem::Done() {
  DestroyReadData();
  ReleaseCommunicator();
  if (PDriver) {
    PDriver->Done();
    delete PDriver;
    PDriver = nullptr;
  }
  CDataElementSection::Done();
}

// Gives a line such as Drv : 'a.dll', 'a.dmf', 'a.par', invisible. The three files stand in the
// fixed order driver, map, parameters. Without read data the line ends after the colon.
DWORD CDriversTreeElem::ToString(DWORD high, char* buffer, DWORD flags) {
  if (flags & kToStringRefused) return qk_err::ecGenericCompileError;
  buffer[0] = '\0';
  GetId(high, buffer);
  rtbase::StrAppend(high, buffer, 3, " : ");
  if (PReadData == nullptr) return 0;
  const bool paths = PExpressionEngine && (PExpressionEngine->Flags & efShowDriverPaths);
  const char* files[] = {PReadData->DriverFile, PReadData->MapFile, PReadData->ParameterFile};
  for (int i = 0; i < 3; ++i) {
    char name[kDriverFileHigh + 1] = "";
    if (paths) {
      rtbase::StrAssign(kDriverFileHigh, name, kDriverFileHigh, files[i]);
    } else {
      // Without efShowDriverPaths the directory is split off into a scratch buffer and dropped, so
      // only the file name is shown.
      char dir[kDriverFileHigh + 1] = "";
      rtbase::PathSplitName(kDriverFileHigh, files[i], kDriverFileHigh, dir, kDriverFileHigh, name);
    }
    // A source literal: a name holding an apostrophe reads back.
    char literal[2 * kDriverFileHigh + 3] = "";
    // The buffer leaves room for a name in which each character is doubled, plus two quotes and
    // the terminator.
    qk_tool::StringToStringLiteral(sizeof literal - 1, literal, kDriverFileHigh, name);
    if (i > 0) rtbase::StrAppend(high, buffer, 2, ", ");
    rtbase::StrAppend(high, buffer, sizeof literal - 1, literal);
  }
  if (PReadData->Invisible) rtbase::StrAppend(high, buffer, 11, ", invisible");
  return 0;
}

// Unless forced, a name equal to the entry's MapFile is taken as already loaded and nothing is
// read. MapForCheck passes true because it loads that very file. MapFile itself is not changed
// here.
bool CDriversTreeElem::LoadDMFFile(DWORD high, char* msg, DWORD nameHigh, const char* name, bool force) {
  if (PReadData == nullptr) return true;
  const DWORD n = rtbase::StrLength(nameHigh, name);
  if (!force && std::string_view(name, n) == std::string_view(PReadData->MapFile)) return true;
  char path[kDriverFileHigh + 1] = "";
  rtbase::StrAssign(kDriverFileHigh, path, n, name);
  if (PReadData->Map == nullptr) PReadData->Map = NewMap();
  // The old channels are dropped before the file is read, so they do not survive a failed load.
  PReadData->Map->Done();
  return PReadData->Map->LoadFromFile(high, msg, kDriverFileHigh, path);
}

// The direction follows from the kind bits: without dkInput it is output, with both bits
// bidirectional, with dkInput alone input. The map then checks the element's slot count from
// LowIndex on, with type and direction.
bool CDriversTreeElem::CheckChannel(DWORD high, char* msg, CValueElement* element) {
  if (!MapForCheck(*this)) return false;
  const DWORD count = DWORD(element->SlotCount());
  DWORD direction = qk_drv::cdInput;
  if (!(element->Kind & dkInput))
    direction = qk_drv::cdOutput;
  else if (element->Kind & dkOutput)
    direction = qk_drv::cdBidirectional;
  return PReadData->Map->Check(high, msg, DWORD(element->LowIndex), count, element->Type, direction);
}

// Here the map decides and the element follows: type and direction come from the map's record of
// the channel, whereas CheckChannel tests what the element already has.
bool CDriversTreeElem::AssignChannel(DWORD high, char* msg, CValueElement* element, DWORD channel, bool, bool) {
  if (!MapForCheck(*this)) {
    SetMessage(high, msg, "Nesprávné číslo kanálu"_cz);
    return false;
  }
  DWORD type = 0, direction = 0;
  // The element is changed only after the map has found the channel, so a refusal leaves it as it
  // was.
  if (!PReadData->Map->Get(high, msg, channel, type, direction)) return false;
  element->LowIndex = INT(channel);
  element->ChannelNumber = channel;
  // A buffer element stays a buffer; the map's type becomes the type of the items in it.
  if (element->Type == qk_def::vtBuffer)
    element->InitValue.BufInfo.ElemType = std::uint8_t(type);
  else if (element->Type != type)
    SetElementType(element, type);
  // Input is the default for a direction that is neither output nor bidirectional. Just the
  // direction bits of the kind are replaced below; the others stay.
  DWORD bits = kInputChannelKind & dkDirectionMask;
  if (direction == qk_drv::cdOutput) bits = kOutputChannelKind & dkDirectionMask;
  if (direction == qk_drv::cdBidirectional) bits = kBidirectionalChannelKind & dkDirectionMask;
  element->Kind = (element->Kind & ~dkDirectionMask) | bits;
  return true;
}

}  // namespace qk_data
