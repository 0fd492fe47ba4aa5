// The format manager: one shared instance of every built-in value format,
// handed out by identifier and data type; formats with settings, number
// formats asked for by digit count and the formats of scripts are made
// fresh and private to the caller.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/base_format.h"

namespace adt {
class MemoryBuffer;
}

namespace core {

class FormatManager {
public:
    FormatManager();
    ~FormatManager();
    FormatManager(const FormatManager&) = delete;
    FormatManager& operator=(const FormatManager&) = delete;

    adt::SharedPtr<BaseFormat> getFormat(FormatID id, dm::DataType type);
    // Never fails: an identifier it does not know gives the format of the
    // data type.
    adt::SharedPtr<BaseFormat> getFormat(FormatID id, const adt::MemoryBuffer& settings, dm::DataType type);
    adt::SharedPtr<BaseFormat> createNumberFormat(int digits, bool keepTailZero, bool thousandSeparator);
    adt::SharedPtr<BaseFormat> defaultBoolFormat();
    // 0 for an empty title or one that no format of that data type has; type
    // 0 takes any data type.
    FormatID getFormatId(dm::DataType type, adt::LongString title);
    adt::SharedPtr<BaseFormat> getScriptableFormat(FormatID id, dm::DataType type);

    int32_t builtinCount = 0;

private:
    adt::SharedPtr<BaseFormat> add(BaseFormat* format, int32_t* position = nullptr);
    adt::SharedPtr<BaseFormat> byDataType(dm::DataType type);

    adt::Array<adt::SharedPtr<BaseFormat>> formats;
    int32_t defaultFormat = 0;
    int32_t defaultIntFormat = 0;
    int32_t defaultUnicodeFormat = 0;
    int32_t variantFormat = 0;
    int32_t dateFormat = 0;
    int32_t intervalFormat = 0;
    int32_t numberFormat = 0;
    int32_t boolFormat = 0;
    int32_t metatreeNodeFormat = 0;
    int32_t defaultKeyFormat = 0;
};

extern FormatManager formatManager;

} // namespace core
