/*
 * Asks the kernel for an interface's IPv4 address with SIOCGIFADDR on a throwaway datagram socket,
 * and formats it with inet_ntop.
 */
#include "terminal/InterfaceAddress.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace dorovozez {

std::string interfaceIpv4Address(const std::string& interfaceName)
{
    // The name must leave room for the NUL in ifr_name; the zeroed request supplies that NUL after
    // the memcpy.
    if (interfaceName.empty() || interfaceName.size() >= IFNAMSIZ)
        return std::string();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::string();
    ifreq request {};
    request.ifr_addr.sa_family = AF_INET;
    std::memcpy(request.ifr_name, interfaceName.c_str(), interfaceName.size());
    if (::ioctl(fd, SIOCGIFADDR, &request) != 0) {
        ::close(fd);
        return std::string();
    }
    ::close(fd);
    sockaddr_in address {};
    // Copied rather than cast, to read ifr_addr as a sockaddr_in.
    std::memcpy(&address, &request.ifr_addr, sizeof address);
    char text[32] = {};
    if (::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr)
        return std::string();
    return text;
}

} // namespace dorovozez
