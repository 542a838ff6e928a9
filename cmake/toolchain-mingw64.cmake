# Cross-building for 64-bit Windows with MinGW-w64. The posix thread model, because GoogleTest
# needs std::thread and std::mutex; everything linked statically, so that the programs need only
# the system's DLLs and run from any folder (and under Wine) as they are.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRELVY_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRELVY_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRELVY_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TRELVY_MINGW_TRIPLET}-windres)

# Libraries and headers of the target only; programs (code generators) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TRELVY_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked statically. The stack protector is set with the rest of the hardening in
# the root CMakeLists.txt, so that a build folder made before it gets it too.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# What runs the cross-built programs here (tests, the test list of GoogleTest): Wine.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
