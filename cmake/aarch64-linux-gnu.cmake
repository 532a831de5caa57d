# Cross-compiling for 64-bit ARM Linux (Debian arm64, Raspberry Pi OS) with
# Debian's cross compiler (g++-aarch64-linux-gnu), against the arm64 libraries
# installed beside this machine's (multiarch: dpkg --add-architecture arm64).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries are found in /usr/lib/aarch64-linux-gnu, the compiler's multiarch
# folder. FindGLUT asks pkg-config first: the machine's would name its own
# freeglut, the arm64 one's (pkgconf:arm64) names the arm64 freeglut.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config)
