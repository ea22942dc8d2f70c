// SPDX-FileCopyrightText: 2026 The Tavo developers
// SPDX-License-Identifier: Apache-2.0

#include "modules/dbus/clients/SoundAccess.h"

#include "base/ThreadTime.h"
#include "support/Text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
/// An allowed folder and another one, both with a file.
class SoundAccessTest : public testing::Test
{
protected:
    SoundAccessTest()
    {
        make("allowed/sound.wav"_s);
        make("allowed/below/deep.wav"_s);
        make("secret/sound.wav"_s);
        make("allowed-too/sound.wav"_s);
    }

    QString path(const QString &name) const
    {
        return QFileInfo(m_folder.path()).canonicalFilePath() + '/' + name;
    }

    void make(const QString &name) const
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }

    SoundAccess access() const { return {{"file"_s}, {path("allowed"_s)}, {}}; }

    /// Empty when the sound is refused.
    static QString locationIn(const Result<AllowedSound> &result)
    {
        const auto *sound = std::get_if<AllowedSound>(&result);
        return sound != nullptr ? sound->location : QString();
    }
    QString refusalOf(const QString &location) const
    {
        const Result<AllowedSound> result = access().check(location);
        const auto *refusal = std::get_if<Failure>(&result);
        return refusal != nullptr ? refusal->reason : QString();
    }

    /// The location that is played. Empty when the sound is refused.
    static QString played(const SoundAccess &access, const QString &location)
    {
        return locationIn(access.check(location));
    }
    QString played(const QString &location) const { return played(access(), location); }

private:
    QTemporaryDir m_folder;
};

TEST_F(SoundAccessTest, AllowsFilesInAnAllowedFolder)
{
    EXPECT_EQ(played(path("allowed/sound.wav"_s)), path("allowed/sound.wav"_s));
    EXPECT_EQ(played(path("allowed/below/deep.wav"_s)), path("allowed/below/deep.wav"_s));
}

TEST_F(SoundAccessTest, ReadsAFilesUri)
{
    make("allowed/my sound.wav"_s);
    EXPECT_EQ(played("file://"_s + path("allowed/my%20sound.wav"_s)),
              path("allowed/my sound.wav"_s));
    EXPECT_EQ(played("file://localhost"_s + path("allowed/sound.wav"_s)),
              path("allowed/sound.wav"_s));
    EXPECT_EQ(played("FILE:"_s + path("allowed/sound.wav"_s)), path("allowed/sound.wav"_s));
    EXPECT_EQ(played("file://elsewhere"_s + path("allowed/sound.wav"_s)), QString());
}

TEST_F(SoundAccessTest, RefusesFilesElsewhere)
{
    EXPECT_EQ(played(path("secret/sound.wav"_s)), QString());
    EXPECT_EQ(played(path("allowed-too/sound.wav"_s)), QString());
    EXPECT_EQ(played(path("allowed/../secret/sound.wav"_s)), QString());
    EXPECT_EQ(played("file://"_s + path("allowed/%2E%2E/secret/sound.wav"_s)), QString());
}

TEST_F(SoundAccessTest, RefusesTheFilesOfTheHost)
{
    const QByteArray before = qgetenv("STATE_DIRECTORY");
    ASSERT_TRUE(qputenv("STATE_DIRECTORY", QFile::encodeName(path("allowed/below"_s))));
    EXPECT_EQ(played(path("allowed/below/deep.wav"_s)), QString());
    EXPECT_EQ(played(path("allowed/sound.wav"_s)), path("allowed/sound.wav"_s));
    before.isNull() ? qunsetenv("STATE_DIRECTORY") : qputenv("STATE_DIRECTORY", before);
}

TEST_F(SoundAccessTest, RefusesLongUris)
{
    const SoundAccess access{{"http"_s}, {}, {QUrl("http://host/"_s)}};
    const QString uri = "http://host/"_s.leftJustified(4096, 'x');
    EXPECT_EQ(played(access, uri), uri);
    EXPECT_EQ(played(access, uri + 'x'), QString());
    EXPECT_EQ(refusalOf(uri + 'x'),
              "The path or URI of a sound may have no more than 4096 characters");
}

TEST_F(SoundAccessTest, FollowsLinks)
{
    ASSERT_TRUE(QFile::link(path("secret/sound.wav"_s), path("allowed/link.wav"_s)));
    ASSERT_TRUE(QFile::link(path("secret"_s), path("allowed/folder"_s)));
    ASSERT_TRUE(QFile::link(path("allowed/sound.wav"_s), path("secret/link.wav"_s)));
    EXPECT_EQ(played(path("allowed/link.wav"_s)), QString());
    EXPECT_EQ(played(path("allowed/folder/sound.wav"_s)), QString());
    EXPECT_EQ(played(path("secret/link.wav"_s)), path("allowed/sound.wav"_s));
}

TEST_F(SoundAccessTest, FollowsLinksToDeepFoldersInNoTime)
{
    constexpr int depth = 1500;
    constexpr int links = 30;
    int folder = ::open(QFile::encodeName(path("allowed"_s)).constData(), O_PATH | O_CLOEXEC);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(folder, "a", 0700), 0);
        const int below = ::openat(folder, "a", O_PATH | O_CLOEXEC);
        ::close(folder);
        folder = below;
    }
    ::close(folder);
    const QString down = QString("a/"_s).repeated(depth);
    const QString up = QString("../"_s).repeated(depth);
    ASSERT_TRUE(QFile::link(path("allowed/sound.wav"_s), path("allowed/link0"_s)));
    for (int number = 1; number <= links; ++number) {
        const QString target =
            down.left(2 * depth / 3) + up.left(depth) + "link"_s + QString::number(number - 1);
        ASSERT_TRUE(QFile::link(target, path("allowed/link"_s + QString::number(number))));
    }
    const std::chrono::nanoseconds start = threadTime();
    EXPECT_EQ(played(path("allowed/link"_s + QString::number(links))), path("allowed/sound.wav"_s));
    EXPECT_LT(threadTime() - start, std::chrono::milliseconds(100));
}

TEST_F(SoundAccessTest, FollowsALinkToTheAllowedFolder)
{
    ASSERT_TRUE(QFile::link(path("allowed"_s), path("name"_s)));
    EXPECT_EQ(played({{"file"_s}, {path("name"_s)}, {}}, path("allowed/sound.wav"_s)),
              path("allowed/sound.wav"_s));
}

TEST_F(SoundAccessTest, AllowsOnlyFiles)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(path("allowed/pipe"_s)).constData(), 0600), 0);
    EXPECT_EQ(played(path("allowed/pipe"_s)), QString());
    EXPECT_EQ(played(path("allowed/below"_s)), QString());
    EXPECT_EQ(played(path("allowed/missing.wav"_s)), QString());
    EXPECT_EQ(played({{"file"_s}, {"/"_s}, {}}, "/dev/zero"_s), QString());
}

TEST_F(SoundAccessTest, AllowsPipesForStreams)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(path("allowed/pipe"_s)).constData(), 0600), 0);
    EXPECT_EQ(locationIn(access().check(path("allowed/pipe"_s), SoundAccess::Kind::Stream)),
              path("allowed/pipe"_s));
    EXPECT_EQ(
        locationIn(
            SoundAccess({"file"_s}, {"/"_s}, {}).check("/dev/zero"_s, SoundAccess::Kind::Stream)),
        QString());
}

TEST_F(SoundAccessTest, DoesNotRevealWhatThereIsElsewhere)
{
    const QString there = refusalOf(path("secret/sound.wav"_s));
    const QString missing = refusalOf(path("secret/tound.wav"_s));
    EXPECT_EQ(QString(there).replace("sound"_s, "tound"_s), missing);
}

TEST_F(SoundAccessTest, AllowsEveryFileBelowTheRoot)
{
    EXPECT_EQ(played({{"file"_s}, {"/"_s}, {}}, path("secret/sound.wav"_s)),
              path("secret/sound.wav"_s));
}

TEST_F(SoundAccessTest, AllowsOtherSchemesThatAreNamed)
{
    const SoundAccess access({"https"_s}, {"/"_s}, {QUrl("http://example.org"_s)});
    EXPECT_EQ(played(access, "https://example.org/a.wav"_s), "https://example.org/a.wav"_s);
    EXPECT_EQ(played(access, "HTTPS://example.org/a.wav"_s), "HTTPS://example.org/a.wav"_s);
    EXPECT_EQ(played(access, "http://example.org/a.wav"_s), QString());
    EXPECT_EQ(played(access, path("allowed/sound.wav"_s)), QString());
    EXPECT_EQ(played("https://example.org/a.wav"_s), QString());
}

TEST_F(SoundAccessTest, AllowsOnlyServersThatAreNamed)
{
    const SoundAccess access({"http"_s, "https"_s}, {},
                             {QUrl("http://sounds.org"_s), QUrl("http://127.0.0.1:8080"_s)});
    for (const QString &allowed :
         {"http://sounds.org/a.wav"_s, "http://sounds.org:80/a.wav"_s, "https://Sounds.ORG/a.wav"_s,
          "http://user:password@sounds.org/a.wav"_s, "http://127.0.0.1:8080/a.wav"_s}) {
        EXPECT_EQ(played(access, allowed), allowed);
    }
    for (const QString &refused :
         {"http://127.0.0.1/a.wav"_s, "http://127.0.0.1:22/a.wav"_s,
          "http://localhost:8080/a.wav"_s, "http://sounds.org:8080/a.wav"_s,
          "https://sounds.org:80/a.wav"_s, "http://sounds.org@127.0.0.1/a.wav"_s,
          "http://sounds.org:80@127.0.0.1/a.wav"_s, "http://sounds.org.evil/a.wav"_s,
          "http://127.0.0.1#sounds.org/"_s, "http://127.0.0.1\\@sounds.org/a.wav"_s,
          "http://[::1]/a.wav"_s}) {
        EXPECT_EQ(played(access, refused), QString()) << refused.toStdString();
    }
}

TEST_F(SoundAccessTest, RefusesAUriWithoutAHostWhichCouldBeTakenForAPath)
{
    const SoundAccess access({"file"_s, "http"_s}, {path("allowed"_s)}, {});
    EXPECT_EQ(played(access, "http:"_s + path("allowed/sound.wav"_s)), QString());
    EXPECT_EQ(played(access, "http:/.."_s + path("secret/sound.wav"_s)), QString());
    EXPECT_EQ(played(access, "http:sound.wav"_s), QString());
}

TEST_F(SoundAccessTest, RefusesWhatIsNotALocation)
{
    for (const QString &location :
         {QString(), "sound.wav"_s, "../sound.wav"_s, ":"_s, "file:"_s, "file://"_s,
          "file:sound.wav"_s, "file:///%00"_s, "\n"_s, path("allowed/sound.wav"_s) + QChar::Null}) {
        EXPECT_EQ(played(location), QString()) << location.toStdString();
    }
}

TEST_F(SoundAccessTest, RefusesInOneShortLine)
{
    const QString refusal = refusalOf("/a\nb"_s + QString(5000, 'x'));
    EXPECT_LT(refusal.size(), 300);
    EXPECT_FALSE(refusal.contains('\n'));
}
} // namespace
