// The toolkit's second touch button look: a rounded, filled face (see
// QelTouchButton for the behaviour), used for the answers of dialogs and
// pop-ups. Its clicked signal passes the button itself.
#pragma once

#include "qeltoolkit/QelTouchButton.h"

#include <sigc++/signal.h>

namespace QelK {

class QelButtonMM2 : public QelTouchButton {
public:
    // Takes the size of its image.
    explicit QelButtonMM2(QelGeneralMM* context);
    // size: the button is size x size pixels.
    QelButtonMM2(QelGeneralMM* context, int size);
    ~QelButtonMM2() override;

    sigc::signal<void, QelButtonMM2*> signal_clicked() { return clicked_; }

protected:
    void emit_clicked() override;

private:
    sigc::signal<void, QelButtonMM2*> clicked_;
};

} // namespace QelK
