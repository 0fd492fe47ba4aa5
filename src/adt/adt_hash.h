// Hash codes and bucket-count series shared by the hash containers.
#pragma once

#include <cstddef>

namespace adt {

// h = rotl32(h, 3) ^ byte over the bytes up to the terminator.
unsigned StringHashCode(const char* text);
unsigned MemoryHashCode(const void* data, int len);
// Equal values hash equal: both zeros give 0.
unsigned DoubleHashCode(double value);

// Prime bucket counts of the hash lists and HashTable.
int FindNextHashSize(int n);
// Prime bucket counts of HashTab.
size_t findNextHashSize(size_t n);

} // namespace adt
