// The source of the precompiled header targets (cmake/Marjolet.cmake): empty, since the headers
// they precompile are what the other targets reuse.
