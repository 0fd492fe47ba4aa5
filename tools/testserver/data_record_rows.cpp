#include "testserver/data_record_rows.h"

#include "testserver/data_store.h"
#include "testserver/tag_codec.h"

#include <sqlite3.h>

#include <cstring>

namespace testserver {

std::string rowLayout(const std::vector<const DataField*>& fields)
{
    std::string out;
    for (const DataField* f : fields) {
        appendU32(out, static_cast<uint32_t>(f->id));
        appendU32(out, static_cast<uint32_t>(f->dataType));
    }
    return out;
}

std::string selectRecords(const DataTable& table, const std::vector<const DataField*>& fields)
{
    std::string sql = "SELECT id";
    for (const DataField* f : fields)
        sql += ", " + quoteIdentifier(f->column);
    return sql + " FROM " + quoteIdentifier(table.sqlName);
}

uint32_t recordBlobKind(const DataField& field, uint32_t receiving)
{
    if (receiving == kBlobsDeferred)
        return 1;
    if (receiving == kBlobsSize || field.dataType == kTypeBlobFile)
        return 3;
    return field.textBlob ? 4 : 2;
}

void appendRowText(std::string& out, std::string_view utf8)
{
    const size_t nul = utf8.find('\0');
    if (nul != std::string_view::npos)
        utf8 = utf8.substr(0, nul);
    std::string ansi;
    if (utf8ToCp1251(utf8, ansi)) {
        out += ansi;
        out += '\0';
        return;
    }
    out += "\x07\x0B";
    out.append(utf8);
    out += '\0';
    size_t points = 1;
    for (unsigned char c : utf8)
        points += (c & 0xC0) != 0x80;
    out.append(points, '\0');
}

void appendRowUtf16(std::string& out, std::string_view utf8)
{
    auto unit = [&](uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        if (!nextCodePoint(utf8, i, cp)) {
            cp = 0xFFFD;
            ++i;
        }
        if (cp == 0)
            break;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 | (cp >> 10));
            unit(0xDC00 | (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    unit(0);
}

std::string utf16ToUtf8(std::string_view units)
{
    std::string out;
    const size_t n = units.size() / 2;
    auto at = [&](size_t k) {
        return static_cast<uint32_t>(static_cast<unsigned char>(units[2 * k]))
               | (static_cast<uint32_t>(static_cast<unsigned char>(units[2 * k + 1])) << 8);
    };
    for (size_t k = 0; k < n; ++k) {
        uint32_t u = at(k);
        if (u == 0)
            break;
        if (u >= 0xD800 && u < 0xDC00 && k + 1 < n && at(k + 1) >= 0xDC00 && at(k + 1) < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (at(k + 1) - 0xDC00);
            ++k;
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    return out;
}

void appendRowBlob(std::string& out, uint32_t kind, std::string_view bytes)
{
    appendU32(out, kind);
    appendU32(out, kind == 2 ? static_cast<uint32_t>(bytes.size()) : 0);
    out.append(16, '\0');
    if (kind == 3 || kind == 4) {
        const uint64_t size = bytes.size();
        for (int b = 0; b < 8; ++b)
            out += static_cast<char>((size >> (8 * b)) & 0xFF);
    }
    if (kind == 2 || kind == 4)
        out.append(bytes);
}

std::string rowBuffer(sqlite3_stmt* stmt, int first, const std::vector<const DataField*>& fields,
                      uint32_t blobReceiving)
{
    std::string bits((fields.size() + 7) / 8, '\0');
    std::string values;
    for (size_t i = 0; i < fields.size(); ++i) {
        const int col = first + static_cast<int>(i);
        if (sqlite3_column_type(stmt, col) == SQLITE_NULL)
            continue;
        bits[i / 8] = static_cast<char>(bits[i / 8] | (1 << (i % 8)));
        const DataField& f = *fields[i];
        switch (f.dataType) {
        case kTypeInteger: case kTypeBoolean:
            appendU32(values, static_cast<uint32_t>(sqlite3_column_int64(stmt, col)));
            break;
        case kTypeString: case kTypeBigNumber: case kTypeUnicodeString: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            const std::string_view text(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
            if (f.dataType == kTypeUnicodeString)
                appendRowUtf16(values, text);
            else
                appendRowText(values, text);
            break;
        }
        case kTypeBlob: case kTypeBlobFile: case kTypeGeometry: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
            appendRowBlob(values, recordBlobKind(f, blobReceiving),
                          std::string_view(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col))));
            break;
        }
        case kTypeFloat: case kTypeDate: case kTypeSpan: case kTypeDirectory: case kTypeNode:
            appendF64(values, sqlite3_column_double(stmt, col));
            break;
        default:
            // Types the row reader takes no bytes for.
            break;
        }
    }
    return bits + values;
}

std::vector<const DataField*> allFields(const DataTable& table)
{
    std::vector<const DataField*> out;
    for (const DataField& f : table.fields)
        out.push_back(&f);
    return out;
}

} // namespace testserver
