/*
 * Checks that text held by the C and C++ streams comes out ahead of a WriteLn or a run-time error.
 * Each body runs in a child process, and the start of its output shows the order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

#include <lab48/lab48.hpp>

#include "child_process.hpp"

namespace lab {
namespace {

// Standard output is a pipe here: every stream holds its text until flushed.
TEST(CxxStreams, WhatTheyHoldGoesOutBeforeTheScreenAndARunTimeError) {
  const struct {
    void (*body)();
    std::string_view output;
  } cases[] = {
      {[] {
         std::cout << "cout ";
         std::printf("printf ");
         WriteLn("WriteLn");
       },
       "cout printf WriteLn\r\n"},
      {[] {
         // Unsynchronised, cout no longer passes its text through the C stream, so flushing stdout
         // alone would leave this text behind.
         std::ios::sync_with_stdio(false);
         std::cout << "unsynchronised cout ";
         WriteLn("WriteLn");
       },
       "unsynchronised cout WriteLn\r\n"},
      {[] {
         std::ios::sync_with_stdio(false);
         std::cout << "unsynchronised cout ";
         RunError(200, {"x.cpp", 1});
       },
       "unsynchronised cout Runtime error 200 at "},
  };
  for (const auto& c : cases) {
    const testing::ChildResult result = testing::RunInChild(c.body);
    // Only the start is compared, as the error message goes on with its place.
    EXPECT_TRUE(result.output.starts_with(c.output)) << result.output;
  }
}

}  // namespace
}  // namespace lab
