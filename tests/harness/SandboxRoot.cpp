/*
 * Creates a temporary root and a stub command directory, and redirects DOROVOZEZ_ROOT and PATH to
 * them until destruction. File helpers map terminal paths by prefixing the root. Stub scripts
 * append their arguments to a log under .stub-log, which stubCalls reads back. installData and
 * installTerminalFiles copy or link the build's data into the root.
 */
#include "harness/SandboxRoot.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#if !defined(DOROVOZEZ_STAGED_DATA) || !defined(DOROVOZEZ_TERMINAL_FILES)
#error "DOROVOZEZ_STAGED_DATA and DOROVOZEZ_TERMINAL_FILES must name the data directories"
#endif

namespace testing_harness {
namespace {

void removeTree(const std::string& path)
{
    GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
    if (dir != nullptr) {
        while (const gchar* name = g_dir_read_name(dir)) {
            const std::string child = path + "/" + name;
            // A symlinked directory is unlinked rather than entered, so removing the sandbox never
            // deletes the staged data that installData links to.
            if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR)
                && !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK))
                removeTree(child);
            else
                g_unlink(child.c_str());
        }
        g_dir_close(dir);
    }
    g_rmdir(path.c_str());
}

std::string shellQuote(const std::string& text)
{
    // Wraps the text in single quotes and turns each embedded quote into '\'': it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (char c : text)
        quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

SandboxRoot::SandboxRoot()
{
    gchar* dir = g_dir_make_tmp("dorovozez-test-XXXXXX", nullptr);
    if (dir == nullptr)
        throw std::runtime_error("cannot create a temporary sandbox root");
    root_ = dir;
    g_free(dir);
    binDir_ = root_ + "/.stub-bin";
    g_mkdir_with_parents((root_ + "/.stub-log").c_str(), 0755);
    g_mkdir_with_parents(binDir_.c_str(), 0755);

    const char* oldRoot = std::getenv("DOROVOZEZ_ROOT");
    hadRoot_ = oldRoot != nullptr;
    if (hadRoot_)
        savedRoot_ = oldRoot;
    const char* oldPath = std::getenv("PATH");
    // When PATH was unset, "/usr/bin:/bin" is used and is what the destructor restores.
    savedPath_ = oldPath ? oldPath : "/usr/bin:/bin";
    setenv("DOROVOZEZ_ROOT", root_.c_str(), 1);
    setenv("PATH", (binDir_ + ":" + savedPath_).c_str(), 1);
}

SandboxRoot::~SandboxRoot()
{
    setenv("PATH", savedPath_.c_str(), 1);
    if (hadRoot_)
        setenv("DOROVOZEZ_ROOT", savedRoot_.c_str(), 1);
    else
        unsetenv("DOROVOZEZ_ROOT");
    removeTree(root_);
}

std::string SandboxRoot::path(const std::string& terminalPath) const
{
    // Plain concatenation, so the terminal path must begin with '/'.
    return root_ + terminalPath;
}

void SandboxRoot::makeDirectory(const std::string& terminalPath) const
{
    g_mkdir_with_parents(path(terminalPath).c_str(), 0755);
}

void SandboxRoot::writeFile(const std::string& terminalPath, const std::string& content) const
{
    const std::string real = path(terminalPath);
    gchar* parent = g_path_get_dirname(real.c_str());
    g_mkdir_with_parents(parent, 0755);
    g_free(parent);
    std::ofstream out(real, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + real);
}

std::string SandboxRoot::readFile(const std::string& terminalPath) const
{
    // A missing file yields an empty string.
    std::ifstream in(path(terminalPath), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SandboxRoot::exists(const std::string& terminalPath) const
{
    return g_file_test(path(terminalPath).c_str(), G_FILE_TEST_EXISTS);
}

void SandboxRoot::addScriptCommand(const std::string& name, const std::string& script) const
{
    const std::string file = binDir_ + "/" + name;
    std::ofstream out(file, std::ios::trunc);
    out << "#!/bin/sh\n"
        << "printf '%s\\n' \"$*\" >> " << shellQuote(root_ + "/.stub-log/" + name) << "\n"
        << script << "\n";
    out.close();
    g_chmod(file.c_str(), 0755);
}

void SandboxRoot::addStubCommand(
    const std::string& name, const std::string& output, int status) const
{
    std::string script;
    if (!output.empty())
        script += "printf '%s' " + shellQuote(output) + "\n";
    script += "exit " + std::to_string(status);
    addScriptCommand(name, script);
}

std::vector<std::string> SandboxRoot::stubCalls(const std::string& name) const
{
    std::vector<std::string> calls;
    // A stub that was never called has no log file, and the result is an empty vector.
    std::ifstream in(root_ + "/.stub-log/" + name);
    for (std::string line; std::getline(in, line);)
        calls.push_back(line);
    return calls;
}

namespace {

void copyTree(const std::string& from, const std::string& to)
{
    g_mkdir_with_parents(to.c_str(), 0755);
    GDir* dir = g_dir_open(from.c_str(), 0, nullptr);
    if (dir == nullptr)
        throw std::runtime_error("cannot read " + from);
    while (const gchar* name = g_dir_read_name(dir)) {
        const std::string source = from + "/" + name;
        const std::string target = to + "/" + name;
        // The directory test follows symlinks, so a linked directory is copied as real files.
        if (g_file_test(source.c_str(), G_FILE_TEST_IS_DIR)) {
            copyTree(source, target);
        } else {
            gchar* content = nullptr;
            gsize length = 0;
            if (!g_file_get_contents(source.c_str(), &content, &length, nullptr)
                || !g_file_set_contents(
                    target.c_str(), content, static_cast<gssize>(length), nullptr)) {
                // The buffer and directory are released before throwing.
                g_free(content);
                g_dir_close(dir);
                throw std::runtime_error("cannot copy " + source);
            }
            g_free(content);
        }
    }
    g_dir_close(dir);
}

} // namespace

void SandboxRoot::installTerminalFiles() const
{
    copyTree(DOROVOZEZ_TERMINAL_FILES, root_);
    // A terminal in service: its settings file is the factory one.
    const std::string factory = readFile("/home/root/vtconfig_default");
    const char* home = std::getenv("HOME");
    const std::string homeDir = home ? home : "/home/root";
    // HOME is treated as a terminal path, so both files land under the sandbox root.
    writeFile(homeDir + "/vtconfig_default", factory);
    writeFile(homeDir + "/.vqel/vt.config", factory);
}

void SandboxRoot::installData() const
{
    // Images are only read: link them. Text files may be rewritten by the
    // program (the unit profile), so each sandbox gets its own copies.
    const std::string staged = DOROVOZEZ_STAGED_DATA;
    makeDirectory("/usr/share/dorovozez");
    const std::pair<std::string, std::string> links[] = {
        { staged + "/dorovozez/pixmaps", "/usr/share/dorovozez/pixmaps" },
        { staged + "/dorovozez/notebook_providepixmap.xpm",
            "/usr/share/dorovozez/notebook_providepixmap.xpm" },
        { staged + "/zozevi", "/usr/share/zozevi" },
    };
    for (const auto& link : links) {
        // symlink fails when the link already exists, so a second call on the same sandbox throws.
        if (symlink(link.first.c_str(), path(link.second).c_str()) != 0)
            throw std::runtime_error("cannot link " + link.first + " into the sandbox");
    }
    copyTree(staged + "/dorovozez/files", path("/usr/share/dorovozez/files"));
}

} // namespace testing_harness
