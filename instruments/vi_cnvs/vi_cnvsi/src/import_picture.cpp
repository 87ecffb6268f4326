// The side picture of the metafile import wizard as a resource of the
// module: type 4193, id 2001. The build stores icons/import_side.png as a
// JPEG file and names it in QK_IMPORT_PICTURE; its bytes are assembled into
// this object as they stand.
#include "vi_cnvsi/metafile_wizard.h"
#include "w32/resource.h"

#ifndef QK_IMPORT_PICTURE
#error "QK_IMPORT_PICTURE names the wizard's JPEG picture"
#endif

extern "C" {
extern const unsigned char qk_cnvsi_import_picture[];
extern const unsigned char qk_cnvsi_import_picture_end[];
}

asm(".pushsection .rodata.qk_cnvsi_import_picture,\"a\"\n"
    ".balign 16\n"
    ".globl qk_cnvsi_import_picture\n"
    ".hidden qk_cnvsi_import_picture\n"
    "qk_cnvsi_import_picture:\n"
    ".incbin \"" QK_IMPORT_PICTURE "\"\n"
    ".globl qk_cnvsi_import_picture_end\n"
    ".hidden qk_cnvsi_import_picture_end\n"
    "qk_cnvsi_import_picture_end:\n"
    ".byte 0\n"
    ".popsection\n");

namespace {

const w32::ResourceEntry kImportPictureEntries[] = {
    {vi_cnvsi::kWizardPictureType, vi_cnvsi::kWizardPictureId, nullptr, qk_cnvsi_import_picture,
     qk::DWORD(qk_cnvsi_import_picture_end - qk_cnvsi_import_picture)},
};
const w32::ResourceTable kImportPictureTable(kImportPictureEntries);

}  // namespace
