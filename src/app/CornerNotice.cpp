// The brief corner notices and the choice between them and the lasting one.
#include "app/CornerNotice.h"

#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;
std::string Brief;
Clock::time_point BriefUntil;
} // namespace

void ShowBriefNotice(const std::string& text) {
  Brief = text;
  BriefUntil = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(BriefNoticeSeconds));
}

std::string CornerNoticeText() {
  if (!CornerNotice.empty()) return CornerNotice;
  if (!Brief.empty() && Clock::now() < BriefUntil) return Brief;
  Brief.clear();
  return {};
}
