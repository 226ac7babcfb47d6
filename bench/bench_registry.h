// Cases registered at start-up, once what they need is known to exist.
#pragma once

// The 3D renderers on the standard meshes found in the bench mesh directory (bench_meshes.h).
void register_standard_mesh_benchmarks();
// The point renderer on dragon-202k's vertices, when that file is there.
void register_standard_point_benchmarks();
