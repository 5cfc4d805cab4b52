#include "assets/reaches_up.h"
