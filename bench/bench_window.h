// The window the drawing benchmarks draw into, opened the way the client
// opens its own: on the X display (run them under xvfb-run), at pixel
// width 1, with the font table loading the built-in faces from the
// program's folder, where the build puts them.
#pragma once

namespace vuro_bench {

// Opens the window once per process; later calls answer whether it is
// still open. Prints SDL's reason and answers false when there is none.
bool openScreenWindow(const char* title, int width, int height);

} // namespace vuro_bench
