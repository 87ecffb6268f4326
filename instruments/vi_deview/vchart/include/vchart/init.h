// The chart library's run-once initialiser: the framework modules its
// views use, the chart tools, the stock icons and dialogs, the record
// module, then the library's default colours and fonts from the stock
// graphics contexts (InitDefaults). The viewer modules call it from their
// own initialisers; later calls do nothing. GUI thread only.
#pragma once

namespace vchart {

void Init_();

}  // namespace vchart
