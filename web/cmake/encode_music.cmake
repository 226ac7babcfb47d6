# Makes the page's music: the WAV compressed to Opus, with a tenth of a second of the loop's end
# before its start and of its start after its end, so that the encoder's priming and padding lie
# outside the loop and the seam plays what the loop itself holds. music.json gives the file and
# the loop points in seconds.
#   cmake -DFFMPEG=... -DFFPROBE=... -DINPUT=in.wav -DOUTPUT=out.opus -DINFO=music.json -P this
foreach(var FFMPEG FFPROBE INPUT OUTPUT INFO)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "encode_music.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(
  COMMAND ${FFPROBE} -v error -select_streams a:0 -show_entries stream=sample_rate,duration_ts
          -of default=noprint_wrappers=1 ${INPUT}
  OUTPUT_VARIABLE probe RESULT_VARIABLE status)
string(REGEX MATCH "sample_rate=([0-9]+)" _ "${probe}")
set(rate ${CMAKE_MATCH_1})
string(REGEX MATCH "duration_ts=([0-9]+)" _ "${probe}")
set(samples ${CMAKE_MATCH_1})
if(NOT status EQUAL 0 OR NOT rate OR NOT samples)
  message(FATAL_ERROR "encode_music.cmake: cannot read the length of ${INPUT}")
endif()
math(EXPR pad "${rate} / 10")
if(samples LESS_EQUAL pad)
  message(FATAL_ERROR "encode_music.cmake: ${INPUT} is shorter than the loop padding")
endif()
math(EXPR head_start "${samples} - ${pad}")

# Bit-exact flags keep the Ogg stream's serial number, and so the file, the same on every build.
execute_process(
  COMMAND ${FFMPEG} -nostdin -v error -y -i ${INPUT} -filter_complex
          "[0:a]asplit=3[a][b][c];[a]atrim=start_sample=${head_start},asetpts=PTS-STARTPTS[head];[c]atrim=end_sample=${pad}[tail];[head][b][tail]concat=n=3:v=0:a=1[out]"
          -map [out] -c:a libopus -b:a 96k -fflags +bitexact -flags:a +bitexact ${OUTPUT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "encode_music.cmake: ffmpeg could not encode ${INPUT}")
endif()

# Seconds with nine decimals: the loop points land within a nanosecond of the sample.
math(EXPR end_samples "${pad} + ${samples}")
foreach(name pad end_samples)
  math(EXPR whole "${${name}} / ${rate}")
  math(EXPR nanos "(${${name}} % ${rate}) * 1000000000 / ${rate}")
  string(LENGTH "${nanos}" digits)
  math(EXPR zeros "9 - ${digits}")
  string(REPEAT "0" ${zeros} fill)
  set(${name}_seconds "${whole}.${fill}${nanos}")
endforeach()
get_filename_component(file ${OUTPUT} NAME)
file(WRITE ${INFO}
  "{\"file\": \"${file}\", \"loopStart\": ${pad_seconds}, \"loopEnd\": ${end_samples_seconds}, "
  "\"samples\": ${samples}, \"sampleRate\": ${rate}}\n")
