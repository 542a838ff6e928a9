#pragma once

#include <string>

// The Qt front end is a module of its own (libtrelvy-qt.so), loaded only when a window or a box
// must be shown, so that the command line never pays for the toolkit.
namespace cli {

// The module's entry, int trelvyQtMain(int argc, char** argv, void* display): it runs the
// program as a whole, windows and boxes included, and returns its exit status. display is the
// program's working connection to the X server, which the module takes over, or null.
using QtEntry = int (*)(int argc, char** argv, void* display);

// Loads the module, from the folder it was installed to for the installed program, else from
// beside the program, and finds its entry; nothing, with the reason in error, when it is missing,
// when it or its folder could have been changed by another user than the one running the
// program or root, or when it cannot be loaded.
QtEntry loadQtModule(std::string& error);

} // namespace cli
