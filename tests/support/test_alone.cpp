// A test program run by hand, outside CTest, from an environment that sets nothing for it (no
// display, no locale, the machine's default printer named): it starts on the offscreen platform
// in the C.UTF-8 locale and sees no printer (TestDefaults.cpp).

#include <QGuiApplication>
#include <QPrinterInfo>
#include <QtTest>

class TestAlone : public QObject
{
    Q_OBJECT
private slots:
    void startsOffscreenInUtf8()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        QCOMPARE(qgetenv("LC_ALL"), QByteArray("C.UTF-8"));
        QCOMPARE(QString::fromLocal8Bit("cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                                        "e"),
                 QStringLiteral("crème brûlée"));
    }

    void seesNoPrinter()
    {
        QCOMPARE(QPrinterInfo::availablePrinterNames(), QStringList());
        QCOMPARE(QPrinterInfo::defaultPrinterName(), QString());
        QCOMPARE(qgetenv("CUPS_SERVER"), QByteArray(MARJOLET_NO_PRINTERS_DIR "/cups.sock"));
        QVERIFY(!qEnvironmentVariableIsSet("PRINTER"));
    }
};

QTEST_MAIN(TestAlone)
#include "test_alone.moc"
