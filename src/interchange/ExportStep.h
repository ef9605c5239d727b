#pragma once
// How a writer tells how far it has come: called with the steps done of all it will take (a
// step is a recipe laid out or written); a false answer stops the writer there.

#include <QtGlobal>
#include <functional>

namespace interchange {

using ExportStep = std::function<bool(qsizetype done, qsizetype total)>;

// Goes on to the end, telling no one.
inline bool everyStep(qsizetype, qsizetype)
{
    return true;
}

} // namespace interchange
