// The script both engine benchmarks run: object creation, property reads and
// writes through prototypes, and calls of script functions.
#pragma once

inline constexpr const char jsEngineBenchScript[] =
    "(function() {"
    "  function Point(x, y) { this.x = x; this.y = y; }"
    "  Point.prototype.len2 = function() { return this.x * this.x + this.y * this.y; };"
    "  function add(a, b) { return a + b; }"
    "  var s = 0;"
    "  for (var i = 0; i < 20000; i++) {"
    "    var p = new Point(i, i + 1);"
    "    s = add(s, p.len2());"
    "    var o = { a: i, b: p, c: [i, i + 1] };"
    "    o.a = o.b.x + o.c[1];"
    "    s = add(s, o.a);"
    "  }"
    "  return s;"
    "})";
