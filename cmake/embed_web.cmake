# Writes a C++ source that carries every file of the client folder inside the executable.
# Run as: cmake -DWEB_DIR=... -DOUTPUT=... -DOBJECT_FORMAT=elf|pe -P embed_web.cmake
# The bytes are pulled in by the assembler's .incbin, so large scripts cost no compile time.
if(OBJECT_FORMAT STREQUAL "pe")
  set(section ".rdata,\\\"dr\\\"")
else()
  set(section ".rodata")
endif()
file(GLOB_RECURSE files RELATIVE "${WEB_DIR}" "${WEB_DIR}/*")
list(SORT files)
set(body "// Generated from the client folder at build time; do not edit.\n#include \"server/embedded_files.h\"\n\n#include <algorithm>\n#include <array>\n\n")
set(table "")
set(index 0)
foreach(relative IN LISTS files)
  set(absolute "${WEB_DIR}/${relative}")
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
# Rewrite only on change, so an unchanged client does not relink the host.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL body)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${body}")
