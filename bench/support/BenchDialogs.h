#pragma once
// Dialogs for the benchmarks: the open dialog answers with one path, everything else is
// cancelled, and any box is counted and reported, since a benchmark that shows one measured
// something else.

#include "platform/Dialogs.h"

#include <cstdio>

class BenchDialogs : public platform::Dialogs
{
public:
    QString openPath;
    int boxes = 0;

    platform::Answer message(platform::BoxKind, const QString& text, platform::Buttons,
                             int) override
    {
        ++boxes;
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(text));
        return platform::Answer::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        ++boxes;
        return std::nullopt;
    }
    std::optional<int> print(QPrinter&) override { return std::nullopt; }
    void printerSetup(QPrinter&) override {}

protected:
    std::optional<QString> chooseOpenFile(const platform::FileDialogSpec&) override
    {
        if (openPath.isEmpty())
            return std::nullopt;
        return openPath;
    }
    std::optional<QString> chooseSaveFile(const platform::FileDialogSpec&) override
    {
        return std::nullopt;
    }
};
