#!/usr/bin/env python3
"""The smallest |x mod pi/2| over every Real48 x of each binade, by an exact
search, and the overall minimum: the bound the sine's and cosine's argument
reduction relies on.

    python3 tests/hard_cases/reduction_bound.py [first last] > tests/hard_cases/reduction_bound.txt

A Real48 x of the binade [2^e, 2^(e+1)) is m 2^(e-39), 2^39 <= m < 2^40. With
alpha = 2^(e-39) 2/pi, x = (k + f) pi/2 for the integer k nearest m alpha, and
|x mod pi/2| = |f| pi/2: the smallest over the binade is the smallest distance
of m alpha to an integer over 2^39 consecutive m. That is a minimum of (a m +
b) mod M over an interval of m, for the fraction of alpha held to Q bits (a =
frac(alpha) 2^Q, M = 2^Q), taken once from each side of the integers; the
Euclid-like recursion below finds it exactly in O(Q) steps, and its argument.
The fraction's error (2^-Q each, times m < 2^40) is far below the distances
found; each minimum is then checked from its x with pi at 600 bits. The
recursion is checked against a plain scan first: of small random cases, and of
the first 2^16 significands of three binades.

Binades below 1/2 are left out: there every x lies below pi/4, is its own
reduction and |x mod pi/2| = x >= 2^e. Debian's python3-mpmath.
"""
import random
import sys

from mpmath import mp, mpf, nint, log, floor, pi

mp.prec = 600
Q = 256  # bits of alpha's fraction: 2^-256 * 2^40 is far below any distance
M = 1 << Q
LAST = 126  # the largest Real48 lies below 2^127


def min_up(n, m, a, b):
    """(min, argmin) of (a x + b) mod m over 0 <= x < n; 0 <= a, b < m, n >= 1."""
    if a == 0:
        return b, 0
    if 2 * a > m:
        return min_down(n, m, m - a, b)
    # The sequence rises by a and wraps below a: its minimum is b or the value
    # right after a wrap. After the t-th wrap (t = 1..wraps) the first x is
    # ceil((t m - b)/a), of value (b - t m) mod a: a falling sequence mod a.
    wraps = (a * (n - 1) + b) // m
    if wraps == 0:
        return b, 0
    v, s = min_down(wraps, a, m % a, (b - m) % a)
    t = s + 1
    x = (t * m - b + a - 1) // a
    assert (a * x + b) % m == v
    return (b, 0) if b <= v else (v, x)


def min_down(n, m, c, b):
    """(min, argmin) of (b - c x) mod m over 0 <= x < n; 0 <= c, b < m, n >= 1."""
    if c == 0:
        return b, 0
    if 2 * c > m:
        return min_up(n, m, m - c, b)
    # The sequence falls by c and wraps above m - c: its minimum is the value
    # right before a wrap, or the last one. Before wrap s + 1 (s = 0, 1, ...)
    # the last x is floor((b + s m)/c), of value (b + s m) mod c, as long as
    # b + s m < c n: a rising sequence mod c.
    if c * n <= b:
        return b - c * (n - 1), n - 1
    count = (c * n - b + m - 1) // m
    v, s = min_up(count, c, m % c, b % c)
    x = (b + s * m) // c
    assert (b - c * x) % m == v
    return v, x


def self_check():
    rng = random.Random(1)
    for _ in range(3000):
        m = rng.randrange(1, 2000)
        a, b = rng.randrange(m), rng.randrange(m)
        n = rng.randrange(1, 300)
        up = min((a * x + b) % m for x in range(n))
        down = min((b - a * x) % m for x in range(n))
        assert min_up(n, m, a, b)[0] == up, (n, m, a, b)
        assert min_down(n, m, a, b)[0] == down, (n, m, a, b)
    # And at the binades' own scale: the first 2^16 significands of a few binades.
    for e in (3, 40, 126):
        a = alpha_fraction(e)
        n, b = 1 << 16, (a << 39) % M
        scan = min(min((a * j + b) % M, (-(a * j + b)) % M) for j in range(n))
        assert scan == min(min_up(n, M, a, b)[0], min_up(n, M, (M - a) % M, (M - b) % M)[0]), e


def alpha_fraction(e):
    """frac(2^(e-39) 2/pi) 2^Q, truncated."""
    alpha = mpf(2) ** (e - 39) * 2 / pi
    return int(floor((alpha - floor(alpha)) * M))


def binade_minimum(e):
    """(|x mod pi/2|, x as m 2^(e-39), k mod 4) of the smallest in the binade."""
    a = alpha_fraction(e)
    lo, n = 1 << 39, 1 << 39
    b = (a * lo) % M
    above, j_above = min_up(n, M, a, b)              # m alpha just above an integer
    below, j_below = min_up(n, M, (M - a) % M, (M - b) % M)  # just below
    m = lo + (j_above if above <= below else j_below)
    x = mpf(m) * mpf(2) ** (e - 39)
    k = nint(x * 2 / pi)
    r = x - k * pi / 2
    return abs(r), m, int(k) % 4


def main(argv):
    first, last = (int(argv[1]), int(argv[2])) if len(argv) == 3 else (-1, LAST)
    self_check()
    print("# The smallest |x mod pi/2| over the Real48 x of each binade [2^e, 2^(e+1)),")
    print("# by tests/hard_cases/reduction_bound.py: e, log2 of the minimum, its x,")
    print("# x's 40-bit significand m (x = m 2^(e-39)) and the quadrant k mod 4 of the")
    print("# multiple of pi/2 nearest x. Below 1/2, |x mod pi/2| = x >= 2^e.")
    overall = None
    for e in range(first, last + 1):
        r, m, q = binade_minimum(e)
        x = float(mpf(m) * mpf(2) ** (e - 39))  # exact: 40 bits
        print(f"{e:4d} {float(log(r, 2)):8.3f} {x.hex():>24} {m:#x} {q}")
        if overall is None or r < overall[0]:
            overall = (r, e, x)
    r, e, x = overall
    print(f"# smallest: 2^{float(log(r, 2)):.3f} = {mp.nstr(r, 6)}, at x = {x.hex()} in the binade 2^{e}")


if __name__ == "__main__":
    main(sys.argv)
