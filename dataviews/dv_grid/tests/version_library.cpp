// A library that holds nothing but a version block, for the version look-up
// of the table engine's tests.
#include "version_block.h"
#include "w32/resource.h"

namespace {

const w32test::TBlock kVersionBlock =
    w32test::MakeVersionBlock(0x0405, 1250, {{u"FileVersion", u"5.3.1.20"}, {u"ProductName", u"Tabulky"}});
const w32::ResourceEntry kResources[] = {
    {w32::RT_VERSION, 1, nullptr, kVersionBlock.data(), qk::DWORD(kVersionBlock.size())}};
const w32::ResourceTable kResourceTable(kResources);

}  // namespace
