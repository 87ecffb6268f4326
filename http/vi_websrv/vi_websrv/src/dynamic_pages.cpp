// The GUI thread's side of evaluated HTML pages and procedure pages: the
// instrument's own activation finds the configured identifiers in the
// current document, activates the page's receivers, evaluates the
// expressions and calls and leaves their texts in the document's
// occurrences; a page procedure's output becomes the document's content.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_main/log.h"
#include "qk_net/value.h"
#include "qk_proc/procedure.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "vi_websrv/content.h"
#include "vi_websrv/document.h"
#include "vi_websrv/httpd.h"
#include "vi_websrv/pages.h"

namespace vi_websrv {

namespace {


std::string_view IdOf(const char* id) { return std::string_view(id, ::strnlen(id, kIdHigh + 1)); }

bool Occurs(const std::vector<std::uint8_t>& page, const char* id) { return !FindIdentifier(page, IdOf(id)).empty(); }

}  // namespace

void CHttpd::RunReported(qk_expr::TExprTreeRecord* call) {
  char text[kRunErrorHigh + 1] = "";
  if (!RunCall(call, kRunErrorHigh, text))
    qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kRunErrorHigh, text), text);
}

void CHttpd::PreparePage(DWORD reasons) {
  StateFlags &= ~qk_vinst::sfPrepared;
  CDocument* doc = Current.Document;
  if ((reasons & qk_vinst::rsByInstrument) == 0) return;
  if (doc == nullptr || doc->Content.empty()) {
    // Nothing to evaluate: a waiting request goes on at once.
    if (TakeFlagBits(Flags, hfPageWaits) != 0) SignalDone();
    return;
  }

  if ((doc->State & dfReceiversScanned) == 0) {
    for (std::size_t i = 0; i < Receivers.size(); ++i) {
      if (!Occurs(doc->Content, Receivers[i].Id)) continue;
      for (vlist::CListElem* e = Receivers[i].Receivers.first; e != nullptr; e = e->next) {
        const DWORD r = DWORD(static_cast<qk_vinst::CReceiverListElem*>(e)->Receiver);
        if (std::find(doc->Receivers.begin(), doc->Receivers.end(), r) == doc->Receivers.end())
          doc->Receivers.push_back(r);
      }
    }
    doc->State |= dfReceiversScanned;
  }
  if (!doc->Receivers.empty()) {
    if (TakeFlagBits(Flags, hfReceiversActivated) == 0) {
      StartSendingExceptions();
      for (DWORD r : doc->Receivers) SingleInstrumentException(qk_proc::kNoSendModule, INT(r), 0);
      StopSendingExceptions();
      // The page is evaluated at the next activation, after the receivers.
      SetFlagBits(Flags, hfReceiversActivated);
      SendSelf(0);
      return;
    }
  }

  if ((doc->State & dfScanned) == 0) {
    const auto scan = [doc](DWORD kind, std::size_t item, const char* id) {
      std::vector<DWORD> at = FindIdentifier(doc->Content, IdOf(id));
      if (at.empty()) return;
      TOccurrence o;
      o.Kind = kind;
      o.Item = DWORD(item);
      o.IdLength = DWORD(IdOf(id).size());
      o.Positions = std::move(at);
      doc->Occurrences.push_back(std::move(o));
    };
    for (std::size_t i = 0; i < Expressions.size(); ++i) scan(okExpression, i, Expressions[i].Id);
    for (std::size_t i = 0; i < Calls.size(); ++i) scan(okCall, i, Calls[i].Id);
    doc->State |= dfScanned;
  }
  if (!doc->Occurrences.empty()) {
    // The data elements the expressions read are asked for before the
    // evaluation, as for any activation of an instrument.
    CInstrument::Prepare(reasons);
    StateFlags |= qk_vinst::sfPrepared;
  }
  if ((StateFlags & qk_vinst::sfPrepared) == 0 && TakeFlagBits(Flags, hfPageWaits) != 0) SignalDone();
}

void CHttpd::ActionPage(DWORD reasons) {
  CInstrument::Action(reasons);
  CDocument* doc = Current.Document;
  if ((reasons & qk_vinst::rsByInstrument) != 0 && doc != nullptr && !doc->Content.empty()) {
    const std::vector<std::uint8_t>& page = doc->Content;
    for (TOccurrence& o : doc->Occurrences) {
      std::string text;
      if (o.Kind == okCall) {
        if (o.Item >= Calls.size() || Calls[o.Item].Call == nullptr) continue;
        ClearOutput();
        Generating = true;
        RunReported(Calls[o.Item].Call);
        Generating = false;
        text.assign(reinterpret_cast<const char*>(Output), Output != nullptr ? OutputLength : 0);
      } else {
        if (o.Item >= Expressions.size()) continue;
        const TExpressionItem& item = Expressions[o.Item];
        qk_def::TValue value{};
        EvaluateExpression(item.Expression, qk_vinst::kAnyType, value);
        const bool ok = ExpressionText(value, item.Strings, std::string(item.Mask), text);
        qk_def::DoneValue(&value);
        // A value without a text keeps this and the later occurrences'
        // texts of the previous evaluation.
        if (!ok) break;
      }
      o.Replacement = PageText(page, text);
    }
  }
  if (TakeFlagBits(Flags, hfPageWaits) != 0) SignalDone();
}

void CHttpd::RunPageProcedure() {
  CDocument* doc = Current.Document;
  if (doc != nullptr && doc->PageItem < Pages.size() && Pages[doc->PageItem].Call != nullptr) {
    ClearOutput();
    Generating = true;
    PushStackFrame(true);
    RunReported(Pages[doc->PageItem].Call);
    PopStackFrame();
    Generating = false;
    DWORD length = 0;
    BYTE* block = TakeOutput(length);
    doc->Content.assign(block, block + (block != nullptr ? length : 0));
    if (block != nullptr) rtbase::StorageFree(block);
  }
  SignalDone();
}

}  // namespace vi_websrv
