# Writes a C++ source that holds a file's bytes as assets::<NAME>().
# cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.new"
  "// Written by assets/embed.cmake from ${INPUT}.\n"
  "#include \"assets/embedded.hpp\"\n\n"
  "namespace assets {\nnamespace {\nconstexpr unsigned char bytes[${size}] = {\n    ${bytes}\n};\n} // namespace\n\n"
  "std::span<const unsigned char> ${NAME}() noexcept { return bytes; }\n\n} // namespace assets\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
