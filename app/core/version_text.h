#pragma once
#include <string>

// "v1.0.YY.MMDD" from a build date in the form of __DATE__ ("May 23 2026").
// A month name that is not one of the twelve English abbreviations counts as 1.
std::string version_text(const char* build_date);
