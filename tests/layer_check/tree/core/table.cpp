/*
 * Defines the table lookup as the identity: the index comes back unchanged.
 */
#include "core/table.h"

int table_entry(int index) { return index; }
