// The viewer's compile driver: starting a compile of the source text, one
// step an idle event, and ending it (layout, state and command enabling).
#include "dv_markup/compiler.h"
#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "dv_note/textview.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/view.h"

namespace dv_markup {

void CHTMLViewer::SetCharsToRead(std::uint32_t count) { CharsToRead = count; }

void CHTMLViewer::InitCompile(bool freeFirst) {
  if (freeFirst) DeallocateStructures(false);
  RecompileOnLabel = 0;
  DelayedPending = 0;
  DelayedIsPosition = 0;
  MakeBaseURL(0, nullptr);
  if (!ImageMode) {
    FormattedWidth = 0;
    HideDocument = 0;
    State = stCompiling;
    view::RegisterException(this);
    if (!Text) {
      void* block = nullptr;
      rtbase::StorageAllocate(block, dv_mkupc::kTextBlock);
      Text = static_cast<std::uint8_t*>(block);
      TextCapacity = dv_mkupc::kTextBlock;
    }
    TextLength = 0;
    const char* chars = nullptr;
    DWORD length = 0;
    if (SourceView && !SourceView->DataEmpty()) SourceView->GetTextBlock(chars, length);
    if (!Compiler) Compiler = utilkit::StorageNew<dv_mkupc::CHTMLCompiler>();
    Compiler->Init(this, chars, length, CharsToRead);
    if (StatusBar) ShowStatus(dv_markup_::sCompiling3D);
  }
  CommandEnabling = (CommandEnabling & ~(ceSource | ceReload)) | ceStop;
  if (ImageMode) DoneCompile(false);
}

void CHTMLViewer::CompileStep() {
  if (!Compiler) return;
  if (Compiler->Step() != dv_mkupc::rsBudget) DoneCompile(false);
}

void CHTMLViewer::DoneCompile(bool stopped) {
  if (!FormatWhileCompiling) {
    FormatDocument(true, Rect.w);
    NewRect(Rect);
    InvalidateView();
  }
  ResetProgress();
  if (!ImageMode) {
    if (Compiler) {
      // A compile broken off keeps the paragraph it was filling.
      if (dv_markupb::CParagraphTreeElem* open = Compiler->CurParagraph) {
        Compiler->CloseParagraph(false, 0, open, TextLength);
        Compiler->CurParagraph = nullptr;
      }
      Compiler->Dispose();
      Compiler = nullptr;
    }
    State = stIdle;
    view::ForgetException(this);
    AssignMaps();
    CreateTitle();
  }
  DelayedURLPending = 0;
  if (!stopped && LoadDataViews && TextLength > 0 && !ImageMode) {
    State = stLoading;
    view::RegisterException(this);
    LoadParagraph = nullptr;
    LoadIterating = 0;
    return;
  }
  DoWallPaper();
  CommandEnabling = (CommandEnabling & ~(ceStop | ceReload)) | ceSource;
}

}  // namespace dv_markup
