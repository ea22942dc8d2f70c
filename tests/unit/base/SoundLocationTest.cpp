// SPDX-FileCopyrightText: 2026 The Tavo developers
// SPDX-License-Identifier: Apache-2.0

#include "base/SoundLocation.h"

#include "support/Text.h"

#include <gtest/gtest.h>

namespace {

struct Named
{
    const char *name;
    bool isUri;
    const char *path;    // empty: no file
    const char *url;     // empty: not on a server
    const char *failure; // empty: none
};

const char *const noFile = "does not name a file on this device";
const char *const badUri = "is not a valid URI";
const char *const badScheme = "has a scheme that is not supported";

const Named names[] = {
    {"", false, "", "", "names no sound"},

    // Paths, with and without colons.
    {"/sounds/a.wav", false, "/sounds/a.wav", "", ""},
    {"a.wav", false, "a.wav", "", ""},
    {"../a.wav", false, "../a.wav", "", ""},
    {"a:b.wav", false, "a:b.wav", "", ""},
    {"song:one.wav", false, "song:one.wav", "", ""},
    {"12:30.wav", false, "12:30.wav", "", ""},
    {"12://30.wav", false, "12://30.wav", "", ""},
    {"two words://a.wav", false, "two words://a.wav", "", ""},
    {"://a.wav", false, "://a.wav", "", ""},
    {":", false, ":", "", ""},
    {"./http:a.wav", false, "./http:a.wav", "", ""},
    {"/http://a.wav", false, "/http://a.wav", "", ""},
    {"100%.wav", false, "100%.wav", "", ""},
    {"a%20b.wav", false, "a%20b.wav", "", ""},
    {"httpx:a.wav", false, "httpx:a.wav", "", ""},

    // Files by their URIs.
    {"file:///sounds/a.wav", true, "/sounds/a.wav", "", ""},
    {"file:/sounds/a.wav", true, "/sounds/a.wav", "", ""},
    {"FILE:///a.wav", true, "/a.wav", "", ""},
    {"file://localhost/a.wav", true, "/a.wav", "", ""},
    {"file:///a%20b%2Fc.wav", true, "/a b/c.wav", "", ""},
    {"file:///a:b.wav", true, "/a:b.wav", "", ""},
    {"file://elsewhere/a.wav", true, "", "", noFile},
    {"file:", true, "", "", noFile},
    {"file://", true, "", "", noFile},
    {"file:a.wav", true, "", "", noFile},
    {"file:../a.wav", true, "", "", noFile},
    {"file:///a%00b.wav", true, "", "", noFile},
    {"file:///a b.wav", true, "", "", badUri},
    {"file:///100%.wav", true, "", "", badUri},

    // Servers.
    {"http://host/a.wav", true, "", "http://host/a.wav", ""},
    {"HTTP://host:8080/a.wav?b=c", true, "", "http://host:8080/a.wav?b=c", ""},
    {"https://[::1]/a.wav", true, "", "https://[::1]/a.wav", ""},
    {"http:a.wav", true, "", "", badUri},
    {"http:", true, "", "", badUri},
    {"http:/../../a.wav", true, "", "", badUri},
    {"http:///a.wav", true, "", "", badUri},
    {"http://[::1/a.wav", true, "", "", badUri},
    {"http://ho st/a.wav", true, "", "", badUri},

    // Schemes that can't be played.
    {"ftp://host/a.wav", true, "", "", badScheme},
    {"rtp+x://host/a.wav", true, "", "", badScheme},
    {"a://b.wav", true, "", "", badScheme},
};

class SoundLocationTest : public testing::TestWithParam<Named>
{
};

TEST_P(SoundLocationTest, IsOneOfFileServerAndFailure)
{
    const Named &expected = GetParam();
    const QString name = QString::fromUtf8(expected.name);
    EXPECT_EQ(isSoundUri(name), expected.isUri);
    const Result<SoundLocation> parsed = parseSoundLocation(name);
    if (const auto *failure = std::get_if<Failure>(&parsed)) {
        EXPECT_EQ(failure->reason, expected.failure);
        return;
    }
    const auto &location = std::get<SoundLocation>(parsed);
    EXPECT_STREQ(expected.failure, "");
    EXPECT_EQ(location.path, expected.path);
    EXPECT_EQ(location.url.toString(), expected.url);
}

INSTANTIATE_TEST_SUITE_P(Names, SoundLocationTest, testing::ValuesIn(names));

TEST(SoundLocationNullTest, NamesNoFile)
{
    const auto parsed = parseSoundLocation(QStringLiteral("/a.wav") + QChar::Null + 'b');
    ASSERT_TRUE(std::holds_alternative<Failure>(parsed));
    EXPECT_EQ(std::get<Failure>(parsed).reason, noFile);
}

struct Url
{
    const char *text;
    const char *expected;
};

const Url urls[] = {
    {"", ""},
    {"/srv/a@b.wav", "/srv/a@b.wav"},
    {"http://host/a.wav", "http://host/a.wav"},
    {"http://host:80/a@b.wav?c@d#e@f", "http://host:80/a@b.wav?c@d#e@f"},
    {"http://[::1]:80/a@b.wav", "http://[::1]:80/a@b.wav"},
    {"http://user@host/a.wav", "http://host/a.wav"},
    {"http://user:secret@host:80/a.wav", "http://host:80/a.wav"},
    {"HTTPS://:s%20e@[::1]", "HTTPS://[::1]"},
    {"http://user:se@cret@host/a@b", "http://host/a@b"},
    {"http://user:se/c?r#et@host/a.wav", "http://host/a.wav"},
    {"http://user:se\"c'ret@host/a.wav", "http://host/a.wav"},
    {"{a: \"http://u:p@h/1\", b: \"ftp://u:p@h/2\"}", "{a: \"http://h/1\", b: \"ftp://h/2\"}"},
    {"http://u:p@http://u:p@h", "http://http://h"},
    {"Stopped http://host of a@b", "Stopped http://host of a@b"},
    {"://", "://"},
    {"http://@", "http://"},
};

class WithoutUserInfoTest : public testing::TestWithParam<Url>
{
};

TEST_P(WithoutUserInfoTest, RemovesNamesAndPasswordsOfUrlsAndNothingElse)
{
    EXPECT_EQ(withoutUserInfo(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Urls, WithoutUserInfoTest, testing::ValuesIn(urls));

} // namespace
