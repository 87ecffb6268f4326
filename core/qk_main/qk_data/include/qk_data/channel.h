// Channels, driver entries and imported modules.
//
// A channel (CChannel) is the data element of a "channel" section: its
// values travel to or from one numbered channel of a device driver. It is
// bound to a driver entry (CDriversTreeElem) and a driver channel number,
// has a direction, keeps its values in communication records that the
// driver's communicator moves, and is checked against the driver's channel
// map. While it is declared its name stands in its declaring section on an
// alias; a channel bound to a driver is named by its number ("A-" and a
// unique number for arrays) under its driver. A data-mode channel
// (CDataModeChannel) is read on a period of its own.
//
// A driver entry is one entry of the application's "driver" block: the
// driver library, its channel map and parameter file, the map itself and,
// while the application runs, the driver communicator. An imported module
// (CImportedModule) stands for one "module" block of the import part.
//
// Ownership: a channel owns its edit data and, on a remote stub, its
// driver name; the alias is owned by the tree that holds it (or by the
// channel until it is entered). A driver entry owns its record, its map,
// its driver and its communicator; a module owns its server list, not its
// instruments. Threads: the compiler's (GUI) thread, except the value
// operations (qk_data/value.h). Errors: reading reports through the
// element (AddError, AddWarning, AddErrorIfRun) with the Czech texts; a
// duplicate driver channel number gives 0xE1201426; a refused buffer
// 0xE1201483.
#pragma once

#include "qk/types.h"
#include "qk_data/value.h"
#include "qk_drv/driver.h"
#include "qk_expr/runtime_links.h"
#include "qk_expr/section.h"

namespace qk_data {

class CDriversTreeElem;

inline constexpr DWORD kChannelKind = 0x8000400;
inline constexpr DWORD kInputChannelKind = 0x24020400;
inline constexpr DWORD kOutputChannelKind = 0x40400;
inline constexpr DWORD kBidirectionalChannelKind = 0x20060400;
inline constexpr DWORD kDriverEntrySectionKind = 0x40000062;
inline constexpr DWORD kModuleSectionKind = 0x60000002;
inline constexpr DWORD kModuleKind = 0x800000;
inline constexpr DWORD kModuleScope = 0x200008;
inline constexpr DWORD kDriverRecordVersion = 0x30000;
// Engine Flags bit 23: driver files are shown with their directories.
inline constexpr DWORD efShowDriverPaths = 1u << 23;
// ToString flag a driver entry refuses.
inline constexpr DWORD kToStringRefused = 1u << 3;
// The longest array channel identifier (characters).
inline constexpr DWORD kArrayChannelIdHigh = 31;

class CChannelEditData : public CValueElementEditData {
 public:
  qk_expr::TExprTreeRecord* NumberExpression = nullptr;  // channel number or low index
  qk_expr::TExprTreeRecord* HighExpression = nullptr;
  qk_expr::TExprTreeRecord* PeriodExpression = nullptr;
  void Done(qk_expr::CExpressionEngine* engine) override;
};

class CChannel : public CValueElement {
 public:
  qk_expr::CIdAlias* PAlias = nullptr;
  // The driver entry; on a remote stub (StateFlags bit 9) the driver's
  // name as a dynamic string instead.
  void* PDriverElem = nullptr;

  CChannel();

  void Done() override;
  bool HaveAlias(qk_expr::CIdTreeElem*& alias) override;
  bool GetOwnSection(qk_expr::CIdSection*& section) override;
  DWORD CreateEditData() override;
  void InitElement(qk_expr::CDataElementSection* section) override;
  bool IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) override;
  void SwitchDataFlow(bool on, bool keep, bool local) override;
  DWORD GetAttributeErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  DWORD SetAttributeErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  bool ReadArrayHead(DWORD high, char* msg, DWORD flags) override;
  DWORD ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) override;
  bool ReadSelfPositional(DWORD high, char* msg) override;
  DWORD ReadFinished(qk_expr::CDataElementSection* section, bool container) override;
  void AllocateRDataArea(DWORD count) override;
  void AllocateWDataArea(DWORD count) override;
  void FreeRDataArea() override;
  void FreeWDataArea() override;
  bool BufferAllocated(DWORD high, char* msg, DWORD channel, DWORD bufferType, DWORD length,
                       void* buffer) override;

  // Type and bounds (not in source text), initial value or buffer, then
  // with the complete list driver, time-out, direction, number and
  // validity time, else the driver first (last when the common container
  // gives it), the number of a scalar, direction and time-out.
  void DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) override;
  DWORD DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                              bool& isDefault, DWORD high, char* text) override;
  DWORD GetAttributeEditInfo(DWORD attribute, DWORD flags) override;
  // The input, output or bidirectional family by the element's areas.
  vgr::TIcon GetIconOfKind() override;
  vgr::TIcon GetIcon() override;
  CDriversTreeElem* Driver() const;
  CChannelEditData* ChannelEditData();
  bool IsRemoteStub() const { return (StateFlags & qk_expr::sfImportedOnly) != 0; }
  bool IsContainer() const { return (RTFlags & rtfCommonContainer) != 0; }
  // The edit data's given type and direction follow the section's: given
  // only when they differ from what the common container gives.
  void AdjustDriverAttributes(qk_expr::CDataElementSection* section);

 protected:
  // The driver to assign through while attributes are read: the channel's
  // own, else the common container's.
  CDriversTreeElem* AssigningDriver();
  bool Given(DWORD attribute);
};

class CDataModeChannel : public CChannel {
 public:
  DWORD Period = kTimeUndefined;
  qk_expr::TTime64 NextTime = 0x7FFFFFFFFFFFFFFFull;
  qk_expr::CDataElement* ChainNext = qk_expr::kNotChainedElement;

  void InitElement(qk_expr::CDataElementSection* section) override;
  DWORD GetInputTimeout(qk_expr::CDataElementSection*) override { return 0; }
  DWORD GetOutputTimeout(qk_expr::CDataElementSection*) override { return 0; }
  bool GetPeriod1(DWORD& period, DWORD& offset) override;
  void SetNextTime1(qk_expr::TTime64 time) override { NextTime = time; }
  bool IsNextTimeLE1(qk_expr::TTime64 now, qk_expr::TTime64 shift, qk_expr::TTime64& nearest) override;
  void IncrementNextTime1(qk_expr::TTime64 now, qk_expr::TTime64 shift, qk_expr::TTime64& nearest,
                          bool catchUp) override;
  bool IsChained(DWORD chain) override;
  void SetChainNext(DWORD chain, qk_expr::CDataElement* next) override;
  bool GetChainNext(DWORD chain, qk_expr::CDataElement*& next) override;
  DWORD GetAttributeErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  DWORD SetAttributeErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  DWORD ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) override;
  DWORD ReadFinished(qk_expr::CDataElementSection* section, bool container) override;
  // A channel's attributes and its timer.
  void DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) override;
  DWORD DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                              bool& isDefault, DWORD high, char* text) override;
};

// The driver record of a driver entry.
inline constexpr DWORD kDriverFileHigh = 259;
struct TDriverReadData {
  DWORD Version = kDriverRecordVersion;
  char DriverFile[kDriverFileHigh + 1] = {};
  char ParameterFile[kDriverFileHigh + 1] = {};
  char MapFile[kDriverFileHigh + 1] = {};
  qk_drv::CChannelMap* Map = nullptr;
  qk::BYTE Invisible = 0;
};

// Makes the communicator of a driver entry when the application starts in
// place of the driver communicator (tests point it at a double).
using TDriverCommunicatorCreator = qk_core::CDataCommunicator* (*)(CDriversTreeElem* entry);
TDriverCommunicatorCreator SetDriverCommunicatorCreator(TDriverCommunicatorCreator creator);
// Makes the channel map of a new driver entry (the binding's file reader).
using TChannelMapCreator = qk_drv::CChannelMap* (*)();
TChannelMapCreator SetChannelMapCreator(TChannelMapCreator creator);

class CDriversTreeElem : public qk_expr::CDataElementSection {
 public:
  qk_drv::CDriver* PDriver = nullptr;
  TDriverReadData* PReadData = nullptr;
  qk_core::CDataCommunicator* PCommunicator = nullptr;

  CDriversTreeElem();

  void Done() override;
  DWORD ToString(DWORD high, char* buffer, DWORD flags) override;
  DWORD CreateReadData() override;
  void DestroyReadData() override;
  DWORD CreateRunData() override;
  void DestroyRunData() override;

  bool LoadDMFFile(DWORD high, char* msg, DWORD nameHigh, const char* name, bool force);
  bool CheckChannel(DWORD high, char* msg, CValueElement* element);
  bool AssignChannel(DWORD high, char* msg, CValueElement* element, DWORD channel, bool flag1, bool flag2);

 private:
  void ReleaseCommunicator();
};

class CImportedModule : public qk_expr::CDataElementSection {
 public:
  CImportedModule();

  // Takes each server out of the list and ends it, then the list, the
  // element array and the identifier (not the data section's own Done).
  void Done() override;
  // Reads the block after the module's name and its opening brace, up to
  // and including the closing brace.
  bool ReadSelfPositional(DWORD high, char* msg);
  // Writes the block into the compiler's output lines.
  void WriteSelf();
  // Lists an instrument of the module (not owned).
  void AddInstrument(qk_expr::CIdTreeElem* instrument) { Elements.Add(reinterpret_cast<qk_def::TLWord>(instrument)); }
  // The instruments of the remote module that mirrors this one, as its
  // record answers them (its administrator); none while no remote module
  // mirrors it.
  qk_comp::CInstrumentAdministrator* GetInstruments() {
    return PRemoteSection != nullptr ? PRemoteSection->GetInstruments() : nullptr;
  }
};

void RegisterChannelCreators();

}  // namespace qk_data
