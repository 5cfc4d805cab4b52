// Reaches the scenes' header through a macro, so the include line itself shows no path.
#define SCENE_HEADER "scenes/scene.h"
#include SCENE_HEADER
