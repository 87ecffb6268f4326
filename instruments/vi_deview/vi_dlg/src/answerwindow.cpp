// The viewers' modal windows ending with OK or Cancel (vi_dlg/answerwindow.h).
#include "vi_dlg/answerwindow.h"

#include "views/vcore.h"
#include "views/vview.h"

namespace vi_dlg {

// Runs ahead of the views' own key handling, as its name and StopEvent imply; while a list is down
// both keys are left alone so that the list can use them.
void CAnswerWindow::PreviewInput(vcore::TEvent* event) {
  if (event->Kind != vcore::evKeyDown || ListDown()) return;
  const std::uint32_t vk = vcore::KeyVirtual(event->Code);
  if (vk != vcore::VK_RETURN && vk != vcore::VK_ESCAPE) return;
  StopEvent(event);
  Answer(vk == vcore::VK_RETURN ? vcore::cmOK : vcore::cmCancel);
}

// A close command ends the modal run as Cancel directly, without going through Answer.
void CAnswerWindow::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == vcore::cmClose) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CAnswerWindow::Exec() {
  BeforeExec();
  std::uint32_t answer = 0;
  // Any other code restarts the modal loop; program termination also leaves it, so the result may
  // be neither OK nor Cancel.
  do answer = vwin::CWindow::Exec();
  while (answer != vcore::cmOK && answer != vcore::cmCancel && !view::Terminating());
  return answer;
}

}  // namespace vi_dlg
