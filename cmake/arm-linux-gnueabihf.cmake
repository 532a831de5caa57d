# Cross-compiling for 32-bit ARM Linux with hardware floating point (Debian
# armhf, Raspberry Pi OS 32-bit, which older Pis and the Pi Zero 2 run).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake ...
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CROSS_TRIPLET arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
