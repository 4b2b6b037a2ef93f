# Writes a C++ source that carries every file of the client folder inside the executable.
# Run as: cmake -DWEB_DIR=... -DOUTPUT=... -DCORE_SCRIPT=... -DOBJECT_FORMAT=elf|pe -P embed_web.cmake
# The bytes are pulled in by the assembler's .incbin, so large scripts cost no compile time.
#
# The client core is kept as section files in app/, listed in app/parts.txt. They are joined, in
# that order and byte for byte, into CORE_SCRIPT (a build product), which is embedded as
# web/static/app.js; the section files themselves are not embedded.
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

file(STRINGS "${WEB_DIR}/app/parts.txt" parts REGEX "^[^#]")
set(core "")
foreach(part IN LISTS parts)
  string(STRIP "${part}" part)
  if(NOT EXISTS "${WEB_DIR}/app/${part}")
    message(FATAL_ERROR "app/parts.txt names ${part}, which is not in ${WEB_DIR}/app")
  endif()
  file(READ "${WEB_DIR}/app/${part}" text)
  string(APPEND core "${text}")
endforeach()
write_if_changed("${CORE_SCRIPT}" "${core}")

file(GLOB_RECURSE files RELATIVE "${WEB_DIR}" "${WEB_DIR}/*")
list(FILTER files EXCLUDE REGEX "^app/")
# Notes for developers (the glossary beside the dictionary) are not served.
list(FILTER files EXCLUDE REGEX "\\.md$")
list(APPEND files "static/app.js")
list(REMOVE_DUPLICATES files)
list(SORT files)
set(body "// Generated from the client folder at build time; do not edit.\n#include \"server/embedded_files.h\"\n\n#include <algorithm>\n#include <array>\n\n")
set(table "")
set(index 0)
foreach(relative IN LISTS files)
  if(relative STREQUAL "static/app.js")
    set(absolute "${CORE_SCRIPT}")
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
