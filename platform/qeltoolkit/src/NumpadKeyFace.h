// The face of one numpad key: its text ("7", "DEL", "+/-") drawn large in
// white with a thin black rim into a pixmap with a mask, so that it goes on
// a touch button like any XPM image and reads on the dark face as well as
// on the amber one of a held key. Owns both.
#pragma once

#include "MaskedPixmap.h"

#include <string>

namespace QelK {

class NumpadKeyFace : public MaskedPixmap {
public:
    // size: the square image's edge; the text is made smaller until it
    // fits, starting at fontSize points.
    NumpadKeyFace(const std::string& text, int size, int fontSize);
};

} // namespace QelK
