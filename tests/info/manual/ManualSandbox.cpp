/*
 * Builds and tears down a fake system tree for the manual tab's tests: the constructor creates the
 * directories the tab reads, and the setters write the locale file and manual files into them.
 * installReader routes each reader launch through a shell wrapper that appends its process id to
 * reader-pids and its output to reader.log, so readerPids, readerLog and endReaders read those two
 * files afterwards. The destructor calls endReaders, so readers started during a test are ended
 * and reaped when the sandbox goes. The free functions read /proc to tell running processes from
 * zombies.
 */
#include "ManualSandbox.h"

#include <glib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#ifndef QOPDFREADER_BIN
#error "QOPDFREADER_BIN must name the reader program"
#endif
#ifndef SAMPLE_MANUALS_SCRIPT
#error "SAMPLE_MANUALS_SCRIPT must name the sample manual script"
#endif

namespace manual_test {
namespace {

bool onPath(const char* program)
{
    gchar* found = g_find_program_in_path(program);
    g_free(found);
    return found != nullptr;
}

// Wraps the text in single quotes for the shell, turning each embedded quote into '\'' (close,
// escaped quote, reopen); for example it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

} // namespace

ManualSandbox::ManualSandbox()
{
    makeDirectory("/tmp");
    makeDirectory("/var/lib/qelmenu/vrm_wm_config/XID");
    makeDirectory("/var/lib/dorovozez-manual-metapackage");
}

ManualSandbox::~ManualSandbox() { endReaders(); }

void ManualSandbox::setSystemLanguage(const std::string& firstLine) const
{
    // The second line is always the same, whatever first line is given.
    writeFile("/etc/default/locale", firstLine + "\nLANGUAGE=\"en_GB:en\"\n");
}

void ManualSandbox::addManualFile(const std::string& fileName) const
{
    writeFile("/var/lib/dorovozez-manual-metapackage/" + fileName, "%PDF-1.4 placeholder\n");
}

bool ManualSandbox::addSampleManuals(const std::vector<std::string>& codes, std::string& why) const
{
    if (!onPath("python3") || !onPath("rsvg-convert")) {
        why = "python3 and rsvg-convert (librsvg2-bin) are needed for the sample manuals";
        return false;
    }
    // The argument vector is python3, the script, the sandbox root, then one entry per code, ended
    // by the null pointer that g_spawn_sync requires.
    std::vector<const char*> argv = { "python3", SAMPLE_MANUALS_SCRIPT, root().c_str() };
    for (const std::string& code : codes)
        argv.push_back(code.c_str());
    argv.push_back(nullptr);
    gchar* errors = nullptr;
    gint status = 0;
    const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
        nullptr, nullptr, &errors, &status, nullptr);
    // Standard output goes to /dev/null, and the script's standard error becomes the reason, even
    // when the run succeeds.
    why = errors != nullptr ? errors : "";
    g_free(errors);
    // Success needs both a started process and a wait status that g_spawn_check_wait_status
    // accepts as a normal zero exit.
    return ran && g_spawn_check_wait_status(status, nullptr);
}

void ManualSandbox::installReader() const
{
    // The wrapper records its own shell pid ($$) before exec, and exec keeps that pid, so each
    // recorded id is the reader process itself.
    addScriptCommand("qopdfreader",
        "echo $$ >> " + quoted(root() + "/reader-pids") + "\n" + "exec " + quoted(QOPDFREADER_BIN)
            + " \"$@\" >> " + quoted(root() + "/reader.log") + " 2>&1");
}

std::vector<pid_t> ManualSandbox::readerPids() const
{
    std::vector<pid_t> pids;
    std::ifstream in(root() + "/reader-pids");
    // Reads whitespace-separated ids until the first non-number; a missing file gives an empty
    // list.
    for (pid_t pid = 0; in >> pid;)
        pids.push_back(pid);
    return pids;
}

std::string ManualSandbox::readerLog() const
{
    std::ifstream in(root() + "/reader.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ManualSandbox::endReaders() const
{
    for (pid_t pid : readerPids()) {
        if (!processAlive(pid)) {
            // Ended already; reap it if it was ours.
            waitpid(pid, nullptr, WNOHANG);
            continue;
        }
        // Polls every 10 ms for up to 3 seconds; the non-blocking waitpid reaps the reader as soon
        // as it ends when it is our child, and simply fails for a process that is not.
        kill(pid, SIGTERM);
        const gint64 deadline = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
        while (processAlive(pid) && g_get_monotonic_time() < deadline) {
            waitpid(pid, nullptr, WNOHANG);
            g_usleep(10000);
        }
        if (processAlive(pid)) {
            // Still running after the grace period, so it is killed, and the blocking waitpid then
            // collects it.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        waitpid(pid, nullptr, WNOHANG);
    }
}

bool processAlive(pid_t pid)
{
    // A zombie has ended, even though kill() still finds it.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The command name in parentheses may itself contain ')', so the last one is searched for; the
    // state letter sits two characters after it, past a space.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

std::vector<pid_t> newZombies(const std::vector<pid_t>& before)
{
    std::vector<pid_t> added;
    for (pid_t pid : zombieChildren()) {
        if (std::find(before.begin(), before.end(), pid) == before.end())
            added.push_back(pid);
    }
    return added;
}

std::vector<pid_t> zombieChildren()
{
    std::vector<pid_t> zombies;
    GDir* proc = g_dir_open("/proc", 0, nullptr);
    if (proc == nullptr)
        return zombies;
    // Only the numeric entries of /proc are processes; others such as self or meminfo are skipped.
    while (const gchar* name = g_dir_read_name(proc)) {
        if (!g_ascii_isdigit(name[0]))
            continue;
        std::ifstream stat(std::string("/proc/") + name + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        // Only zombies whose parent is this test process count, because only those are ours to
        // reap.
        if (state == 'Z' && parent == getpid())
            zombies.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    g_dir_close(proc);
    return zombies;
}

} // namespace manual_test
