#pragma once
#include "scenes/scene.h"
