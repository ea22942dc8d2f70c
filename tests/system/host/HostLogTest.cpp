// SPDX-FileCopyrightText: 2026 The Tavo developers
// SPDX-License-Identifier: Apache-2.0

#include "HostTest.h"

class HostLogTest : public HostTest
{
protected:
    /// Runs and stops a host with one scripted worker and this "log" in its configuration.
    void runOnce(const QJsonObject &log)
    {
        start(log, {});
        ASSERT_EQ(m_host.stop(), 0) << m_host.log().toStdString();
    }

    /// The same, after the worker has done what its configuration says.
    void runDoing(const QJsonObject &workerConfig, const QJsonObject &log = {})
    {
        start(log, workerConfig);
        ASSERT_TRUE(m_host.waitForLog("one working"));
        ASSERT_EQ(m_host.stop(), 0) << m_host.log().toStdString();
    }

    bool logged(const QString &text) const { return m_host.log().contains(text); }

private:
    void start(const QJsonObject &log, const QJsonObject &workerConfig)
    {
        auto configuration = configurationOf({scripted("one", workerConfig)});
        configuration.insert("log", log);
        m_host.setConfiguration(configuration);
        ASSERT_TRUE(m_host.startReady()) << m_host.log().toStdString();
    }
};

TEST_F(HostLogTest, LogsFromInfoUpWithTimeLevelLoggerThreadAndMessage)
{
    runOnce({});
    static const QRegularExpression s_record("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "
                                             "INFO  Scripted \\[one\\] one created in",
                                             QRegularExpression::MultilineOption);
    EXPECT_TRUE(s_record.match(m_host.log()).hasMatch()) << m_host.log().toStdString();
    EXPECT_FALSE(logged("traces"));
}

TEST_F(HostLogTest, TakesTheLevelFromTheConfiguration)
{
    runOnce({{"level", "WARN"}});
    EXPECT_EQ(m_host.log(), QString());
}

TEST_F(HostLogTest, TakesTheLevelOfOneLoggerFromTheConfiguration)
{
    runOnce({{"level", "ERROR"}, {"levels", QJsonObject{{"Scripted", "TRACE"}}}});
    EXPECT_TRUE(logged("one traces created"));
    EXPECT_FALSE(logged("Host ready"));
}

TEST_F(HostLogTest, LetsTheEnvironmentOverrideTheConfiguration)
{
    m_host.setEnvironment("TAVO_LOG_LEVEL", "INFO,Scripted=TRACE");
    runOnce({{"level", "ERROR"}});
    EXPECT_TRUE(logged("one traces created"));
    EXPECT_TRUE(logged("Host ready"));
}

TEST_F(HostLogTest, LetsTheCommandLineOverrideTheEnvironment)
{
    m_host.setEnvironment("TAVO_LOG_LEVEL", "Scripted=OFF");
    m_host.addArguments({"--log-level", "Scripted=TRACE", "--log-level", "error"});
    runOnce({{"level", "INFO"}});
    EXPECT_TRUE(logged("one traces created"));
    EXPECT_FALSE(logged("Host ready"));
}

TEST_F(HostLogTest, LogsAsAPropertiesFileSays)
{
    const QString target = m_host.folder() + "/out.log";
    m_host.writeFile("log.properties",
                     "log4cplus.rootLogger=INFO, F\n"
                     "log4cplus.appender.F=log4cplus::FileAppender\n"
                     "log4cplus.appender.F.File=" +
                         target.toLocal8Bit() +
                         "\nlog4cplus.appender.F.layout=log4cplus::SimpleLayout\n");
    runOnce({{"file", "log.properties"}});
    EXPECT_EQ(m_host.log(), QString());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_THAT(file.readAll().toStdString(), testing::HasSubstr("INFO - Host ready, 1 modules\n"));
}

TEST_F(HostLogTest, RefusesAPropertiesFileWhoseLogCannotBeWritten)
{
    m_host.writeFile("log.properties", "log4cplus.rootLogger=INFO, F\n"
                                       "log4cplus.appender.F=log4cplus::FileAppender\n"
                                       "log4cplus.appender.F.File=/nonexistent/out.log\n");
    auto configuration = configurationOf({scripted("one")});
    configuration.insert("log", QJsonObject{{"file", "log.properties"}});
    const QString file = m_host.setConfiguration(configuration);
    EXPECT_EQ(m_host.run(), 78);
    EXPECT_TRUE(m_host.log().startsWith(file + ": log.file: ")) << m_host.log().toStdString();
    EXPECT_TRUE(logged("/nonexistent/out.log"));
    EXPECT_TRUE(events().empty());
}

TEST_F(HostLogTest, RefusesAPropertiesFileWithoutAnAppender)
{
    const QString log = m_host.writeFile("log.properties", "# nothing\n");
    auto configuration = configurationOf({scripted("one")});
    configuration.insert("log", QJsonObject{{"file", "log.properties"}});
    EXPECT_EQ((m_host.setConfiguration(configuration), m_host.run()), 78);
    EXPECT_TRUE(logged(": log.file: " + log)) << m_host.log().toStdString();
}

TEST_F(HostLogTest, LogsQtsMessagesUnderTheLoggerQt)
{
    runDoing({{"say", "hello"}}, {{"level", "DEBUG"}});
    EXPECT_TRUE(logged("DEBUG Qt [one] debug hello\n"));
    EXPECT_TRUE(logged("INFO  Qt [one] info hello\n"));
    EXPECT_TRUE(logged("WARN  Qt [one] warning hello\n"));
    EXPECT_TRUE(logged("ERROR Qt [one] critical hello\n"));
}

TEST_F(HostLogTest, LogsACategoryOfQtUnderALoggerOfItsOwn)
{
    runDoing({{"say", "hello"}},
             {{"levels", QJsonObject{{"Qt", "OFF"}, {"Qt.scripted.category", "WARN"}}}});
    EXPECT_TRUE(logged("WARN  Qt.scripted.category [one] category hello\n"));
    EXPECT_FALSE(logged("warning hello"));
}

TEST_F(HostLogTest, PrintsAFatalMessageOfQtAndAborts)
{
    auto configuration = configurationOf({scripted("one", {{"fatal", "no way on"}})});
    configuration.insert("log", QJsonObject{{"level", "OFF"}});
    m_host.setConfiguration(configuration);
    EXPECT_EQ(m_host.run(), -1);
    EXPECT_TRUE(m_host.crashed());
    EXPECT_TRUE(m_host.log().startsWith("no way on\n")) << m_host.log().toStdString();
}

TEST_F(HostLogTest, WritesEachRecordOnOneLineWhateverItsTextIs)
{
    const QString forged = "\n2026-03-01 12:00:00.000 FATAL Host [main] forged";
    const QString unsafe =
        QString::fromUtf8("\x1b]0;title\x07 \x7f \u009b2J \u202egnp.\u2066 \u2028");
    runDoing({{"say", "said" + forged + unsafe}});
    EXPECT_TRUE(logged("warning said\\n2026-03-01 12:00:00.000 FATAL Host [main] forged"
                       "\\x1b]0;title\\x07 \\x7f \\x9b2J \\x202egnp.\\x2066 \\x2028\n"));
    EXPECT_FALSE(logged("\n2026-03-01 12:00:00.000"));
}

TEST_F(HostLogTest, GuardsTheAppendersOfAPropertiesFileToo)
{
    const QString target = m_host.folder() + "/out.log";
    m_host.writeFile("log.properties",
                     "log4cplus.rootLogger=INFO, R\n"
                     "log4cplus.appender.R=log4cplus::ConsoleAppender\n"
                     "log4cplus.appender.R.logToStdErr=true\n"
                     "log4cplus.logger.Qt=INFO, F\n"
                     "log4cplus.appender.F=log4cplus::FileAppender\n"
                     "log4cplus.appender.F.AsyncAppend=true\n"
                     "log4cplus.appender.F.File=" +
                         target.toLocal8Bit() +
                         "\nlog4cplus.appender.F.layout=log4cplus::SimpleLayout\n");
    runDoing({{"say", "said\nFATAL - forged"}}, {{"file", "log.properties"}});
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(written.contains("WARN - warning said\\nFATAL - forged\n"))
        << written.toStdString();
    EXPECT_FALSE(written.contains("\nFATAL")) << written.toStdString();
}

TEST_F(HostLogTest, ShortensALongRecordAndKeepsItsEnd)
{
    runDoing({{"echo", QString(1000000, 'x') + "end"}});
    EXPECT_TRUE(logged("INFO  Scripted [one] one echo xxx"));
    EXPECT_TRUE(logged(" left out)...xxx"));
    EXPECT_TRUE(logged("xxxend in "));
    EXPECT_LT(m_host.log().size(), 10000);
}

TEST_F(HostLogTest, WritesTheFirstRecordsOfAFloodAndSaysHowManyItLeftOut)
{
    constexpr int count = 20000;
    runDoing({{"flood", count}});
    EXPECT_TRUE(logged("flood 100."));
    static const QRegularExpression s_leftOut(
        "WARN  Scripted \\[\\w+\\] (\\d+) more like this left out: flood \\d+");
    int written = m_host.log().count(QRegularExpression("\\] flood "));
    EXPECT_LT(written, count / 2);
    for (auto found = s_leftOut.globalMatch(m_host.log()); found.hasNext();) {
        written += found.next().captured(1).toInt();
    }
    EXPECT_EQ(written, count);
    EXPECT_TRUE(logged("one working")) << "other lines of the source are not left out";
}

TEST_F(HostLogTest, SaysWithinSecondsHowManyRecordsItLeftOutAlthoughNothingElseIsLogged)
{
    m_host.setConfiguration(configurationOf({scripted("one", {{"flood", 101}})}));
    ASSERT_TRUE(m_host.startReady()) << m_host.log().toStdString();
    EXPECT_TRUE(m_host.waitForLog("1 more like this left out: flood 101."));
}

TEST_F(HostLogTest, LeavesOutNothingBelowInfo)
{
    runDoing({{"traces", 1000}}, {{"levels", QJsonObject{{"Scripted", "TRACE"}}}});
    EXPECT_TRUE(logged("TRACE Scripted [one] trace 1000.")) << m_host.log().toStdString();
}

TEST_F(HostLogTest, WritesNoPasswordOfAUrl)
{
    runDoing({{"echo", "http://user:secret@host/a.wav"}, {"say", "https://user:secret@host/b"}},
             {{"level", "TRACE"}});
    EXPECT_TRUE(logged("one echo http://host/a.wav in "));
    EXPECT_TRUE(logged("warning https://host/b\n"));
    EXPECT_FALSE(logged("secret"));
}
