/*
 * Entry point that hands the command line to kt40_main and returns its result.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return kt40_main(argc, argv); }
