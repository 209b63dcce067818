// Shared main of the benchmark programs that need Qt: one QApplication on
// the offscreen platform, made before the first benchmark and destroyed when
// main returns, so that everything the benchmarks leave behind goes while
// the application still exists, never in exit handlers. The exit status
// says whether a benchmark reported an error. The run has a private runtime
// folder from the start.
#include <QApplication>

#include "bench_env.h"
#include "bench_run.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    kivbench::privateRuntime();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return kivbench::runBenchmarks();
}
