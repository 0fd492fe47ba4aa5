#include "thinclient/server_props.h"

#include <algorithm>

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "common/session_data.h"
#include "thinclient/core/mtd_node_content_cache.h"

namespace gui {

namespace {

constexpr double SERVER_PROPERTIES_NODE = 2;

} // namespace

void ServerProps::clear()
{
    flags = 0;
    if (serverAuthPasswordDifferent)
        flags |= MustDiffer;
    if (serverAuthPasswordComplex)
        flags |= Complex;
    minLength = serverAuthPasswordMinLength;
    adminLength = serverAuthPasswordAdminLength;
    serviceLength = serverAuthPasswordServiceLength;
    saltText.Clear();
    _ready = false;
}

int ServerProps::ready()
{
    if (_ready)
        return 0;
    adt::MemoryBuffer content;
    long stamp = 0;
    if (core::globalRuntimeContentCache.getContent(SERVER_PROPERTIES_NODE, content, &stamp) == 1)
        return 1;
    read(content.Data(), content.Size());
    return 0;
}

void ServerProps::read(const void* content, size_t size)
{
    clear();
    adt::TaggedBufferReader reader(content, size);
    while (const auto tag = reader.NextTag()) {
        switch (tag) {
        case 2: {
            const int32_t value = reader.GetInt32();
            if (minLength <= 0)
                minLength = value;
            break;
        }
        case 4: {
            uint32_t bits = 0;
            if (reader.CurrentTagSize() == 1)
                bits = reader.GetUint8();
            else
                reader.GetEx(&bits, sizeof bits);
            flags |= uint8_t(bits & (MustDiffer | Complex));
            break;
        }
        case 9:
            reader.GetUtf8(saltText);
            break;
        case 34: {
            const int32_t value = reader.GetInt32();
            if (adminLength <= 0)
                adminLength = value;
            break;
        }
        case 35: {
            const int32_t value = reader.GetInt32();
            if (serviceLength <= 0)
                serviceLength = value;
            break;
        }
        default:
            break;
        }
    }
    if (minLength < 1)
        minLength = 0;
    adminLength = std::max(adminLength, minLength);
    serviceLength = std::max(serviceLength, minLength);
    _ready = true;
}

int32_t ServerProps::limit(bool isAdmin, bool isService) const
{
    if (isAdmin)
        return adminLength;
    if (isService)
        return serviceLength;
    return minLength;
}

} // namespace gui
