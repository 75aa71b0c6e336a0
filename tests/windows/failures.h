// The failed checks of one run of the host cases, printed as they come.
#ifndef SOLIDPROPS_TESTS_WINDOWS_FAILURES_H
#define SOLIDPROPS_TESTS_WINDOWS_FAILURES_H

#include <cstdio>
#include <string>

namespace solidprops::hostcases {

class Failures {
public:
  void add(const std::string &where, const std::string &what) {
    std::printf("FAIL %s: %s\n", where.c_str(), what.c_str());
    ++count_;
  }
  int count() const { return count_; }

private:
  int count_ = 0;
};

} // namespace solidprops::hostcases

#endif // SOLIDPROPS_TESTS_WINDOWS_FAILURES_H
