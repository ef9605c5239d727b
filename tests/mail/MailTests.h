#pragma once
// The groups of the mail test program.

#include "MailDialogFixture.h"

int runMessageTests(int argc, char** argv);
int runDialogueTests(int argc, char** argv);
int runDialogTests(int argc, char** argv);
