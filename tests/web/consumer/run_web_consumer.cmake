# Installs the web build into PREFIX and builds tests/web/consumer against it with the
# emscripten toolchain into WORK_DIR; the page lands in WORK_DIR/build/hello, for the browser
# tests to open. Run by CTest as cmake -P with SOURCE_DIR, WEB_BUILD_DIR, PREFIX, WORK_DIR.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${WEB_BUILD_DIR} --prefix ${PREFIX})
foreach(file include/marzipan/app.h include/marzipan/app_clock.h include/marzipan/app_web.h
             lib/libmarzipan_app.a lib/cmake/marzipan/marzipan-web.cmake)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()
# The emscripten toolchain searches packages only below its sysroot: marzipan_DIR names this one.
run(${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
    ${CMAKE_COMMAND} -G Ninja -S ${SOURCE_DIR}/tests/web/consumer -B ${WORK_DIR}/build
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    -DCMAKE_BUILD_TYPE=Release -Dmarzipan_DIR=${PREFIX}/lib/cmake/marzipan
    -DHELLO_DIR=${SOURCE_DIR}/tests/web)
run(${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
message(STATUS "the installed package's page: ${WORK_DIR}/build/hello")
