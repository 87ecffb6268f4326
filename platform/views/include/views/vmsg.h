// Texts of the framework (CP1250): button and menu texts, dialog titles
// (vmsg_, with the aliases modules reach through vmsg), and the texts of the
// DataView machinery (vdata_).
//
// Menu texts are laid out for the mnemonic positions their users pass (the
// File menu's "Nastavení stránky..." underlines its 's' at 10 ...).
#pragma once

namespace vmsg_ {
// Buttons and answers.
extern const char* const _OK;
extern const char* const _Cancel;
extern const char* const _Yes;
extern const char* const _No;
extern const char* const _Apply;
extern const char* const _Close;
extern const char* const _Help;
extern const char* const _Append;
extern const char* const _Remove;
extern const char* const _Error;
extern const char* const _AreYouSure;
extern const char* const _About;
extern const char* const _PublicCopyright;
// Menu titles and items.
extern const char* const _File;
extern const char* const _FileNew;
extern const char* const _FileOpen;
extern const char* const _FileOpenRead;
extern const char* const _FileSave;
extern const char* const _FileSaveAs;
extern const char* const _FilePrint;
extern const char* const _FilePrinterSetup;
extern const char* const _FilePageSetup;
extern const char* const _FileExit;
extern const char* const _Edit;
extern const char* const _EditCut;
extern const char* const _EditCopy;
extern const char* const _EditPaste;
extern const char* const _EditDelete;
extern const char* const _Search;
extern const char* const _SearchFind;
extern const char* const _SearchReplace;
extern const char* const _SearchAgain;
extern const char* const _Options;
// Shortcut texts of the Delete and Insert keys.
extern const char* const _Del;
extern const char* const _Ins;
// Titles of the file dialogs.
extern const char* const _OpenTitle;
extern const char* const _SaveTitle;
extern const char* const _SaveAsTitle;
// Titles of the printer and page set-up dialogs.
extern const char* const _PrinterSetupTitle;
extern const char* const _PageSetupTitle;
extern const char* const _FontTitle;
void Init_();
}  // namespace vmsg_

namespace vmsg {
using vmsg_::_Cancel;
using vmsg_::_EditCopy;
using vmsg_::_EditCut;
using vmsg_::_EditDelete;
using vmsg_::_EditPaste;
using vmsg_::_Error;
using vmsg_::_OK;
using vmsg_::_OpenTitle;
using vmsg_::_SaveAsTitle;
using vmsg_::_SearchAgain;
using vmsg_::_SearchFind;
using vmsg_::_SearchReplace;
// The product name.
extern const char* const __CommonName;
// Cancel and About as button and menu texts.
extern const char* const __Cancel;
extern const char* const _sAbout;
}  // namespace vmsg

namespace vdata_ {
// The open dialog's entry for every file (".*").
extern const char* const _AllFiles;
// The start of a DataView's own file entry: the caller appends the type id
// and ")".
extern const char* const _DataViewFiles;
// The not-saved question: _NotSaved, the file name, _SaveIt.
extern const char* const _NotSaved;
extern const char* const _SaveIt;
// Shown above the name of a file that could not be opened (saved).
extern const char* const _OpenFailed;
extern const char* const _SaveFailed;
// Shown below the name of a file given to a program when a letter of the
// name has no character in code page 1250, in which the system's file
// names go.
extern const char* const _NameOutsideCodePage;
// The title of a document without a name.
extern const char* const _Untitled;
// The question before a save over a file another program changed:
// _ChangedOnDisk, the file name, _OverwriteIt.
extern const char* const _ChangedOnDisk;
extern const char* const _OverwriteIt;
// The context menu item of a DataView that is edited in its embedder's place.
extern const char* const _InPlaceEdit;
void Init_();
}  // namespace vdata_
