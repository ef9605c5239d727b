#pragma once
// What the recovery tests share: the recovery folder of a test's program directory and the
// records its files hold.

#include "TestEnv.h"

#include "recovery/Record.h"

#include <QDir>
#include <QFile>
#include <QtTest>

inline QString recoveryFolder(const TestProgramDir& dir)
{
    return dir.state() + QStringLiteral("/marjolet/recovery");
}

// The recovery files in the folder, by name.
inline QStringList recoveryFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files | QDir::Hidden,
                                  QDir::Name);
}

// The record a recovery file holds; none when it holds none (then `why` says so).
inline std::optional<recovery::Record> recordIn(const QString& file)
{
    recovery::ReadOutcome outcome;
    return recovery::decodeRecord(readBytes(file), outcome);
}

inline recipe::RecipeFields mintTea()
{
    return {.date = QStringLiteral("1 Jan"),
            .name = QStringLiteral("Mint tea"),
            .ingredients = QStringLiteral("Mint\r\nWater"),
            .directions = QStringLiteral("Steep."),
            .from = QStringLiteral("Anne")};
}
