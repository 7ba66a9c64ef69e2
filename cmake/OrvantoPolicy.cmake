# One interface target carries the compile policy of every target in the tree.
add_library(orvanto_policy INTERFACE)
target_compile_features(orvanto_policy INTERFACE cxx_std_20)
# GCC 12, optimising (-O1 with the sanitizers, -O3 in Release), warns that a
# std::optional moved while empty "may be used uninitialized" (a known false
# positive of its middle end, GCC bug 80635) wherever the held type's move is
# inlined, which records are. Its certain counterpart, -Wuninitialized, stays.
target_compile_options(orvanto_policy INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-fcoroutines -Wno-maybe-uninitialized>)
target_compile_definitions(orvanto_policy INTERFACE
  QT_NO_KEYWORDS
  QT_NO_CAST_FROM_BYTEARRAY
  QT_STRICT_ITERATORS)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_definitions(orvanto_policy INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# lld links the large test executables several times faster than the default
# linker; without it the default one is used.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" ORVANTO_HAVE_LLD)
if(ORVANTO_HAVE_LLD)
  target_link_options(orvanto_policy INTERFACE -fuse-ld=lld)
endif()

# Static libraries only name their objects (thin archives): whole copies of
# every object would add gigabytes to a build tree that links each of them once.
set(CMAKE_C_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_C_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")

# The debug build, which runs the tests, is built with AddressSanitizer and
# UndefinedBehaviorSanitizer; -O1 keeps the instrumented suite fast enough for CI.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(_orvanto_sanitize_default ON)
else()
  set(_orvanto_sanitize_default OFF)
endif()
option(ORVANTO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer"
       ${_orvanto_sanitize_default})
if(ORVANTO_SANITIZE)
  set(_orvanto_san -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  target_compile_options(orvanto_policy INTERFACE ${_orvanto_san} -O1)
  target_link_options(orvanto_policy INTERFACE ${_orvanto_san})
endif()
