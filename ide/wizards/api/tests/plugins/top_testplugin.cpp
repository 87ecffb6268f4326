// The test wizard of the timer, owner and position page (qkw_top_test in
// wiz_test_plugins/): one page holding the page section over the
// environment's application, as a wizard that places a meter would show
// it. It starts at the timer "clock", the owner "detail" and the place 5,
// 6 of 70 x 80; QK_TEST_TOP_SIZE=1 asks for the size boxes. The run is
// cancelled or finished by the test; Finish writes nothing.
#include <cstdlib>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/timer_info.h"
#include "qk_wiz/contract.h"
#include "qk_wiz/requests.h"
#include "qk_wiz/timer_owner_position.h"
#include "qk_wiz/wizard.h"
#include "views/view.h"
#include "w32/resource.h"

using namespace qk::literals;

namespace {

constexpr char kSizeVariable[] = "QK_TEST_TOP_SIZE";
constexpr char kPlacedClass[] = "meter";
constexpr char kStartTimer[] = "clock";
constexpr char kStartOwner[] = "detail";
constexpr vcore::TRect kStartPlace{5, 6, 70, 80};
constexpr std::uint32_t kIconId = 1;
constexpr qk::DWORD kFlags = qk_wiz::wfAlwaysEnabled | qk_wiz::wfDialogAction;
// The page is taller than the standard frame's: the window grows by this
// much (the frame's lower views move down with its bottom), and the page
// keeps a margin on the right.
constexpr std::int32_t kExtraHeight = 150;
constexpr std::int32_t kRightMargin = 10;

int g_anchor = 0;
void* OwnModule() { return w32::ModuleOfAddress(&g_anchor); }

class CPlacingWizard : public qk_wiz::CWizard {
 public:
  explicit CPlacingWizard(qk_comp::CCompiler* compiler) : compiler_(compiler) {}
  void SetNewPage(qk::BOOLEAN) override {
    pageNumber = 1;
    DoneOldObjects();
    Grow();
    const char* size = std::getenv(kSizeVariable);
    const qk::DWORD handle =
        qk_main::PInstrumentManager != nullptr
            ? qk_main::PInstrumentManager->GetClassHandle(sizeof kPlacedClass - 1, kPlacedClass)
            : qk_serv::kNoClassHandle;
    qk_vinst::CTimerInfo timer;
    char error[qk_vinst::kTimerItemHigh + 1] = {};
    timer.FromString(qk_vinst::kTimerItemHigh, error, kStartTimer, compiler_);
    auto* page = new qk_wiz::CTimerOwnerPositionView;
    page->Init(vcore::TRect{pageLeft, 10, pageWidth - kRightMargin, pageHeight - 10}, compiler_, handle, timer,
               sizeof kStartOwner - 1, kStartOwner, kStartPlace, size != nullptr && size[0] == '1');
    Register(page);
    backButton->SetDisable(true);
    nextButton->Init(nextButton->Rect, qk_wiz_::_Finish, qk_wiz::kCmFinishWizard, true);
  }
  qk::BOOLEAN PrepareFinish(qk::DWORD, char*) override { return 1; }
  qk::BOOLEAN Finish(qk::DWORD, char*, qk::DWORD* result) override {
    *result = qk_wiz::kCmFinished;
    return 1;
  }

 private:
  void Grow() {
    if (grown_) return;
    grown_ = true;
    vcore::TRect r = Rect;
    r.h += kExtraHeight;
    NewRect(r);
    for (view::CView* v : {static_cast<view::CView*>(separator), static_cast<view::CView*>(backButton),
                           static_cast<view::CView*>(nextButton), static_cast<view::CView*>(cancelButton)}) {
      vcore::TRect b = v->Rect;
      b.y += kExtraHeight;
      v->NewRect(b);
    }
    for (view::CView* v : {static_cast<view::CView*>(pictureFrame), static_cast<view::CView*>(picture)}) {
      vcore::TRect b = v->Rect;
      b.h += kExtraHeight;
      v->NewRect(b);
    }
    pageHeight += kExtraHeight;
  }
  qk_comp::CCompiler* compiler_;
  bool grown_ = false;
};

}  // namespace

extern "C" {

void GetWizardInfo(qk::DWORD* flags, vgr::TIcon* icon, qk::DWORD nameHigh, char* name) {
  *flags = kFlags;
  *icon = vgr::ResIconNum(OwnModule(), kIconId);
  std::strncpy(name, "Testovací průvodce umístění"_cz, nameHigh + 1);
}

qk::BOOLEAN DoWizard(view::CNodeView* parent, qk::DWORD) {
  qk_wiz::Init_();
  qk_comp::CCompiler* compiler = nullptr;
  if (!qk_wiz::GetCurrentCompiler(&compiler) || compiler == nullptr) return 0;
  return qk_wiz::RunWizard(parent, new CPlacingWizard(compiler));
}

}  // extern "C"
