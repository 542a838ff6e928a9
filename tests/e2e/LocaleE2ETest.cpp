// The program in a locale whose codeset is not UTF-8, as a user with an EUC-JP terminal runs it.
#include "E2E.h"

#include "platform/posix/ProcessServices.h"

namespace {

class LocaleE2ETest : public E2E {
protected:
    // Builds ja_JP.EUC-JP into a folder of the test's own, so the test needs no system locale.
    void SetUp() override {
        E2E::SetUp();
        dir.write(QStringLiteral("locale/.keep"), {});
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("ja_JP"), QStringLiteral("-f"),
                         QStringLiteral("EUC-JP"),
                         dir.path(QStringLiteral("locale/ja_JP.EUC-JP"))});
        ASSERT_TRUE(localedef.waitForFinished(60000));
        ASSERT_TRUE(QFile::exists(dir.path(QStringLiteral("locale/ja_JP.EUC-JP/LC_CTYPE"))))
            << localedef.readAllStandardError().constData();
    }

    // Runs trelvy headless with these arguments, given as the terminal's bytes.
    void run(QProcess& process, const QList<QByteArray>& args) {
        QProcessEnvironment env = environment(false);
        env.insert(QStringLiteral("LOCPATH"), dir.path(QStringLiteral("locale")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ja_JP.EUC-JP"));
        // QProcess would hand its arguments over as UTF-8: the shell passes the bytes.
        QString script = QStringLiteral("exec \"$0\"");
        for (const QByteArray& arg : args) {
            QString octal;
            for (const char byte : arg)
                octal += QStringLiteral("\\%1").arg(static_cast<unsigned char>(byte), 3, 8,
                                                    QLatin1Char('0'));
            script += QStringLiteral(" \"$(printf '%1')\"").arg(octal);
        }
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), script, QStringLiteral(TRELVY_BINARY)});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // wwwc.ini is WWWC's: under Wine, in the code page Wine takes for a Japanese locale.
    static QByteArray encoded(const char* utf8, const char* codeset) {
        const core::Bytes bytes = platform::posix::codePageOf(codeset)
                                      .encode(QString::fromUtf8(utf8).toStdU16String())
                                      .value();
        return QByteArray::fromStdString(bytes);
    }

    static QByteArray cp932(const char* utf8) { return encoded(utf8, "CP932"); }

    static QByteArray eucJp(const char* utf8) { return encoded(utf8, "EUC-JP"); }
};

TEST_F(LocaleE2ETest, CommandLineAndMessagesUseTheLocalesCodeset) {
    const QString wwwc = dir.write(QStringLiteral("wwwc.ini"), "[PROXY]\r\nProxy=0\r\n");
    // trelvy.ini is in the locale's codeset too, as the program itself writes it.
    writeSettings("[PROFILE]\r\nPROFILE.COUNT=1\r\nPROFILE.0=" + eucJp("自宅") +
                  "\r\nPROFILE.1=" + eucJp("会社") + "\r\nWWWC.INI=" + wwwc.toUtf8() +
                  "\r\n[PROFILE.1]\r\nProxy=1\r\npServer=" + eucJp("プロキシ") + "\r\n");

    QProcess office;
    run(office, {"/p", eucJp("会社")});
    ASSERT_TRUE(finish(office));
    EXPECT_EQ(office.exitCode(), 0) << office.readAllStandardError().constData();
    EXPECT_EQ(dir.read(QStringLiteral("wwwc.ini")),
              "[PROXY]\r\nProxy=1\r\npServer=" + cp932("プロキシ") +
                  "\r\npPort=\r\npNoCache=\r\npUsePass=\r\npUser=\r\npPass=\r\n");

    QProcess unknown;
    run(unknown, {"/p", eucJp("研究室")});
    ASSERT_TRUE(finish(unknown));
    EXPECT_EQ(unknown.exitCode(), 1);
    const QByteArray error = unknown.readAllStandardError();
    EXPECT_TRUE(error.contains(eucJp("設定名が見つかりません。"))) << error.toHex(' ').constData();
}

} // namespace
