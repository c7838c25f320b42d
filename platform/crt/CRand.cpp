#include "platform/crt/CRand.h"

#include <cstdint>

namespace crt {
namespace {
std::uint32_t g_RandState = 1;  // the runtime starts as if seeded with 1
}

void srand(unsigned int seed) { g_RandState = seed; }

int rand() {
    g_RandState = g_RandState * 214013u + 2531011u;
    return static_cast<int>((g_RandState >> 16) & 0x7FFF);
}

}  // namespace crt
