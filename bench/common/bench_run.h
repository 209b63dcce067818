#pragma once
// Runs the benchmarks the command line chose, shown as the library shows
// them, and answers the program's exit status: 1 when any benchmark reported
// an error (SkipWithError), so that a run that lost what it measures (a push
// that never arrived, a helper that did not start) fails its smoke test
// instead of printing a figure and exiting 0.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace kivbench {

// Hands every report to the library's own display reporter and counts the
// runs that ended in an error.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    ErrorCountingReporter() : m_shown(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                ++m_errors;
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }
    int errors() const { return m_errors; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_shown;
    int m_errors = 0;
};

inline int runBenchmarks()
{
    ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.errors() > 0 ? 1 : 0;
}

} // namespace kivbench
