// Value items: the pieces of a value pattern.
//
// One item object holds what the parameter definition says about its piece
// of a value (texts, range, default, enabling condition, channel
// attributes), reads its piece of a value text from the parameter file one
// character step at a time, holds the value the parameter sheet shows and
// edits, and writes it back as parameter text. The definition's items stay
// without values; every value lives in clones of them.
//
// Texts cross the operations as highest index and pointer and are cut,
// never overrun, at the receiver's capacity. Values are TParValue records
// copied by value.
//
// Ownership: an item owns its idBinding, condition, pending mapping entry,
// type and direction mappings and their variable sources, and releases
// them in Done; the group that holds an item owns it (items are made with
// new and ended with Done, then delete). Threads: the window thread only.
// Errors: by results only; no item shows a message.
#pragma once
#include "qk_pdt/containers.h"
#include "qk_pdt/value.h"
#include "utilkit/list.h"

namespace view {
class CView;
}

namespace qk_pdt {

class CCondition;
class CDefNode;
class CItemGroup;
class CVarRefItem;
class CVarScope;
class CVariable;

// Item kinds.
inline constexpr DWORD ikPlain = 1;  // also a variable reference
inline constexpr DWORD ikLiteral = 3;
inline constexpr DWORD ikNumber = 5;
inline constexpr DWORD ikString = 6;
inline constexpr DWORD ikDll = 7;
inline constexpr DWORD ikOptions = 8;
inline constexpr DWORD ikChannelGroup = 9;

// Columns of an item's cell texts (GetCellText, GetCellTextOfColumn).
inline constexpr DWORD vcValue = 1;
inline constexpr DWORD vcLabel = 2;
inline constexpr DWORD vcBubble = 3;
inline constexpr DWORD vcDescription = 4;

// Channel attribute bits of channelAttributes.
inline constexpr DWORD caChType = 1u << 1;
inline constexpr DWORD caChFrom = 1u << 2;
inline constexpr DWORD caChTo = 1u << 3;
inline constexpr DWORD caChNumber = 1u << 4;
inline constexpr DWORD caChDirection = 1u << 5;
inline constexpr DWORD caChCount = 1u << 6;
inline constexpr DWORD caReadAll = 1u << 7;

// The range a channel attribute gives an item before its own range.
inline constexpr DWORD kChannelRangeFrom = 1;
inline constexpr DWORD kChannelRangeTo = 2147483647;

class CValueItem : public vlist::CListElem {
 public:
  char undefinedText[kTextHigh + 1] = {};
  char comment[kTextHigh + 1] = {};
  CItemGroup* ownerGroup = nullptr;
  DWORD kind = ikPlain;
  DWORD channelAttributes = 0;
  BYTE optional = 0;
  BYTE undefined = 0;
  BYTE caseSensitive = 1;
  CVarRefItem* idBinding = nullptr;
  CCondition* condition = nullptr;
  BYTE defaultApplied = 0;
  COptionEntry* pendingMapping = nullptr;
  vlist::CList* typeMap = nullptr;
  vlist::CList* directionMap = nullptr;
  DWORD channelCount = 0;
  DWORD channelCountKeyword = 0;
  CVarRefItem* typeSource = nullptr;
  CVarRefItem* directionSource = nullptr;

  CValueItem();
  virtual ~CValueItem() = default;

  virtual void ApplyDefault();
  virtual bool GetChannelAttribute(DWORD keyword, DWORD& number, DWORD high, char* text, bool flag);
  virtual bool SetValue(const TParValue& value);
  virtual bool SetChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed);
  virtual void GetValue(TParValue& value);
  virtual DWORD GetValueCount();
  virtual bool AppendValueText(DWORD high, char* text);
  virtual void GetCellText(DWORD& index, DWORD high, char* text, DWORD column, bool& disabled);
  virtual void GetFixedText(DWORD high, char* text, bool& flag);
  virtual void Clone(CValueItem*& copy);
  virtual void CopyValue(CValueItem*& source);
  virtual void CreateCellEditor(DWORD& index, CCellEditContext*& context, view::CView*& editor);
  virtual void AcceptCellEditor(CCellEditContext*& context, bool enabled);
  virtual bool ApplyChannelAttributes(CCellEditContext*& context, bool enabled);
  virtual void SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope);
  virtual void SetAttributeObject(DWORD keyword, DWORD kind, void* object);
  virtual void CaptureVariable(CVariable* variable);
  virtual void UpdateCapturedValue(const TParValue& value, CVariable* variable);
  virtual bool MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable);
  virtual bool SetValueFromText(const char* text, DWORD from, DWORD to);
  virtual void VariableChanged(CVariable* variable, const TParValue& value, bool& ok);
  virtual void Done();

  // Hands the value to idBinding: undefined (type 101) when the item is
  // undefined or its condition does not hold.
  void PublishValue(TParValue value);
  void PublishNumber(DWORD n);
  void PublishText(DWORD high, const char* text);
  // One entry with an empty text maps every value; otherwise the value's
  // text (or a number's decimal form) is looked up exactly, case counting.
  static bool LookupMapping(vlist::CList* list, const TParValue& value, DWORD& number);
  // The item belongs to a parameter of a key whose block (or, without
  // "channels" on the key, its section's block) is registered.
  bool IsChannelItem();
  // The node whose block the item's channel attributes describe: the
  // owner node when it declares "channels", else the section of an owner
  // key when that one does; null otherwise.
  CDefNode* ChannelNode();
  // A sibling attribute through the channel node; kNoNumber without one.
  void GetSiblingAttribute(DWORD keyword, DWORD& number);
  void SetSiblingAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed);

 protected:
  // The enabling condition holds (true without one).
  bool Enabled();
};

// The text from position begins with want (ignoring case when
// caseSensitive is false); the text is read no further than its end.
bool TextStandsAt(const char* text, DWORD position, const char* want, bool caseSensitive);

// Destroys an editor made by CreateCellEditor after its owner has had its
// area invalidated, and clears the context's reference to it.
void DestroyCellEditor(CCellEditContext* context);

}  // namespace qk_pdt
