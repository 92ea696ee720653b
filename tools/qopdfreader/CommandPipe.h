// The reader's end of its command pipe.
//
// The pipe is a named pipe that the reader creates when it is missing and
// reads for as long as it runs. Each command is one line: fields separated
// by ':', the line starting with ':' and ending with a newline, for example
// ":open:x:/path/manual_EN.pdf" or ":close::". The third field of "open"
// is a path and may itself hold colons. The reader keeps a writing end open
// itself, so that a writer closing the pipe is not an end of file and the
// pipe stays ready for the next writer.
#pragma once

#include <glibmm/main.h>

#include <functional>
#include <string>

namespace qopdf {

struct ReaderCommand {
    enum Kind { Open, Close, Unknown };
    Kind kind = Unknown;
    std::string name; // the command word as received
    std::string path; // Open: the PDF to show
};

// Splits one line (without its newline) into a command.
ReaderCommand parseReaderCommand(const std::string& line);

class CommandPipe {
public:
    using Handler = std::function<void(const ReaderCommand&)>;

    explicit CommandPipe(const std::string& path);
    ~CommandPipe();
    CommandPipe(const CommandPipe&) = delete;
    CommandPipe& operator=(const CommandPipe&) = delete;

    // Creates the pipe when the name is free (owner only). Fails when the
    // name belongs to something else than a named pipe, or when another
    // reader already serves the pipe.
    bool prepare(std::string& error);

    // Opens the pipe and starts handing complete lines to the handler on
    // the main loop. Writers can reach the reader from then on.
    bool open(Handler handler, std::string& error);

private:
    bool onReadable(Glib::IOCondition condition);
    void takeLines();

    std::string path_;
    int readFd_ = -1;
    int keepFd_ = -1;
    std::string buffer_;
    Handler handler_;
    sigc::connection watch_;
};

} // namespace qopdf
