#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(argc > 1 ? stdout : stderr, "usage: %s <data-set folder to restore into>\n", argv[0]);
  return argc > 1 ? 0 : 2;
}
