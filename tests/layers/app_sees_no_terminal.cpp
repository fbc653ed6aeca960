// Must not compile: the app serves every edition, the page's included, so
// the terminal backend's headers are not on its include path.
#include "app/run.hpp"
#include "terminal/terminal.hpp"
