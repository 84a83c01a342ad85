#pragma once
// Google Benchmark's console output plus, at the end, each figure as the
// ratio of a measured benchmark to its floor, both timed in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rvx::bench {

struct Ratio {
    std::string figure;
    std::string measured;  // benchmark names, as Google Benchmark prints them
    std::string floor;
    double goal;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions the median stands for the benchmark; a single
            // run stands for itself.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, time] : medians_) times_[name] = time;
        for (const Ratio& ratio : ratios_) {
            auto measured = times_.find(ratio.measured);
            auto floor = times_.find(ratio.floor);
            if (measured == times_.end() || floor == times_.end() || floor->second <= 0) continue;
            std::printf("ratio %-48s %8.3f  (goal <= %.2f)\n", ratio.figure.c_str(), measured->second / floor->second,
                        ratio.goal);
        }
        std::fflush(stdout);
    }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> times_;
    std::map<std::string, double> medians_;
};

// main() of a benchmark program with its ratios.
inline int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace rvx::bench
