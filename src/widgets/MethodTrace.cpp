/*
 * Pairs one trace line at construction with one at destruction; the signature pointer is kept, so
 * its text must outlive the object.
 */
#include "widgets/MethodTrace.h"

#include <qeltoolkit/QelGeneralMM.h>

namespace dorovozez {

MethodTrace::MethodTrace(QelK::QelGeneralMM* context, const char* signature)
    : context_(context)
    , signature_(signature)
{
    if (context_ != nullptr)
        context_->printDebugDummy(1, "%s", signature_);
}

MethodTrace::~MethodTrace()
{
    if (context_ != nullptr)
        context_->printDebugDummy(-1, "%s", signature_);
}

} // namespace dorovozez
