// The brief corner notices and the choice between them and the lasting one.
#include "app/CornerNotice.h"

#include <chrono>

#include "app/ShellState.h"

void ShowBriefNotice(const std::string& text) {
  using Clock = std::chrono::steady_clock;
  Shell.BriefNotice = text;
  Shell.BriefNoticeUntil = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(BriefNoticeSeconds));
}

std::string CornerNoticeText() {
  if (!Shell.CornerNotice.empty()) return Shell.CornerNotice;
  if (!Shell.BriefNotice.empty() && std::chrono::steady_clock::now() < Shell.BriefNoticeUntil) return Shell.BriefNotice;
  Shell.BriefNotice.clear();
  return {};
}
