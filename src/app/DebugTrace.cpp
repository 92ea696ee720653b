/*
 * Prints the signature on construction and on destruction through the context; with a null context
 * both prints are skipped.
 */
#include "app/DebugTrace.h"

#include <qeltoolkit/QelGeneralMM.h>

namespace dorovozez {

DebugTrace::DebugTrace(QelK::QelGeneralMM* general, const char* signature)
    : general_(general)
    , signature_(signature)
{
    if (general_ != nullptr)
        general_->printDebugDummy(1, "%s", signature_);
}

DebugTrace::~DebugTrace()
{
    if (general_ != nullptr)
        general_->printDebugDummy(-1, "%s", signature_);
}

} // namespace dorovozez
