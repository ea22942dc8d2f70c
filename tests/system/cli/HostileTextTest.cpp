// SPDX-FileCopyrightText: 2026 The Tavo developers
// SPDX-License-Identifier: Apache-2.0

#include "CliTest.h"

using testing::HasSubstr;
using testing::Not;

/// What clients send, to mislead or flood those who read the log or a terminal.
class CliHostileTextTest : public CliTest
{
protected:
    void SetUp() override { startHost(); }
};

TEST_F(CliHostileTextTest, AnIdCannotForgeALineOfTheLog)
{
    const QString file = m_host->writeFile("text.wav", "no sound");
    const QString line = "2026-03-01 12:00:00.000 FATAL Host [main] forged";
    EXPECT_EQ(run({"sound", "--wait", "--id", "x\n" + line, file}), s_failed);
    EXPECT_TRUE(m_host->waitForLog("Can't play x\\n" + line));
    EXPECT_FALSE(m_host->logLines().contains(line));
}

TEST_F(CliHostileTextTest, TheNameOfAFileCannotForgeALineOfTheLog)
{
    const QString line = "2026-03-01 12:00:00.000 FATAL Host [main] forged";
    const QString file = m_host->writeFile("x\n" + line, "no sound");
    EXPECT_EQ(run({"sound", "--wait", file}), s_failed);
    EXPECT_TRUE(m_host->waitForLog("x\\n" + line));
    for (const QString &logged : m_host->logLines()) {
        EXPECT_FALSE(logged.startsWith(line)) << logged.toStdString();
    }
}

TEST_F(CliHostileTextTest, AnArgumentThatIsRepeatedInAnErrorIsEscaped)
{
    EXPECT_EQ(run({QString::fromUtf8("\x1b[2J\u009b\u202e")}), s_usage);
    EXPECT_THAT(m_tavo.error(), HasSubstr("there is no command \\x1b[2J\\x9b\\x202e."));
}

TEST_F(CliHostileTextTest, ALargeValueThatIsRefusedDoesNotFillTheLog)
{
    const QJsonObject value{{"moduleName", ""}, {"unknown", QString(900000, 'x')}};
    EXPECT_EQ(run({"call", "/powerManager/moduleRegister", "-"}, QJsonDocument(value).toJson()),
              s_refused);
    EXPECT_TRUE(m_host->waitForLog("Refused a registration: {"));
    EXPECT_LT(m_host->log().size(), 10000);
}

TEST_F(CliHostileTextTest, ThePasswordOfAUrlIsNeitherPublishedNorLogged)
{
    const QString url = "\"http://user:secret@127.0.0.1:1/music.wav\"";
    run({"call", "/player/mainAudio/play", url});
    EXPECT_TRUE(m_host->waitForLog("Failed to play http://127.0.0.1:1/music.wav"));
    EXPECT_EQ(run({"get", "/player/mainAudio/state"}), s_good);
    EXPECT_THAT(m_tavo.output(), HasSubstr("source: http://127.0.0.1:1/music.wav"));
    EXPECT_THAT(m_tavo.output(), Not(HasSubstr("secret")));
    EXPECT_FALSE(m_host->log().contains("secret"));
}
