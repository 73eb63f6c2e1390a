# cmake -P: writes the default text of "scanbench.ini" as a C++ source, its
# "SCANBENCH_DIAG" key set to the digest of the shipped diagnostic catalogue so
# that the two never drift apart.
#   TEMPLATE  the default text with @SCANBENCH_DIAG_MD5@ in place of the digest
#   CATALOGUE the shipped "scanbench_diag.cst"
#   OUTPUT    the source to write
file(READ ${TEMPLATE} text)
file(MD5 ${CATALOGUE} digest)
string(TOLOWER "${digest}" digest)
string(REPLACE "@SCANBENCH_DIAG_MD5@" "${digest}" text "${text}")
string(FIND "${text}" ")tqini\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${TEMPLATE} holds the raw string delimiter")
endif()
file(WRITE ${OUTPUT}.tmp
  "#include \"shell/ScanbenchIniDefaut.h\"\n\n"
  "std::string_view ScanbenchIniDefaut()\n{\n"
  "    static constexpr char kTexte[] = R\"tqini(${text})tqini\";\n"
  "    return {kTexte, sizeof kTexte - 1};\n}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
