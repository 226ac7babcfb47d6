// Benchmarks: scroller.
