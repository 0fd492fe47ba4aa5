#include "thinclient/core/core_node.h"

#include "adt/adt_string_buffer.h"

namespace core {

void NodeInfo::clear()
{
    *this = NodeInfo();
}

adt::StringBuffer& NodeInfo::toString(adt::StringBuffer& out) const
{
    out << '[' << id;
    out.Append("] ");
    out.Append(name.c_str(), static_cast<size_t>(name.Length()));
    return out;
}

adt::LongString NodeInfo::toString() const
{
    adt::StringBuffer out;
    toString(out);
    return adt::LongString(out);
}

} // namespace core
