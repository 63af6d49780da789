// Pulls the generated files in with the assembler's .incbin: the 2.5 MB
// image costs no compile time this way. The paths come from the build.
#include "app/res/res_blob.h"

#define KT40_RES_EMBED(sym, file)           \
    ".section .rodata\n"                    \
    ".balign 16\n"                          \
    ".global " #sym "_begin\n"              \
    ".type " #sym "_begin, @object\n"       \
    #sym "_begin:\n"                        \
    ".incbin \"" file "\"\n"                \
    ".global " #sym "_end\n"                \
    ".type " #sym "_end, @object\n"         \
    #sym "_end:\n"                          \
    ".byte 0\n"                             \
    ".previous\n"

__asm__(KT40_RES_EMBED(kt40_res_volume, KT40_RES_VOLUME_FILE)
        KT40_RES_EMBED(kt40_res_logo_small, KT40_RES_LOGO_SMALL_FILE)
        KT40_RES_EMBED(kt40_res_logo, KT40_RES_LOGO_FILE)
        KT40_RES_EMBED(kt40_res_app_icon, KT40_RES_APP_ICON_FILE));
