/*
 * Builds the about box's version text from three constants; LVersion is empty until Form_Load has
 * run.
 */
#include "ui/FAbout.h"

#include "core/MMisc.h"

FAbout &FAbout::instance() {
    static FAbout box;
    return box;
}

void FAbout::Form_Load() {
    LVersion = MMisc::Str(TAMRIK_VERSION_MAJOR) + QStringLiteral(".") + MMisc::Str(TAMRIK_VERSION_MINOR) +
               QStringLiteral(".") + MMisc::Str(TAMRIK_VERSION_PATCH);
}
