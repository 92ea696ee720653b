/*
 * Hands plain ints to the VQel IPC entry points, converted to their enum types in C, registering a
 * callback that does nothing.
 */
#include "CallersInC.h"

#include <vqelipc/VQelIPC.h>

static void ignoreEvent(vqelipcevent event) { (void)event; }

int initFromC(int app, int startReceiver)
{
    /* Any nonzero startReceiver means true. */
    return VQelIPCInit((vqelipcapp)app, startReceiver != 0);
}

int setCallbackFromC(int event) { return VQelIPCSetCallback((vqelipcevent)event, ignoreEvent); }

int sendFromC(int event) { return VQelIPCSend((vqelipcevent)event); }
