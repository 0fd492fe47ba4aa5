// The script object "Dates": the current date, building, parsing, formatting,
// shifting and dissecting dates, and the bounds of months, quarters, years,
// weeks, ten-day periods and half-years.
#pragma once

#include "adt/adt_string.h"

struct duk_hthread;
typedef struct duk_hthread duk_context;

// The Russian month name, nominative ("январь") or genitive ("января"); a
// month below 1 counts as 1, above 12 as 12.
const char* dateToStrRus(int month, bool genitive);

// A Russian text naming the period: a day, a month, a quarter, a year, a
// span of months of one year, or from-to dates.
adt::LongString datePeriodToString(double from, double to, const adt::LongString& prefix,
                                   const adt::LongString& rangePrefix);

// Defines the global "Dates".
void initPkgDates(duk_context* ctx);
