#include "thinclient/core/interface_strings.h"

#include "adt/adt_exception.h"
#include "adt/adt_string.h"

namespace core {

namespace {

struct PoolEntry {
    adt::LongString text;
    String id;
};

constexpr int kPoolSize = 35;

const PoolEntry* stringsPool()
{
    // Function statics are built once under the compiler's one-time guard.
    static const PoolEntry pool[kPoolSize] = {
        {S_EMPTY, String(0)},
        {S_CALLSTACK, String(1)},
        {S_YES, String(2)},
        {S_NO, String(3)},
        {S_LAUNCH_CLIENT, String(4)},
        {S_DEBUG, String(5)},
        {S_SORT, String(6)},
        {S_SORT_DELAY, String(7)},
        {S_LOAD_DELAY, String(8)},
        {S_OK_TEXT, String(9)},
        {S_CANCEL_TEXT, String(10)},
        {S_CLOSE_TEXT, String(11)},
        {S_ADD, String(12)},
        {S_DELETE_TEXT, String(13)},
        {S_DELETING, String(14)},
        {S_REFRESH, String(15)},
        {S_REPLACE, String(16)},
        {S_NULL_PRESENTATION, String(17)},
        {S_WAIT_PRESENTATION, String(18)},
        {S_ERROR_PRESENTATION, String(19)},
        {S_COMMA_PRESENTATION, String(20)},
        {S_IGNORED_PRESENTATION, String(21)},
        {S_DIFFERNT_VALUES_PRESENTATION, String(22)},
        {S_DEFAULT, String(23)},
        {S_DEFAULT_TITLE, String(24)},
        {S_SETTINGS, String(25)},
        {S_SEARCH, String(26)},
        {S_CANCELED_BY_USER_MESSAGE, String(27)},
        {S_SYSTEMFONTNAME, String(28)},
        {S_OBJECT_TREE, String(29)},
        {S_DATAMODEL, String(30)},
        {S_DATASOURCE, String(31)},
        {S_PARAMETER, String(32)},
        {S_PARAMETERS, String(33)},
        {S_WILDCARD_EXT, String(34)},
    };
    return pool;
}

} // namespace

const adt::LongString& getString(String id)
{
    const PoolEntry* pool = stringsPool();
    const int index = static_cast<int>(id);
    // The range is checked before the entry is read: an id from outside the
    // pool must not index past it.
    const bool valid = index >= 0 && index < kPoolSize && pool[index].id == id;
    ADT_ASSERT_TEXT(valid, "StringsPool[static_cast<int>(id)].id == id");
    return valid ? pool[index].text : pool[0].text;
}

} // namespace core
