# Builds the consumer project against the engine one way (MODE) and checks that it renders the
# frame the in-tree build renders, bit for bit, with the same depths and vertex results; with
# pkg-config it also builds and runs the first program of docs/engine.md. Run by CTest as
# cmake -P with:
#   MODE            install | package | pkgconfig | subdirectory | fetchcontent
#   SOURCE_DIR      the repository's checkout
#   MAIN_BUILD_DIR  the in-tree build (install: installed from there into PREFIX)
#   PREFIX          the temporary install prefix
#   WORK_DIR        this mode's scratch directory, made afresh
#   REFERENCE       the in-tree build of the consumer program
#   GENERATOR, CXX  the in-tree build's generator and C++ compiler
#   STB_DIR         where stb_image.h is
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(consumer_dir ${SOURCE_DIR}/tests/consumer)

if(MODE STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  run(${CMAKE_COMMAND} --install ${MAIN_BUILD_DIR} --prefix ${PREFIX})
  # Every public header of the engine under include/marzipan, no private header anywhere: the
  # only other headers are the app layer's public ones, which share the directory. The consumer
  # program includes every engine header, so each one compiles on its own in a user's build.
  file(GLOB engine_headers RELATIVE ${SOURCE_DIR}/engine/include/marzipan
       ${SOURCE_DIR}/engine/include/marzipan/*.h)
  file(GLOB app_headers RELATIVE ${SOURCE_DIR}/app/include/marzipan
       ${SOURCE_DIR}/app/include/marzipan/*.h)
  file(READ ${consumer_dir}/consumer.cpp consumer_source)
  foreach(header ${engine_headers})
    if(NOT EXISTS ${PREFIX}/include/marzipan/${header})
      message(FATAL_ERROR "include/marzipan/${header} not installed")
    endif()
    string(FIND "${consumer_source}" "#include <marzipan/${header}>" included)
    if(included EQUAL -1)
      message(FATAL_ERROR "tests/consumer/consumer.cpp does not include <marzipan/${header}>")
    endif()
  endforeach()
  file(GLOB_RECURSE headers RELATIVE ${PREFIX} ${PREFIX}/*.h)
  foreach(header ${headers})
    string(REGEX REPLACE "^include/marzipan/" "" name "${header}")
    if(NOT header MATCHES "^include/marzipan/[^/]+$" OR
       (NOT name IN_LIST engine_headers AND NOT name IN_LIST app_headers))
      message(FATAL_ERROR "${header} is installed but is no public header")
    endif()
  endforeach()
  file(GLOB_RECURSE library ${PREFIX}/*/libmarzipan_engine.a)
  file(GLOB_RECURSE config ${PREFIX}/*/cmake/marzipan/marzipan-config-version.cmake)
  file(GLOB_RECURSE pc ${PREFIX}/*/pkgconfig/marzipan-engine.pc)
  file(GLOB_RECURSE app_library ${PREFIX}/*/libmarzipan_app.a)
  file(GLOB_RECURSE app_pc ${PREFIX}/*/pkgconfig/marzipan-app.pc)
  if(NOT app_library OR NOT app_pc)
    message(FATAL_ERROR "the app library or marzipan-app.pc missing under ${PREFIX}")
  endif()
  if(NOT library OR NOT config OR NOT pc)
    message(FATAL_ERROR "library, CMake package or pkg-config file missing under ${PREFIX}")
  endif()
  # stb stays inside the engine: a consumer's own copy must not meet a second definition.
  run(nm -g --defined-only ${library})
  if(run_output MATCHES "stbi")
    message(FATAL_ERROR "the engine exports stb symbols")
  endif()
  return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run(${REFERENCE} ${WORK_DIR}/reference)

if(MODE STREQUAL "pkgconfig")
  # The plain command line a Makefile would use: objects first, then what pkg-config lists.
  file(GLOB_RECURSE pc ${PREFIX}/*/pkgconfig/marzipan-engine.pc)
  get_filename_component(pc_dir ${pc} DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  run(pkg-config --modversion marzipan-engine)
  if(NOT run_output MATCHES "^1\\.0\\.0")
    message(FATAL_ERROR "pkg-config reports version ${run_output}")
  endif()
  run(pkg-config --cflags marzipan-engine)
  separate_arguments(cflags UNIX_COMMAND "${run_output}")
  run(pkg-config --libs marzipan-engine)
  separate_arguments(libs UNIX_COMMAND "${run_output}")
  run(${CXX} -std=c++20 -O2 ${cflags} -I${STB_DIR} ${consumer_dir}/consumer.cpp
      ${consumer_dir}/consumer_stb.cpp -o ${WORK_DIR}/demo ${libs})
  set(consumer ${WORK_DIR}/demo)
  # The app layer, the same way.
  run(pkg-config --cflags --libs marzipan-app)
  separate_arguments(app_flags UNIX_COMMAND "${run_output}")
  run(${CXX} -std=c++20 -O2 -Wall -Wextra -Werror ${consumer_dir}/consumer_app.cpp
      -o ${WORK_DIR}/consumer_app ${app_flags})
  set(consumer_app ${WORK_DIR}/consumer_app)

  # The first program of docs/engine.md, built the way the page says, draws the lantern.
  file(READ ${SOURCE_DIR}/docs/engine.md page)
  string(FIND "${page}" "// first.cpp:" start)
  string(SUBSTRING "${page}" ${start} -1 program)
  string(FIND "${program}" "```" end)
  string(SUBSTRING "${program}" 0 ${end} program)
  file(WRITE ${WORK_DIR}/first.cpp "${program}")
  run(${CXX} -std=c++20 -O2 -Wall -Wextra -Werror ${WORK_DIR}/first.cpp ${cflags}
      -o ${WORK_DIR}/first ${libs})
  execute_process(COMMAND ${WORK_DIR}/first ${SOURCE_DIR}/examples/data/lantern.obj
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS ${WORK_DIR}/first.png)
    message(FATAL_ERROR "the first program of docs/engine.md failed (${status})")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/first.png
                          ${SOURCE_DIR}/docs/first_program.png RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${WORK_DIR}/first.png is not the picture docs/engine.md shows")
  endif()
else()
  set(args -G ${GENERATOR} -S ${consumer_dir} -B ${WORK_DIR}/build -DCONSUMER_MODE=${MODE}
           -DMARZIPAN_SOURCE_DIR=${SOURCE_DIR})
  if(MODE STREQUAL "package")
    list(APPEND args -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_BUILD_TYPE=Debug)
  elseif(MODE STREQUAL "subdirectory")
    # No build type, and flags that would fuse multiply-adds: the engine keeps its own.
    set(flags "-ffp-contract=fast")
    file(READ /proc/cpuinfo cpuinfo)
    if(cpuinfo MATCHES " fma ")
      string(APPEND flags " -mfma")
    endif()
    list(APPEND args "-DCMAKE_CXX_FLAGS=${flags}")
  elseif(MODE STREQUAL "fetchcontent")
    run(git -C ${SOURCE_DIR} rev-parse HEAD)
    string(STRIP "${run_output}" head)
    list(APPEND args -DMARZIPAN_GIT_REPOSITORY=${SOURCE_DIR} -DMARZIPAN_GIT_TAG=${head}
         -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  endif()
  run(${CMAKE_COMMAND} ${args})
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
  set(consumer ${WORK_DIR}/build/demo)
  if(MODE STREQUAL "package")
    set(consumer_app ${WORK_DIR}/build/consumer_app)
  endif()
endif()

# The user's app through app_run, where it was built: one frame with --png --at, an MP4's facts,
# and a lossless recording at 30 fps whose pictures are the draw function's frames for ticks
# floor(1000 k / 30) and step 2k (computed here, not by the app layer).
if(consumer_app)
  set(ENV{CONSUMER_MUSIC} ${MAIN_BUILD_DIR}/assets/marzipan.wav)
  run(${consumer_app} --png ${WORK_DIR}/at.png --at 1.25)
  run(${consumer_app} --draw-raw ${WORK_DIR}/at_expected.rgb 1250 75)
  run(ffmpeg -nostdin -v error -y -i ${WORK_DIR}/at.png -f rawvideo -pix_fmt rgb24
      ${WORK_DIR}/at.rgb)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/at.rgb
                          ${WORK_DIR}/at_expected.rgb RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "--png --at 1.25 is not the frame for ticks 1250, step 75")
  endif()

  run(${consumer_app} --video ${WORK_DIR}/app.mp4 --frames 30)
  run(ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,r_frame_rate,nb_frames
      -of csv=p=0 ${WORK_DIR}/app.mp4)
  string(STRIP "${run_output}" facts)
  string(REPLACE "\n" ";" facts "${facts}")
  list(SORT facts)
  # The music as AAC (its packet count varies), the picture as 30 frames of 1920x1080 at 60/1.
  if(NOT facts MATCHES "^aac,audio,0/0,[0-9]+;h264,video,1920,1080,60/1,30$")
    message(FATAL_ERROR "app.mp4: streams ${facts}")
  endif()

  run(${consumer_app} --video ${WORK_DIR}/app.mkv --lossless --scale 1 --fps 30 --frames 5
      --no-audio)
  file(MAKE_DIRECTORY ${WORK_DIR}/pictures)
  run(ffmpeg -nostdin -v error -y -i ${WORK_DIR}/app.mkv -f image2 -c:v rawvideo -pix_fmt rgb24
      -start_number 0 ${WORK_DIR}/pictures/%d.rgb)
  foreach(k RANGE 4)
    math(EXPR ticks "1000 * ${k} / 30")
    math(EXPR step "2 * ${k}")
    run(${consumer_app} --draw-raw ${WORK_DIR}/pictures/${k}_expected.rgb ${ticks} ${step})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/pictures/${k}.rgb
                            ${WORK_DIR}/pictures/${k}_expected.rgb RESULT_VARIABLE different)
    if(different)
      message(FATAL_ERROR "picture ${k} of app.mkv is not the frame for ticks ${ticks}, step ${step}")
    endif()
  endforeach()
  if(EXISTS ${WORK_DIR}/pictures/5.rgb)
    message(FATAL_ERROR "app.mkv has more than 5 pictures")
  endif()
  message(STATUS "${MODE}: the app layer's --png, --video and lossless recording")
endif()

run(${consumer} ${WORK_DIR}/consumer)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/reference.raw
                        ${WORK_DIR}/consumer.raw RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "the ${MODE} build's results differ from the in-tree build's (frame, "
                      "depths or vertices): compare ${WORK_DIR}/consumer.png with "
                      "${WORK_DIR}/reference.png")
endif()
message(STATUS "${MODE}: the same frame, depths and vertices as the in-tree build")
