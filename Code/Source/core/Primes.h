// The table of the first 500 primes and the prime helpers that size
// name-keyed tables. The table is built once, at compile time.
#pragma once

#include <cstdint>

struct cPrimeTable {
    static constexpr int32_t kCapacity = 500;
    int32_t primes[kCapacity] = {};
    int32_t count = 0;
    bool built = false;
};

namespace prime_detail {

// n < 4 counts as prime (so 0, 1 and negative numbers do); an even n is not;
// an odd n >= 5 is prime when no number from 3 up to its square root divides
// it. The divisors tried are the table's odd primes, then the odd numbers
// above the largest table prime.
constexpr bool IsPrimeWith(const cPrimeTable& table, int32_t n)
{
    if (n < 4)
        return true;
    if (n % 2 == 0)
        return false;
    int64_t d = 3;
    for (int32_t i = 0; i < table.count; ++i) {
        d = table.primes[i];
        if (d == 2)
            continue;
        if (d * d > n)
            return true;
        if (n % d == 0)
            return false;
    }
    for (d += 2; d * d <= n; d += 2)
        if (n % d == 0)
            return false;
    return true;
}

} // namespace prime_detail

// Entries 2 and 3, then every odd candidate from 5 on that is prime, until
// the table holds 500 primes (the last is 3571).
constexpr cPrimeTable BuildPrimeTable()
{
    cPrimeTable table;
    table.primes[0] = 2;
    table.primes[1] = 3;
    table.count = 2;
    for (int32_t n = 5; table.count < cPrimeTable::kCapacity; n += 2)
        if (prime_detail::IsPrimeWith(table, n))
            table.primes[table.count++] = n;
    table.built = true;
    return table;
}

inline constexpr cPrimeTable g_primeTable = BuildPrimeTable();

constexpr bool IsPrime(int32_t n)
{
    return prime_detail::IsPrimeWith(g_primeTable, n);
}

// The largest prime not above n; n itself when n < 4.
constexpr int32_t PrimeAtMost(int32_t n)
{
    if (n < 4)
        return n;
    int32_t m = (n % 2 == 0) ? n - 1 : n;
    const int32_t largest = g_primeTable.primes[g_primeTable.count - 1];
    if (m > largest) {
        while (m > largest && !IsPrime(m))
            m -= 2;
        return m > largest ? m : largest;
    }
    // Binary search for the largest table prime not above m.
    int32_t lo = 0, hi = g_primeTable.count - 1;
    while (lo < hi) {
        const int32_t mid = (lo + hi + 1) / 2;
        if (g_primeTable.primes[mid] <= m)
            lo = mid;
        else
            hi = mid - 1;
    }
    return g_primeTable.primes[lo];
}
