// Calls into VQel IPC made from C, where any int converts to an enum type:
// how the terminal's C programs reach the library, with the out-of-range
// numbers that C++ code cannot legally form.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int initFromC(int app, int startReceiver);
int setCallbackFromC(int event);
int sendFromC(int event);

#ifdef __cplusplus
}
#endif
