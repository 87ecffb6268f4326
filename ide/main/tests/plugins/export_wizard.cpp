// A stand-in for the Windows CE export wizard plug-in, for the generation
// wizard's tests: its information flags hold member 17 (0x20000), and its
// run asks the generation wizard (its data) for the export document
// (request 4502), then has the compiled application saved (request 4503)
// under the target that QK_TEST_EXPORT_TARGET names. It writes what it got
// to the file QK_TEST_EXPORT_LOG: the answer codes, the document's four
// sections and the save's message.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qk/types.h"
#include "qke_gen/generate_wizard.h"
#include "utilkit/textscan.h"
#include "views/vcore.h"
#include "views/view.h"

namespace {

constexpr char kLogVariable[] = "QK_TEST_EXPORT_LOG";
constexpr char kTargetVariable[] = "QK_TEST_EXPORT_TARGET";
constexpr char kName[] = "Export";
constexpr qk::DWORD kKeyHigh = 80, kValueHigh = 300;

void Log(const std::string& text) {
  const char* file = std::getenv(kLogVariable);
  if (file == nullptr) return;
  if (std::FILE* f = std::fopen(file, "a")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

// Sends a request to the generation wizard; the event as it came back.
vcore::TEvent Request(view::CNodeView* wizard, qk::DWORD code, void* data) {
  vcore::TEvent e;
  e.Kind = vcore::evCommand;
  e.Code = code;
  e.Data = data;
  e.Target = wizard;
  wizard->ReceiveEvent(&e);
  return e;
}

std::string DocumentText(vscan::CTextScanner& doc) {
  std::string out;
  for (const char* section : {"application", "instruments", "classes", "files"}) {
    out += std::string("[") + section + "]\n";
    if (!doc.SetSection(qk::DWORD(std::strlen(section)), section)) continue;
    char key[kKeyHigh + 1], value[kValueHigh + 1];
    for (bool more = doc.GetFirstKey(kKeyHigh, key, kValueHigh, value); more;
         more = doc.GetNextKey(kKeyHigh, key, kValueHigh, value))
      out += std::string(key) + "=" + value + "\n";
  }
  return out;
}

}  // namespace

extern "C" {

void GetWizardInfo(qk::DWORD* flags, vgr::TIcon* icon, qk::DWORD nameHigh, char* name) {
  *flags = qke_gen::kExportWizardFlags;
  *icon = nullptr;
  std::strncpy(name, kName, nameHigh + 1);
}

qk::BOOLEAN DoWizard(view::CNodeView* parent, qk::DWORD) {
  if (parent == nullptr) return 0;
  const vcore::TEvent document = Request(parent, qke_gen::cmExportDocument, nullptr);
  Log("document " + std::to_string(document.Code) + "\n");
  if (document.Code == qke_gen::cmExportAnswered && document.Data != nullptr)
    Log(DocumentText(*static_cast<vscan::CTextScanner*>(document.Data)));
  qke_gen::TExportSaveRequest save;
  char message[qke_gen::kExportMessageHigh + 1] = {};
  const char* target = std::getenv(kTargetVariable);
  std::strncpy(save.Target, target != nullptr ? target : "", qke_gen::kGenPathHigh);
  save.Message = message;
  const vcore::TEvent saved = Request(parent, qke_gen::cmExportSave, &save);
  Log("save " + std::to_string(saved.Code) + " " + message + "\n");
  return 1;
}

}  // extern "C"
