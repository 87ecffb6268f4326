// The environment's command numbers, the editor kinds its menus and tool
// boxes are registered under, and the kinds of its command events.
//
// A command event of kind ekPageCommand (0x1000) is for the active editor
// page, one of kind ekWindowCommand (0x2000) for the main window; both
// carry the command in Code and its 32-bit parameter in Info.
//
// Threads: constant data.
#pragma once

#include "qk/types.h"
#include "views/vcore.h"

namespace qke_com {

using qk::DWORD;

// Kinds of command events.
inline constexpr DWORD ekPageCommand = vcore::evCommand;
inline constexpr DWORD ekWindowCommand = vcore::evBroadcast;

// Editor kinds of the editor table.
enum : DWORD {
  edText = 1,      // the text editor
  edData = 2,      // the data inspectors
  edVisual = 3,    // the visual editor
  edMain = 5,      // the main window
  edWindowA = 6,   // entries with only the tool-box query: the window's
  edWindowB = 7,   //   menu bar and main tool box
};

// Editor pages (tab indexes count from 0, pages from 1).
enum : DWORD { pgText = 1, pgData = 2, pgVisual = 3 };

// Commands.
enum : DWORD {
  cmReconfigureInstruments = 10,
  cmClose = 33,
  cmToggleMenuBar = 56,
  cmToggleToolBar = 57,
  cmToggleStatusLine = 59,
  cmFileNew = 192,
  cmFileOpen = 193,
  cmFileSave = 195,
  cmFileSaveAs = 196,
  cmFilePrint = 197,
  cmFilePrinterSetup = 198,
  cmFilePageSetup = 199,
  cmCut = 209,
  cmCopy = 210,
  cmPaste = 211,
  cmDelete = 212,
  cmFind = 224,
  cmReplace = 225,
  cmFindAgain = 226,
  cmProperties = 227,
  cmPrintPanel = 502,
  cmExit = 3005,
  cmNextMessage = 3008,
  cmPreviousMessage = 3009,
  cmDriverManagerA = 3010,
  cmDriverManagerB = 3011,
  cmRun = 3020,
  cmStop = 3021,
  cmCompile = 3022,
  cmRunFirst = 3020,
  cmRunLast = 3024,
  cmCancelProject = 3030,
  cmMarkProject = 3031,
  cmOpenProject = 3032,
  cmRunProject = 3033,
  cmModuleImports = 3034,
  cmModuleImported = 3035,
  cmAddNew = 3041,
  cmRemove = 3042,
  cmRename = 3043,
  cmGenerateApplication = 3044,
  cmGenerateQKX = 3045,
  cmGenerateApplicationB = 3046,
  cmInternetWizard = 3047,
  cmFirstEditorSelection = 3048,
  cmPalette = 3050,
  cmAbout = 3053,
  cmAlign = 3054,
  cmAlignApply = 3055,
  cmCrossReference = 3056,
  cmDevelopWinCE = 3057,
  cmSortProcedures = 3058,
  cmDuplicate = 3063,
  cmInspector = 3064,
  cmEditInPlace = 3065,
  cmOwnPalette = 3066,
  cmRegisterToPanel = 3070,
  cmRegisterToBackground = 3071,
  cmToTop = 3072,
  cmToBottom = 3073,
  cmOneDown = 3074,
  cmOneUp = 3075,
  cmTogglePanel = 3076,
  cmToggleWindow = 3078,
  cmSelectOwner = 3079,
  cmDeselect = 3081,
  cmLock = 3087,
  cmUnlock = 3088,
  cmUnlockOwner = 3089,
  cmUnlockBoth = 3090,
  cmUnlockAll = 3091,
  cmInPlaceEdit = 3092,
  // The visual editor's Undo and Redo of the places its frame gave.
  cmUndoLayout = 3093,
  cmRedoLayout = 3094,
  cmHelpContents = 3100,
  cmHelpIDE = 3101,
  cmHelpSearch = 3102,
  cmHelpIndex = 3103,
  cmHelpInstruments = 3104,
  cmHelpDrivers = 3105,
  cmPreferences = 3110,
  cmPreferencesPage = 3111,
  cmSaveSettings = 3112,
  cmDriverConfiguration = 3113,
  cmPropertiesArrange = 3114,
  cmCalculator = 3115,
  cmTextEditorProgram = 3116,
  cmRightsWizard = 3117,
  cmRecentFirst = 3901,
  cmRecentLast = 3932,
  cmWizardFirst = 4000,
  cmWizardLast = 4600,
  cmToolBoxFirst = 3004,  // the main tool box's first button (the run icon)
};
// The parameter of the contents command when the F1 key gives it: on the
// visual page with instruments selected, the visual editor answers it with
// the first one's class page (the Help menu's item gives 0: the contents).
inline constexpr DWORD kHelpByKey = 1;

// The page-command notification a first editor selection posts to the
// window (kind ekPageCommand).
inline constexpr DWORD kPageSelectedCode = 90;
// The window's event of kind 0x4000 (vcore::evSettings) that tells of a
// changed clipboard; Paste is refreshed on it.
inline constexpr DWORD kClipboardChangedCode = 261;

}  // namespace qke_com
