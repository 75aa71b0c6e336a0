// TEMPORARY STAND-IN for the solidprops program.
#include <cstdio>

int main() {
  std::puts("solidprops: not built yet");
  return 0;
}
