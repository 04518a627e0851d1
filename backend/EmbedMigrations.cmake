# Turns the schema migrations (SQL_DIR/NNN_name.sql, numbered 001, 002, ...
# without gaps) into a C++ source OUT that defines vh::backend::migrations().
# Run with cmake -P at build time; the texts are written as byte arrays so
# that no character of the SQL needs escaping.
if(NOT SQL_DIR OR NOT OUT)
  message(FATAL_ERROR "EmbedMigrations.cmake needs -DSQL_DIR=... and -DOUT=...")
endif()

file(GLOB files RELATIVE ${SQL_DIR} ${SQL_DIR}/*.sql)
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "no migration in ${SQL_DIR}")
endif()

set(arrays "")
set(entries "")
set(expected 1)
foreach(name IN LISTS files)
  if(NOT name MATCHES "^([0-9][0-9][0-9])_[A-Za-z0-9_]+\\.sql$")
    message(FATAL_ERROR "migration file name ${name} is not NNN_name.sql")
  endif()
  string(REGEX REPLACE "^0+" "" level "${CMAKE_MATCH_1}")
  if(NOT level EQUAL expected)
    message(FATAL_ERROR "migration ${name} should be number ${expected}: the numbers run from 001 without gaps")
  endif()
  file(READ ${SQL_DIR}/${name} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # Sixteen bytes a line.
  set(bytes "")
  set(offset 0)
  while(offset LESS hex_length)
    string(SUBSTRING "${hex}" ${offset} 32 chunk)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chunk "${chunk}")
    string(APPEND bytes "${chunk}\n    ")
    math(EXPR offset "${offset} + 32")
  endwhile()
  string(APPEND arrays "// ${name}\nconst char sql_${level}[] = {\n    ${bytes}'\\0'};\n\n")
  string(APPEND entries "    {${level}, \"${name}\", std::string_view(sql_${level}, ${size})},\n")
  math(EXPR expected "${expected} + 1")
endforeach()

file(WRITE ${OUT} "// Generated from backend/migrations by EmbedMigrations.cmake; do not edit.
#include \"backend/Migrations.h\"

namespace vh::backend {
namespace {

${arrays}const Migration all[] = {
${entries}};

}  // namespace

std::span<const Migration> migrations() { return all; }

}  // namespace vh::backend
")
