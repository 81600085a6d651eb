/*
 * Gives marked rests names of the form "R" plus a number, avoiding every number that any stock
 * note already holds after an "R". It first collects the taken numbers from the notes, then draws
 * a free one in range, or counts upward past the range when the range is full.
 */
#include "core/editing/rest_names.h"

#include <unordered_set>

namespace kalvex {

std::vector<long long> RestNumbersIn(const std::string& note) {
    std::vector<long long> numbers;
    for (std::size_t i = 0; i < note.size(); ++i) {
        if (note[i] != 'R') continue;
        std::size_t j = i + 1;
        if (j >= note.size() || note[j] < '1' || note[j] > '9') continue;  // no number starts with 0
        long long n = 0;
        // Numbers beyond 18 digits cannot be a drawn name.
        for (; j < note.size() && note[j] >= '0' && note[j] <= '9' && j - i <= 18; ++j) {
            n = n * 10 + (note[j] - '0');
            // Every prefix is pushed while digits are read, so "R120" yields 1, 12 and 120. The
            // limit of 18 digits keeps n within long long.
            numbers.push_back(n);
        }
    }
    return numbers;
}

std::string FreeRestName(RandomSource& random, const std::vector<std::string>& stockNotes) {
    std::unordered_set<long long> taken;
    for (const std::string& note : stockNotes)
        for (long long n : RestNumbersIn(note)) taken.insert(n);
    int takenInRange = 0;
    // At least one free number in 1..kRestNameRange exists whenever this count is below the range,
    // so the draw loop below ends.
    for (int n = 1; n <= kRestNameRange; ++n) takenInRange += taken.count(n) ? 1 : 0;
    if (takenInRange < kRestNameRange) {
        for (;;) {
            const int n = random.Random(kRestNameRange) + 1;
            if (!taken.count(n)) return "R" + std::to_string(n);
        }
    }
    // Every name in range is taken, so this counts upward from kRestNameRange + 1 to the first
    // number no note holds.
    long long n = kRestNameRange + 1;
    while (taken.count(n)) ++n;
    return "R" + std::to_string(n);
}

}  // namespace kalvex
