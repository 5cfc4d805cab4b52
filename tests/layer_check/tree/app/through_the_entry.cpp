// The scenes come with the entry.
#include "program/startup.h"
