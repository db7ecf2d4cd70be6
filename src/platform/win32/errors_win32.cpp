/*
 * Passes the calling thread's last-error code straight to and from the system.
 */
#include "platform/win32/windows_api.h"

#include "platform/errors.h"

namespace platform {

uint32_t LastError() { return ::GetLastError(); }
void SetLastError(uint32_t code) { ::SetLastError(code); }

}  // namespace platform
