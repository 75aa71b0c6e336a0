// The transcript of a run of the host cases: every host call, error and
// result bit, one line each, so that two transcripts compared byte for
// byte compare two builds bit for bit.
#ifndef SOLIDPROPS_TESTS_WINDOWS_TRANSCRIPT_H
#define SOLIDPROPS_TESTS_WINDOWS_TRANSCRIPT_H

#include "tests/support/bits.h"
#include "tests/support/host_calls.h"
#include "tests/windows/failures.h"
#include "tests/windows/gateway_call.h"

#include <cstdio>
#include <string>
#include <vector>

namespace solidprops::hostcases {

class Transcript {
public:
  explicit Transcript(const std::string &path)
      : file_(std::fopen(path.c_str(), "wb")) {}
  ~Transcript() {
    if (file_ != nullptr)
      std::fclose(file_);
  }
  Transcript(const Transcript &) = delete;
  Transcript &operator=(const Transcript &) = delete;

  bool ok() const { return file_ != nullptr; }

  void line(const std::string &text) {
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
  }

  // One line per column, each element as the 16 hex digits of its bits.
  void matrix(const std::string &label, mwSize rows, mwSize cols,
              const std::vector<double> &values) {
    std::fprintf(file_, "%s %llu %llu\n", label.c_str(),
                 static_cast<unsigned long long>(rows),
                 static_cast<unsigned long long>(cols));
    for (mwSize c = 0; c < cols; ++c) {
      for (mwSize r = 0; r < rows; ++r)
        std::fprintf(file_, r == 0 ? "%016llx" : " %016llx",
                     static_cast<unsigned long long>(
                         support::bitsOf(values[r + c * rows])));
      std::fputc('\n', file_);
    }
  }

  void outcome(const Outcome &o) {
    line("calls " + o.calls);
    if (o.failed) {
      line("error " + o.error.id);
      line("message " + o.error.message);
      return;
    }
    for (std::size_t k = 0; k < o.values.size(); ++k)
      matrix("result" + std::to_string(k), o.rows[k], o.cols[k], o.values[k]);
  }

private:
  std::FILE *file_;
};

/// A call that must be refused, its outcome written to the transcript, then
/// the good call reference, which must still give want (of the sizes
/// shapes, as for callOnce).
inline void runRefused(standin::Gateway gateway, const support::HostCase &c,
                       const support::HostCase &reference, const Outcome &want,
                       Transcript &transcript, Failures &failures,
                       const std::vector<Shape> *shapes = nullptr) {
  const Outcome o = callOnce(gateway, c, failures);
  transcript.line("case " + c.name);
  transcript.outcome(o);
  if (!o.failed)
    failures.add(c.name, "was accepted");
  checkNextGoodCall(gateway, reference, want, c.name, failures, shapes);
}

} // namespace solidprops::hostcases

#endif // SOLIDPROPS_TESTS_WINDOWS_TRANSCRIPT_H
