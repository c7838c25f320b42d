/*
 * Feeds small configuration texts to the address lookup and compares the address it returns, where
 * an empty string means that none was accepted.
 */
#include "projects/game/frontend/WebAddresses.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddresses, OnlyWebAddressesOfTheKeyAreTaken) {
    // The prefix has 27 characters, so this line exceeds MaxWebAddressLine by 27 whatever the
    // limit is.
    const std::string longLine = "home = https://example.org/" + std::string(MaxWebAddressLine, 'a');
    struct Case {
        std::string text;
        std::string expected;
    };
    // The explicit length 27 keeps the NUL and the x after it in the text; without it the string
    // would end at the NUL and hold a valid address.
    const Case cases[] = {
        {"home = https://skyvorn.example.org/\n", "https://skyvorn.example.org/"},
        {"  home=http://a.example/x  \r\n", "http://a.example/x"},
        {"# home = https://commented.example/\n", ""},
        {"homepage = https://other.example/\nranking = https://r.example/\n", ""},
        {"home = file:///etc/passwd\n", ""},
        {"home = javascript:alert(1)\n", ""},
        {"home = https://\n", ""},
        {"home = https://a.example/ b\n", ""},
        {"home = -https://a.example/\n", ""},
        {longLine + "\n", ""},
        {longLine + "\nhome = https://after.example/", "https://after.example/"},
        {"home = https://first.example/\nhome = https://second.example/\n", "https://second.example/"},
        {std::string("home = https://a.example/\0x", 27), ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FindWebAddress(c.text, HomePageKey), c.expected) << c.text.substr(0, 60);
}

TEST(WebAddresses, MissingFileGivesNone) { EXPECT_EQ(ReadWebAddress("/nonexistent/skyvorn.conf", HomePageKey), ""); }

}  // namespace
