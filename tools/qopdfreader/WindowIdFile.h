// The file in which the reader publishes its window id for the embedder:
// the id in decimal on the first line.
//
// The file is replaced in one step (written beside it, then renamed), so the
// embedder never reads half an id. When the reader ends it removes the file,
// unless the file names another window by then or is no regular file.
#pragma once

#include <string>

namespace qopdf {

bool writeWindowId(const std::string& path, unsigned long id, std::string& error);
void removeWindowId(const std::string& path, unsigned long id);

} // namespace qopdf
