// The table of every image the terminal loads (data/artwork/sizes.tsv): its
// installed path and the size it is drawn at. The artwork generator checks
// the committed files against the same table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace artwork {

struct TabledImage {
    std::string terminalPath;
    int width = 0;
    int height = 0;
};

std::ostream& operator<<(std::ostream& out, const TabledImage& image);

// Reads the table; throws std::runtime_error when it is missing or a row is
// malformed, so a broken table fails the test instead of shrinking it.
std::vector<TabledImage> readArtworkTable(const std::string& path);

} // namespace artwork
