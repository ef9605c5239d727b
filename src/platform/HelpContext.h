#pragma once
// The help contexts: the number of each window's topic in the help file (help/mjl.hlp, a topic
// line "@@ 1001 A recipe window"). F1 in a window asks for its number; keep the two together.

namespace platform::help {

enum class Context : int {
    About = 1000,       // the about box
    Recipe = 1001,      // a recipe window
    Mail = 1002,        // the mail dialog
    Main = 1003,        // the main window
    Category = 1004,    // the category manager
    Options = 1005,     // the options dialog
    Interchange = 1006, // the import and export dialogs
};

// The topic on printing, which the print dialog's Help shows; a named topic, not a window's.
inline constexpr char kPrintingTopic[] = "printing";

inline constexpr Context kContexts[] = {Context::About,      Context::Recipe,   Context::Mail,
                                        Context::Main,       Context::Category, Context::Options,
                                        Context::Interchange};

} // namespace platform::help
