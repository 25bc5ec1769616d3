/*
 * Checks that InitSessionState resets the session's fields to empty and zero, that
 * ReleaseSessionState also gives back their storage, and that Session() is one shared instance.
 */
#include "session/session_state.h"

#include <gtest/gtest.h>

namespace xuanshu {
namespace {

TEST(SessionState, InitEmptiesEveryFieldAndReleaseFreesThem) {
  SessionState state;
  state.fontSize = 16;
  state.championName = "A";
  state.raceChars = {"a", "b"};
  state.championSelectRate = 33.33f;
  state.championLastSpeedReport = std::string(1000, 'x');
  InitSessionState(state);
  EXPECT_EQ(state.fontSize, 0);
  EXPECT_EQ(state.championName, "");
  EXPECT_TRUE(state.raceChars.empty());
  EXPECT_EQ(state.championSelectRate, 0.0f);
  EXPECT_EQ(state.championLastSpeedReport, "");

  state.championTable = std::string(1 << 20, 'a');
  state.championMissingChars.assign(1000, "x");
  ReleaseSessionState(state);
  // A string's capacity cannot drop below a fresh one's, so release is measured against a default
  // SessionState.
  EXPECT_EQ(state.championTable.capacity(), SessionState{}.championTable.capacity());
  EXPECT_EQ(state.championMissingChars.capacity(), 0u);
}

TEST(SessionState, OneInstanceForTheWholeProgram) {
  Session().championName = "X";
  EXPECT_EQ(&Session(), &Session());
  EXPECT_EQ(Session().championName, "X");
  // Resets the shared instance so later tests do not see the name set here.
  InitSessionState(Session());
}

}  // namespace
}  // namespace xuanshu
