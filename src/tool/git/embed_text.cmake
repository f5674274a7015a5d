# Writes OUT, a C++ source that defines the string NAME (declared in HEADER) as the bytes of the
# file IN, so that a script kept in the tree as a file of its own, to be read, linted and diffed
# as one, is what the program prints. Run with cmake -P at build time.
file(READ "${IN}" text)
# A raw string literal ends at its delimiter, and the compiler would take the rest as code.
if(text MATCHES "\\)TEXT\"")
  message(FATAL_ERROR "${IN} holds )TEXT\", which would end the string it is embedded in")
endif()
file(WRITE "${OUT}" "// Made from ${IN} by embed_text.cmake at build time: edit that file instead.
#include \"${HEADER}\"

namespace tavro::level_tool {

const std::string_view ${NAME} = R\"TEXT(${text})TEXT\";

}  // namespace tavro::level_tool
")
