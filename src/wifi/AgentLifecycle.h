// Keeps our ConnMan agent with whichever ConnMan daemon owns "net.connman".
//
// A daemon knows only the agents registered with it: a restarted one (an
// update, a crash) and one that starts after the program have never heard
// of ours, and a daemon that stops first says Release, which withdraws the
// agent object. This owner exports the agent with the controller's
// callbacks, and registers it with every daemon that appears, exporting it
// anew (with the same callbacks) when a Release took it.
#pragma once

#include "wifi/ConnmanAgent.h"

#include <string>

namespace dorovozez {

class AgentLifecycle {
public:
    AgentLifecycle(agent_input_cb input, agent_error_cb error, void* userData);
    ~AgentLifecycle(); // stop()
    AgentLifecycle(const AgentLifecycle&) = delete;
    AgentLifecycle& operator=(const AgentLifecycle&) = delete;

    // Exports the agent and sends RegisterAgent (agent_start); 0 or a
    // negative errno value. Needs the bus.
    int start();

    // Unregisters and withdraws the agent (agent_stop); before the bus
    // closes.
    void stop();

    // ConnMan got an owner on the bus. True when the agent was registered
    // with it now, exported anew first when it had been released.
    bool connmanAppeared();

private:
    int exportAgent();

    agent_input_cb input;
    agent_error_cb error;
    void* userData;
    // The unique bus name of the daemon we last registered with, once we
    // knew it. The RegisterAgent of start() goes to whoever owns the name
    // then, unknown until the first appearance is reported; that daemon is
    // asked again, and one that has us already answers AlreadyExists, which
    // changes nothing.
    std::string registeredWith;
};

} // namespace dorovozez
