/*
 * Declares the scene function that calls_up.cpp in core calls without this header.
 */
#pragma once
void run_scene();
