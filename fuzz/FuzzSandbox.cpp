/*
 * Creates a fresh temporary directory as a sandbox root, exports it as DOROVOZEZ_ROOT (and HOME
 * when one is given), and maps terminal paths into it through path() for writing, reading and
 * removing files. The destructor deletes the whole tree, and require aborts the process with a
 * message when a check fails.
 */
#include "FuzzSandbox.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fuzzing {

namespace {

// Prefers /dev/shm when it is a writable directory, then TMPDIR, then /tmp.
std::string temporaryBase()
{
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr ? tmp : "/tmp";
}

} // namespace

void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", what);
    std::abort();
}

FuzzSandbox::FuzzSandbox(const char* home)
{
    // mkdtemp rewrites the trailing XXXXXX in place, so pattern then names the created directory.
    std::string pattern = temporaryBase() + "/dorovozez-fuzz-XXXXXX";
    require(::mkdtemp(pattern.data()) != nullptr, "cannot create the sandbox directory");
    root_ = pattern;
    ::setenv("DOROVOZEZ_ROOT", root_.c_str(), 1);
    if (home != nullptr)
        ::setenv("HOME", home, 1);
}

FuzzSandbox::~FuzzSandbox()
{
    std::error_code ignored;
    // Errors are ignored so cleanup cannot throw from the destructor.
    std::filesystem::remove_all(root_, ignored);
}

void FuzzSandbox::writeFile(const std::string& terminalPath, const std::string& content) const
{
    const std::filesystem::path real = path(terminalPath);
    std::error_code error;
    // A failure here is only checked after the write, together with the stream state.
    std::filesystem::create_directories(real.parent_path(), error);
    std::ofstream out(real, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    require(!error && out.good(), "cannot write a file into the sandbox");
}

void FuzzSandbox::remove(const std::string& terminalPath) const
{
    std::error_code ignored;
    std::filesystem::remove_all(path(terminalPath), ignored);
}

std::string FuzzSandbox::readFile(const std::string& terminalPath) const
{
    std::ifstream in(path(terminalPath), std::ios::binary);
    // An unopenable file yields an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace fuzzing
