// Stage 4's bosses.
#include <gtest/gtest.h>
