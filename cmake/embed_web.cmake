# Writes a C++ source that carries every served file of the client inside the executable.
# Run as: cmake -DWEB_DIR=... -DOUTPUT=... -DGENERATED_DIR=... -DOBJECT_FORMAT=elf|pe -P embed_web.cmake
# The bytes are pulled in by the assembler's .incbin, so large scripts cost no compile time.
#
# The scripts and style sheets are kept as small source files in src/; src/served.txt names each
# served file and the sources it is joined from, in order and byte for byte. The joined files are
# build products in GENERATED_DIR; the source files themselves are not embedded.
if(OBJECT_FORMAT STREQUAL "pe")
  set(section ".rdata,\\\"dr\\\"")
else()
  set(section ".rodata")
endif()
# Writes the file only when its bytes differ, so an unchanged client relinks nothing.
function(write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" previous)
    if(previous STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

set(served_files "")
set(current "")
set(joined "")
function(flush_served)
  if(NOT current STREQUAL "")
    write_if_changed("${GENERATED_DIR}/${current}" "${joined}")
  endif()
endfunction()
file(STRINGS "${WEB_DIR}/src/served.txt" lines)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  elseif(line MATCHES "^  ([^ ].*)$")
    set(part "${CMAKE_MATCH_1}")
    if(current STREQUAL "")
      message(FATAL_ERROR "src/served.txt lists ${part} before any served file")
    endif()
    if(NOT EXISTS "${WEB_DIR}/src/${part}")
      message(FATAL_ERROR "src/served.txt names ${part}, which is not in ${WEB_DIR}/src")
    endif()
    file(READ "${WEB_DIR}/src/${part}" text)
    string(APPEND joined "${text}")
  else()
    flush_served()
    set(current "${line}")
    set(joined "")
    list(APPEND served_files "${line}")
  endif()
endforeach()
flush_served()

file(GLOB_RECURSE files RELATIVE "${WEB_DIR}" "${WEB_DIR}/*")
list(FILTER files EXCLUDE REGEX "^src/")
# Notes for developers are not served.
list(FILTER files EXCLUDE REGEX "\\.md$")
list(APPEND files ${served_files})
list(REMOVE_DUPLICATES files)
list(SORT files)
set(body "// Generated from the client folder at build time; do not edit.\n#include \"server/embedded_files.h\"\n\n#include <algorithm>\n#include <array>\n\n")
set(table "")
set(index 0)
foreach(relative IN LISTS files)
  list(FIND served_files "${relative}" joined_index)
  if(joined_index GREATER -1)
    set(absolute "${GENERATED_DIR}/${relative}")
  else()
    set(absolute "${WEB_DIR}/${relative}")
  endif()
  string(REPLACE "\\" "\\\\" escaped "${absolute}")
  string(REPLACE "\"" "\\\"" escaped "${escaped}")
  string(APPEND body
    "extern \"C\" const char qv_embedded_${index}[];\n"
    "extern \"C\" const char qv_embedded_${index}_end[];\n"
    "__asm__(\".section ${section}\\n.balign 16\\n.globl qv_embedded_${index}\\nqv_embedded_${index}:\\n"
    ".incbin \\\"${escaped}\\\"\\n.globl qv_embedded_${index}_end\\nqv_embedded_${index}_end:\\n.byte 0\\n.text\\n\");\n")
  string(APPEND table "    EmbeddedFile{\"web/${relative}\", std::string_view(qv_embedded_${index}, static_cast<std::size_t>(qv_embedded_${index}_end - qv_embedded_${index}))},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "\nnamespace quorvel {\nnamespace {\nconst std::array<EmbeddedFile, ${index}> kFiles{\n${table}};\n} // namespace\n\n"
  "std::span<const EmbeddedFile> embeddedFiles() { return kFiles; }\n\n"
  "const EmbeddedFile* findEmbeddedFile(std::string_view path) {\n"
  "    auto found = std::lower_bound(kFiles.begin(), kFiles.end(), path,\n"
  "                                  [](const EmbeddedFile& file, std::string_view wanted) { return file.path < wanted; });\n"
  "    return found != kFiles.end() && found->path == path ? &*found : nullptr;\n}\n\n} // namespace quorvel\n")
write_if_changed("${OUTPUT}" "${body}")
