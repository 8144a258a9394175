// The yardstick of start-up, timed in the same run as `screens play`: a C++ hello world as
// anyone would build it (hello_world: the compiler's own defaults, linked dynamically), and the
// same built as `screens` is (hello_world_static: the project's flags, linked -static).
#include <iostream>

int main() { std::cout << "hello, world\n"; }
