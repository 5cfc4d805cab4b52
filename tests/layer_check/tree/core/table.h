/*
 * Declares the lookup that table.cpp defines and scene.cpp calls.
 */
#pragma once
int table_entry(int index);
