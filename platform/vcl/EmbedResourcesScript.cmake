file(READ ${IN} hex HEX)
string(LENGTH "${hex}" len)
math(EXPR size "${len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n"
  "extern \"C\" __attribute__((visibility(\"default\"))) const unsigned char vcl_module_resources[] = {\n${bytes}};\n"
  "extern \"C\" __attribute__((visibility(\"default\"))) const unsigned long vcl_module_resources_size = ${size};\n")
