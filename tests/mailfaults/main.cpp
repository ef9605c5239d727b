/*
 * Runs three test suites under one QApplication and returns the sum of their results.
 */
#include "MailFaults.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    failed += runHostileTests(argc, argv);
    failed += runPhaseTests(argc, argv);
    failed += runVolumeTests(argc, argv);
    return failed;
}
