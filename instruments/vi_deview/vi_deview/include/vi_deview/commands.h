// The command numbers of the data viewer's read and print cycle, the
// window messages that carry the deferred ones back to the viewer, and the
// bits of the viewer's and its chart model's state words that the cycle
// reads and writes.
#pragma once

#include "qk/types.h"

namespace vi_deview {

using qk::DWORD;
using qk::INT;
using qk::UINT;

// Commands (the code of a command event to the viewer itself).
inline constexpr DWORD cmPrintJobEnded = 520;
inline constexpr DWORD cmInstrumentDeferred = 1113;
inline constexpr DWORD cmPaintData = 1139;
inline constexpr DWORD cmRepaintMany = 1140;
inline constexpr DWORD cmPrintReadPage = 1143;
inline constexpr DWORD cmPrintEnded = 1144;
inline constexpr DWORD cmPrintStart = 1145;
inline constexpr DWORD cmProcessRequests = 1149;
inline constexpr DWORD cmFollowTime = 1222;
inline constexpr DWORD cmPageRead = 1223;
inline constexpr DWORD cmGetNextValue = 1224;
inline constexpr DWORD cmGetPrevValue = 1225;
inline constexpr DWORD cmGetFirstValue = 1226;
inline constexpr DWORD cmGetLastValue = 1227;
inline constexpr DWORD cmFinishPending = 1228;
inline constexpr DWORD cmNewData = 1229;
inline constexpr DWORD cmEndRead = 1230;
inline constexpr DWORD cmRangeRequest = 1231;
inline constexpr DWORD cmChartTool = 2007;
inline constexpr DWORD cmRereadWindow = 2018;
inline constexpr DWORD cmWindowChanged = 2102;

// The last command code of the chart model while no read runs, and the
// codes of a change of settings or mode.
inline constexpr DWORD kCommandIdle = 1100;
inline constexpr DWORD kCommandLegend = 1180;
inline constexpr DWORD kCommandSwitchMode = 2022;

// The window messages of the deferred commands.
inline constexpr UINT kMsgFinishPending = 3049;
inline constexpr UINT kMsgPrintEnded = 3060;
inline constexpr UINT kMsgPaintData = 3066;
inline constexpr UINT kMsgGetNextValue = 3052;
inline constexpr UINT kMsgFirst = 3000;  // messages above it are counted and traced

// The message of a deferred command; 0 for a command sent at once.
UINT MessageOfCommand(DWORD command);
// The command of a message; 0 for a message outside the table.
DWORD CommandOfMessage(UINT message);

// Read states (readState).
inline constexpr INT rsIdle = 0;
inline constexpr INT rsRange = 1;
inline constexpr INT rsTableBack = 6;
inline constexpr INT rsTableBackRow = 7;
inline constexpr INT rsTableForward = 8;
inline constexpr INT rsNextPage = 9;
inline constexpr INT rsReadAtTime = 13;
inline constexpr INT rsReadNext = 14;
inline constexpr INT rsReadPrev = 15;
inline constexpr INT rsFirstValues = 16;
inline constexpr INT rsFirstValueAwaited = 17;
inline constexpr INT rsFirstOfElement = 18;
inline constexpr INT rsPrevOfElement = 19;
inline constexpr INT rsLastValues = 20;
inline constexpr INT rsLastValueAwaited = 21;
inline constexpr INT rsLastOfElement = 22;
inline constexpr INT rsNextOfElement = 23;
inline constexpr INT rsPhaseStart = 32;
inline constexpr INT rsForward = 33;
inline constexpr INT rsBackward = 34;
inline constexpr INT rsPageFromStart = 35;

// Kinds of the awaited asynchronous request (pendingRequest).
inline constexpr DWORD prNone = 0;
inline constexpr DWORD prValues = 2;
inline constexpr DWORD prRange = 3;

// browseFlags.
inline constexpr DWORD bfPending = 1u << 20;
inline constexpr DWORD bfReread = 1u << 21;
// The viewer was minimised with its values window hidden (shown again at
// the next resize).
inline constexpr DWORD bfMinimised = 1u << 23;
inline constexpr DWORD bfStepMovedWindow = 1u << 27;
inline constexpr DWORD bfFinishAtRange = 1u << 29;
// readFlags.
inline constexpr DWORD rfBrowseShown = 1u << 1;
inline constexpr DWORD rfReadNotice = 1u << 26;
inline constexpr DWORD rfNotBeforeFirst = 1u << 28;
inline constexpr DWORD rfRestoreView = 1u << 30;
// The chart model's state word (CDataViewerChart::FlagWord).
inline constexpr DWORD csSuspended = 1u << 1;
inline constexpr DWORD csPrintCopy = 1u << 5;
inline constexpr DWORD csPrintEndedByJob = 1u << 6;
inline constexpr DWORD csBusy = 1u << 10;
inline constexpr DWORD csPositioning = 1u << 24;
inline constexpr DWORD csRereadOnNewData = 1u << 25;
inline constexpr DWORD csLandscapePrint = 1u << 29;
inline constexpr DWORD csProcessing = 1u << 30;
inline constexpr DWORD csChanging = 1u << 31;

// The data range before the first read narrows it.
inline constexpr double kLargestReal = 1.7976931348623157e308;

// Read directions.
inline constexpr DWORD kForward = 1;
inline constexpr DWORD kBackward = 2;

// Values of one forward round, and the values between two repaints.
inline constexpr INT kValuesPerStep = 100;
inline constexpr DWORD kValuesPerRepaint = 1000;

// The statistics measurements of the reading.
inline constexpr DWORD kMeasureSeekStep = 1;
inline constexpr DWORD kMeasurePageStep = 2;
inline constexpr DWORD kMeasureSeek = 5;
inline constexpr DWORD kMeasurePage = 6;
inline constexpr DWORD kMeasureRead = 12;

// Request codes of the request queue.
inline constexpr INT rqOption = 0;
inline constexpr INT rqRefreshAxes = 1;
inline constexpr INT rqSeriesVisible = 2;
inline constexpr INT rqAxisRange = 3;
inline constexpr INT rqAxisLow = 4;
inline constexpr INT rqAxisHigh = 5;
inline constexpr INT rqWindowAndGrid = 6;
inline constexpr INT rqWindowLength = 7;
inline constexpr INT rqGridCount = 8;
inline constexpr INT rqSelectGroup = 9;
inline constexpr INT rqSwitchMode = 10;
inline constexpr INT rqTimeZone = 11;
inline constexpr INT rqAxesArrangement = 12;
inline constexpr INT rqChartModel = 13;
inline constexpr INT rqContent = 14;
inline constexpr INT rqTimeAxis = 15;
inline constexpr INT rqTimeReversed = 16;
inline constexpr INT rqYAxes = 17;
inline constexpr INT rqRefresh = 18;
inline constexpr INT rqShowPart = 19;
inline constexpr INT rqLegend = 20;
inline constexpr INT rqLegendPosition = 21;
inline constexpr INT rqOrientation = 22;
// The window parts of request 19.
inline constexpr DWORD kPartToolBox = 0;
inline constexpr DWORD kPartScrollBar = 1;
inline constexpr DWORD kPartTimeAxis = 2;
inline constexpr DWORD kPartYAxes = 3;
inline constexpr INT rqNothing = 23;
inline constexpr INT rqBrowseTo = 24;
inline constexpr INT rqBrowseRange = 25;
inline constexpr INT rqBrowseMode = 26;
inline constexpr INT rqAxisLogScale = 27;

}  // namespace vi_deview
