// The series settings pane: its layout in the full and the reduced form,
// the reports of the series tree, its controls' changes written into the
// current item, and the index items of array elements.
#include "vi_deviewdl/seriespane.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_net/value.h"
#include "qk_expr/element.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/form.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/names.h"
#include "vi_dlg/texts.h"
#include "views/vcore.h"
#include "views/vscreen.h"
#include "w32/resource.h"

namespace {

constexpr char kPaneSection[] = "data_viewer";
constexpr INT kPaneMargin = 5;
constexpr INT kPaneControlHeight = 20;
constexpr INT kSwatchHeight = 20;
constexpr DWORD kPaneAxisHigh = 31;
constexpr DWORD kPaneTableMode = 1;
// The view flag the pane clears while no array item is current.
constexpr std::uint32_t kIndexFlag = 1u << 0;
constexpr DWORD kClearedOnNewIndex = kItemExpanded | kItemSelected | kItemFocused | kItemOnPath | kSeriesArray;
constexpr DWORD kSetOnNewIndex = kSeriesIndex | kSeriesSwatch | kSeriesCheckBox | kSeriesLive | kSeriesChecked;

std::string PaneText(const char* key, const char* fallback) { return vi_dlg::RunText(kPaneSection, key, fallback).Text; }

using vi_dlg::LabelIndex;
using vi_dlg::LabelName;
using vi_dlg::ScaledRect;

}  // namespace

CSeriesSettingsPane::~CSeriesSettingsPane() {
  for (vcont::CStaticText* l : Labels) delete l;
  delete AxisBox;
  delete WidthBox;
  delete IndexBox;
  delete AddButton;
  delete MaskBox;
  delete DescriptionBox;
  vgr::DoneIcons(addIcon_, addGrey_);
}

bool CSeriesSettingsPane::ChartMode() const { return Chart == nullptr || Chart->ViewMode != kPaneTableMode; }

void CSeriesSettingsPane::Init(const view::TRect& rect, CDataViewerChart* chart, bool fullForm) {
  view::CView::Init(rect);
  Chart = chart;
  FullForm = fullForm;
  const bool chartMode = ChartMode();
  // The 3D viewer's entries name no axis, and its dialogs do not edit the
  // description: both rows are left out.
  const bool form3D = vi_cdeview::Is3DViewerForm();
  const INT labelH = vgr::GetTextD(vgr::DefaultFont());
  const INT width = rect.w - 2 * kPaneMargin;
  INT y = kPaneMargin;
  auto label = [&](const char* key, const char* fallback) {
    auto* l = new vcont::CStaticText;
    const std::string t = PaneText(key, fallback);
    l->Init(ScaledRect(kPaneMargin, y, width, labelH), t.c_str());
    Register(l);
    Labels.push_back(l);
    y += labelH + kPaneMargin;
  };
  auto place = [&](view::CView* v, INT h) {
    Register(v);
    y += h + kPaneMargin;
  };
  if (fullForm && chartMode) {
    if (!form3D) {
      label("_tsbAxis", "Osa:"_cz);
      AxisBox = new vcont::CComboBox;
      AxisBox->Init(ScaledRect(kPaneMargin, y, width, kPaneControlHeight), vcont::CComboBox::kListOnly | 1);
      AxisBox->Receiver = this;
      char name[kPaneAxisHigh + 1] = {};
      for (vlist::CListElem* e = chart != nullptr && chart->Axes != nullptr ? chart->Axes->first : nullptr;
           e != nullptr; e = e->next) {
        rtbase::StrAssign(kPaneAxisHigh, name, DWORD(std::strlen(vchart::AxisOf(e)->Name)),
                          vchart::AxisOf(e)->Name);
        AxisBox->AddString(name);
      }
      AxisBox->ListUpdated();
      AxisBox->SetSelIndex(0);
      AxisBox->SetDisable(true);
      place(AxisBox, kPaneControlHeight);
    }
    label("_tsbLineWidth", "Tloušťka čáry:"_cz);
    WidthBox = new vcont::CIntegerCountBox;
    WidthBox->Init(ScaledRect(kPaneMargin, y, width, kPaneControlHeight), 1, 0, kMaxLineWidth, 1);
    WidthBox->SetOptions(vcont::eoNotifyOnEnter);
    WidthBox->Receiver = this;
    WidthBox->SetDisable(true);
    place(WidthBox, kPaneControlHeight);
    label("_tsbColor", "Barva:"_cz);
    Swatch = ScaledRect(kPaneMargin, y, width, kSwatchHeight);
    y += kSwatchHeight + kPaneMargin;
  }
  label("_tsbArrayIndex", "Index pole:"_cz);
  IndexBox = new vcont::CIntegerCountBox;
  const INT button = fullForm ? kPaneControlHeight : 0;
  IndexBox->Init(ScaledRect(kPaneMargin, y, width - button, kPaneControlHeight), 1, 0, kMaxLineWidth, 1);
  IndexBox->Receiver = this;
  IndexBox->SetDisable(true);
  if (fullForm) {
    vgr::InitResIconsNum(w32::ModuleOfAddress(reinterpret_cast<const void*>(&PickColor)), kOutlineIconExpand,
                         &addIcon_, &addGrey_);
    AddButton = new vcont::CIconButton;
    AddButton->Init(ScaledRect(kPaneMargin + width - button, y, button, kPaneControlHeight), addIcon_, addGrey_, "",
                    cmSeriesAddIndex);
    AddButton->Receiver = this;
    AddButton->SetDisable(true);
    Register(AddButton);
  }
  place(IndexBox, kPaneControlHeight);
  if (fullForm) {
    label("_tsbMask", "Maska:"_cz);
    MaskBox = new vcont::CEditBox;
    MaskBox->Init(ScaledRect(kPaneMargin, y, width, kPaneControlHeight), kSeriesTextHigh, "");
    MaskBox->Receiver = this;
    MaskBox->SetDisable(true);
    place(MaskBox, kPaneControlHeight);
    if (chartMode && !form3D) {
      label("_tsbDescription", "Popis:"_cz);
      DescriptionBox = new vcont::CEditBox;
      DescriptionBox->Init(ScaledRect(kPaneMargin, y, width, kPaneControlHeight), kSeriesTextHigh, "");
      DescriptionBox->Receiver = this;
      DescriptionBox->SetDisable(true);
      place(DescriptionBox, kPaneControlHeight);
    }
  }
  State &= ~kIndexFlag;
}

void CSeriesSettingsPane::Done() {
  for (vcont::CStaticText* l : Labels) l->Done();
  for (view::CView* v : {static_cast<view::CView*>(AxisBox), static_cast<view::CView*>(WidthBox),
                         static_cast<view::CView*>(IndexBox), static_cast<view::CView*>(AddButton),
                         static_cast<view::CView*>(MaskBox), static_cast<view::CView*>(DescriptionBox)})
    if (v != nullptr) v->Done();
  view::CNodeView::Done();
}

CSeriesTreeItem* CSeriesSettingsPane::CurrentLeaf() const {
  CSeriesTreeItem* item = Tree != nullptr ? Tree->Current() : nullptr;
  return item != nullptr && !item->HasChildren() ? item : nullptr;
}

void CSeriesSettingsPane::PaintView() {
  view::CNodeView::PaintView();
  if (!FullForm || Swatch.w <= 0) return;
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkColor(0);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCSolidPaper(true);
  vgr::TColor paper = vcore::WindowsColor[vcore::wcBtnFace];
  if (CSeriesTreeItem* leaf = CurrentLeaf(); leaf != nullptr && leaf->Checked())
    paper = leaf->Colour == -1 ? vcore::WindowsColor[vcore::wcWindow] : vgr::TColor(leaf->Colour);
  vgr::SetGCPaperColor(paper);
  vgr::SetGCPaperFColor(paper);
  vgr::BoxFill(Swatch.x, Swatch.y, Swatch.w, Swatch.h, true);
}

void CSeriesSettingsPane::RepaintSwatch() {
  if (Swatch.w > 0) InvalidateRect(Swatch);
}

qk_expr::CDataElement* CSeriesSettingsPane::FindItemElement() {
  CSeriesTreeItem* item = Tree != nullptr ? Tree->Current() : nullptr;
  if (item == nullptr || Chart == nullptr) return nullptr;
  std::string element = LabelName(item->Text), section;
  COutlineItem* parent = nullptr;
  if (Tree->GetParentItem(item, parent)) {
    if ((parent->State & kSeriesArray) != 0) {
      element = LabelName(parent->Text);
      COutlineItem* grand = nullptr;
      if (Tree->GetParentItem(parent, grand)) section = grand->Text;
    } else {
      section = parent->Text;
    }
  }
  if (section == vi_dlg::kNoName) section.clear();
  char name[vi_dlg::kEntryNameHigh + 2] = {};
  vi_dlg::MakeElementName(section.c_str(), element.c_str(), vi_dlg::kEntryNameHigh, name);
  return vi_dlg::IdentifyElement(Chart->Engine, name);
}

void CSeriesSettingsPane::OnSelected() {
  if (!FullForm) return;
  CSeriesTreeItem* leaf = CurrentLeaf();
  const bool edit = leaf != nullptr && leaf->Checked();
  if (ChartMode()) {
    RepaintSwatch();
    if (WidthBox != nullptr) {
      if (edit) WidthBox->SetValue(leaf->LineWidth);
      WidthBox->SetDisable(!edit);
    }
    if (AxisBox != nullptr) {
      AxisBox->SetSelIndex(edit ? leaf->AxisIndex + 1 : 0);
      AxisBox->SetDisable(!edit);
    }
  }
  qk_expr::CDataElement* element = edit ? FindItemElement() : nullptr;
  if (MaskBox != nullptr) {
    MaskBox->SetText(edit ? leaf->Mask : "");
    MaskBox->SetDisable(!(edit && element != nullptr && qk_def::IsNumericType(element->Type)));
  }
  if (DescriptionBox != nullptr) {
    DescriptionBox->SetText(edit ? leaf->Description : "");
    DescriptionBox->SetDisable(!edit);
  }
}

void CSeriesSettingsPane::OnDeselected() {
  if (!FullForm || !ChartMode()) return;
  RepaintSwatch();
  if (WidthBox != nullptr) WidthBox->SetDisable(true);
  if (AxisBox != nullptr) {
    AxisBox->SetSelIndex(0);
    AxisBox->SetDisable(true);
  }
}

void CSeriesSettingsPane::WriteIndexLabel() {
  CSeriesTreeItem* item = Tree != nullptr ? Tree->Current() : nullptr;
  if (item == nullptr || IndexBox == nullptr) return;
  char label[vi_dlg::kEntryNameHigh + 2] = {};
  vi_dlg::MakeIndexedName(LabelName(item->Text).c_str(), IndexBox->GetValue(), vi_dlg::kEntryNameHigh, label);
  item->SetText(label);
}

bool CSeriesSettingsPane::AddIndexItem() {
  CSeriesTreeItem* array = Tree != nullptr ? Tree->Current() : nullptr;
  if (!FullForm || array == nullptr || !array->Has(kSeriesArray) || IndexBox == nullptr) return false;
  const INT index = IndexBox->GetValue();
  if (index < array->Low || index > array->High) return false;
  COutlineItemList& children = array->EnsureChildren();
  vlist::CListElem* before = nullptr;
  for (vlist::CListElem* e = children.first; e != nullptr; e = e->next) {
    INT i = 0;
    if (!LabelIndex(OutlineItemOf(e)->Text, i)) continue;
    if (i == index) return false;
    if (i > index) {
      before = e;
      break;
    }
  }
  auto* item = new CSeriesTreeItem;
  char label[24] = {};
  std::snprintf(label, sizeof label, "[%d]", index);
  item->Text = label;
  item->State = (array->State & ~kClearedOnNewIndex) | kSetOnNewIndex;
  item->Icon = array->Icon;
  item->OwnerView = array->OwnerView;
  item->LineWidth = 2;
  if (qk_expr::CDataElement* element = FindItemElement(); element != nullptr && element->Color != -1)
    item->Colour = element->Color;
  if (before != nullptr) {
    children.Locate(before);
    children.Insert(item);
  } else {
    children.Append(item);
  }
  array->SetExpanded(true);
  Tree->Reset();
  Tree->Recount();
  Tree->InvalidateView();
  return true;
}

void CSeriesSettingsPane::ReceiveEvent(vcore::TEvent* event) {
  view::CNodeView::ReceiveEvent(event);
  const DWORD code = event->Code;
  if (event->Kind == vcore::evMouseDown && event->Button() == vcore::mbLeft && FullForm && Swatch.w > 0 &&
      event->X() >= Swatch.x && event->X() < Swatch.x + Swatch.w && event->Y >= Swatch.y &&
      event->Y < Swatch.y + Swatch.h) {
    CSeriesTreeItem* item = Tree != nullptr ? Tree->Current() : nullptr;
    if (item == nullptr) return;
    INT x = Swatch.x, y = Swatch.y + Swatch.h;
    ConvertToAbs(x, y);
    if (PickColor(view::PBackground, view::TRect{x, y, Swatch.w, Swatch.h}, item->Colour) == vcore::cmOK) {
      RepaintSwatch();
      item->Refresh();
    }
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evBroadcast && Tree != nullptr && event->Data == Tree) {
    switch (code) {
      case kSeriesSelected:
        OnSelected();
        State &= ~kIndexFlag;
        break;
      case kSeriesDeselected:
        OnDeselected();
        State &= ~kIndexFlag;
        break;
      case kSeriesArraySelected:
        if (CSeriesTreeItem* item = Tree->Current(); item != nullptr && IndexBox != nullptr) {
          IndexBox->Min = item->Low;
          IndexBox->Max = item->High;
          IndexBox->Step = 1;
          IndexBox->SetValue(item->Low);
          IndexBox->SetDisable(false);
          if (AddButton != nullptr) AddButton->SetDisable(false);
        }
        State |= kIndexFlag;
        break;
      case kSeriesArrayDeselected:
        if (IndexBox != nullptr) IndexBox->SetDisable(true);
        if (AddButton != nullptr) AddButton->SetDisable(true);
        State &= ~kIndexFlag;
        break;
      case kSeriesColourChanged:
        if (FullForm && ChartMode()) RepaintSwatch();
        break;
      case kSeriesAxisChanged:
        if (FullForm && ChartMode() && AxisBox != nullptr && Tree->Current() != nullptr)
          AxisBox->SetSelIndex(Tree->Current()->AxisIndex + 1);
        break;
      case kSeriesWidthChanged:
        if (FullForm && ChartMode() && WidthBox != nullptr && Tree->Current() != nullptr)
          WidthBox->SetValue(Tree->Current()->LineWidth);
        break;
      default:
        return;
    }
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evBroadcast && code == kSeriesPickerIndex) {
    if (!FullForm) WriteIndexLabel();
    StopEvent(event);
    return;
  }
  if ((event->Kind & vcore::evAnyCommand) != 0 && code == cmSeriesAddIndex) {
    AddIndexItem();
    StopEvent(event);
    return;
  }
  if (event->Kind != vcore::evCommand) return;
  if (code != vcont::ncTextChanged && code != vcont::ncStepUp && code != vcont::ncStepDown &&
      code != vcont::ncSelectionConfirmed)
    return;
  CSeriesTreeItem* item = Tree != nullptr ? Tree->Current() : nullptr;
  if (item == nullptr) return;
  const void* from = event->Data;
  if (from == AxisBox && AxisBox != nullptr && !item->HasChildren()) {
    item->AxisIndex = AxisBox->GetSelIndex() - 1;
  } else if (from == WidthBox && WidthBox != nullptr && !item->HasChildren()) {
    item->LineWidth = WidthBox->GetValue();
  } else if (from == IndexBox && IndexBox != nullptr) {
    if (!FullForm) WriteIndexLabel();
  } else if (from == MaskBox && MaskBox != nullptr) {
    vchtool::SetText(item->Mask, MaskBox->Text().c_str());
  } else if (from == DescriptionBox && DescriptionBox != nullptr) {
    vchtool::SetText(item->Description, DescriptionBox->Text().c_str());
  } else {
    return;
  }
  StopEvent(event);
}
