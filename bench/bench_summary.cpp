/*
 * Collects benchmark samples and prints a summary of medians. SummaryCollector::ReportRuns keeps
 * one sample per repetition of each run and records it under BenchSummary::Key. Print then
 * compares each registered routine's median time with the summed medians of its floors, and
 * tabulates frames per second for each thread scaling. Routines and scalings must be registered
 * before Print, and a key with no samples reads as -1.
 */
#include "bench/bench_summary.h"

#include <algorithm>

namespace {

double Median(std::vector<double> values) {
    // -1 stands for no samples, the same value an absent key gives.
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // An even count averages the two middle values: {2, 4, 6, 8} gives 5.
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

}  // namespace

void BenchSummary::AddRoutine(const std::string& name, const std::vector<std::string>& floors,
                              std::int64_t pixels) {
    routines_.push_back({name, floors, pixels});
}

void BenchSummary::Record(const std::string& key, double milliseconds, double items_per_second) {
    // operator[] creates a key's entry on its first sample.
    Samples& samples = samples_[key];
    samples.milliseconds.push_back(milliseconds);
    samples.items_per_second.push_back(items_per_second);
}

double BenchSummary::MedianMilliseconds(const std::string& key) const {
    const auto found = samples_.find(key);
    return found == samples_.end() ? -1.0 : Median(found->second.milliseconds);
}

double BenchSummary::MedianItemsPerSecond(const std::string& key) const {
    const auto found = samples_.find(key);
    return found == samples_.end() ? -1.0 : Median(found->second.items_per_second);
}

void BenchSummary::Print(std::FILE* out) const {
    std::fprintf(out, "\nMedians of the repetitions; each ratio is of medians measured in this run.\n\n");
    std::fprintf(out, "%-52s %10s %9s %11s  %s\n", "routine / size / case", "ms/frame", "Mpx/s", "floor ms",
                 "ratio to floor (floor)");
    for (const Routine& routine : routines_) {
        const double ms = MedianMilliseconds(routine.name);
        if (ms < 0) continue;
        double floor_ms = 0.0;
        std::string floor_names;
        bool floor_complete = true;
        for (const std::string& floor : routine.floors) {
            const double part = MedianMilliseconds(floor);
            // A missing floor still adds -1 to floor_ms, but that line then prints dashes instead
            // of the sum and the ratio.
            if (part < 0) floor_complete = false;
            floor_ms += part;
            floor_names += (floor_names.empty() ? "" : " + ") + floor;
        }
        // Milliseconds per frame to megapixels per second: 2,073,600 pixels in 4 ms gives
        // 2,073,600 / 4000 = 518.4.
        const double megapixels_per_second = routine.pixels / (ms * 1e3);
        if (floor_complete) {
            std::fprintf(out, "%-52s %10.2f %9.1f %11.2f  %6.2f  (%s)\n", routine.name.c_str(), ms,
                         megapixels_per_second, floor_ms, ms / floor_ms, floor_names.c_str());
        } else {
            std::fprintf(out, "%-52s %10.2f %9.1f %11s  %6s  (%s: not run)\n", routine.name.c_str(), ms,
                         megapixels_per_second, "-", "-", floor_names.c_str());
        }
    }
    std::fprintf(out, "\n%-40s", "frames per second with N threads");
    if (!scalings_.empty()) {
        // The header takes the first scaling's thread counts, so the columns line up only when
        // every scaling uses the same counts.
        for (int threads : scalings_.front().thread_counts) std::fprintf(out, " %8d", threads);
    }
    std::fprintf(out, "   last / first\n");
    for (const Scaling& scaling : scalings_) {
        std::vector<double> fps;
        for (int threads : scaling.thread_counts) fps.push_back(MedianItemsPerSecond(Key(scaling.name, threads)));
        if (std::all_of(fps.begin(), fps.end(), [](double f) { return f < 0; })) continue;
        std::fprintf(out, "%-40s", scaling.label.c_str());
        for (double f : fps) {
            if (f < 0) {
                std::fprintf(out, " %8s", "-");
            } else {
                std::fprintf(out, " %8.2f", f);
            }
        }
        // 30 fps with the first count and 105 with the last print 3.50; a missing end, read as -1,
        // prints no ratio.
        if (fps.front() > 0 && fps.back() > 0) std::fprintf(out, "   %6.2f", fps.back() / fps.front());
        std::fprintf(out, "\n");
    }
}

void SummaryCollector::ReportRuns(const std::vector<Run>& runs) {
    // With --benchmark_display_aggregates_only only the aggregates arrive
    // here; then the median aggregate stands for the repetitions.
    const bool repetitions_shown = std::any_of(runs.begin(), runs.end(), [](const Run& run) {
        return run.run_type == Run::RT_Iteration;
    });
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const bool sample = repetitions_shown ? run.run_type == Run::RT_Iteration
                                              : run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (!sample) continue;
        // Threads are taken only when the run name has a threads part. This matches Key, which
        // appends /threads:N only for N > 0.
        const int threads = run.run_name.threads.empty() ? 0 : static_cast<int>(run.threads);
        const auto items = run.counters.find("items_per_second");
        const double items_per_second = items == run.counters.end() ? 0.0 : double{items->second};
        // GetAdjustedRealTime is in the run's time unit; dividing by that unit's multiplier gives
        // seconds, and multiplying by 1e3 gives milliseconds.
        const double milliseconds = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        summary_.Record(BenchSummary::Key(run.run_name.function_name, threads), milliseconds, items_per_second);
    }
    // The console output is unchanged; the samples are simply taken first.
    ConsoleReporter::ReportRuns(runs);
}
