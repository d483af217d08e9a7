# Per-layer extra dependencies (external libraries) go here.
