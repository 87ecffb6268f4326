// The application information text (namespace qke_cref): a read-only text
// about the compiled application in the environment's window: an overview
// table of the instruments, filtered by kind and sorted, or the timing
// tree below a chosen timer, or the visibility tree below a chosen panel.
// The options and the two roots are those of the cross-reference options
// dialog (qke_dlg/cross_reference.h).
//
// Ownership: the generator collects the lines; ShowText puts them into a
// source text view in a data window registered in the core's background
// view. The window belongs to this module: once the user closed it (it
// left the background view), it is deleted with its text view at the next
// look, which a timer makes while any such window is kept. Nobody else
// deletes it. Threads: the GUI thread.
// Errors: a root that names no instrument gives no text and no window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qk_comp {
class CCompiler;
}
namespace qk_vinst {
class CInstrument;
}
namespace vwin {
class CWindow;
}

namespace qke_cref {

inline constexpr char kHeader[] = "// Quorvik Lab 2000 informace o aplikaci";
inline constexpr std::uint32_t kGroupTextHigh = 80;
inline constexpr std::uint32_t kLineHigh = 16383;
// The information window's size in pixels.
inline constexpr std::int32_t kTextWindowW = 512, kTextWindowH = 384;

// The generator's record.
struct CCrossReference {
  std::uint32_t Options = 0;
  std::string TimerRoot, PanelRoot;
  std::int32_t GroupKey = -1;
  std::string GroupText;
  std::size_t NameWidth = 0, ClassWidth = 0, TimerWidth = 0, OwnerWidth = 0;
  std::vector<qk_vinst::CInstrument*> Instruments;
  std::vector<std::string> Lines;
  qk_comp::CCompiler* Compiler = nullptr;
  std::string SourcePath;
  // The selector case a timing tree is rooted at ("" none).
  std::string ChosenCase;
};

// Appends a line (at most capacity characters of the text).
void AddLine(CCrossReference& generator, std::uint32_t capacity, const char* text);
// Builds the text of the options into the generator's lines: FALSE when
// there is none (no mode, or a root that names nothing).
bool BuildCrossReference(CCrossReference& generator);
// The lines in a source text view inside a data window of 512 x 384 pixels
// centred in the work area, registered in the core's background view,
// selected and shown; the window (kept by the module, see above), or null
// when there is no background.
vwin::CWindow* ShowText(CCrossReference& generator);
// How often the kept windows are looked at, and how many there are.
inline constexpr std::uint32_t kTextWindowSweepMs = 200;
std::size_t KeptTextWindows();
// The environment's entry: builds the text over the environment's compiler
// and source path and shows it.
void GenerateCrossReference(std::uint32_t options, std::uint32_t timerHigh, const char* timerRoot,
                            std::uint32_t panelHigh, const char* panelRoot);

void Init_();
int InitCount();

}  // namespace qke_cref
