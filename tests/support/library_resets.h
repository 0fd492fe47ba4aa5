// The resets of the libraries a test program links, which the shared test
// main runs after every test.
#pragma once

#include <span>

namespace vuro_test {

using LibraryReset = void (*)();

// Each test program defines this, listing one reset per library it links,
// the latest library first: a later library's globals may hold things of an
// earlier one (a cache holds requests, a window holds fonts).
std::span<const LibraryReset> libraryResets();

} // namespace vuro_test
