file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
endfunction()
run(${CMAKE_COMMAND} --install ${VORN_BUILD_DIR} --prefix ${prefix})

# Nothing of ours at the top of include/ where it could shadow the system's.
foreach(dir GL Cg d3d9.h d3d8.h d3dx9.h d3dx8.h)
  if(EXISTS ${prefix}/include/${dir})
    message(FATAL_ERROR "include/${dir} installed at the prefix's top level")
  endif()
endforeach()
foreach(header Cg/cg.h Cg/cgGL.h GL/glpng.h)
  if(NOT EXISTS ${prefix}/include/Vorn/platform/${header})
    message(FATAL_ERROR "include/Vorn/platform/${header} not installed")
  endif()
endforeach()

# The installed demo's folder holds what it reads, and nothing else.
set(demo ${prefix}/share/vorn/demo)
if(EXISTS ${demo})
  file(GLOB_RECURSE installed RELATIVE ${demo} ${demo}/*)
  file(GLOB_RECURSE wanted RELATIVE ${SOURCE_DIR}/examples/demo/data ${SOURCE_DIR}/examples/demo/data/*)
  list(FILTER wanted EXCLUDE REGEX "(^|/)\\.keep$|^tools(/|$)")
  list(SORT installed)
  list(SORT wanted)
  if(EXISTS ${demo}/tools OR NOT installed STREQUAL wanted)
    message(FATAL_ERROR "share/vorn/demo holds [${installed}], the demo reads [${wanted}]")
  endif()
endif()
set(flags "")
if(SANITIZE)
  # A sanitized library needs a sanitized program around it.
  set(flags "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined")
endif()
if(TOOLCHAIN)
  # Cross-built: the consumer with the same toolchain.
  list(APPEND flags -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DVORN_WINDOWS_DEPS=${WINDOWS_DEPS})
endif()
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/consumer -DCMAKE_PREFIX_PATH=${prefix} ${flags})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)

# Programs run as a user runs them: under Wine with only the prefix's DLLs,
# the third-party ones and the compiler's runtime on the path, never the
# build tree's; from a folder of their own.
set(launcher "")
set(suffix "")
if(TOOLCHAIN)
  # A script of its own: the path's semicolons would split a CMake list.
  string(REPLACE "/" "\\" bin "Z:${prefix}/bin")
  set(launcher ${WORK_DIR}/run-installed.sh)
  file(WRITE ${launcher} "#!/bin/sh
export WINEPREFIX='${WINEPREFIX}' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
export WINEPATH='${bin};${RUNTIME_WINEPATH}'
exec '${WINE}' \"$@\"
")
  file(CHMOD ${launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(suffix .exe)
endif()
set(elsewhere ${WORK_DIR}/elsewhere)
file(MAKE_DIRECTORY ${elsewhere})
function(run_here)
  execute_process(COMMAND ${launcher} ${ARGN} WORKING_DIRECTORY ${elsewhere}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  message(STATUS "${out}")
  set(out "${out}" PARENT_SCOPE)
endfunction()
run_here(${WORK_DIR}/consumer/consumer${suffix} OpenGL Direct3D9 Direct3D8)
# The installed demo, with no arguments: its installed data, and no pictures.
run_here(${prefix}/bin/vorn_demo${suffix})
set(data ${prefix}/share/vorn/demo)
if(TOOLCHAIN)
  string(REPLACE "/" "\\" data "Z:${data}")
endif()
string(FIND "${out}" "data from ${data}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed demo did not read ${data}:\n${out}")
endif()
file(GLOB left RELATIVE ${elsewhere} ${elsewhere}/*)
if(left)
  message(FATAL_ERROR "the installed demo wrote [${left}] where it ran")
endif()
