// Small script packages: "Clipboard" (the program's clipboard as plain
// text), "Keyboard" (modifier keys and letter key codes), "Cursors" (cursor
// codes), "Unsafe" (a switch kept for old scripts) and "Geo" (clustering an
// ordered list by merging the closest neighbours).
#pragma once

struct duk_hthread;
typedef struct duk_hthread duk_context;

void initPkgClipboard(duk_context* ctx);
void initPkgKeyboard(duk_context* ctx);
void initPkgCursors(duk_context* ctx);
void initPkgUnsafe(duk_context* ctx);
void initPkgGeo(duk_context* ctx);
