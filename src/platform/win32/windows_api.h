// <windows.h> for the win32 bodies, in one place. The seam's own names are chosen so that none
// of them is renamed by its A/W macros.
#pragma once

#include <windows.h>
