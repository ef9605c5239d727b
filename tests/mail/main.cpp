/*
 * Runs the four test groups in turn and returns the sum of their results.
 */
#include "MailTests.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    failed += runMessageTests(argc, argv);
    failed += runDialogueTests(argc, argv);
    failed += runDialogTests(argc, argv);
    failed += runMailIniTests(argc, argv);
    return failed;
}
