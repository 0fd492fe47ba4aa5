#include "thinclient/core/format_manager.h"

#include "adt/adt_buffer.h"
#include "thinclient/core/date_time_format.h"
#include "thinclient/core/interval_format.h"
#include "thinclient/core/number_format.h"
#include "thinclient/core/simple_formats.h"
#include "thinclient/core/spelled_format.h"
#include "thinclient/core/text_compare.h"

namespace core {

FormatManager formatManager;

namespace {

bool inRange(FormatID id, FormatID first, FormatID last) { return id >= first && id <= last; }

// The built-in date formats; 414 to 450 have no format of their own.
bool isDateId(FormatID id) { return inRange(id, 401, 413) || inRange(id, 451, 459); }

} // namespace

FormatManager::FormatManager()
{
    add(new DefaultFormat(), &defaultFormat);
    add(new DefaultIntFormat(), &defaultIntFormat);
    add(new DefaultUnicodeFormat(), &defaultUnicodeFormat);
    add(new DefaultKeyFormat(), &defaultKeyFormat);
    add(new VariantFormat(), &variantFormat);
    add(new FilteredStringFormat(301));
    add(new FilteredStringFormat(302));
    for (FormatID id = 401; id <= 413; ++id)
        add(new DateTimeFormat(id), id == 401 ? &dateFormat : nullptr);
    for (FormatID id = 451; id <= 459; ++id)
        add(new DateTimeFormat(id));
    for (FormatID id = 501; id <= 510; ++id)
        add(new IntervalFormat(id), id == 501 ? &intervalFormat : nullptr);
    add(new FloatFormat(601), &numberFormat);
    add(new FloatFormat(602));
    add(new SpelledFormat(650));
    add(new SpelledNumberFormat(651));
    add(new SpelledFormat(652));
    add(new BoolFormat(0), &boolFormat);
    add(new BoolFormat(701));
    add(new MetatreeNodeFormat(0), &metatreeNodeFormat);
    add(new MetatreeNodeFormat(1001));
    add(new MetatreeNodeFormat(1002));
    builtinCount = int32_t(formats.count());
}

FormatManager::~FormatManager() { formats.clear(); }

adt::SharedPtr<BaseFormat> FormatManager::add(BaseFormat* format, int32_t* position)
{
    if (position)
        *position = int32_t(formats.count());
    return formats.pushBack(adt::SharedPtr<BaseFormat>(format));
}

adt::SharedPtr<BaseFormat> FormatManager::byDataType(dm::DataType type)
{
    int32_t position = defaultFormat;
    switch (type) {
    case dm::INTEGER:
        position = defaultIntFormat;
        break;
    case dm::FLOAT:
        position = numberFormat;
        break;
    case dm::DATETIME:
        position = dateFormat;
        break;
    case dm::INTERVAL:
        position = intervalFormat;
        break;
    case dm::REFERENCE:
    case dm::PRIMARYKEY:
        position = defaultKeyFormat;
        break;
    case dm::BOOLEAN:
        position = boolFormat;
        break;
    case dm::METATREENODE:
        position = metatreeNodeFormat;
        break;
    case dm::VARIANT:
        position = variantFormat;
        break;
    case dm::UNICODE:
        position = defaultUnicodeFormat;
        break;
    default:
        break;
    }
    return formats[size_t(position)];
}

adt::SharedPtr<BaseFormat> FormatManager::getFormat(FormatID id, dm::DataType type)
{
    return getFormat(id, adt::MemoryBuffer(), type);
}

adt::SharedPtr<BaseFormat> FormatManager::getFormat(FormatID id, const adt::MemoryBuffer& settings,
                                                    dm::DataType type)
{
    if (settings.Size() > 0) {
        if (inRange(id, 301, 302))
            return adt::SharedPtr<BaseFormat>(new FilteredStringFormat(id, settings));
        if (inRange(id, 401, 459))
            return adt::SharedPtr<BaseFormat>(new DateTimeFormat(id, settings));
        if (inRange(id, 501, 510))
            return adt::SharedPtr<BaseFormat>(new IntervalFormat(id, settings));
        if (inRange(id, 601, 602))
            return adt::SharedPtr<BaseFormat>(new FloatFormat(id, settings));
        if (id == 650 || id == 652)
            return adt::SharedPtr<BaseFormat>(new SpelledFormat(id, settings));
        if (id == 651)
            return adt::SharedPtr<BaseFormat>(new SpelledNumberFormat(id, settings));
        if (id == 701)
            return adt::SharedPtr<BaseFormat>(new BoolFormat(id, settings));
        if (inRange(id, 1001, 1002))
            return adt::SharedPtr<BaseFormat>(new MetatreeNodeFormat(id, settings));
    } else if (id != 0) {
        for (int32_t i = 0; i < builtinCount; ++i)
            if (formats[size_t(i)]->getID() == id)
                return formats[size_t(i)];
    }
    return byDataType(type);
}

adt::SharedPtr<BaseFormat> FormatManager::createNumberFormat(int digits, bool keepTailZero, bool thousandSeparator)
{
    return adt::SharedPtr<BaseFormat>(new FloatFormat(digits, keepTailZero, thousandSeparator));
}

adt::SharedPtr<BaseFormat> FormatManager::defaultBoolFormat() { return formats[size_t(boolFormat)]; }

FormatID FormatManager::getFormatId(dm::DataType type, adt::LongString title)
{
    if (title.Length() == 0)
        return 0;
    for (const adt::SharedPtr<BaseFormat>& format : formats) {
        const adt::LongString own = format->title();
        if (own.Length() == 0 || compareText(own, title) != 0)
            continue;
        if (type == dm::NONE || format->getDataType() == type)
            return format->getID();
    }
    return 0;
}

adt::SharedPtr<BaseFormat> FormatManager::getScriptableFormat(FormatID id, dm::DataType type)
{
    BaseFormat* format = nullptr;
    if (inRange(id, 301, 302))
        format = new FilteredStringFormat(id);
    else if (isDateId(id))
        format = new DateTimeFormat(id);
    else if (inRange(id, 501, 510))
        format = new IntervalFormat(id);
    else if (inRange(id, 601, 602))
        format = new FloatFormat(id);
    else if (inRange(id, 650, 652))
        format = new SpelledFormat(id);
    else if (id == 701)
        format = new BoolFormat(id);
    else if (inRange(id, 1001, 1002))
        format = new MetatreeNodeFormat(id);
    else
        switch (type) {
        case dm::INTEGER:
            format = new DefaultIntFormat();
            break;
        case dm::FLOAT:
            format = new FloatFormat(601);
            break;
        case dm::DATETIME:
            format = new DateTimeFormat(401);
            break;
        case dm::INTERVAL:
            format = new IntervalFormat(501);
            break;
        case dm::REFERENCE:
        case dm::PRIMARYKEY:
            format = new DefaultKeyFormat();
            break;
        case dm::BOOLEAN:
            format = new BoolFormat(0);
            break;
        case dm::METATREENODE:
            format = new MetatreeNodeFormat(0);
            break;
        case dm::VARIANT:
            format = new VariantFormat();
            break;
        case dm::UNICODE:
            format = new DefaultUnicodeFormat();
            break;
        default:
            format = new DefaultFormat();
            break;
        }
    return adt::SharedPtr<BaseFormat>(format);
}

} // namespace core
