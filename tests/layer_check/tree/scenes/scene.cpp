/*
 * Runs a scene as one call down into core, ignoring the result.
 */
#include "scenes/scene.h"

#include "core/table.h"

void run_scene() { table_entry(0); }
