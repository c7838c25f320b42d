// The rasteriser thread count asked of Mesa's software rasteriser: the user's setting wins, and
// no machine gets more threads than Mesa would start on it.
#include <gtest/gtest.h>

#include "platform/d3d9/GlBackend.h"

namespace {

TEST(SoftwareRasteriserThreads, LimitedOnlyWhereMesaWouldStartMoreAndTheUserChoseNothing) {
    struct Case {
        const char* userValue;
        int processors;
        int expected;  // 0: the variable is left alone
    };
    const Case cases[] = {
        {nullptr, 15, 8}, {nullptr, 64, 8}, {nullptr, 9, 8}, {nullptr, 8, 0},
        {nullptr, 4, 0},  {nullptr, 1, 0},  {nullptr, 0, 0},  // SDL reports at least 1; 0: no answer
        {"16", 15, 0},    {"0", 15, 0},     {"", 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.userValue ? c.userValue : "(unset)") << ", " << c.processors);
        EXPECT_EQ(d3d9impl::SoftwareRasteriserThreads(c.userValue, c.processors), c.expected);
    }
}

}  // namespace
