// The objects the environment's main window owns beside its views: the
// file services, help, the instrument services and the class table, the
// in-place edit manager, the wizard manager, the driver configurator host,
// the tool-box query of the editors, the progress manager, the inspector
// host and the status line. Each is the class of its own area of the
// environment; here they are declared so that the window can hold them
// before their areas are built. A member that is still null is an area
// the window does not have yet, and the window leaves out what it would
// have asked of it.
//
// The source and the message view are the environment's text views
// (text_views.h); the file services are in file_services.h.
//
// Ownership: the window creates and destroys every object named here (see
// com_ide.h). Threads: the GUI thread.
#pragma once

#include "qke_com/text_views.h"

namespace qke_com {

class CFileServices;
class CHelpServices;
class CInstrumentServices;
class CInPlaceEditManager;
class CInPlaceEditPane;
class CWizardManager;
class CDriverConfiguratorHost;
class CIDEToolBoxQuery;
class CIDEBarGraphManager;
class CInspectorHost;
class CEditorStatusView;

}  // namespace qke_com
