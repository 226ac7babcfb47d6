// Benchmarks: shapes.
