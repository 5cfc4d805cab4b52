#include <scenes/scene.h>
