// Definition nodes: the common base of the sections and keys of a
// parameter definition and of their instances in a parameter file.
//
// A node has flags, a name pattern, its own scope of PDT variables and its
// channel group items. A node declared with "channels" owns one block of
// driver channels whose numbers, type and direction come from the channel
// attributes of its values: RegisterChannels computes and reports it once
// for an instance read from the file, AllocateChannels makes one new
// channel for an instance the user adds, and Done releases it.
//
// Every operation that reads or writes values runs between Lock and Unlock
// (which link the node's scope into the document's scope and unlink it
// again), strictly paired and nested. A node is also the change handle of
// a variable stored through a reference (UpdateCapturedValue).
//
// Threads: the window thread only. Ownership: a node owns its name
// pattern, scope and channel groups; the document is not owned. Errors:
// the channel messages go to the document's message list; a failing
// channel group is reported as an assertion and never stops the load.
#pragma once
#include "qk_pdt/valueitem.h"
#include "utilkit/list.h"

namespace qk_pdt {

class CConditionalList;
class CExpression;
class CParDocument;
class CValuePattern;
class CVarScope;
class CVariable;

// Flag bits of a definition node.
inline constexpr DWORD nfRequired = 1u << 1;
inline constexpr DWORD nfMultiple = 1u << 2;
inline constexpr DWORD nfLibrary = 1u << 3;
inline constexpr DWORD nfChannels = 1u << 4;
inline constexpr DWORD nfUnrecognised = 1u << 5;
inline constexpr DWORD nfKey = 1u << 6;
inline constexpr DWORD nfSection = 1u << 7;

// The line of a message that belongs to no line of the file.
inline constexpr DWORD kNoLine = 0xFFFFFFFF;

// A "channels_group" item: the block of channels of a section or key
// instance, its bounds given by the "ch_from" and "ch_to" expressions and
// its type and direction by conditional lists (or the item's own channel
// attributes). It reserves the block when its instance is created,
// follows the variables its expressions use, and releases the block it
// holds when it ends.
class CChannelGroupItem : public CValueItem {
 public:
  TParValue fromValue;
  TParValue toValue;
  DWORD type = 0;       // keyword code; 0 none held; kNoNumber not given
  DWORD direction = 0;  // likewise
  CConditionalList* typeOptions = nullptr;       // owned
  CConditionalList* directionOptions = nullptr;  // owned
  BYTE allocated = 0;
  CParDocument* document = nullptr;  // not owned
  CExpression* fromExpr = nullptr;   // owned: "ch_from = ..."
  CExpression* toExpr = nullptr;     // owned: "ch_to = ..."

  CChannelGroupItem() { kind = ikChannelGroup; }
  void SetDocument(CParDocument* d) { document = d; }
  void Clone(CValueItem*& copy) override;
  void SetAttributeObject(DWORD keyword, DWORD valueKeyword, void* object) override;
  void VariableChanged(CVariable* variable, const TParValue& value, bool& ok) override;
  void Done() override;
  // Lays the group's block over the channel table; ok false when it
  // cannot (bounds not numbers or reversed, no type or direction held,
  // the table refuses). Nothing while the first channel is undefined.
  virtual void AllocateBlock(bool& ok);

 private:
  DWORD CurrentType(CConditionalList* options, DWORD keyword);
  void Error(const char* text);
};

class CDefNode : public vlist::CListElem {
 public:
  DWORD flags = 0;
  CParDocument* document = nullptr;    // not owned
  CValuePattern* namePattern = nullptr;  // owned
  BYTE channelsRegistered = 0;
  CVarScope* scope = nullptr;  // owned; null while the node declares no variables
  vlist::CList channelGroups;  // CChannelGroupItem, owned

  CDefNode() = default;
  virtual ~CDefNode() = default;

  virtual void AddChannelGroup(CChannelGroupItem* item);
  virtual CVariable* DeclareVariable(DWORD high, const char* name);
  virtual bool AllocateChannels();
  virtual void UpdateCapturedValue(const TParValue& value, CVariable* variable);
  virtual void CaptureVariable(CVariable* variable);
  virtual void GetChannelAttribute(DWORD keyword, DWORD& number);
  virtual void SetChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed);
  virtual void RegisterChannels();
  virtual void CheckChannelGroups();
  // With a scope: the document's LinkScope (scope); Unlock undoes it.
  virtual void Lock();
  virtual void Unlock();
  virtual void CopyChannelGroups(CDefNode* target);
  virtual void VariableChanged(CVariable* variable, const TParValue& value);
  virtual void Done();
  // Frees the scope once nothing links it any more.
  virtual void ReleaseScope();

  void SetDocument(CParDocument* d) { document = d; }

 protected:
  // Every channel group's AllocateBlock; a failure is reported as an
  // assertion. false when any failed.
  bool AllocateGroupBlocks(bool stopAtFailure);
  void Report(const char* message);
};

}  // namespace qk_pdt
