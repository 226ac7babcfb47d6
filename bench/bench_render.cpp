// Benchmarks: render.
