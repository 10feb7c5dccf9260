// The benchmark's closing summary: the median of the repetitions of each
// benchmark, and the ratios between medians of the same run, which hold up
// on a shared, noisy machine better than absolute times do.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class BenchSummary {
public:
    // A routine's benchmark, compared with the sum of the `floors` named.
    void AddRoutine(const std::string& name, const std::vector<std::string>& floors, std::int64_t pixels);
    // A benchmark registered with each of `thread_counts` threads.
    template <std::size_t N>
    void AddThreadScaling(const std::string& label, const std::string& name, const int (&thread_counts)[N]) {
        scalings_.push_back({label, name, std::vector<int>(thread_counts, thread_counts + N)});
    }

    // One repetition: milliseconds per iteration and items per second.
    void Record(const std::string& key, double milliseconds, double items_per_second);
    void Print(std::FILE* out) const;

    static std::string Key(const std::string& name, int threads) {
        return threads > 0 ? name + "/threads:" + std::to_string(threads) : name;
    }

private:
    struct Routine {
        std::string name;
        std::vector<std::string> floors;
        std::int64_t pixels;
    };
    struct Scaling {
        std::string label;
        std::string name;
        std::vector<int> thread_counts;
    };
    struct Samples {
        std::vector<double> milliseconds;
        std::vector<double> items_per_second;
    };

    // Negative when the benchmark did not run (filtered out, or failed).
    double MedianMilliseconds(const std::string& key) const;
    double MedianItemsPerSecond(const std::string& key) const;

    std::vector<Routine> routines_;
    std::vector<Scaling> scalings_;
    std::map<std::string, Samples> samples_;
};

// Prints as the console reporter does and hands every repetition to the summary.
class SummaryCollector : public benchmark::ConsoleReporter {
public:
    explicit SummaryCollector(BenchSummary& summary) : summary_(summary) {}
    void ReportRuns(const std::vector<Run>& runs) override;

private:
    BenchSummary& summary_;
};
