// The data elements overview page (namespace qk_dide): what the data
// inspector shows for its node "Datové elementy" (context 10). A
// scrollable page introduces the eight kinds of data elements, each with
// its title, a paragraph of explanation and two links, one to add a
// section of that kind and one to add an element of it; each link is an
// icon and a text that send the same command to the inspector (13040 +
// 2 (k - 2) for a section of kind k, one more for an element), which
// carries it out. The page shows the same whatever the application holds.
//
// Ownership: the editor owns its scroller and the page; the page owns its
// groups' views. The environment and the inspector are borrowed.
// Threads: the GUI thread. Errors: none.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_di/editor.h"
#include "views/vcont.h"
#include "views/vexctl.h"
#include "views/vscroll.h"

namespace qk_dide {

using qk::DWORD;

inline constexpr DWORD kOverviewContext = 10;
// The commands of kind 2's links; each later kind's are two more.
inline constexpr std::uint32_t cmAddConstantSection = 13040;
inline constexpr DWORD kOverviewKinds = 8;
// The first kind the page shows (constants) and its last.
inline constexpr DWORD kFirstOverviewKind = 2;
// The command of the section link of a kind, and of its element link.
constexpr std::uint32_t AddSectionCommand(DWORD kind) { return cmAddConstantSection + 2 * (kind - kFirstOverviewKind); }
constexpr std::uint32_t AddElementCommand(DWORD kind) { return AddSectionCommand(kind) + 1; }

// The distances of the page's layout (pixels).
inline constexpr std::int32_t kPageMargin = 5;         // left of each group, above the first, below the last
inline constexpr std::int32_t kExplanationGap = 2;     // title to explanation
inline constexpr std::int32_t kLinksGap = 10;          // explanation to the links
inline constexpr std::int32_t kLinkIndent = 10;        // the first icon's indent, the explanation's cut
inline constexpr std::int32_t kIconToText = 5;         // an icon to its text
inline constexpr std::int32_t kLinkToLink = 10;        // the section link's text to the element link's icon
inline constexpr std::int32_t kGroupGap = 10;          // a group's bottom to the next one's title
// The graphics context the page and its icons paint with.
inline constexpr std::uint32_t kPageContext = 12;
// The scroller's steps.
inline constexpr std::int32_t kOverviewScrollStep = 8;

// The six views of one kind, in their order.
struct TDataKindGroup {
  vcont::CStaticText* title = nullptr;
  vcont::CParagraphText* explanation = nullptr;
  vcont::CLinkIconView* sectionIcon = nullptr;
  vexctl::CLinkText* sectionText = nullptr;
  vcont::CLinkIconView* elementIcon = nullptr;
  vexctl::CLinkText* elementText = nullptr;

  // Ends and frees the six views and clears the record.
  void Dispose();
};

class CDataOverviewView : public view::CNodeView {
 public:
  ~CDataOverviewView() override;
  // The eight groups over a page of the width, laid out; the links send
  // their commands to the receiver.
  void Init(const vcore::TRect& rect, view::CEventHandler* receiver);
  void Done() override;
  // A new width lays the page out again (the explanations wrapped anew).
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;

  TDataKindGroup groups[kOverviewKinds];
  // The bottom of the last group plus the page's margin.
  std::int32_t contentHeight = 0;

 private:
  void Layout(std::int32_t width);
  std::int32_t laidOutWidth_ = -1;
};

// The scroller of the page: after the framework's painting it fills the
// corner square between its bars (context 4) unless both bars carry state
// bit 2.
class CDataOverviewScroller : public view::CScroller {
 public:
  void PaintView() override;
};

class CDataOverviewEditor : public qk_dicom::CAbstractDataEditor {
 public:
  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings);
  void Done() override;
  void NewRect(const vcore::TRect& rect) override;

  CDataOverviewScroller scroller;
  CDataOverviewView page;
};

// Registers the editor's maker for the inspector's node "Datové elementy".
void RegisterOverviewEditor();

}  // namespace qk_dide
