// File and directory dialogs and the icon palette: Qt's file dialogs with
// a display, the dialog script headless. Paths go back to the caller as
// chosen, CP1250.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string>

#include "app_internal.h"
#include "qk/cp1250.h"
#include "views/vdlg.h"
#include "views/view.h"

namespace vdlg {

namespace {

enum class PathDialogKind { open, save, directory, icon };
// The longest path the icon palette takes from its dialog.
constexpr std::uint32_t kIconPathHigh = 4095;

QString DialogText(const char* cp1250) {
  QString s;
  if (!cp1250) return s;
  for (const char* p = cp1250; *p; ++p) s.append(QChar(qk::Cp1250ToUnicode(static_cast<unsigned char>(*p))));
  return s;
}

// A Qt text back to CP1250; false when a character has no CP1250 code (a
// path that cannot be handed back unchanged).
bool DialogTextToCp1250(const QString& text, std::string& out) {
  out.clear();
  for (const char32_t u : text.toUcs4()) {
    const int c = qk::UnicodeToCp1250(u);
    if (c < 0) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

// A type's masks as Qt takes them: "*.a *.b".
QString QtMasks(const CMaskListElem& m) {
  QString mask = DialogText(m.Mask);
  mask.replace(QChar(';'), QChar(' '));
  return mask;
}

// A type's entry of Qt's filter text: "Comment (*.a *.b)".
QString QtFilterEntry(const CMaskListElem& m) {
  return DialogText(m.Comment) + " (" + QtMasks(m) + ")";
}

// Qt's filter text: the types' entries.
QString QtFilter(const CMaskListElem* masks) {
  QStringList entries;
  for (const CMaskListElem* m = masks; m; m = m->Next) entries << QtFilterEntry(*m);
  return entries.join(";;");
}

// The entry of Qt's filter text that the dialog opens with: the first
// type whose masks match the proposed file, else the first type. Chosen
// so, the type's filter applies to the proposed file too (a file the
// dialog is given is listed whatever the type otherwise), and a save
// keeps the file's extension.
QString TypeOfFile(const CMaskListElem* masks, const QString& start) {
  const QString name = QFileInfo(start).fileName();
  if (!name.isEmpty())
    for (const CMaskListElem* m = masks; m; m = m->Next)
      if (QDir::match(QtMasks(*m), name)) return QtFilterEntry(*m);
  return masks ? QtFilterEntry(*masks) : QString();
}

std::uint32_t RunPathDialog(PathDialogKind kind, const char* title, const char* label, std::uint32_t high,
                            char* buffer, const CMaskListElem* masks) {
  if (!buffer) return cmCancel;
  std::string chosen;
  if (view::IsHeadless()) {
    static constexpr const char* kKindNames[] = {"open file", "save file", "directory", "icon palette"};
    std::string question = std::string(kKindNames[static_cast<int>(kind)]) + " \"" + (title ? title : "") +
                           "\" " + (label ? label : "") + " from \"" + buffer + "\"";
    if (!ScriptedAnswer(question.c_str(), chosen) || chosen == kCancelAnswer || chosen.empty()) return cmCancel;
  } else {
    const view::CQtLoop loop;  // a stop meanwhile waits for the top level
    if (view::NestedLoopsEnding()) return cmCancel;
    const QString start = DialogText(buffer);
    const QString filter = QtFilter(masks);
    QString chosenType = TypeOfFile(masks, start);
    QString path;
    switch (kind) {
      case PathDialogKind::icon:
      case PathDialogKind::open:
        path = QFileDialog::getOpenFileName(nullptr, DialogText(title), start, filter, &chosenType);
        break;
      case PathDialogKind::save:
        path = QFileDialog::getSaveFileName(nullptr, DialogText(title), start, filter, &chosenType);
        break;
      case PathDialogKind::directory: path = QFileDialog::getExistingDirectory(nullptr, DialogText(title), start); break;
    }
    if (path.isEmpty() || !DialogTextToCp1250(path, chosen)) return cmCancel;
  }
  if (chosen.size() > high) return cmCancel;
  std::memcpy(buffer, chosen.data(), chosen.size());
  buffer[chosen.size()] = '\0';
  return cmOK;
}

}  // namespace

std::uint32_t GetInFileName(view::CEventHandler*, const char* title, std::uint32_t high, char* name,
                            const CMaskListElem* masks, std::uint32_t) {
  return RunPathDialog(PathDialogKind::open, title, nullptr, high, name, masks);
}

std::uint32_t GetOutFileName(view::CEventHandler*, const char* title, std::uint32_t high, char* name,
                             const CMaskListElem* masks, std::uint32_t) {
  return RunPathDialog(PathDialogKind::save, title, nullptr, high, name, masks);
}

std::uint32_t GetDirName(view::CEventHandler*, const char* title, const char* label, std::uint32_t high,
                         char* dir) {
  return RunPathDialog(PathDialogKind::directory, title, label, high, dir, nullptr);
}

std::uint32_t DoIconPalette(const vcore::TRect&, view::CEventHandler*, std::uint32_t, std::uint32_t dirHigh,
                            char* dir, std::uint32_t nameHigh, char* name, std::int32_t&, std::int32_t&,
                            std::int32_t&, std::int32_t&) {
  if (!dir || !name) return cmCancel;
  // The dialog starts in the folder with the mask: "folder/mask".
  std::string start = dir;
  if (!start.empty() && start.back() != '/' && start.back() != '\\') start += '/';
  start += name;
  std::string chosen(kIconPathHigh + 1, '\0');
  std::memcpy(chosen.data(), start.data(), std::min<std::size_t>(start.size(), kIconPathHigh));
  if (RunPathDialog(PathDialogKind::icon, "", nullptr, kIconPathHigh, chosen.data(), nullptr) != cmOK) return cmCancel;
  chosen.resize(std::strlen(chosen.c_str()));
  const std::size_t cut = chosen.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? std::string() : chosen.substr(0, cut);
  if (chosen.size() > nameHigh || folder.size() > dirHigh) return cmCancel;
  std::memcpy(name, chosen.c_str(), chosen.size() + 1);
  if (!folder.empty()) std::memcpy(dir, folder.c_str(), folder.size() + 1);
  return cmOK;
}

}  // namespace vdlg
