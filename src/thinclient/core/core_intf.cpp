#include "thinclient/core/core_intf.h"

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

namespace core {

UserUiSettings userUiSettings;

void ProductUpdateInfo::clear()
{
    hasUpdate = false;
    loaded = false;
    major = minor = build = channelNumber = 0;
    channel.Assign("");
    files.clear();
    product = ProductDescriptor();
    value4 = 0;
    name.Assign("");
}

namespace {

void loadFiles(adt::TaggedReader& reader, adt::Array<ProductUpdateInfo::File>& files)
{
    adt::MemoryTaggedReader nested;
    reader.Get(nested);
    while (adt::Tag tag = nested.NextTag()) {
        if (tag == 1) {
            files.pushBack(ProductUpdateInfo::File()).value1 = nested.GetInt32();
            continue;
        }
        // Values before the first record have nowhere to go.
        if (files.count() == 0)
            continue;
        ProductUpdateInfo::File& file = files[files.count() - 1];
        switch (tag) {
        case 2:
            file.value2 = nested.GetInt32();
            break;
        case 3:
            file.value3 = nested.GetInt32();
            break;
        case 11:
            file.value11 = nested.GetInt32();
            break;
        case 12:
            nested.GetUtf8(file.fileName);
            break;
        default:
            break;
        }
    }
}

} // namespace

void ProductUpdateInfo::load(adt::TaggedReader& reader)
{
    clear();
    loaded = true;
    for (;;) {
        const adt::Tag tag = reader.NextTag();
        if (tag == 0 || tag == 6)
            return;
        switch (tag) {
        case 1:
            major = reader.GetInt32();
            hasUpdate = true;
            break;
        case 2:
            minor = reader.GetInt32();
            break;
        case 3:
            build = reader.GetInt32();
            break;
        case 4:
            value4 = reader.GetInt32();
            break;
        case 5:
            reader.GetAnsi(name);
            break;
        case 7:
            hasUpdate = true;
            loadFiles(reader, files);
            break;
        case 9:
            reader.GetUtf8(text9);
            break;
        case 10: {
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            product.load(nested);
            channelNumber = int32_t(product.channelNumber);
            channel = product.channel;
            break;
        }
        default:
            break;
        }
    }
}

void ProductUpdateInfo::storeForUpadate(adt::TaggedWriter& writer) const
{
    if (name.Length() > 0)
        writer.PutRaw(5, name.c_str(), size_t(name.Length()));
    writer.PutInt32(1, major);
    writer.PutInt32(2, minor);
    writer.PutInt32(3, build);
}

bool parseID(const adt::LongString& text, double& id)
{
    id = 0;
    const char* p = text.c_str();
    while (*p && !(*p >= '0' && *p <= '9'))
        ++p;
    if (!*p)
        return false;
    while (*p >= '0' && *p <= '9')
        id = id * 10 + (*p++ - '0');
    return true;
}

} // namespace core
