# Writes the archive's schema into a header as one string constant:
#   cmake -DIN=Schema.sql -DOUT=SchemaSql.h -P EmbedSql.cmake
file(READ "${IN}" sql)
string(FIND "${sql}" ")sql\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's end marker")
endif()
file(WRITE "${OUT}.tmp" "// Made from archive/Schema.sql at build time.\n#pragma once\n\nnamespace orbilog::archive {\n\ninline constexpr const char* SchemaSql = R\"sql(${sql})sql\";\n\n}  // namespace orbilog::archive\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
