#pragma once
// placeholder: deterministic board generator shared by the benchmarks
