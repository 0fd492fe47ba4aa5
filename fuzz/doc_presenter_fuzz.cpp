// Asks whether arbitrary bytes are a tagged document, as the main window asks
// of every help topic read from an archive. The answer must come without an
// assertion, a sanitizer report or an exception.

#include "thinclient/document/doc_presenter.h"

#include "adt/adt_buffer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    adt::MemoryBuffer buffer;
    buffer.Assign(data, size);
    doc::isDocument(buffer);
    return 0;
}
