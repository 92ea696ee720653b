// A symbol the toolkit draws itself (the refusal cross and the consent tick
// of the message boxes), rendered once into a pixmap with a mask so that it
// can go on a button face like any XPM image. Owns both.
#pragma once

#include "MaskedPixmap.h"

namespace QelK {

class GlyphPixmap : public MaskedPixmap {
public:
    enum class Shape { Cross, Tick };

    GlyphPixmap(Shape shape, int size);
};

} // namespace QelK
