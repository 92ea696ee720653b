// XPM images written for a test into a temporary directory that goes away
// with the fixture: solid rectangles, optionally with a transparent frame,
// so that a test knows exactly which colour belongs where.
#pragma once

#include <string>

namespace qelk_test {

class XpmFixture {
public:
    XpmFixture();
    ~XpmFixture();
    XpmFixture(const XpmFixture&) = delete;
    XpmFixture& operator=(const XpmFixture&) = delete;

    const std::string& directory() const { return directory_; }

    // Writes name.xpm: width x height pixels of rgb (0xRRGGBB), the outer
    // `transparentFrame` pixels on every side transparent. Returns the path.
    std::string write(const std::string& name, int width, int height, unsigned rgb,
        int transparentFrame = 0) const;
    // Writes a file with the given content (for broken images).
    std::string writeRaw(const std::string& name, const std::string& content) const;

private:
    std::string directory_;
};

} // namespace qelk_test
