// XXH64 with seed 0, one-shot or fed piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>

namespace adt {

// The digests are stored (checksums of installed files) and compared across
// runs, so they are exactly the published XXH64. Typed values are hashed as
// their little-endian bytes, as they are: 0.0 and -0.0 differ.
class XXHash {
public:
    XXHash();
    ~XXHash();
    XXHash(const XXHash&) = delete;
    XXHash& operator=(const XXHash&) = delete;

    // Adding changes the state behind the object, so it works on a const one.
    void add(signed char v) const;
    void add(unsigned char v) const;
    void add(short v) const;
    void add(unsigned short v) const;
    void add(int v) const;
    void add(unsigned int v) const;
    void add(long v) const;
    void add(unsigned long v) const;
    void add(double v) const;
    void add(const void* data, size_t length) const;

    // Everything added so far; adding may go on afterwards.
    uint64_t digest() const;

    static uint64_t digest(signed char v);
    static uint64_t digest(unsigned char v);
    static uint64_t digest(short v);
    static uint64_t digest(unsigned short v);
    static uint64_t digest(int v);
    static uint64_t digest(unsigned int v);
    static uint64_t digest(long v);
    static uint64_t digest(unsigned long v);
    static uint64_t digest(double v);
    static uint64_t digest(const void* data, size_t length);

private:
    struct State;
    State* _state;
};

} // namespace adt
