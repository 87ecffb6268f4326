// The instrument library of the in-place editing tests (qkt_inplace.so):
// one class, "caption_box", a framed caption ("caption = '...';") whose
// instances offer an in-place editor. Its helper's editing view is an edit
// box over the instrument holding the caption, which records the mouse
// moves and releases that reach it; accepted, the box's text
// becomes the caption and the environment is told the structures changed.
// The helper keeps a selection (the instrument it edits and the
// neighbours the tests add), records every call it gets, and asks the
// environment through IDEProcessRequest on the tests' behalf. The exports
// after the library contract give the tests the helper's record, its
// requests and its selection.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_vinst/description.h"
#include "qk_vinst/inspector.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vtape.h"
#include "w32/resource.h"

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

namespace {

constexpr char kClassName[] = "caption_box";
constexpr DWORD kInstrumentInterface = 5;
constexpr DWORD kLibraryVersion = 0x00040000u;
// The icon resources of the library and its class (20 and 40 pixels).
constexpr std::uint32_t kSmallIconId = 1;
constexpr std::uint32_t kIconId = 2;
constexpr DWORD kMainPart = qk_vinst::kFirstClassPart;
constexpr DWORD kCaptionHigh = 79;
constexpr DWORD kKeywordHigh = 63;
// The face, the frame and the text, and the context the instrument paints
// with (its own: it sets colours while painting).
constexpr DWORD kFaceColor = 0x00E0E0E0;
constexpr DWORD kInkColor = 0x00000000;
constexpr std::uint32_t kOwnContextKind = 15;
constexpr INT kTextInset = 3;
// The instrument's size until its section gives one.
constexpr INT kDefaultWidth = 80, kDefaultHeight = 20;
const char* const kLibraryDescription = "Zkušební knihovna úprav na místě"_cz;
const char* const kClassDescription = "Popisek upravovaný na místě"_cz;
const char* const kCaptionLabel = "Popisek";
// The environment's request "the structures changed".
constexpr DWORD kRequestModified = 1u << 5;

void* OwnModule() { return w32::ModuleOfAddress(&kIconId); }

DWORD High(const char* text) { return text && *text ? DWORD(std::strlen(text) - 1) : 0; }

class CCaptionBox : public qk_vinst::CInstrument {
 public:
  char Caption[kCaptionHigh + 1] = {};

  CCaptionBox() {
    MakeOwnContext(kOwnContextKind);
    Rect.w = kDefaultWidth;
    Rect.h = kDefaultHeight;
  }

  bool ReadSelf(DWORD high, char* err) override {
    if (!CInstrument::ReadSelf(high, err)) return false;
    for (;;) {
      vtape::TToken t;
      if (!ReadToken(high, err, t, true)) return PCompiler->ProtectedEndReached;
      char word[kKeywordHigh + 1] = "";
      if (!ReadIdentifier(high, err, kKeywordHigh, word)) {
        if (!RecoverToSemicolon(high, err)) return false;
        continue;
      }
      DWORD id = 0, ref = 0;
      bool ok = true;
      if (std::string_view(word) == "caption") {
        ok = (ReadEqu(high, err) && ReadString(high, err, false, kCaptionHigh, Caption, ref) &&
              ReadSemicolon(high, err)) ||
             RecoverToSemicolon(high, err);
      } else if (IsSystemKeyword(kKeywordHigh, word, id)) {
        ok = ReadSystemKeyword(high, err, id);
      } else {
        rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
        ok = RecoverToSemicolon(high, err);
      }
      if (!ok) return false;
    }
  }

  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) override {
    if (e == nullptr || part != kMainPart) return;
    DescribeKeywordEquString(e, High("caption"), "caption", High(kCaptionLabel), kCaptionLabel, Caption[0] != 0,
                             kCaptionHigh, Caption, qk_vinst::kLiteralConst);
  }

  void PaintView() override {
    vgr::SetGCPaperColor(kFaceColor);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    vgr::SetGCInkColor(kInkColor);
    vgr::Frame(0, 0, Rect.w, Rect.h, 1);
    vgr::SetGCTextColor(kInkColor);
    vgr::OutTextXY2(kTextInset, kTextInset, DWORD(std::strlen(Caption)), Caption);
  }

  bool GetInPlaceEditInfo(void*) override { return true; }
  bool CreateInPlaceEditHelper(void*& helper) override;
};

// Every call of every helper, "name: call" a line, kept past the helpers'
// end.
std::string& Journal() {
  static std::string journal;
  return journal;
}

// The edit box of a helper, which also records the moves and releases of
// the mouse that reach it ("name: box move x,y" in its coordinates).
class CJournalBox : public vcont::CEditBox {
 public:
  explicit CJournalBox(std::string name) : Name(std::move(name)) {}
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event != nullptr && (event->Kind == vcore::evMouseMove || event->Kind == vcore::evMouseUp))
      Journal() += Name + ": box " + (event->Kind == vcore::evMouseMove ? "move " : "release ") +
                   std::to_string(event->X()) + "," + std::to_string(event->Y) + "\n";
    vcont::CEditBox::ReceiveEvent(event);
  }
  std::string Name;
};

// The helper of one caption box.
class CCaptionHelper : public qk_vinst::CInPlaceEditHelper {
 public:
  explicit CCaptionHelper(CCaptionBox* owner) : Owner(owner) {}
  ~CCaptionHelper() override { EndBox(); }

  CCaptionBox* Owner;
  vcont::CEditBox* Box = nullptr;
  std::vector<qk_vinst::CInstrument*> Selected;
  std::string Calls;
  // What IDEProcessRequest answered last.
  bool Answer = false;

  void Record(const std::string& call) {
    Calls += call + "\n";
    Journal() += std::string(Owner != nullptr ? Owner->Name.Text : "-") + ": " + call + "\n";
  }
  static std::string Name(qk_vinst::CInstrument* i) { return i != nullptr ? i->Name.Text : "-"; }

  void Done() override {
    Record("Done");
    EndBox();
  }
  bool Activate(const qk_vinst::TPoint& point, view::CView*& view) override {
    Record("Activate " + std::to_string(point.x) + "," + std::to_string(point.y));
    EndBox();
    Box = new CJournalBox(Owner->Name.Text);
    Box->Init(vcore::TRect{point.x, point.y, Owner->Rect.w, Owner->Rect.h}, kCaptionHigh, Owner->Caption);
    Selected.assign(1, Owner);
    view = Box;
    return true;
  }
  void Deactivate(bool accept, view::CView* view) override {
    Record(std::string("Deactivate ") + (accept ? "1" : "0"));
    if (accept && view == Box && Box != nullptr && Box->Text() != Owner->Caption) {
      rtbase::StrAssign(kCaptionHigh, Owner->Caption, DWORD(Box->Text().size()), Box->Text().c_str());
      Owner->InvalidateView();
      Answer = IDEProcessRequest(kRequestModified, qk_vinst::TPoint{}, Owner);
    }
    EndBox();
  }
  void SelectInstrument(qk_vinst::CInstrument* i) override {
    Record("SelectInstrument " + Name(i));
    if (i != nullptr && std::find(Selected.begin(), Selected.end(), i) == Selected.end()) Selected.push_back(i);
  }
  void DeselectInstrument(qk_vinst::CInstrument* i) override {
    Record("DeselectInstrument " + Name(i));
    std::erase(Selected, i);
  }
  void DeselectAllInstruments() override {
    Record("DeselectAllInstruments");
    Selected.clear();
  }
  void SetLock(qk_vinst::CInstrument* i, bool on) override { Record("SetLock " + Name(i) + (on ? " 1" : " 0")); }
  void AddInstrument(qk_vinst::CInstrument* i, bool flag) override {
    Record("AddInstrument " + Name(i) + (flag ? " 1" : " 0"));
  }
  void RemoveInstrument(qk_vinst::CInstrument* i, bool flag) override {
    Record("RemoveInstrument " + Name(i) + (flag ? " 1" : " 0"));
    std::erase(Selected, i);
  }
  void InstrumentUpdated(qk_vinst::CInstrument* old, qk_vinst::CInstrument* updated) override {
    Record("InstrumentUpdated " + Name(updated));
    for (auto*& i : Selected)
      if (i == old) i = updated;
    if (old == Owner) Owner = dynamic_cast<CCaptionBox*>(updated);
  }
  void NotifyInPlaceEditDone() override { Record("NotifyInPlaceEditDone"); }
  bool EnumerateSelectedInstruments(DWORD& cursor, qk_vinst::CInstrument*& instrument) override {
    instrument = cursor < Selected.size() ? Selected[cursor] : nullptr;
    if (instrument == nullptr) return false;
    ++cursor;
    return true;
  }

 private:
  void EndBox() {
    if (Box == nullptr) return;
    vcont::CEditBox* box = Box;
    Box = nullptr;
    box->Done();
    delete box;
  }
};

bool CCaptionBox::CreateInPlaceEditHelper(void*& helper) {
  helper = static_cast<qk_vinst::CInPlaceEditHelper*>(new CCaptionHelper(this));
  return true;
}

CCaptionHelper* HelperOf(qk_vinst::CInPlaceEditHelper* helper) { return dynamic_cast<CCaptionHelper*>(helper); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) DWORD Version() { return kLibraryVersion; }

__attribute__((visibility("default"))) BOOL Check(DWORD errorHigh, char* error, DWORD, DWORD, DWORD,
                                                  DWORD interfaceVersion, DWORD) {
  if (interfaceVersion == kInstrumentInterface) return 1;
  rtbase::StrAssign(errorHigh, error, DWORD(std::strlen(qk_err_::_Wrong_API_version)), qk_err_::_Wrong_API_version);
  return 0;
}

__attribute__((visibility("default"))) void GetDLLInfo(DWORD high, char* description, vgr::TIcon* smallIcon,
                                                       vgr::TIcon* icon, BYTE*) {
  rtbase::StrAssign(high, description, DWORD(std::strlen(kLibraryDescription)), kLibraryDescription);
  *smallIcon = vgr::ResIconNum(OwnModule(), kSmallIconId);
  *icon = vgr::ResIconNum(OwnModule(), kIconId);
}

__attribute__((visibility("default"))) BOOL GetInstrumentInfo(DWORD nameHigh, const char* name, vgr::TIcon* smallIcon,
                                                              vgr::TIcon* icon, DWORD* classFlags, DWORD high,
                                                              char* description) {
  if (std::string_view(name, rtbase::StrLength(nameHigh, name)) != kClassName) return 0;
  *smallIcon = vgr::ResIconNum(OwnModule(), kSmallIconId);
  *icon = vgr::ResIconNum(OwnModule(), kIconId);
  *classFlags = 0;
  rtbase::StrAssign(high, description, DWORD(std::strlen(kClassDescription)), kClassDescription);
  return 1;
}

__attribute__((visibility("default"))) BOOL GetInstrumentName(DWORD index, DWORD high, char* name) {
  if (index != 0) return 0;
  rtbase::StrAssign(high, name, DWORD(sizeof kClassName - 1), kClassName);
  return 1;
}

__attribute__((visibility("default"))) qk_vinst::CInstrument* MakeInstrument(DWORD high, const char* name) {
  return std::string_view(name, rtbase::StrLength(high, name)) == kClassName ? new CCaptionBox : nullptr;
}

// --- For the tests --------------------------------------------------------------------------

// Every call the helper got, one a line ("" for another helper).
__attribute__((visibility("default"))) const char* InPlaceCalls(qk_vinst::CInPlaceEditHelper* helper) {
  CCaptionHelper* h = HelperOf(helper);
  return h != nullptr ? h->Calls.c_str() : "";
}

// The journal of every helper's calls; cleared by the second.
__attribute__((visibility("default"))) const char* InPlaceJournal() { return Journal().c_str(); }
__attribute__((visibility("default"))) void InPlaceClearJournal() { Journal().clear(); }

// The helper asks the environment (the request bits of the environment's
// in-place editing) for the instrument it edits; the environment's answer.
__attribute__((visibility("default"))) BOOL InPlaceRequest(qk_vinst::CInPlaceEditHelper* helper, DWORD request) {
  CCaptionHelper* h = HelperOf(helper);
  return h != nullptr && h->IDEProcessRequest(request, qk_vinst::TPoint{}, h->Owner) ? 1 : 0;
}

// Adds a neighbour to the helper's selection.
__attribute__((visibility("default"))) void InPlaceSelect(qk_vinst::CInPlaceEditHelper* helper,
                                                          qk_vinst::CInstrument* instrument) {
  if (CCaptionHelper* h = HelperOf(helper); h != nullptr && instrument != nullptr) h->Selected.push_back(instrument);
}

// The caption of a caption box (null for another instrument).
__attribute__((visibility("default"))) const char* InPlaceCaption(qk_vinst::CInstrument* instrument) {
  auto* box = dynamic_cast<CCaptionBox*>(instrument);
  return box != nullptr ? box->Caption : nullptr;
}

}  // extern "C"
