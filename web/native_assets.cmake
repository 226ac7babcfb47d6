# Builds the demo's asset pack and music in a native build for the page: the web-tools preset's
# tree is configured first when it is not yet; any other tree must be a configured native build
# with the tools (the release preset's, for instance).
#   cmake -DSOURCE_DIR=... -DNATIVE_BUILD=... -P native_assets.cmake
if(NOT EXISTS ${NATIVE_BUILD}/CMakeCache.txt)
  if(NOT NATIVE_BUILD STREQUAL "${SOURCE_DIR}/build-web-tools")
    message(FATAL_ERROR "${NATIVE_BUILD} is not a configured native build: configure it, or "
                        "leave MARZIPAN_NATIVE_BUILD at its default (the web-tools preset)")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --preset web-tools WORKING_DIRECTORY ${SOURCE_DIR}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --preset web-tools failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${NATIVE_BUILD} --target marzipan_asset_pack
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building the asset pack in ${NATIVE_BUILD} failed")
endif()
