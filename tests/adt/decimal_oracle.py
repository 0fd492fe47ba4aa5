#!/usr/bin/env python3
"""Python's decimal module as the oracle for adt::Decimal.

  decimal_oracle.py table > adt_decimal_cases.inc   writes the checked-in case table
  decimal_oracle.py eval < cases > results         answers one line per case

A case is "op|rounding|digits|a|b". Operands are read with the case's context
(rounded to its digits), as the C++ side reads them; the answer is the
scientific text of the result, or the plain text for the op "plain".
"""
import decimal
import random
import sys

ROUNDINGS = {
    "hu": decimal.ROUND_HALF_UP,
    "he": decimal.ROUND_HALF_EVEN,
    "hd": decimal.ROUND_HALF_DOWN,
    "c": decimal.ROUND_CEILING,
    "f": decimal.ROUND_FLOOR,
    "u": decimal.ROUND_UP,
    "d": decimal.ROUND_DOWN,
    "05": decimal.ROUND_05UP,
}


def context(rounding, digits):
    return decimal.Context(prec=digits, rounding=ROUNDINGS[rounding], Emax=999999999,
                           Emin=-999999999, capitals=1, clamp=0, flags=[], traps=[])


def plain(ctx, x):
    if not x.is_finite():
        return "NaN"
    x = ctx.normalize(x)
    if x.is_zero():
        return "0"
    return "{:f}".format(x)


def evaluate(op, rounding, digits, a, b):
    ctx = context(rounding, digits)
    x = ctx.create_decimal(a)
    y = ctx.create_decimal(b) if b else None
    if op == "parse":
        r = x
    elif op == "plain":
        return plain(ctx, x)
    elif op == "reduce":
        r = ctx.normalize(x)
    elif op == "add":
        r = ctx.add(x, y)
    elif op == "sub":
        r = ctx.subtract(x, y)
    elif op == "mul":
        r = ctx.multiply(x, y)
    elif op == "div":
        r = ctx.divide(x, y)
    elif op == "rescale":
        # The target exponent is y's integral value.
        if y.is_finite() and y == y.to_integral_value() and abs(y) < 10**10:
            r = ctx.quantize(x, decimal.Decimal((0, (1,), int(y))))
        else:
            r = decimal.Decimal("NaN")
    elif op == "compare":
        r = ctx.compare(x, y)
    else:
        raise ValueError(op)
    return str(r)


def random_operand(rng):
    kind = rng.random()
    if kind < 0.03:
        return rng.choice(["0", "-0", "0.000", "0E+7", "Infinity", "-Infinity", "NaN", "-Inf"])
    n = rng.choice([1, 2, 3, 5, 9, 15, 19, 20, 28, 29, 30, 30, 30, 31, 33, 40])
    if rng.random() < 0.1:
        digits = rng.choice(["9", "5", "4", "1", "0"]) * n
        digits = "1" + digits[1:] if digits[0] == "0" else digits
    else:
        digits = "".join(rng.choice("0123456789") for _ in range(n))
    if rng.random() < 0.15:
        digits = digits[:-2] + "50" if n > 2 else digits
    e = rng.choice([0, 0, -1, -2, -5, -15, -29, -30, 3, 12, 30, -60, 60,
                    999999960, -999999990, 999999999, -1000000020])
    if abs(e) < 100:
        e += rng.randint(-3, 3)
    sign = "-" if rng.random() < 0.4 else ""
    return "%s%sE%+d" % (sign, digits, e)


def random_cases(rng, count):
    ops = ["add", "sub", "mul", "div", "rescale", "reduce", "plain", "parse", "compare"]
    cases = []
    for _ in range(count):
        op = rng.choice(ops)
        rounding = "hu" if rng.random() < 0.6 else rng.choice(list(ROUNDINGS))
        digits = 30 if rng.random() < 0.8 else rng.choice([1, 2, 5, 9, 16, 29])
        a = random_operand(rng)
        b = ""
        if op == "plain":
            # Plain text writes every zero of the exponent: keep it short.
            a = a.split("E")[0] + "E%+d" % rng.randint(-40, 40) if "E" in a else a
        if op in ("add", "sub", "mul", "div", "compare"):
            b = random_operand(rng)
            if op == "div" and rng.random() < 0.3:
                # An exact quotient, so that trailing zeros meet the ideal exponent.
                q = rng.randint(1, 10**rng.randint(1, 12))
                b = str(decimal.Decimal(q).scaleb(rng.randint(-5, 5)))
                a = str(decimal.Decimal(q) * decimal.Decimal(rng.randint(1, 10**12)))
            if op in ("add", "sub") and rng.random() < 0.3:
                b = "%s1E%+d" % (rng.choice(["", "-"]), rng.randint(-70, 5))
        elif op == "rescale":
            b = str(rng.choice([-2, 0, 2, -5, -30, 5, -31, 999999999, -1000000029, -1000000028]))
            if rng.random() < 0.1:
                b = rng.choice(["-2.0", "1.5", "Infinity", "NaN", "1E+20"])
        cases.append((op, rounding, digits, a, b))
    return cases


# Hand-picked rows: the documented edge cases and the corners of the arithmetic.
FIXED = [
    ("plain", "hu", 30, "1.50", ""),
    ("plain", "hu", 30, "1200", ""),
    ("plain", "hu", 30, "1E+3", ""),
    ("plain", "hu", 30, "-0.050", ""),
    ("plain", "hu", 30, "0.00", ""),
    ("plain", "hu", 30, "-0", ""),
    ("plain", "hu", 30, "Infinity", ""),
    ("plain", "hu", 30, "abc", ""),
    ("plain", "hu", 30, "1.23E-10", ""),
    ("parse", "hu", 30, "1234567890123456789012345678905", ""),
    ("parse", "hu", 30, "1234567890123456789012345678915", ""),
    ("parse", "he", 30, "1234567890123456789012345678925", ""),
    ("parse", "hu", 30, "999999999999999999999999999999.5", ""),
    ("parse", "hu", 30, "1E+999999999", ""),
    ("parse", "hu", 30, "1E+1000000000", ""),
    ("parse", "hu", 30, "1E-1000000028", ""),
    ("parse", "hu", 30, "1E-1000000029", ""),
    ("parse", "hu", 30, "5E-1000000029", ""),
    ("parse", "hu", 30, "0E+2000000000", ""),
    ("parse", "hu", 30, "12.", ""),
    ("parse", "hu", 30, ".5", ""),
    ("parse", "hu", 30, "1e5", ""),
    ("parse", "hu", 30, "-sNaN", ""),
    ("parse", "hu", 30, "1.2.3", ""),
    ("parse", "hu", 30, "1E", ""),
    ("parse", "hu", 30, "", ""),
    ("add", "hu", 30, "0.1", "0.2"),
    ("add", "hu", 30, "1", "-1"),
    ("add", "f", 30, "1", "-1"),
    ("add", "hu", 30, "-0", "-0"),
    ("add", "hu", 30, "1", "1E-40"),
    ("sub", "hu", 30, "1", "1E-40"),
    ("sub", "hu", 30, "1E+30", "1"),
    ("add", "hu", 30, "999999999999999999999999999999", "1"),
    ("add", "hu", 30, "999999999999999999999999999999", "0.5"),
    ("add", "hu", 30, "0E-50", "1"),
    ("add", "hu", 30, "Infinity", "-Infinity"),
    ("add", "hu", 30, "9.99999999999999999999999999999E+999999999", "1E+999999970"),
    ("mul", "hu", 30, "999999999999999999999999999999", "999999999999999999999999999999"),
    ("mul", "hu", 30, "123456789012345", "1000000000000000"),
    ("mul", "hu", 30, "Infinity", "0"),
    ("mul", "hu", 30, "1E-999999999", "1E-40"),
    ("div", "hu", 30, "1", "3"),
    ("div", "hu", 30, "2", "3"),
    ("div", "hu", 30, "-2", "3"),
    ("div", "hu", 30, "1", "4"),
    ("div", "hu", 30, "1.00", "4"),
    ("div", "hu", 30, "100", "4"),
    ("div", "hu", 30, "1", "0"),
    ("div", "hu", 30, "0", "0"),
    ("div", "hu", 30, "0", "5"),
    ("div", "hu", 30, "1", "Infinity"),
    ("rescale", "hu", 30, "2.345", "-2"),
    ("rescale", "hu", 30, "-2.345", "-2"),
    ("rescale", "hu", 30, "2.345", "-2.0"),
    ("rescale", "hu", 30, "2.345", "0.5"),
    ("rescale", "hu", 30, "123", "-28"),
    ("rescale", "hu", 30, "123", "2"),
    ("rescale", "hu", 30, "Infinity", "0"),
    ("compare", "hu", 30, "1.0", "1"),
    ("compare", "hu", 30, "-0", "0"),
    ("compare", "hu", 30, "NaN", "NaN"),
    ("compare", "hu", 30, "-Infinity", "1E+999999999"),
]


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "table":
        rng = random.Random(20261217)
        cases = FIXED + random_cases(rng, 1500)
        print("// Generated by decimal_oracle.py table: Python's decimal module answered each row.")
        print("// op, rounding, digits, a, b, expected")
        for op, rounding, digits, a, b in cases:
            print('{"%s", "%s", %d, "%s", "%s", "%s"},' % (op, rounding, digits, a, b,
                                                          evaluate(op, rounding, digits, a, b)))
        return
    for line in sys.stdin:
        op, rounding, digits, a, b = line.rstrip("\n").split("|")
        print(evaluate(op, rounding, int(digits), a, b))


if __name__ == "__main__":
    main()
