// A print job into an image: the page is the image, at a resolution given
// in dots per inch, so that what a view prints can be looked at pixel by
// pixel (a printer of that resolution would get the same drawing).
// Everything else is as for a job of BeginPrintJob (vgr.h): the views draw
// in display units (points), SetDeviceUnits switches to the image's
// pixels, PtToPx... convert by the resolution; EndPrintJob ends it (TRUE
// when the painting ended well); there are no further pages.
//
// Ownership: the image stays the caller's and must outlive the job.
// Threads: GUI thread only. Errors: FALSE, nothing started, while another
// job runs, for a null or empty image or a resolution of 0 or less.
#pragma once

#include <cstdint>

#include "views/vgr.h"

namespace vgr {

bool BeginImagePrintJob(TImage* image, std::int32_t resolution);

}  // namespace vgr
