#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "thinclient/gui/fltk/FL/Fl.H"

namespace {

void printMessage(const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    fflush(stderr);
}

void defaultWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printMessage(format, args);
    va_end(args);
}

void defaultError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printMessage(format, args);
    va_end(args);
}

void defaultFatal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printMessage(format, args);
    va_end(args);
    exit(1);
}

} // namespace

void (*Fl::warning)(const char* format, ...) = defaultWarning;
void (*Fl::error)(const char* format, ...) = defaultError;
void (*Fl::fatal)(const char* format, ...) = defaultFatal;
