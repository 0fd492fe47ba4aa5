// vuro-crc-list EXECUTABLE EXTENSION [FILES]: writes the checksum list of an
// installed client beside its executable. FILES is a text file of further
// installed files, one a line, relative to the executable's folder; the
// executable itself is always listed first.

#include <cstdio>
#include <exception>

#include "common/vuro_crc_file.h"

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: vuro-crc-list EXECUTABLE EXTENSION [FILES]\n");
        return 2;
    }
    try {
        VuroCrcFile list(argv[1], argv[2]);
        if (argc == 4)
            list.addFiles(argv[3]);
        list.store();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vuro-crc-list: %s\n", e.what());
        return 1;
    }
    return 0;
}
