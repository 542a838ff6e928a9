#pragma once

// The Qt front end is a module of its own, loaded by the program only when it must show a
// window or a box, so that the command line never pays for the toolkit.
// The module's one entry: runs the program as a whole (windows, boxes, a switch with a display)
// and returns its exit status. display is the program's working connection to the X server,
// which the module takes over, or null when the program found none.
extern "C" int trelvyQtMain(int argc, char** argv, void* display);
