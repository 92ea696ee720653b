# Link flags for every program and library of the project. The terminal
# starts dorovozez at every power-on, and loading shared libraries is a good
# part of its start-up: --as-needed leaves out those that nothing in a binary
# uses (pkg-config names whole stacks). Debian's GCC links so by default;
# saying it here keeps other toolchains from loading more. -O1 lets the
# linker size the symbol hash tables for fewer collisions at look-up.
add_link_options(LINKER:--as-needed LINKER:-O1)
