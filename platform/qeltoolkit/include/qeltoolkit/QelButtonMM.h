// The toolkit's standard touch button: a square face with a light border
// (see QelTouchButton for the behaviour). Its clicked signal passes the
// button itself, so one handler can serve several buttons.
#pragma once

#include "qeltoolkit/QelTouchButton.h"

#include <sigc++/signal.h>

namespace QelK {

class QelButtonMM : public QelTouchButton {
public:
    // Takes the size of its image.
    explicit QelButtonMM(QelGeneralMM* context);
    // size: the button is size x size pixels (48 and 72 on the pages).
    QelButtonMM(QelGeneralMM* context, int size);
    ~QelButtonMM() override;

    sigc::signal<void, QelButtonMM*> signal_clicked() { return clicked_; }

protected:
    void emit_clicked() override;

private:
    sigc::signal<void, QelButtonMM*> clicked_;
};

} // namespace QelK
