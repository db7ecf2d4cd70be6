// The seam between the system and the operating system, one header per concern; this one
// gathers them. Everything above this folder is platform-free; the bodies live in win32/ and
// posix/, in files named after the concern.
#pragma once

#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/memory.h"
#include "platform/pipes.h"
#include "platform/process.h"
#include "platform/ui.h"
