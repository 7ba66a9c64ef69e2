# Unity builds: a target's sources are compiled a few at a time through one
# generated file that includes them, so the headers, templates and inline code
# they share are compiled (and instrumented, in the sanitized build) once per
# batch instead of once per file. A sanitized test file costs ~30 s alone; four
# of them together cost about as much as one and a half.
#
# CMake's own unity files include sources by absolute path, which differs from
# clone to clone and so defeats the compiler cache; these include them by a
# path relative to the build folder, the same in every clone.
#
# Two files of one target that define the same file-local name (in an
# anonymous namespace, or static) would clash in one batch: such files go to
# different batches. The names are read from each file's declarations at the
# start of a line, which is how the formatted code writes them.
#
# On in the sanitized test build (the debug preset); off with
# -DORVANTO_UNITY_BUILD=OFF, e.g. to check that every file includes what it
# uses.
option(ORVANTO_UNITY_BUILD "Compile each target's sources a few at a time" OFF)
set(ORVANTO_UNITY_BATCH_SIZE 8 CACHE STRING "Sources in one unity batch")
# Test files share a heavy fixture: most of a batch's time is that fixture's
# code, so larger batches of them cost little more than small ones.
set(ORVANTO_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Test sources in one unity batch")

# The names a source declares at the start of a line (functions, variables,
# types, aliases): enough to keep two files that define the same one apart.
# Names brought in by a using-declaration go to `used`: two files may both
# bring in one name, but not one define what the other brings in. A name in
# capitals is a macro's invocation, not a definition.
function(_orvanto_unity_names file out used_out)
  file(STRINGS ${file} lines REGEX "^[A-Za-z_]")
  set(names "")
  set(used "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(namespace|using namespace|TEST|TYPED_TEST|INSTANTIATE|template|extern|return|public|private|protected|Q_)")
      continue()
    endif()
    if(line MATCHES "^(struct|class|enum class|enum|union) +([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^using +([A-Za-z_][A-Za-z0-9_]*) *=")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^using +[A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*) *;")
      # A using-declaration brings the name into the file's scope too.
      list(APPEND used ${CMAKE_MATCH_1})
    elseif(line MATCHES "^([^=({]*[^:=({A-Za-z0-9_])?([A-Za-z_][A-Za-z0-9_]*) *[=({]")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^([^=({;]*[^:=({;A-Za-z0-9_])?([A-Za-z_][A-Za-z0-9_]*) *;")
      # A variable defined without an initializer ("const Theme kTheme;").
      list(APPEND names ${CMAKE_MATCH_2})
    endif()
  endforeach()
  list(FILTER names EXCLUDE REGEX "^[A-Z][A-Z0-9_]*$")
  list(REMOVE_DUPLICATES names)
  list(REMOVE_DUPLICATES used)
  set(${out} "${names}" PARENT_SCOPE)
  set(${used_out} "${used}" PARENT_SCOPE)
endfunction()

# Replaces a target's eligible sources by unity batches.
function(orvanto_unity_build target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(eligible "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "^\\$<")
      continue()
    endif()
    if(IS_ABSOLUTE "${src}")
      set(path "${src}")
    else()
      set(path "${source_dir}/${src}")
    endif()
    if(path MATCHES "^${CMAKE_BINARY_DIR}/")
      continue()
    endif()
    # A file with options of its own, or whose moc output it includes itself,
    # is compiled alone.
    get_source_file_property(options "${path}" DIRECTORY ${source_dir} COMPILE_OPTIONS)
    get_source_file_property(definitions "${path}" DIRECTORY ${source_dir} COMPILE_DEFINITIONS)
    if(options OR definitions)
      continue()
    endif()
    file(STRINGS "${path}" own_moc REGEX "#include \".*\\.moc\"")
    if(own_moc)
      continue()
    endif()
    list(APPEND eligible "${path}")
  endforeach()
  # A file shared by several sets of tests is listed once per set.
  list(REMOVE_DUPLICATES eligible)
  list(LENGTH eligible count)
  get_target_property(automoc ${target} AUTOMOC)
  # One file alone gains nothing from a batch, unless the target's moc output
  # can join it.
  if(count EQUAL 0 OR (count EQUAL 1 AND NOT automoc))
    return()
  endif()

  # Greedy batches: each file joins the first batch with room and no name in
  # common, in a fixed order so that the batches are the same at every run.
  set(batches 0)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if("GTest::gtest" IN_LIST libraries)
    set(batch_size ${ORVANTO_TEST_UNITY_BATCH_SIZE})
  else()
    set(batch_size ${ORVANTO_UNITY_BATCH_SIZE})
  endif()
  set(batch_0_files "")
  set(batch_0_names "")
  set(batch_0_used "")
  foreach(path IN LISTS eligible)
    _orvanto_unity_names("${path}" names used)
    set(placed -1)
    foreach(b RANGE ${batches})
      list(LENGTH batch_${b}_files size)
      if(size GREATER_EQUAL batch_size)
        continue()
      endif()
      set(clash FALSE)
      foreach(name IN LISTS names)
        if(name IN_LIST batch_${b}_names OR name IN_LIST batch_${b}_used)
          set(clash TRUE)
          break()
        endif()
      endforeach()
      if(NOT clash)
        foreach(name IN LISTS used)
          if(name IN_LIST batch_${b}_names)
            set(clash TRUE)
            break()
          endif()
        endforeach()
      endif()
      if(NOT clash)
        set(placed ${b})
        break()
      endif()
    endforeach()
    if(placed EQUAL -1)
      math(EXPR batches "${batches} + 1")
      set(placed ${batches})
      set(batch_${placed}_files "")
      set(batch_${placed}_names "")
      set(batch_${placed}_used "")
    endif()
    list(APPEND batch_${placed}_files "${path}")
    list(APPEND batch_${placed}_names ${names})
    list(APPEND batch_${placed}_used ${used})
  endforeach()

  set(unity_dir ${binary_dir}/${target}_unity)
  set(unity_sources "")
  # The moc output of the target's headers joins the first batch instead of
  # being a compilation of its own (one per target, each parsing Qt again).
  set(mocs "")
  if(automoc)
    set(mocs ${binary_dir}/${target}_autogen/mocs_compilation.cpp)
  endif()
  foreach(b RANGE ${batches})
    list(LENGTH batch_${b}_files size)
    if(size LESS 2 AND NOT mocs)
      continue()
    endif()
    set(content "// Generated: compiles these sources as one.\n")
    foreach(path IN LISTS batch_${b}_files)
      file(RELATIVE_PATH rel ${unity_dir} "${path}")
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    if(mocs)
      file(RELATIVE_PATH rel ${unity_dir} "${mocs}")
      string(APPEND content "#include \"${rel}\"\n")
      set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON
                                  GENERATED ON)
      set(mocs "")
    endif()
    set(unity_file ${unity_dir}/unity_${b}.cpp)
    file(CONFIGURE OUTPUT ${unity_file} CONTENT "${content}" @ONLY)
    list(APPEND unity_sources ${unity_file})
    # Still listed (for moc and the IDE), no longer compiled on their own.
    set_source_files_properties(${batch_${b}_files} DIRECTORY ${source_dir}
                                PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  if(unity_sources)
    target_sources(${target} PRIVATE ${unity_sources})
    # GCC takes an included file's file-local types for a header's, and warns
    # when a coroutine frame holds one; in one batch that is expected.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      set_source_files_properties(${unity_sources} TARGET_DIRECTORY ${target}
                                  PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Called once every target exists: every compiled target that takes the
# project's compile policy.
function(orvanto_unity_builds)
  if(NOT ORVANTO_UNITY_BUILD)
    return()
  endif()
  _orvanto_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR NOT "orvanto_policy" IN_LIST libraries)
      continue()
    endif()
    orvanto_unity_build(${target})
  endforeach()
endfunction()
