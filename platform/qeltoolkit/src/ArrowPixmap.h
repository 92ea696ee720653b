// An up or down chevron the toolkit draws itself for the step buttons of
// its pop-ups, rendered once into a pixmap with a mask so that it goes on
// a button face like any XPM image. Owns both.
#pragma once

#include "MaskedPixmap.h"

namespace QelK {

class ArrowPixmap : public MaskedPixmap {
public:
    enum class Direction { Up, Down };

    ArrowPixmap(Direction direction, int size);
};

} // namespace QelK
