# cmake -DIN=<file> -DOUT=<source> -DNAME=<function> -P EmbedText.cmake
# Writes a C++ source whose function NAME() returns the bytes of IN as a
# std::string_view, so that a program carries the file's text built in.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR bytes "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " hex "${hex}")
get_filename_component(source ${IN} NAME)
file(WRITE ${OUT}
  "// Generated from ${source} when the program is built.\n"
  "#include <string_view>\n\n"
  "namespace {\nconst unsigned char kText[] = {\n    ${hex}0x00};\n}\n\n"
  "std::string_view ${NAME}()\n{\n    return std::string_view(reinterpret_cast<const char*>(kText), ${bytes});\n}\n")
