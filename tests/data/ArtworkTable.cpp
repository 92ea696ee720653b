/*
 * Reads the tab-separated artwork table line by line into TabledImage rows, and prints a row as
 * "path (WxH)" for test traces.
 */
#include "data/ArtworkTable.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace artwork {

std::ostream& operator<<(std::ostream& out, const TabledImage& image)
{
    return out << image.terminalPath << " (" << image.width << "x" << image.height << ")";
}

std::vector<TabledImage> readArtworkTable(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<TabledImage> table;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // Skipped lines are still counted, so error messages give the file's own line number.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string width, height;
        TabledImage image;
        // A line needs three tab-separated fields; anything after a third tab is ignored.
        if (!std::getline(fields, image.terminalPath, '\t') || !std::getline(fields, width, '\t')
            || !std::getline(fields, height, '\t'))
            throw std::runtime_error(
                path + ":" + std::to_string(lineNumber) + ": expected path, width, height");
        // stoi takes leading digits, so "12px" reads as 12; only a field with no number or one
        // beyond int range throws and becomes "bad size".
        try {
            image.width = std::stoi(width);
            image.height = std::stoi(height);
        } catch (const std::exception&) {
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": bad size");
        }
        table.push_back(image);
    }
    return table;
}

} // namespace artwork
