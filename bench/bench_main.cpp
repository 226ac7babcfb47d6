// The bench: every case that needs only this repository, plus those on the standard meshes
// when $BENCH_MESH_DIR (or the build's MARZIPAN_BENCH_MESH_DIR) names a directory that holds them.
#include <benchmark/benchmark.h>

#include "bench_registry.h"

int main(int argc, char** argv) {
    register_standard_mesh_benchmarks();
    register_standard_point_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
