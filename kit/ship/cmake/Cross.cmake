# Cross-compiling for another Debian architecture, the row of
# kit/ship/cmake/architectures.txt that CROSS_ARCHITECTURE names, with Debian's cross
# compiler for its triplet (g++-<triplet>) against that architecture's
# libraries installed beside this machine's (multiarch: dpkg --add-architecture).
# The preset cross takes the name from the environment:
#   CROSS_ARCHITECTURE=armhf cmake --workflow --preset cross     (script/cross armhf)
#   cmake -DCMAKE_TOOLCHAIN_FILE=kit/ship/cmake/Cross.cmake -DCROSS_ARCHITECTURE=armhf ...
include(${CMAKE_CURRENT_LIST_DIR}/Architectures.cmake)
if(NOT CROSS_ARCHITECTURE)
  cross_architectures(names)
  list(JOIN names " " names)
  message(FATAL_ERROR "CROSS_ARCHITECTURE is not set: name one of kit/ship/cmake/architectures.txt (${names}), "
                      "as script/cross ARCH does.")
endif()
cross_architecture(${CROSS_ARCHITECTURE})
# The checks' test projects configure with this file again: hand them the name.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_ARCHITECTURE)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${ARCHITECTURE_TRIPLET})
set(CMAKE_C_COMPILER ${ARCHITECTURE_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ARCHITECTURE_TRIPLET}-g++)
# Libraries are found in /usr/lib/<multiarch>, the compiler's own folder.
# FindGLUT asks pkg-config first: the machine's would name its own freeglut,
# the architecture's (pkgconf:<arch>) names that architecture's freeglut.
set(PKG_CONFIG_EXECUTABLE ${ARCHITECTURE_TRIPLET}-pkg-config)
