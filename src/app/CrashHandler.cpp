/*
 * Formats its output with its own string and number writers over write(2), because printf-style
 * calls are not async-signal-safe.
 */
#include "app/CrashHandler.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace dorovozez {
namespace {

// A static buffer keeps the thousand frame pointers off the interrupted thread's stack.
constexpr int maxFrames = 1000;
void* frames[maxFrames];

void writeText(const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0) {
        // Loops over short writes; an error or a zero-length write silently ends the output.
        const ssize_t written = write(STDOUT_FILENO, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void writeNumber(int number)
{
    char digits[16];
    char* end = digits + sizeof digits;
    char* p = end;
    *--p = '\0';
    // Negating in unsigned keeps INT_MIN defined: it becomes 2147483648. Digits fill from the end,
    // so 15 leaves p at "15"; 16 bytes hold a sign, ten digits and the terminator.
    unsigned value
        = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (number < 0)
        *--p = '-';
    writeText(p);
}

void crashHandler(int signalNumber)
{
    writeText("Segmentation fault caught(");
    writeNumber(signalNumber);
    writeText("):");
    const int count = backtrace(frames, maxFrames);
    if (count > 0) {
        writeText("Backtrace:");
        for (int i = 0; i < count; ++i) {
            writeNumber(i);
            writeText(" - ");
            // Writes the frame's symbol text and a newline, without malloc.
            backtrace_symbols_fd(&frames[i], 1, STDOUT_FILENO);
        }
    } else {
        writeText("No backtrace available...");
    }
    sync();
    // _exit skips atexit handlers and stdio buffers, which are not safe to run here.
    _exit(1);
}

} // namespace

void installCrashHandler()
{
    // Loads libgcc's unwinder now, while allocating is still safe.
    backtrace(frames, 1);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = crashHandler;
    // A second stop request while the first is handled must not re-enter.
    sigemptyset(&action.sa_mask);
    for (int signalNumber : { SIGTERM, SIGINT, SIGHUP })
        sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : { SIGTERM, SIGINT, SIGHUP })
        sigaction(signalNumber, &action, nullptr);
}

} // namespace dorovozez
