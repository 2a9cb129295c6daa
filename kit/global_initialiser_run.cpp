// A solution whose globals write and fail while they are initialised, in a file
// that does not include <iostream>: the screen and the run-time error must still
// come out, in order, before main is reached.
#include <lab48/lab48.hpp>

namespace {

lab::Real48 Zero() { return 0; }

const bool kShown = (lab::WriteLn("before main"), true);
const lab::Real48 kQuotient = lab::Real48(1) / Zero();

}  // namespace

int main() { return kShown && kQuotient == 0 ? 0 : 1; }
