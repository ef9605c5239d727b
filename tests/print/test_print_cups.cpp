// placeholder
#include <QtTest>
class TestPrintCups : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(TestPrintCups)
#include "test_print_cups.moc"
