// The fatal report of a failed device call: the call's result named as a device error, and the
// statement that made it, in the reporter's statement form.
#pragma once

[[noreturn]] void zeqDeviceCallFailed(long result, const char* statement, const char* prettyFunction, const char* file,
                                      int line);

#define ZEQ_DEVICE_FAILED(result, statement)                                                                           \
    ::zeqDeviceCallFailed((result), (statement), __PRETTY_FUNCTION__, __FILE__, __LINE__)
