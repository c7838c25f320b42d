/*
 * Follows settings from text to a usable configuration without any server: the text is split into
 * key and value pairs, the pairs become a typed RankingConfig, and CanConnect tells whether a
 * connection may be tried. The parser is fed literals, except where one test writes a small file
 * and loads it by path. A key that is absent takes its default, while a port or TLS word that is
 * present but unusable bars the connection.
 */
#include "projects/game/frontend/ConfigFile.h"
#include "projects/game/frontend/RankingConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(ConfigFileTest, ReadsKeysAndSkipsWhatIsNotAKeyLine) {
    // Eight lines go in and four keys come out: home, ranking_password, unknown_key and last. The
    // second home replaces the first instead of adding an entry, and blanks and the carriage
    // return round a value are trimmed.
    const ConfigValues values = ParseConfigText(
        "# comment = ignored\n"
        "  home = https://example.org/  \r\n"
        "no equals sign here\n"
        " = no key\n"
        "ranking_password = a#b = c\n"
        "home=https://example.org/second\n"
        "unknown_key = kept but read by nobody\n"
        "last = no newline");
    EXPECT_EQ(ConfigValue(values, "home"), "https://example.org/second");  // the last line wins
    EXPECT_EQ(ConfigValue(values, "ranking_password"), "a#b = c");         // only the first '=' splits
    EXPECT_EQ(ConfigValue(values, "last"), "no newline");
    EXPECT_EQ(ConfigValue(values, "# comment"), "");
    EXPECT_EQ(ConfigValue(values, ""), "");
    EXPECT_EQ(values.size(), 4u);
}

TEST(ConfigFileTest, IgnoresOverlongLines) {
    // The six characters before the value push the line past MaxConfigLine whatever that limit is,
    // so the test still holds if the limit is changed.
    const std::string longLine = "key = " + std::string(MaxConfigLine, 'x');
    EXPECT_EQ(ConfigValue(ParseConfigText(longLine + "\nother = 1\n"), "key"), "");
    // Reading must resume at the next line break, or the tail of the dropped line would swallow
    // the key after it.
    EXPECT_EQ(ConfigValue(ParseConfigText(longLine + "\nother = 1\n"), "other"), "1");
}

TEST(ConfigFileTest, MissingFileGivesNoValues) {
    EXPECT_TRUE(ReadConfigFile("/nonexistent/skyvorn.conf").empty());
    const char* path = "ranking_config_test.conf";
    std::FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("ranking_host = db.example.org\n", file);
    // Closing the file writes out the buffered text, so it has to come before the load.
    std::fclose(file);
    EXPECT_EQ(LoadRankingConfig(path).host, "db.example.org");
    std::remove(path);
}

TEST(RankingConfigTest, DefaultsWithoutTheKeys) {
    const RankingConfig config = RankingConfigFromValues({});
    EXPECT_EQ(config.port, 3306u);
    EXPECT_EQ(config.tls, RankingTls::Required);
    EXPECT_EQ(config.connectTimeout, 5u);
    EXPECT_EQ(config.readTimeout, 10u);
    EXPECT_EQ(config.writeTimeout, 10u);
    EXPECT_FALSE(config.CanConnect());  // no host, no account: nothing is tried
}

TEST(RankingConfigTest, ValuesAndTheirFallbacks) {
    struct Case {
        const char* text;
        bool canConnect;
        std::uint32_t port;
        RankingTls tls;
        std::uint32_t connectTimeout;
        std::uint32_t readTimeout;
    };
    const std::string account = "ranking_host = db.example.org\nranking_user = player\n";
    // A bad port or TLS word leaves the default in its field and yet makes CanConnect false, so a
    // typing error cannot lead to a connection with other settings than those meant. A bad timeout
    // merely falls back. 65536 is one past the largest port, and the TLS words are matched with
    // their case, so OFF is not off.
    const Case cases[] = {
        {"", true, 3306, RankingTls::Required, 5, 10},
        {"ranking_port = 3307\nranking_tls = off\n", true, 3307, RankingTls::Off, 5, 10},
        {"ranking_tls = verify\nranking_ca = /etc/ca.pem\n", true, 3306, RankingTls::Verify, 5, 10},
        {"ranking_tls = verify\n", false, 3306, RankingTls::Verify, 5, 10},  // verify against nothing
        {"ranking_tls = maybe\n", false, 3306, RankingTls::Required, 5, 10},
        {"ranking_tls = OFF\n", false, 3306, RankingTls::Required, 5, 10},
        {"ranking_port = 0\n", false, 3306, RankingTls::Required, 5, 10},
        {"ranking_port = 65536\n", false, 3306, RankingTls::Required, 5, 10},
        {"ranking_port = 33o6\n", false, 3306, RankingTls::Required, 5, 10},
        {"ranking_port = -1\n", false, 3306, RankingTls::Required, 5, 10},
        {"ranking_connect_timeout = 2\nranking_read_timeout = 3\n", true, 3306, RankingTls::Required, 2, 3},
        // A timeout of 0 would mean no time-out at all; nonsense keeps the default.
        {"ranking_connect_timeout = 0\nranking_read_timeout = 601\n", true, 3306, RankingTls::Required, 5, 10},
        {"ranking_connect_timeout = soon\nranking_read_timeout = 4s\n", true, 3306, RankingTls::Required, 5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RankingConfig config = RankingConfigFromValues(ParseConfigText(account + c.text));
        EXPECT_EQ(config.CanConnect(), c.canConnect);
        EXPECT_EQ(config.port, c.port);
        EXPECT_EQ(config.tls, c.tls);
        EXPECT_EQ(config.connectTimeout, c.connectTimeout);
        EXPECT_EQ(config.readTimeout, c.readTimeout);
    }
}

TEST(RankingConfigTest, HostAndAccountAreBothNeeded) {
    EXPECT_FALSE(RankingConfigFromValues(ParseConfigText("ranking_user = player\n")).CanConnect());
    EXPECT_FALSE(RankingConfigFromValues(ParseConfigText("ranking_host = db.example.org\n")).CanConnect());
    EXPECT_TRUE(RankingConfigFromValues(ParseConfigText("ranking_host = h\nranking_user = u\n")).CanConnect());
}

}  // namespace
