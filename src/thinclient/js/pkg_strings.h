// The script object "Strings": text functions, printf-like formatting,
// number patterns and numbers in words.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "thinclient/core/typed_value.h"

struct duk_hthread;
typedef struct duk_hthread duk_context;

namespace adt {
class StringBuffer;
}

// The template of money in words, shared by every script context for the
// life of the process.
extern adt::LongString currentSpelledOutTemplate;

// Reads script argument `index` as a number. `value` gets the number (0 for
// what is not one); `invalid` is set for NaN and for a text that is not a
// plain number ("-", digits and at most one '.'). True only for a valid
// number other than 0.
bool parse_double(duk_context* ctx, int index, double& value, bool& invalid);

// printf-like formatting over typed values (%d %u %x %e %f %g %n %m %s with
// argument indexes, widths and precisions); throws adt::Exception for a
// directive without an argument or one it cannot serve.
adt::LongString executeFormat(const adt::LongString& format, const adt::Array<core::TypedValue>& args);

adt::LongString formatF(double value, int precision, int width, bool leftJustify);
adt::LongString formatE(double value, int precision, int width, bool leftJustify);
adt::LongString formatN(double value, int precision, int width, bool leftJustify);
adt::LongString formatG(double value, int precision, int width, bool leftJustify);
adt::LongString justificate(const adt::LongString& text, int width, bool leftJustify);

// One section of a number pattern (positive, negative, zero).
struct FormatFloatDefine {
    adt::LongString sectionText;
    int expIndex = -1;
    int pointIndex = -1;
    bool thousands = false;
    int decimalCount = 0;
    int integerCount = 0;
    int requiredDecimals = 0;
};

void parseFormatFloat(const adt::LongString& pattern, FormatFloatDefine& positive, FormatFloatDefine& negative,
                      FormatFloatDefine& zero);
// The value by a number pattern such as "#,##0.00;(#,##0.00);'-'".
adt::LongString formatFloat(const adt::LongString& pattern, double value);
adt::LongString formatFloatAsFloat(double value, const FormatFloatDefine& section);
adt::LongString formatFloatAsExponential(double value, const FormatFloatDefine& section);
bool isScaled(const char* digits, int from, int length);
// Writes the integer digits in groups of three and the significant fraction.
void separateThousands(const adt::LongString& digits, int integerDigits, bool negative, const char* separator,
                       adt::StringBuffer& out);

// Defines the global "Strings".
void initPkgStrings(duk_context* ctx);

// Clears the template of money in words (tests).
void resetPkgStringsForTests();
