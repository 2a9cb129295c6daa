/*
 * Exits with 0 only if 2 * 3 in Real48 truncates to 6.
 */
#include <lab48/real48.hpp>

int main() { return lab::Trunc(lab::Real48(2) * lab::Real48(3)) == 6 ? 0 : 1; }
