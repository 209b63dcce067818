// Shared main of the benchmark programs without Qt: the exit status says
// whether a benchmark reported an error.
#include "bench_run.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    return kivbench::runBenchmarks();
}
