// Kept for existing includes: the state file operations live in protected_file.h.
#pragma once

#include "protected_file.h"
