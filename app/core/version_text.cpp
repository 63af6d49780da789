/*
 * Builds the version string from a compiler build date: the month name at the start, the day at
 * offset 4 and the year at offset 7.
 */
#include "app/core/version_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string version_text(const char* build_date)
{
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = 1;
    int day = 0;
    int year = 2000;
    // A null or short date keeps month 1, day 0 and year 2000, giving "v1.0.00.0100".
    if (build_date && std::strlen(build_date) >= 11) {
        for (int m = 0; m < 12; ++m)
            if (std::strncmp(build_date, months[m], 3) == 0)
                month = m + 1;
        day = std::atoi(build_date + 4);
        year = std::atoi(build_date + 7);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "v1.0.%02d.%02d%02d", (year - 2000) % 100, month, day % 100);
    return buf;
}
