/*
 * Program entry; everything runs in Shell::run, whose result is the exit status.
 */
#include "app/Shell.h"

int main(int argc, char** argv) { return dorovozez::Shell::run(argc, argv); }
