# What every cross build for another Debian architecture shares, included by
# its toolchain file once that has set CROSS_TRIPLET (aarch64-linux-gnu, ...)
# and CMAKE_SYSTEM_PROCESSOR: Debian's cross compiler for the triplet
# (g++-<triplet>), against that architecture's libraries installed beside this
# machine's (multiarch: dpkg --add-architecture).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)

# Libraries are found in /usr/lib/<triplet>, the compiler's multiarch folder.
# FindGLUT asks pkg-config first: the machine's would name its own freeglut,
# the architecture's (pkgconf:<arch>) names that architecture's freeglut.
set(PKG_CONFIG_EXECUTABLE ${CROSS_TRIPLET}-pkg-config)
