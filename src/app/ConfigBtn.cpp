/*
 * Builds the fixed 96 x 96 configuration window around one image button. It registers its hidden
 * sound button with the toolkit context for as long as the window lives.
 */
#include "app/ConfigBtn.h"

#include "app/ShapeMask.h"
#include "app/WindowShape.h"
#include "system/SystemPath.h"
#include "widgets/MethodTrace.h"

#include <qeltoolkit/QelGeneralMM.h>

namespace dorovozez {

ConfigBtn::ConfigBtn(QelK::QelGeneralMM* general)
    : button(general, 96) // the whole window is the button, image or not
    , general(general)
{
    MethodTrace trace(general, "ConfigBtn::ConfigBtn");
    set_size_request(96, 96);
    set_decorated(false);
    holder.put(button, 0, 0);
    // Placed outside the visible area, so it exists and is shown with the holder but is never
    // seen.
    holder.put(soundButton, -100, -100);
    if (general != nullptr)
        general->setSoundButton(&soundButton);
    button.set_image(systemPath("/usr/share/dorovozez/pixmaps/config_btn.xpm"));
    applyShapeMask(*this, ShapeMask::configButton());
    add(holder);
    holder.show_all();
    show();
}

ConfigBtn::~ConfigBtn()
{
    MethodTrace trace(general, "ConfigBtn::~ConfigBtn");
    // Unregisters so the context keeps no pointer to the destroyed button.
    if (general != nullptr)
        general->setSoundButton(nullptr);
}

} // namespace dorovozez
