#pragma once

#include <vector>

// How late the switches of one sequence went out, for its closing run-log line.
class RunLateness {
public:
    void add(double latenessMs);
    void clear();

    int count() const;
    // Both 0 while nothing was added.
    double medianMs() const;
    double largestMs() const;

private:
    std::vector<double> m_latenessMs;
};
