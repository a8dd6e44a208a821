#pragma once

// The engine's one real-time clock lives with the rest of the operating system's door:
// Engine/Core/OS/Clock.h. This name stays for the platform layer and its modules.

#include "Engine/Core/OS/Clock.h"
