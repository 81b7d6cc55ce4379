#include "control/url_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova {
namespace {

using namespace std::string_literals;

UrlParts Crack(std::string_view url) {
    std::optional<UrlParts> parts = CrackUrl(url);
    EXPECT_TRUE(parts.has_value()) << url;
    return parts.value_or(UrlParts{});
}

void ExpectNoUrl(std::string_view url) {
    EXPECT_FALSE(CrackUrl(url).has_value()) << url;
}

TEST(CrackUrl, SplitsEveryPartAndDecodesEscapes) {
    const UrlParts parts = Crack("HTTPS://us%65r:pa%3Ass@Card.Example.com:8443/a%20b/c?q=%41#frag");
    EXPECT_EQ(parts.scheme, "HTTPS");
    EXPECT_EQ(parts.userName, "user");
    EXPECT_EQ(parts.password, "pa:ss");
    EXPECT_EQ(parts.hostName, "Card.Example.com");
    EXPECT_EQ(parts.port, 8443);
    EXPECT_EQ(parts.urlPath, "/a b/c");
    EXPECT_EQ(parts.extraInfo, "?q=A#frag");
}

TEST(CrackUrl, HostFollowsTheLastAtSignOfTheAuthority) {
    const UrlParts parts = Crack("https://a@b:c@evil.example/x@y");
    EXPECT_EQ(parts.userName, "a@b");
    EXPECT_EQ(parts.password, "c");
    EXPECT_EQ(parts.hostName, "evil.example");
    EXPECT_EQ(parts.urlPath, "/x@y");

    EXPECT_EQ(Crack("https://evil.example?@bank.example").hostName, "evil.example");
    EXPECT_EQ(Crack("https://evil.example#@bank.example").hostName, "evil.example");
}

TEST(CrackUrl, BackslashEndsTheAuthorityAsInBrowsers) {
    const UrlParts parts = Crack("https://bank.example\\@evil.example/");
    EXPECT_EQ(parts.hostName, "bank.example");
    EXPECT_EQ(parts.urlPath, "\\@evil.example/");
}

TEST(CrackUrl, Ports) {
    EXPECT_FALSE(Crack("https://bank.example/").port.has_value());
    EXPECT_FALSE(Crack("https://bank.example:/").port.has_value());
    EXPECT_EQ(Crack("https://bank.example:0").port, 0);
    EXPECT_EQ(Crack("https://bank.example:65535").port, 65535);
    EXPECT_EQ(Crack("https://bank.example:000443").port, 443);
    ExpectNoUrl("https://bank.example:65536/");
    ExpectNoUrl("https://bank.example:99999999999999999999999/");
    ExpectNoUrl("https://bank.example:-1/");
    ExpectNoUrl("https://bank.example:44a/");
    ExpectNoUrl("https://bank.example:443:443/");
    ExpectNoUrl("https://bank.example:%34%34%33/");
}

TEST(CrackUrl, Ipv6LiteralsKeepTheirBrackets) {
    const UrlParts parts = Crack("https://[2001:DB8::1]:8443/path");
    EXPECT_EQ(parts.hostName, "[2001:DB8::1]");
    EXPECT_EQ(parts.port, 8443);
    EXPECT_EQ(Crack("https://[::ffff:192.0.2.10]/").hostName, "[::ffff:192.0.2.10]");

    ExpectNoUrl("https://[2001:db8::1/");
    ExpectNoUrl("https://[]/");
    ExpectNoUrl("https://[192.0.2.10]/");
    ExpectNoUrl("https://[fe80::1%25eth0]/");
    ExpectNoUrl("https://[v1.bank.example]/");
    ExpectNoUrl("https://[::1]bank.example/");
    ExpectNoUrl("https://bank[::1]/");
}

TEST(CrackUrl, HostEscapesAreDecodedBeforeTheHostIsJudged) {
    EXPECT_EQ(Crack("https://bank%2Eexample").hostName, "bank.example");
    EXPECT_EQ(Crack("https://%62ank.example").hostName, "bank.example");
    // Decoded bytes that cannot be in a host name, a '%' that is not an
    // escape, and a second round of encoding.
    for (const char* url : {"https://evil%3A443.bank.example", "https://bank%zz.example",
                            "https://bank.example%2", "https://%E4%B8%AD.bank.example"}) {
        ExpectNoUrl(url);
    }
}

TEST(CrackUrl, AuthorityMustBePrintableAscii) {
    // Code page 950 trail bytes include '@' (0x40) and '\' (0x5C).
    ExpectNoUrl(
        "https://evil\xA4\x40"
        "bank.example/");
    ExpectNoUrl(
        "https://us\xA4\x5C"
        "er@bank.example/");
    ExpectNoUrl("https://bank example/");
    ExpectNoUrl("https://bank<.example/");
    // Beyond the authority, code page 950 text is ordinary.
    EXPECT_EQ(Crack("https://bank.example/\xA5\xE6\xA9\xF6?\xB1\x62=1").urlPath,
              "/\xA5\xE6\xA9\xF6");
}

TEST(CrackUrl, ControlCharactersAnywhereAreRefused) {
    ExpectNoUrl("https://bank.example/\0"s);
    ExpectNoUrl("https://bank.ex\tample/");
    ExpectNoUrl("https://bank.example/\r\n");
    ExpectNoUrl("https://bank.example/\x7F");
}

TEST(CrackUrl, HostLabels) {
    EXPECT_EQ(Crack("https://bank.example./").hostName, "bank.example.");
    EXPECT_EQ(Crack("https://my_bank-1.example/").hostName, "my_bank-1.example");
    ExpectNoUrl("https://./");
    ExpectNoUrl("https://bank.example../");
}

TEST(CrackUrl, NumericLastLabelMustMakeADottedDecimalAddress) {
    EXPECT_EQ(Crack("https://192.0.2.10:443/").hostName, "192.0.2.10");
    EXPECT_EQ(Crack("https://0.0.0.0/").hostName, "0.0.0.0");
    EXPECT_EQ(Crack("https://bank.example1/").hostName, "bank.example1");
    for (const char* url : {"https://192.0.2.010/", "https://192.0.2.256/", "https://192.0.522/",
                            "https://192.0.2.0x0a/", "https://evil.0x/"}) {
        ExpectNoUrl(url);
    }
}

TEST(CrackUrl, ComponentLimitsApplyToDecodedText) {
    const std::string label63(63, 'a');
    const std::string host259 =
        label63 + "." + label63 + "." + label63 + "." + std::string(67, 'b');
    ASSERT_EQ(host259.size(), 259u);
    EXPECT_EQ(Crack("https://" + host259 + "/").hostName, host259);
    ExpectNoUrl("https://" + host259 + "b/");

    std::string encoded259;
    for (char c : host259) {
        encoded259 += c == '.' ? std::string(".") : "%" + std::string(c == 'a' ? "61" : "62");
    }
    EXPECT_EQ(Crack("https://" + encoded259 + "/").hostName, host259);
    ExpectNoUrl("https://" + encoded259 + "%62/");

    const std::string scheme259 = "h" + std::string(258, 'x');
    EXPECT_EQ(Crack(scheme259 + "://bank.example/").scheme, scheme259);
    ExpectNoUrl(scheme259 + "x://bank.example/");

    const std::string name259(259, 'u');
    EXPECT_EQ(Crack("https://" + name259 + ":" + name259 + "@bank.example/").password, name259);
    ExpectNoUrl("https://" + name259 + "u@bank.example/");
    ExpectNoUrl("https://u:" + name259 + "p@bank.example/");

    const std::string path4095 = "/" + std::string(4094, 'p');
    EXPECT_EQ(Crack("https://bank.example" + path4095).urlPath, path4095);
    ExpectNoUrl("https://bank.example" + path4095 + "p");
    ExpectNoUrl("https://bank.example/%70" + path4095.substr(2) + "%70");

    const std::string extra4095 = "?" + std::string(4094, 'q');
    EXPECT_EQ(Crack("https://bank.example/" + extra4095).extraInfo, extra4095);
    ExpectNoUrl("https://bank.example/" + extra4095 + "#");
}

TEST(CrackUrl, TextThatIsNotAUrl) {
    for (const char* url :
         {"", "bank.example", "//bank.example/", ":https://bank.example", "1https://bank.example",
          "ht tps://bank.example", "htt%70s://bank.example", " https://bank.example",
          "https:bank.example", "https:/bank.example", "http:bank.example", "https://", "http://",
          "https:///path", "https://:443/", "https://user@/", "https://?q", "https://#frag"}) {
        ExpectNoUrl(url);
    }
}

TEST(CrackUrl, OtherSchemesNeedNoHost) {
    const UrlParts file = Crack("file:///C:/bank/page.html");
    EXPECT_EQ(file.scheme, "file");
    EXPECT_EQ(file.hostName, "");
    EXPECT_EQ(file.urlPath, "/C:/bank/page.html");
    EXPECT_EQ(Crack("file://bank.example/share/page.html").hostName, "bank.example");
    EXPECT_EQ(Crack("about:blank").urlPath, "blank");
}

}  // namespace
}  // namespace kestrova
