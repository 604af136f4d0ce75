#include "platform/exithandlers.h"

#include <vector>

#include "platform/programend.h"

namespace {
std::vector<ExitHandler>& Chain() {
  static std::vector<ExitHandler> chain;
  return chain;
}
bool ran = false;
}  // namespace

void InstallExitHandler(ExitHandler handler) { Chain().push_back(handler); }

void RunExitHandlers() {
  if (ran) return;
  ran = true;
  MarkProgramEnding();
  auto& chain = Chain();
  while (!chain.empty()) {
    ExitHandler handler = chain.back();
    chain.pop_back();
    try {
      handler();
    } catch (...) {
    }
  }
}

void ResetExitHandlers() {
  Chain().clear();
  ran = false;
}
