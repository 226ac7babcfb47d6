# marzipan_add_web_app: a program written against marzipan/app.h, built for the browser with the
# page around it. With an emscripten toolchain (emcmake cmake, or the toolchain file
# Emscripten.cmake), after find_package(marzipan CONFIG) of a package installed from the web
# build, or inside this project's web build:
#
#   marzipan_add_web_app(TARGET SOURCES file.cpp... [ASSETS file...] [MUSIC file.wav]
#                        [TITLE text] [OUTPUT_DIRECTORY dir])
#
# writes into OUTPUT_DIRECTORY (default: ${CMAKE_CURRENT_BINARY_DIR}/TARGET) only what a web host
# serves: index.html, app.js, favicon.svg, the program (TARGET.js, TARGET.wasm, or the target's
# OUTPUT_NAME), each ASSET under its file name (fetched into the program's working directory
# before main runs), and for MUSIC the WAV compressed to Opus with music.json (FFmpeg on the
# build machine). The files are made by the target TARGET_page, which TARGET depends on.
include_guard(GLOBAL)

function(marzipan_add_web_app target)
  cmake_parse_arguments(PARSE_ARGV 1 WEB "" "MUSIC;TITLE;OUTPUT_DIRECTORY" "SOURCES;ASSETS")
  if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "marzipan_add_web_app(${target}) needs an emscripten toolchain")
  endif()
  if(NOT WEB_SOURCES)
    message(FATAL_ERROR "marzipan_add_web_app(${target}): no SOURCES")
  endif()
  if(WEB_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "marzipan_add_web_app(${target}): unknown ${WEB_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET marzipan::app)
    message(FATAL_ERROR "marzipan_add_web_app(${target}): marzipan::app is not known; "
                        "find_package(marzipan CONFIG) of the web build's package first")
  endif()
  set(cmake_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  if(EXISTS ${cmake_dir}/page/app.js)
    set(page_dir ${cmake_dir}/page)  # installed
  else()
    set(page_dir ${cmake_dir}/../page)  # in the source tree
  endif()
  set(dir ${WEB_OUTPUT_DIRECTORY})
  if(NOT dir)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
  endif()
  if(NOT WEB_TITLE)
    set(WEB_TITLE ${target})
  endif()

  add_executable(${target} ${WEB_SOURCES})
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${dir})
  target_link_libraries(${target} PRIVATE marzipan::app)

  set(outputs)
  set(names)
  foreach(file app.js favicon.svg)
    add_custom_command(
      OUTPUT ${dir}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${page_dir}/${file} ${dir}/${file}
      DEPENDS ${page_dir}/${file}
      VERBATIM)
    list(APPEND outputs ${dir}/${file})
  endforeach()
  foreach(asset ${WEB_ASSETS})
    get_filename_component(path ${asset} ABSOLUTE)
    get_filename_component(name ${asset} NAME)
    if(name IN_LIST names OR name MATCHES "^(index\\.html|app\\.js|favicon\\.svg|music\\.json)$")
      message(FATAL_ERROR "marzipan_add_web_app(${target}): two files named ${name}")
    endif()
    list(APPEND names ${name})
    add_custom_command(
      OUTPUT ${dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${path} ${dir}/${name}
      DEPENDS ${path}
      VERBATIM)
    list(APPEND outputs ${dir}/${name})
  endforeach()
  string(JOIN " " PAGE_ASSETS ${names})

  set(PAGE_MUSIC "")
  if(WEB_MUSIC)
    find_program(MARZIPAN_FFMPEG_PROGRAM ffmpeg REQUIRED)
    find_program(MARZIPAN_FFPROBE_PROGRAM ffprobe REQUIRED)
    get_filename_component(wav ${WEB_MUSIC} ABSOLUTE)
    get_filename_component(stem ${WEB_MUSIC} NAME_WE)
    add_custom_command(
      OUTPUT ${dir}/${stem}.opus ${dir}/music.json
      COMMAND ${CMAKE_COMMAND} -DFFMPEG=${MARZIPAN_FFMPEG_PROGRAM}
              -DFFPROBE=${MARZIPAN_FFPROBE_PROGRAM} -DINPUT=${wav} -DOUTPUT=${dir}/${stem}.opus
              -DINFO=${dir}/music.json -P ${cmake_dir}/encode_music.cmake
      DEPENDS ${wav} ${cmake_dir}/encode_music.cmake
      COMMENT "Compressing ${stem} for the page of ${target}"
      VERBATIM)
    list(APPEND outputs ${dir}/${stem}.opus ${dir}/music.json)
    set(PAGE_MUSIC music.json)
  endif()

  # The page names the program's script, whatever OUTPUT_NAME the target is given later.
  set(PAGE_TITLE ${WEB_TITLE})
  set(PAGE_MODULE "$<TARGET_FILE_NAME:${target}>")
  configure_file(${page_dir}/index.html.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}_index.html @ONLY)
  file(GENERATE OUTPUT ${dir}/index.html INPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_index.html)

  add_custom_target(${target}_page DEPENDS ${outputs})
  add_dependencies(${target} ${target}_page)
endfunction()
