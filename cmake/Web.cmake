# The browser build's stand-ins for what Debian's packages give the native build: SQLite from
# its amalgamation, nlohmann-json and stb from the include folder scripts/web.sh lays out.
set(QUILLO_WEB_DEPS "" CACHE PATH "folder with sqlite3.c, sqlite3.h and include/ (made by scripts/web.sh)")
if(NOT EXISTS "${QUILLO_WEB_DEPS}/sqlite3.c")
  message(FATAL_ERROR "QUILLO_WEB_DEPS must name the folder scripts/web.sh prepares (no sqlite3.c in '${QUILLO_WEB_DEPS}')")
endif()
add_library(quillo_sqlite STATIC "${QUILLO_WEB_DEPS}/sqlite3.c")
target_include_directories(quillo_sqlite SYSTEM PUBLIC "${QUILLO_WEB_DEPS}")
# One thread, no extensions to load; the settings store needs nothing else.
target_compile_definitions(quillo_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0)
add_library(SQLite::SQLite3 ALIAS quillo_sqlite)
add_library(quillo_json INTERFACE)
target_include_directories(quillo_json SYSTEM INTERFACE "${QUILLO_WEB_DEPS}/include")
add_library(nlohmann_json::nlohmann_json ALIAS quillo_json)
