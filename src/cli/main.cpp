#include <cstdio>
int main() { std::puts("kalvex3-cli"); return 0; }
