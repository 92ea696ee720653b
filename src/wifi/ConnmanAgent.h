// Our ConnMan agent: the object "/net/connman/agent/connmanui" through which
// ConnMan asks for the credentials of a network being connected and reports
// connect errors.
//
// Exported on the system bus and registered with ConnMan's manager. Requests
// are handed to the WiFi controller through callbacks and answered later
// with the agent_reply_* and agent_error_* functions; at most one request is
// pending. Only the current owner of "net.connman" may call the agent: any
// other caller gets "org.freedesktop.DBus.Error.AccessDenied", so no other
// local program can ask it for a passphrase.
//
// One process-wide record; results are 0 or a negative errno value.
#pragma once

namespace dorovozez {

using agent_error_cb = void (*)(const char* service, const char* error, void* userData);
using agent_browser_cb = void (*)(const char* service, const char* url, void* userData);
// Which credentials ConnMan wants; the previous passphrase and WPS pin are
// null when ConnMan sent none.
using agent_input_cb = void (*)(const char* service, bool name, bool identity, bool passphrase,
    const char* previousPassphrase, bool wps, const char* previousWpsPin, bool username,
    void* userData);
using agent_cancel_cb = void (*)(void* userData);

// Needs the bus (-EINVAL otherwise); 0 when already started. Exports the
// agent and sends RegisterAgent.
int agent_start();
// Sends UnregisterAgent, withdraws the object, drops a pending request.
void agent_stop();

// -EINVAL before agent_start.
int agent_set_error_cb(agent_error_cb cb, void* userData);
int agent_set_browser_cb(agent_browser_cb cb, void* userData);
int agent_set_input_cb(agent_input_cb cb, void* userData);
int agent_set_cancel_cb(agent_cancel_cb cb, void* userData);

// Answers to the pending request; each does nothing (0) when none is
// pending and drops it after sending.
// "Name" and "Passphrase" when given; otherwise, with `wps`, "WPS" (the pin
// or ""). -EINVAL when name, passphrase and wps are all missing.
int agent_reply_input(const char* name, const char* passphrase, bool wps, const char* wpsPin);
// "Identity" and "Passphrase"; -EINVAL when either is missing.
int agent_reply_identity(const char* identity, const char* passphrase);
// "Username" and "Password"; -EINVAL when both are missing.
int agent_reply_login(const char* username, const char* password);
int agent_error_retry();
int agent_error_canceled();
int agent_error_launch_browser();

// True while a request waits for its answer.
bool agent_has_pending_request();

// True from agent_start until agent_stop or ConnMan's Release.
bool agent_is_started();

} // namespace dorovozez
