// The IPv4 address of a network interface, as the kernel has it set.
// No GUI here.
#pragma once

#include <string>

namespace dorovozez {

// The address in dotted form ("192.168.1.5"); empty when the interface does
// not exist, has no IPv4 address, or the kernel cannot be asked.
std::string interfaceIpv4Address(const std::string& interfaceName);

} // namespace dorovozez
