// Cases registered at start-up, once what they need is known to exist.
#pragma once

// The 3D renderers on the standard meshes found in ../shared/bench (or $BENCH_MESH_DIR).
void register_standard_mesh_benchmarks();
// The point renderer on dragon-202k's vertices, when that file is there.
void register_standard_point_benchmarks();
