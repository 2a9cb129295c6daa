#!/usr/bin/env python3
"""Writes student_screen.txt and student_report.txt into the folder it is
given: what student_solution.cpp must show and write (and keyboard_screen.txt
and keyboard_report.txt, student_keyboard.cpp's), worked out apart from the
kit, in exact rational arithmetic with every result rounded to 40 significant
bits (ties away from zero), the arc tangent summed as a series at 60 digits,
the fixed-point text built from its rule, and the report's texts from their
one source, tests/support/report_texts.txt. The texts are UTF-8 with CR LF;
the kit test converts them to code page 866."""
import math
import re
import sys
from pathlib import Path
from decimal import Decimal, getcontext
from fractions import Fraction as F

getcontext().prec = 60
ROOT = Path(__file__).resolve().parents[2]


def decode(hex_bytes):
    b = bytes.fromhex(hex_bytes)
    if b[0] == 0:
        return F(0)
    f = b[1] | b[2] << 8 | b[3] << 16 | b[4] << 24 | (b[5] & 0x7F) << 32
    v = F(2**39 + f) * F(2) ** (b[0] - 168)
    return -v if b[5] & 0x80 else v


STORED = (ROOT / "initdata/data_table.cpp").read_text()
TABLE = [None] + [decode(h) for h in re.findall(r'"([0-9A-F]{12})"', STORED)]
assert len(TABLE) == 201


def r48(x):
    x = F(x)
    if x == 0:
        return F(0)
    a = abs(x)
    u = math.floor(math.log2(a))
    while F(2) ** u > a:
        u -= 1
    while F(2) ** (u + 1) <= a:
        u += 1
    m = a / F(2) ** u * 2**39
    n = math.floor(m) + (1 if m - math.floor(m) >= F(1, 2) else 0)
    v = F(n) * F(2) ** u / 2**39
    return v if x > 0 else -v


PI = r48(F(Decimal("3.14159265358979323846264338327950288419716939937510582097494459")))


def arctan(x):
    y = Decimal(x.numerator) / Decimal(x.denominator)
    halvings = 0
    while abs(y) > Decimal("0.1"):  # atan(y) = 2 atan(y / (1 + sqrt(1 + y^2)))
        y = y / (1 + (1 + y * y).sqrt())
        halvings += 1
    total, power, n = Decimal(0), y, 1
    while abs(power / n) > Decimal(10) ** -55:
        total += power / n
        power, n = -power * y * y, n + 2
    return r48(F(total * 2**halvings))


def round_half_away(x):
    n = math.floor(abs(x) + F(1, 2))
    return n if x >= 0 else -n


def fixed(x, width, decimals):
    """The fixed-point text form: twelve digits, rounded half up at the last place."""
    decimals = min(decimals, 11)
    if x == 0:
        digits, e = [0] * 12, 0
    else:
        a = abs(x)
        e = math.floor(math.log10(a))
        while F(10) ** e > a:
            e -= 1
        while F(10) ** (e + 1) <= a:
            e += 1
        digits = [int(c) for c in str(math.floor(a / F(10) ** (e - 11)))]
    k = min(decimals + e + 1, 11)
    if k < 0:
        digits = [0] * 12
    else:
        if digits[k] >= 5:
            i = k - 1
            while i >= 0 and digits[i] == 9:
                digits[i] = 0
                i -= 1
            if i < 0:  # the carry ran out of D1: 1 0 0 ..., one place higher
                digits, e = [1] + [0] * 11, e + 1
            else:
                digits[i] += 1
                digits = digits[:k] + [0] * (12 - k)
        else:
            digits = digits[:k] + [0] * (12 - k)
    digits += [0] * 60
    text = "".join(map(str, digits))
    if e < 0:
        whole, frac = "0", ("0" * (-e - 1) + text)[:decimals]
    else:
        whole, frac = text[: e + 1], text[e + 1 : e + 1 + decimals]
    return (("-" if x < 0 else "") + whole + ("." + frac if decimals else "")).rjust(width)


def data(nc, kc):
    return [None] + TABLE[nc : nc + kc]


def task1():
    s = F(0)
    for v in data(10, 8)[1:]:
        s = r48(s + v)
    return s


def task2():
    s = F(0)
    for v in data(1, 10)[1:]:
        s = r48(s + v)
    return r48(s / 10)


def task3():
    x = data(10, 8)
    return r48(r48(arctan(r48(x[1] / x[2])) * 180) / PI)


def task4():
    return r48(F(round_half_away(r48(task1() * 100))) / 100)


def task5():
    n = F(0)
    for v in data(11, 20)[1:]:
        if v > F(1, 2):
            n = r48(n + 1)
    return n


def task6():
    x = data(10, 8)
    r = r48(100 - x[1])
    r = r48(r / 4)
    r = r48(r * x[2])
    return r48(r + 3)


def task7():
    return F(sum(1 for v in data(13, 10)[1:] if v > F(1, 2)))


answers = [task1(), task2(), task3(), task4(), task5(), task6(), task7(), F(0)]
# Variant 3, items 13 23 33 43 53 63 73 83 of the reference table.
references = [r48(F(t)) for t in ("201.942", "-15.2899", "0.0076", "80.4383", "9", "3.6525", "5", "1.4931")]
tolerance = decode("7A713D0AD723")



def section(name, **fields):
    """The lines of one section of the report's texts, each field filled in."""
    lines, inside = [], False
    for line in (ROOT / "tests/support/report_texts.txt").read_text(encoding="utf-8").splitlines():
        if line.startswith("["):
            inside = line == "[" + name + "]"
        elif inside and len(line) >= 2 and line[0] == line[-1] == "|":
            lines.append(re.sub(r"\{(\w+)(?::(\d+))?\}",
                                lambda m: str(fields[m[1]]).rjust(int(m[2] or 0)), line[1:-1]))
    assert lines, name
    return lines


items, right = [], 0
for p, (answer, reference) in enumerate(zip(answers, references), 1):
    if abs(r48(reference - answer)) <= tolerance:
        items += section("right", item=p)
        right += 1
    else:
        items += section("wrong", mark="*", item=p)
assert 0 < right < 8
header = section("header", surname="Ivanov")
summary = section("some right", judged=8, right=right)
prompt = section("prompt")
shown = ["Ответ #%d = %s" % (k, fixed(a, 10, 4)) for k, a in enumerate(answers, 1)]


def write(name, lines):
    with open(Path(sys.argv[1]) / name, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("utf-8"))


write("student_report.txt", header + items + summary)
write("student_screen.txt", shown + prompt + header + items + summary)

# student_keyboard.cpp, variant 1, items 11 and 12, on the input
# "9", "33.5238", "группа 5" and the surname: its answers are the real it read
# (the reference of item 11, so right) and 9 / 2 = 4.5 (item 12 is 80.6823).
keyboard_items = section("right", item=1) + section("wrong", mark="*", item=2)
keyboard_report = section("header", surname="Петров-Водкин") + keyboard_items + section("some right", judged=2, right=1)
write("keyboard_report.txt", keyboard_report)
with open(Path(sys.argv[1]) / "keyboard_screen.txt", "wb") as f:
    # WriteLn's line; std::cout's, whose line ends as C++ ends it; then the check.
    f.write(b"n = 9, x =    33.5238, Sqr(3) =  9.0000000000E+00\r\n")
    f.write("group группа 5, n / 2 = 4.5000000000E+00\n".encode("utf-8"))
    f.write("".join(line + "\r\n" for line in prompt + keyboard_report).encode("utf-8"))
