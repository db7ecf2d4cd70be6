// What tests and tools may replace in the seam; the code under test only ever asks for the
// current one. Each Set… takes nullptr to restore the system's own.
#pragma once

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/pipes.h"

namespace platform {

void SetPipeTransport(PipeTransport* transport);
void SetClock(Clock* clock);
void SetFileSystem(FileSystem* files);

}  // namespace platform
