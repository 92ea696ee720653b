/*
 * A square-faced touch button. Without a size it passes 0, and emit_clicked fires clicked_ with
 * this button.
 */
#include "qeltoolkit/QelButtonMM.h"

namespace QelK {

QelButtonMM::QelButtonMM(QelGeneralMM* context)
    : QelTouchButton(context, 0, Face::Square)
{
}

QelButtonMM::QelButtonMM(QelGeneralMM* context, int size)
    : QelTouchButton(context, size, Face::Square)
{
}

QelButtonMM::~QelButtonMM() = default;

void QelButtonMM::emit_clicked() { clicked_.emit(this); }

} // namespace QelK
