// Hash table traits for sets of plain numbers.
#pragma once

namespace core {

// A set of ints: the hash is the number itself, so a table of n buckets puts
// a code in bucket code mod n.
struct IntTraits {
    typedef int ItemType;
    typedef int KeyType;
    static unsigned HashCode(int key) { return unsigned(key); }
    static int GetKey(int item) { return item; }
    static bool EqualKeys(int a, int b) { return a == b; }
};

// A set of doubles, hashed by their bit pattern folded to 32 bits; 0.0 and
// -0.0 count as one value.
struct DoubleTraits {
    typedef double ItemType;
    typedef double KeyType;
    static unsigned HashCode(double key);
    static double GetKey(double item) { return item; }
    static bool EqualKeys(double a, double b) { return a == b; }
};

} // namespace core
