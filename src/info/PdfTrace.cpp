/*
 * Pairs a level 1 debug print at construction with a level -1 print at destruction, both skipped
 * when there is no toolkit context.
 */
#include "info/PdfTrace.h"

#include <qeltoolkit/QelGeneralMM.h>

namespace dorovozez {

PdfTrace::PdfTrace(QelK::QelGeneralMM* general, const char* signature)
    : general_(general)
    , signature_(signature)
{
    if (general_ != nullptr)
        general_->printDebugDummy(1, "%s", signature_);
}

PdfTrace::~PdfTrace()
{
    if (general_ != nullptr)
        general_->printDebugDummy(-1, "%s", signature_);
}

} // namespace dorovozez
