#include "thinclient/gui/fltk/test_services.h"

namespace test {

bool needRunTest = false;

} // namespace test
