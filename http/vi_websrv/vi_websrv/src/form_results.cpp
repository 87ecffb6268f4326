// Form data in the httpd instrument: the content source collects posted
// data and turns URL-encoded fields into pending values and marks and
// uploads into the OnPostFile event; the GUI thread applies the pending
// results (data elements, receivers, procedures) and runs the events.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_main/log.h"
#include "qk_net/value.h"
#include "rtbase/str.h"
#include "vi_websrv/content.h"
#include "vi_websrv/forms.h"
#include "vi_websrv/httpd.h"
#include "w32/sync.h"

namespace vi_websrv {

namespace {

// Parameters of the two events.
inline constexpr std::size_t kFormDataValues = 3;  // URL ClientIP Data
inline constexpr std::size_t kPostFileValues = 5;  // URL ClientIP ContentType ContentDisposition Data

bool SameBounded(const char* id, const std::string& text, std::size_t chars) {
  const std::size_t n = std::min(text.size(), chars);
  return ::strnlen(id, chars + 1) == n && std::memcmp(id, text.data(), n) == 0;
}

struct TFormField {
  std::string Name;
  std::string Value;
};

std::string Decoded(std::string_view text) {
  std::string out;
  DecodeFormData(text.data(), DWORD(text.size()), out);
  return out;
}

// The fields of URL-encoded data, in order; an item without "=" is left out.
std::vector<TFormField> SplitFormData(std::string_view data) {
  std::vector<TFormField> fields;
  while (!data.empty()) {
    const std::size_t amp = data.find('&');
    const std::string_view item = data.substr(0, amp);
    data = amp == std::string_view::npos ? std::string_view() : data.substr(amp + 1);
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    fields.push_back({Decoded(item.substr(0, eq)), Decoded(item.substr(eq + 1))});
  }
  return fields;
}

bool HasPending(const qk_def::TValue& v) { return v.Type != qk_def::vtEmpty && v.Type != qk_def::vtNotAValue; }

// The URL an event left in its first parameter, cut to the URI's bound
// (a string of any length, not necessarily terminated in the value).
std::string EventUrl(const qk_def::TValue& v) {
  const char* chars = nullptr;
  DWORD length = 0;
  if (!qk_def::GetValueStringAdrLen(v, chars, length) || chars == nullptr) return {};
  return std::string(chars, std::min<DWORD>(length, httplink::kConfigTextHigh));
}


}  // namespace

// --- Collecting (connection thread) -------------------------------------------------------------

void CHttpdDataSource::OpenPost(std::int32_t contentLength, DWORD uriHigh, const char* uri, DWORD typeHigh,
                                const char* contentType, DWORD peer) {
  DiscardPosted();
  HasPosted = true;
  PostedFromQuery = false;
  PostedExpected = std::max<std::int32_t>(0, contentLength);
  PostedURI.assign(uri != nullptr ? uri : "", uri != nullptr ? ::strnlen(uri, std::size_t(uriHigh) + 1) : 0);
  PostedType.assign(contentType != nullptr ? contentType : "",
                    contentType != nullptr ? ::strnlen(contentType, std::size_t(typeHigh) + 1) : 0);
  Peer = peer;
  Owner->AddBytes(scReceivedBytes, qk::ULONGLONG(PostedExpected));
}

void CHttpdDataSource::Post(const char* data, DWORD count) {
  if (!HasPosted || data == nullptr) return;
  const std::size_t room = std::size_t(PostedExpected) - Posted.size();
  // Held in memory as it arrives: a body beyond the bound is not taken
  // (and so not processed), whatever length its request announced. Form
  // fields need far less than an upload.
  const std::size_t bound = MediaType(PostedType) == kFormMultipart ? kMaxPostedBytes : kMaxFormBytes;
  if (Posted.size() + std::min<std::size_t>(room, count) > bound) {
    DiscardPosted();
    return;
  }
  Posted.append(data, std::min<std::size_t>(room, count));
}

void CHttpdDataSource::ClosePost(DWORD uriHigh, const char* uri) {
  // The body is processed when the answer is asked for, once the access
  // list of the URI's document has admitted the request (OpenGet).
  (void)uriHigh, (void)uri;
}

void CHttpdDataSource::DiscardPosted() {
  HasPosted = false;
  PostedFromQuery = false;
  PostedExpected = 0;
  std::string().swap(Posted);
  std::string().swap(PostedURI);
  std::string().swap(PostedType);
}

void CHttpdDataSource::ProcessPosted(std::string* uri) {
  if (!HasPosted) return;
  const std::string media = MediaType(PostedType);
  std::string url = PostedURI;
  CHttpd& h = *Owner;
  if (media == kFormUrlEncoded && Posted.size() >= kMinFormData) {
    w32::EnterCriticalSection(&h.RequestLock);
    if (!h.Forms.empty() || !h.FormReceivers.empty() || !h.FormCalls.empty()) {
      DWORD bits = 0;
      {
        std::lock_guard<std::mutex> lock(h.FormResultsLock);
        for (const TFormField& f : SplitFormData(Posted)) {
          for (TFormCallItem& item : h.FormCalls)
            if (SameBounded(item.Id, f.Value, kFormCallIdChars)) item.Marked = true, bits |= hfFormCalls;
          for (TFormReceiversItem& item : h.FormReceivers)
            if (SameBounded(item.Id, f.Value, kFormIdChars)) item.Marked = true, bits |= hfFormReceivers;
          for (TFormItem& item : h.Forms)
            if (SameBounded(item.Id, f.Name, kFormIdChars) && ConvertFormValue(item.Type, f.Value, item.Pending))
              bits |= hfFormValues;
        }
        SetFlagBits(h.Flags, bits);
      }
      if (bits != 0) h.PostToWindow(kMsgFormResults, 0);
    }
    if (h.OnFormDataId != qk_vinst::kNoEventProcedure) {
      qk_def::TValue values[kFormDataValues] = {};
      const std::string data = Decoded(Posted);
      qk_def::SetValueString(&values[0], DWORD(url.size()), url.c_str());
      qk_def::SetValueCard32(&values[1], Peer);
      qk_def::SetValueString(&values[2], DWORD(data.size()), data.c_str());
      if (!h.Stopping() && h.PostToWindow(kMsgFormDataEvent, reinterpret_cast<qk::LPARAM>(values)) && h.WaitForGUI())
        url = EventUrl(values[0]);
      for (qk_def::TValue& v : values) qk_def::DoneValue(&v);
    }
    w32::LeaveCriticalSection(&h.RequestLock);
  } else if (media == kFormMultipart && h.OnPostFileId != qk_vinst::kNoEventProcedure) {
    TUploadPart part;
    if (ParseMultipart(PostedType, Posted, part)) {
      qk_def::TValue values[kPostFileValues] = {};
      qk_def::SetValueString(&values[0], DWORD(url.size()), url.c_str());
      qk_def::SetValueCard32(&values[1], Peer);
      qk_def::SetValueString(&values[2], DWORD(part.ContentType.size()), part.ContentType.c_str());
      qk_def::SetValueString(&values[3], DWORD(part.ContentDisposition.size()), part.ContentDisposition.c_str());
      qk_def::SetValueString(&values[4], DWORD(part.Data.size()), part.Data.data());
      w32::EnterCriticalSection(&h.RequestLock);
      const bool done =
          !h.Stopping() && h.PostToWindow(kMsgPostFileEvent, reinterpret_cast<qk::LPARAM>(values)) && h.WaitForGUI();
      w32::LeaveCriticalSection(&h.RequestLock);
      if (done) url = EventUrl(values[0]);
      for (qk_def::TValue& v : values) qk_def::DoneValue(&v);
    }
  }
  if (uri != nullptr) *uri = url;
  DiscardPosted();
}

// --- Applying (GUI thread) -------------------------------------------------------------------------

void CHttpd::ApplyFormResults() {
  std::vector<std::pair<TFormItem*, qk_def::TValue>> values;
  std::vector<TFormReceiversItem*> receivers;
  std::vector<TFormCallItem*> calls;
  DWORD bits = 0;
  {
    std::lock_guard<std::mutex> lock(FormResultsLock);
    bits = TakeFlagBits(Flags, hfFormValues | hfFormReceivers | hfFormCalls);
    if ((bits & hfFormValues) != 0)
      for (TFormItem& item : Forms)
        if (HasPending(item.Pending)) {
          values.emplace_back(&item, item.Pending);
          qk_def::InitValue(&item.Pending);  // the copy above owns its string now
        }
    if ((bits & hfFormReceivers) != 0)
      for (TFormReceiversItem& item : FormReceivers)
        if (item.Marked) receivers.push_back(&item), item.Marked = false;
    if ((bits & hfFormCalls) != 0)
      for (TFormCallItem& item : FormCalls)
        if (item.Marked) calls.push_back(&item), item.Marked = false;
  }
  if (!values.empty()) {
    PushStackFrame(true);
    for (auto& [item, value] : values) {
      SetDataElement(item->Output, item->Index, value);
      qk_def::DoneValue(&value);
    }
    PopStackFrame();
  }
  for (TFormReceiversItem* item : receivers) MultipleInstrumentsException(item->Receivers, 0);
  for (TFormCallItem* item : calls) {
    if (item->Call == nullptr) continue;
    PushStackFrame(true);
    RunReported(item->Call);
    PopStackFrame();
  }
}

void CHttpd::RunFormEvent(INT eventId, qk_def::TValue* values) {
  if (eventId != qk_vinst::kNoEventProcedure && values != nullptr) {
    qk_def::TValue result{};
    char text[kRunErrorHigh + 1] = "";
    if (!Invoke(DWORD(eventId), values, result, kRunErrorHigh, text))
      qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kRunErrorHigh, text),
                            text);
    qk_def::DoneValue(&result);
  }
  SignalDone();
}

}  // namespace vi_websrv
