// The entry may be included, but not the rest of the logic.
#include "core/table.h"
#include "program/startup.h"
