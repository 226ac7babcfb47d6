// Benchmarks: frame.
