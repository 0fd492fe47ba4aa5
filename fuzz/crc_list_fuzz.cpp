// Arbitrary bytes as the body of the checksum list beside the program, read
// as the integrity check at start-up reads it. The header's length and
// XXH64 are made to match, so that the body reaches the reader; no listed
// file is opened. Refusals are expected; a crash, a sanitizer report or a
// failed check is a finding.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "adt/adt_xxhash.h"
#include "common/vuro_crc_file.h"
#include "fuzz_refusal.h"

namespace {

std::string folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    adt::SetLogWriter(vuro_fuzz::quietLog);
    char name[] = "/tmp/vuro-crc-fuzz-XXXXXX";
    if (::mkdtemp(name))
        folder = name;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (folder.empty() || size > (1u << 20))
        return 0;
    const std::string exe = folder + "/prog";
    uint8_t header[12];
    const uint64_t hash = adt::XXHash::digest(data, size);
    for (int i = 0; i < 8; ++i)
        header[i] = uint8_t(hash >> (8 * i));
    for (int i = 0; i < 4; ++i)
        header[8 + i] = uint8_t(uint32_t(size) >> (8 * i));
    std::FILE* f = std::fopen((exe + ".x64").c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(header, 1, sizeof header, f);
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    VuroCrcFile list(exe.c_str(), "x64");
    try {
        list.load();
    } catch (const adt::Exception& e) {
        vuro_fuzz::refused(e);
    }
    return 0;
}
