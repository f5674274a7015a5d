#include "tool/common/natural_order.h"

#include <algorithm>

namespace tavro::level_tool {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Negative, zero or positive as the runs of digits compare by number; the first difference
// in leading zeros goes into `zeros` for a tie.
int CompareNumbers(std::string_view a, std::string_view b, int& zeros) {
  const auto a_start = std::min(a.find_first_not_of('0'), a.size());
  const auto b_start = std::min(b.find_first_not_of('0'), b.size());
  const std::string_view a_digits = a.substr(a_start), b_digits = b.substr(b_start);
  if (zeros == 0 && a_start != b_start) zeros = a_start < b_start ? -1 : 1;
  // Without leading zeros the longer run is the greater number, whatever its length.
  if (a_digits.size() != b_digits.size()) return a_digits.size() < b_digits.size() ? -1 : 1;
  return a_digits.compare(b_digits);
}

std::string_view TakeRun(std::string_view& text) {
  const bool digits = IsDigit(text.front());
  std::size_t n = 1;
  while (n < text.size() && IsDigit(text[n]) == digits) ++n;
  const std::string_view run = text.substr(0, n);
  text.remove_prefix(n);
  return run;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  const std::string_view whole_a = a, whole_b = b;
  int zeros = 0;
  while (!a.empty() && !b.empty()) {
    if (IsDigit(a.front()) && IsDigit(b.front())) {
      const int c = CompareNumbers(TakeRun(a), TakeRun(b), zeros);
      if (c != 0) return c < 0;
      continue;
    }
    if (a.front() != b.front())
      return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front());
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
  if (a.empty() != b.empty()) return a.empty();
  if (zeros != 0) return zeros < 0;
  return whole_a < whole_b;
}

std::vector<std::string> NaturalSorted(std::vector<std::string> names) {
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  return names;
}

}  // namespace tavro::level_tool
