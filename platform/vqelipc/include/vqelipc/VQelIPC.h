/*
 * VQel IPC: the small event bus between the terminal's programs.
 *
 * A program registers once with VQelIPCInit, names the functions to call for
 * the events it cares about, and announces its own events with VQelIPCSend;
 * every other registered program receives them. Events carry no data beyond
 * their number.
 *
 * Each program that receives has one Unix datagram socket in the runtime
 * directory "/run/vqelipc" (placed beneath DOROVOZEZ_ROOT when that is set),
 * named "peer-<app>-<pid>". Sending never blocks: a program whose queue is
 * full misses the event and the sender is told. Sockets left behind by
 * programs that died are removed by the next sender. Only the user that
 * made the directory (and root) can add sockets to it, and only the user
 * that made a socket (and root) can send to it.
 *
 * Callbacks run on the library's own receiver thread, never on the thread
 * that called VQelIPCInit. Every function returns 0 or a negative errno value.
 */
#ifndef VQELIPC_VQELIPC_H
#define VQELIPC_VQELIPC_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Who a program is on the bus. */
typedef enum {
    VQELIPC_APP_MENU = 0, /* menu and window manager */
    VQELIPC_APP_VT = 1, /* ISOBUS virtual terminal application */
    VQELIPC_APP_SETTINGS = 2, /* the settings program */
    VQELIPC_APP_TECU = 3, /* tractor ECU program */
    VQELIPC_APP_PDFREADER = 4, /* manual reader */
    VQELIPC_APP_TOOL = 5, /* vqelipc-send, vqelipc-monitor and scripts */
    VQELIPC_APP_COUNT
} vqelipcapp;

typedef enum {
    VQELIPC_EVENT_CLOSE_WINDOWS = 0, /* close your pop-up windows */
    VQELIPC_EVENT_CLOSE_ALL = 1, /* close every window you show */
    VQELIPC_EVENT_SETTINGS_SHOWN = 2, /* the settings main window came up */
    VQELIPC_EVENT_SETTINGS_HIDDEN = 3, /* the settings main window was hidden */
    VQELIPC_EVENT_COUNT
} vqelipcevent;

typedef void (*vqelipccallback)(vqelipcevent event);

/*
 * Joins the bus as `app`. With startReceiver the program gets its socket and
 * the receiver thread; without, it can only send. Calling it again in the
 * same process with the same app is harmless (a later call with startReceiver
 * starts the receiver if it is not running yet); another app is -EINVAL.
 */
int VQelIPCInit(vqelipcapp app, bool startReceiver);

/*
 * Adds `callback` to the functions called when `event` arrives. Several
 * functions may be registered per event; each is called once, in the order
 * of registration. Registering the same function again for the same event
 * changes nothing. -ENOTCONN before VQelIPCInit.
 */
int VQelIPCSetCallback(vqelipcevent event, void (*callback)(vqelipcevent));

/*
 * Delivers `event` to every other registered program, never to the caller.
 * Without other programs this succeeds. When some program could not take the
 * event (queue full, no permission) the others still get it and the first
 * such error is returned. -ENOTCONN before VQelIPCInit.
 */
int VQelIPCSend(vqelipcevent event);

/*
 * Leaves the bus: stops the receiver thread (waiting for a running callback
 * to return), removes the socket and forgets app and callbacks, so the next
 * VQelIPCInit starts from nothing. Harmless when not registered.
 */
void VQelIPCExit(void);

#ifdef __cplusplus
}
#endif

#endif /* VQELIPC_VQELIPC_H */
