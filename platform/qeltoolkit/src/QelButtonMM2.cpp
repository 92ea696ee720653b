/*
 * The rounded-faced counterpart of QelButtonMM, with the same constructors and emit_clicked; only
 * the face passed to QelTouchButton differs.
 */
#include "qeltoolkit/QelButtonMM2.h"

namespace QelK {

QelButtonMM2::QelButtonMM2(QelGeneralMM* context)
    : QelTouchButton(context, 0, Face::Rounded)
{
}

QelButtonMM2::QelButtonMM2(QelGeneralMM* context, int size)
    : QelTouchButton(context, size, Face::Rounded)
{
}

QelButtonMM2::~QelButtonMM2() = default;

void QelButtonMM2::emit_clicked() { clicked_.emit(this); }

} // namespace QelK
