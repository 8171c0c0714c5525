#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(stderr, "usage: %s <program folder> <data-set folder>\n", argv[0]);
  return argc == 3 ? 0 : 2;
}
