#include "core/error_log.h"

#include <cstdio>
#include <iterator>

namespace velmora {

namespace {

// One entry is one line of at most this many bytes of message, so no error fills the log.
constexpr std::size_t kMaxMessageBytes = 1000;
// Distinct errors remembered for the repeat count; older ones are forgotten first.
constexpr std::size_t kMaxRemembered = 256;

// Control bytes would break the one-line entries; the rest are the ANSI bytes as they came.
std::string OneLine(const std::string& text) {
  std::string line = text.substr(0, kMaxMessageBytes);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return line;
}

std::string TimeText(const CivilTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace

std::string HandlerName::Text() const {
  if (!isMessage) return name;
  char text[64];
  std::snprintf(text, sizeof text, " message 0x%04X wParam 0x%llX", static_cast<unsigned>(message),
                static_cast<unsigned long long>(wParam));
  return name + std::string(text);
}

std::string DescribeError(const std::exception_ptr& error) {
  if (!error) return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an error of no known type";
  }
}

std::int64_t SecondsOf(const CivilTime& t) {
  // Days since 1970-01-01 in the proleptic Gregorian calendar, by 400-year eras.
  const int y = t.year - (t.month <= 2);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (t.month + (t.month > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = std::int64_t{era} * 146097 + doe - 719468;
  return ((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}

std::string NewerHalf(const std::string& log, std::size_t keep) {
  if (log.size() <= keep) return log;
  const std::size_t cut = log.size() - keep;
  if (cut > 0 && log[cut - 1] == '\n') return log.substr(cut);
  const std::size_t next = log.find('\n', cut);
  return next == std::string::npos ? std::string() : log.substr(next + 1);
}

void ErrorLog::Record(const HandlerName& handler, const std::string& message) noexcept {
  if (!out_ || !clock_ || writing_) return;  // an error while writing the log is not logged
  writing_ = true;
  try {
    const CivilTime time = clock_->LocalNow();
    const std::int64_t now = SecondsOf(time);
    const std::string text = handler.Text() + ": " + OneLine(message);
    const std::string when = TimeText(time);
    std::string entry = when + " " + text;

    auto found = seen_.find(text);
    if (found != seen_.end()) {
      Seen& seen = found->second;
      // A clock set back counts as a minute gone.
      if (now >= seen.writtenAt && now - seen.writtenAt < kRepeatSeconds) {
        ++seen.repeats;
        writing_ = false;
        return;
      }
      if (seen.repeats > 0)
        entry += " (" + std::to_string(seen.repeats) + " more since " + seen.writtenText + ")";
      seen = {now, when, 0};
    } else {
      if (seen_.size() >= kMaxRemembered) Forget(now);
      seen_.emplace(text, Seen{now, when, 0});
    }
    entry += "\r\n";
    try {
      out_->DebugOutput("Velmora: " + entry);
    } catch (...) {
    }
    Write(entry);
  } catch (...) {
    sizeKnown_ = false;  // ask the file again next time
  }
  writing_ = false;
}

void ErrorLog::Write(const std::string& entry) {
  if (!sizeKnown_) {
    size_ = out_->LogSize();
    sizeKnown_ = true;
  }
  if (size_ + entry.size() <= maxBytes_) {
    out_->AppendLog(entry);
    size_ += entry.size();
    return;
  }
  const std::string kept = NewerHalf(out_->ReadLog(), maxBytes_ / 2) + entry;
  out_->ReplaceLog(kept);
  size_ = kept.size();
}

// Drops the errors whose minute is over; if all are recent, the oldest.
void ErrorLog::Forget(std::int64_t now) {
  for (auto it = seen_.begin(); it != seen_.end();)
    it = now - it->second.writtenAt >= kRepeatSeconds ? seen_.erase(it) : std::next(it);
  while (seen_.size() >= kMaxRemembered) {
    auto oldest = seen_.begin();
    for (auto it = seen_.begin(); it != seen_.end(); ++it)
      if (it->second.writtenAt < oldest->second.writtenAt) oldest = it;
    seen_.erase(oldest);
  }
}

}  // namespace velmora
