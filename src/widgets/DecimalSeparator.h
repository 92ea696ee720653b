// The number punctuation of the numeric entries: the decimal separator the
// operator chose ("." or ","), everything else as in the classic locale.
// Imbued into the entries' streams so that formatting and parsing agree
// with what the numpad shows.
#pragma once

#include <cstddef>
#include <locale>

namespace QelK {

template <typename CharT> class DecimalSeparator : public std::numpunct<CharT> {
public:
    explicit DecimalSeparator(CharT point, std::size_t refs = 0)
        : std::numpunct<CharT>(refs)
        , point_(point)
    {
    }

protected:
    CharT do_decimal_point() const override { return point_; }

private:
    CharT point_;
};

} // namespace QelK
