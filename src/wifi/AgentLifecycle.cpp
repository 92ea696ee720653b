/*
 * Keeps the ConnMan agent exported and registered across daemon restarts, remembering the bus name
 * of the daemon that last got it.
 */
#include "wifi/AgentLifecycle.h"

#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanManager.h"
#include "wifi/ConnmanNames.h"

namespace dorovozez {

AgentLifecycle::AgentLifecycle(agent_input_cb inputCb, agent_error_cb errorCb, void* data)
    : input(inputCb)
    , error(errorCb)
    , userData(data)
{
}

AgentLifecycle::~AgentLifecycle() { stop(); }

int AgentLifecycle::start() { return exportAgent(); }

void AgentLifecycle::stop()
{
    agent_stop();
    registeredWith.clear();
}

int AgentLifecycle::exportAgent()
{
    const int result = agent_start();
    if (result < 0)
        return result;
    // Callbacks are installed only after agent_start succeeded.
    agent_set_input_cb(input, userData);
    agent_set_error_cb(error, userData);
    return 0;
}

bool AgentLifecycle::connmanAppeared()
{
    const char* owner = connman_bus_owner();
    // No owner, or the daemon already registered with, means nothing to do, so repeated reports
    // register once.
    if (owner == nullptr || registeredWith == owner)
        return false;
    registeredWith = owner;
    if (!agent_is_started())
        return exportAgent() == 0; // agent_start registers it
    return manager_register_agent(connman::AgentPath) == 0;
}

} // namespace dorovozez
