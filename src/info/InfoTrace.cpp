/*
 * Keeps the context and signature so the destructor prints the same signature as the constructor;
 * signature_ stores only the pointer, so the string must outlive the object.
 */
#include "info/InfoTrace.h"

#include <qeltoolkit/QelGeneralMM.h>

namespace dorovozez {

InfoTrace::InfoTrace(QelK::QelGeneralMM* general, const char* signature)
    : general_(general)
    , signature_(signature)
{
    if (general_ != nullptr)
        general_->printDebugDummy(1, "%s", signature_);
}

InfoTrace::~InfoTrace()
{
    if (general_ != nullptr)
        general_->printDebugDummy(-1, "%s", signature_);
}

} // namespace dorovozez
