// Lays arbitrary bytes out as text through a descriptor tree that uses every
// renderer, nested streams two levels deep and a run of following items.
// Reader exceptions are the expected answer to bad bytes; anything else (an
// assertion, a sanitizer report) is a finding.

#include "adt/adt_tagged.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "common/tagged_stream_descriptor.h"

#include <cstdint>

namespace {

adt::SharedPtr<TaggedStreamDescriptor> makeTree()
{
    const TagValueRenderer renderers[] = {tagEmpty, tagInt32, tagUint32, tagHex32,  tagInt64,
                                          tagUint64, tagDouble, tagDate, tagAnsi,   tagString,
                                          tagUnicode, tagByte,  tagBool, tagRaw,    tagRawHex};
    const int count = int(sizeof renderers / sizeof renderers[0]);
    auto root = adt::makeShared<TaggedStreamDescriptor>();
    auto inner = root->newStream();
    auto middle = root->newStream();
    auto run = root->newStream();
    for (int i = 0; i < count; ++i) {
        root->add(uint8_t(i + 1), "value").value(renderers[i]);
        middle->add(uint8_t(i + 1), "middle").value(renderers[(i + 3) % count]);
        inner->add(uint8_t(i + 1), "inner").value(renderers[(i + 7) % count]);
        run->add(uint8_t(i + 1), "run").value(renderers[(i + 11) % count]);
    }
    middle->add(30, "inner").stream(inner);
    root->add(30, "middle").stream(middle);
    run->add(31, "end");
    root->add(31, "items").value(tagUint32).nextStream(run).endTag(run->find(31));
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const adt::SharedPtr<TaggedStreamDescriptor> tree = makeTree();
    adt::TaggedBufferReader reader(data, size);
    adt::StringBuffer out;
    try {
        tree->describe(reader, out);
    } catch (const adt::TaggedReaderException&) {
    }
    return 0;
}
