# The cross builds for other Debian architectures, when
# GAME_CROSS_PACKAGES names packages of script/cross (script/test names
# one for each architecture): each package's program under qemu in the
# platforms suite (kit/check/tests/platforms/platforms_cross.cpp), the package read by the
# package tests and made again from two clones, byte for byte, and the cross
# build's message for a library of another architecture. The cross programs
# are not built with the sanitizers, so the sanitizer build leaves them out.
#
# An architecture's names come from its row of kit/ship/cmake/architectures.txt
# (kit/ship/cmake/Architectures.cmake); its build is the preset cross's, in build-<arch>/.
include(Architectures)
set(GAME_CROSS_PACKAGES "" CACHE STRING "The packages of script/cross, read and run under qemu by the tests")

set(cross_rows "")            # the cases that need a package, for harness_test's ROWS
set(cross_packages "")        # architecture|package|qemu|multiarch|machine|log, for kit/check/tests/platforms/cross_packages.h
set(cross_configure_rows "")  # the configure cases of kit/check/tests/CMakeLists.txt
set(debs ${GAME_CROSS_PACKAGES})
if(GAME_SANITIZE)
  set(debs "")
endif()
if(debs)
  include(Machine)
  elf_machine(this_machine ${GLUT_glut_LIBRARY})
endif()
foreach(deb IN LISTS debs)
  if(NOT deb MATCHES "_([a-z0-9]+)\\.deb$")
    message(FATAL_ERROR "GAME_CROSS_PACKAGES: ${deb} is not named as a Debian package (name_version_arch.deb)")
  endif()
  set(arch ${CMAKE_MATCH_1})
  cross_architecture(${arch})
  find_program(QEMU_${arch}_EXECUTABLE ${ARCHITECTURE_QEMU})
  missing_needs(missing "QEMU_${arch}_EXECUTABLE|${ARCHITECTURE_QEMU}|qemu-user-static")
  if(missing)
    message(FATAL_ERROR "Not found for the ${arch} tests: ${missing}.")
  endif()
  # The package comes from the tree under test, or the tests of it fail at once.
  get_filename_component(package_dir ${deb} DIRECTORY)
  get_filename_component(build_dir ${package_dir} DIRECTORY)
  add_test(NAME ${arch}.built_from_this_tree
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/from_this_tree.sh ${PROJECT_SOURCE_DIR}
                   ${package_dir}/source-commit "the ${arch} package in ${package_dir}" "script/cross ${arch}")
  set_tests_properties(${arch}.built_from_this_tree PROPERTIES LABELS platforms FIXTURES_SETUP ${arch}-package)
  list(APPEND cross_rows "*/${arch}=${arch}-package")
  list(APPEND cross_packages
       "${arch}|${deb}|${QEMU_${arch}_EXECUTABLE}|${ARCHITECTURE_MULTIARCH}|${ARCHITECTURE_MACHINE}|${build_dir}/cross.log")
  list(APPEND cross_configure_rows "cross_build_for_${arch}_given_this_machines_freeglut|fails|-DBUILD_TESTING=OFF \"-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/kit/ship/cmake/Cross.cmake\" -DCROSS_ARCHITECTURE=${arch} -DGLUT_glut_LIBRARY=${GLUT_glut_LIBRARY}|Libraries of another architecture than the compiler's (${ARCHITECTURE_MACHINE}) found: ${GLUT_glut_LIBRARY} (${this_machine})")
  add_test(NAME packaging.${arch}_builds_reproducibly
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/reproducible_test.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/reproducible-${arch} deb-${arch})
  set_tests_properties(packaging.${arch}_builds_reproducibly PROPERTIES LABELS package TIMEOUT 300)
endforeach()
setting(CROSS_PACKAGES ${cross_packages})

# The cross toolchain file stops at once, naming the rows, when given no
# architecture or one without a row.
cross_architectures(names)
list(JOIN names " " names)
list(APPEND cross_configure_rows
     "cross_build_naming_no_architecture|fails|-DBUILD_TESTING=OFF \"-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/kit/ship/cmake/Cross.cmake\"|CROSS_ARCHITECTURE is not set: name one of kit/ship/cmake/architectures.txt (${names})"
     "cross_build_for_an_architecture_without_a_row|fails|-DBUILD_TESTING=OFF \"-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/kit/ship/cmake/Cross.cmake\" -DCROSS_ARCHITECTURE=vax|no row for the architecture vax in kit/ship/cmake/architectures.txt: its rows are ${names}")
