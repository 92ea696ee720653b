// The runtime directory of the bus: where each receiving program keeps its
// socket, how the sockets are named, and which of them belong to programs
// that no longer exist.
//
// A socket is named "peer-<app>-<pid>". Entries with other names are never
// sent to and never removed, whatever put them there.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace vqelipc {

class PeerDirectory {
public:
    struct Peer {
        std::string path;
        pid_t pid = 0;
    };

    // `path` is the real location, already mapped for the sandbox root.
    explicit PeerDirectory(std::string path);

    const std::string& path() const { return path_; }

    // Creates the directory and its parents (mode 0755) when missing;
    // -ENOTDIR when something else has its name.
    int create() const;

    std::string socketPath(int app, pid_t pid) const;

    // Every socket name in the directory. A missing directory has none.
    int peers(std::vector<Peer>& result) const;

    // Removes the peer's socket when its process is gone. A pid that is in
    // use again keeps the socket: it may be the new process's own.
    bool removeIfStale(const Peer& peer) const;

    // Reads "peer-<app>-<pid>"; false for any other name.
    static bool parseSocketName(const std::string& name, int& app, pid_t& pid);

private:
    std::string path_;
};

} // namespace vqelipc
