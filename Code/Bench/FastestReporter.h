// The console report of a benchmark program that keeps the fastest repetition
// of each benchmark (which a loaded machine disturbs least), so that the
// program can print ratios of frame times after the report.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class FastestRunReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
            {
                const std::string name = run.run_name.function_name;
                const double time = run.GetAdjustedRealTime();
                if (!m_Times.count(name) || time < m_Times[name])
                    m_Times[name] = time;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // The fastest time of the benchmark function; 0 when it did not run.
    double Fastest(const char* name) const
    {
        const auto it = m_Times.find(name);
        return it == m_Times.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_Times;
};

// Runs the benchmarks with that report, then after(reporter).
template <typename After>
int RunWithFastestReport(int argc, char** argv, After after)
{
    benchmark::Initialize(&argc, argv);
    FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    after(reporter);
    benchmark::Shutdown();
    return 0;
}
