// The benchmarks' entry: the window benchmarks need an application object,
// and without a display of its own the bench draws offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "window/gamesession.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zorvik::SetUpApplication();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
