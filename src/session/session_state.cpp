#include "session/session_state.h"

namespace xuanshu {

SessionState& Session() {
  static SessionState state;
  return state;
}

void InitSessionState(SessionState& state) {
  state = SessionState{};
}

void ReleaseSessionState(SessionState& state) {
  // Swapping with a fresh record frees every string and list buffer, not only their contents.
  SessionState released;
  std::swap(state, released);
}

}  // namespace xuanshu
