/*
 * Runs four groups of tests in one process and returns the sum of their results.
 */
#include "MailTlsTests.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    failed += runSecuredTests(argc, argv);
    failed += runHostileTlsTests(argc, argv);
    failed += runSecuredDialogTests(argc, argv);
    failed += runBesideTests(argc, argv);
    return failed;
}
