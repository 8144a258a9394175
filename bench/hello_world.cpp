// The yardstick of start-up: a C++ hello world as anyone would build it (no project options,
// the compiler's own defaults), timed in the same run as `screens play`.
#include <iostream>

int main() { std::cout << "hello, world\n"; }
