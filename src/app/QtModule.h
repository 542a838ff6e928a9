#pragma once

// The Qt front end is a module of its own, loaded by the program only when it must show a
// window or a box, so that the command line never pays for the toolkit.
namespace qtModule {

// The module's file name, as installed in the package's private folder and as built beside the
// program.
inline constexpr const char* fileName = "libtrelvy-qt.so";
// The entry's symbol: int trelvyQtMain(int argc, char** argv), which runs the program as a
// whole and returns its exit status.
inline constexpr const char* entryName = "trelvyQtMain";
using Entry = int (*)(int argc, char** argv);

} // namespace qtModule

extern "C" int trelvyQtMain(int argc, char** argv);
