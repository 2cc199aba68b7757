// Per-call time of IntCubeRoot and its alternatives on one fixed array of random inputs inside
// the domain, followed by each one's time as a ratio to IntCubeRoot's. The array (4 MiB) is far
// larger than a branch predictor can learn, as a real caller's inputs would be: on a few thousand
// inputs replayed every iteration the predictor memorises the branches of the if form.
#include "arith/IntCubeRoot.h"
#include "bench/CubeRootAlternatives.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

using CubeRoot = std::int16_t (*)(std::int32_t, std::int32_t &);

const std::vector<std::int32_t> &inputs()
{
    static const std::vector<std::int32_t> values = [] {
        std::mt19937 random(20261222);
        std::uniform_int_distribution<std::int32_t> inDomain(-1073741823, 1073741823);
        std::vector<std::int32_t> v(std::size_t{1} << 20);
        for (auto &n : v)
            n = inDomain(random);
        return v;
    }();
    return values;
}

void perCall(benchmark::State &state, CubeRoot root)
{
    const auto &values = inputs();
    for (auto _ : state) {
        for (std::int32_t n : values) {
            std::int32_t remainder;
            benchmark::DoNotOptimize(root(n, remainder));
            benchmark::DoNotOptimize(remainder);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
    state.counters["ns/call"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(values.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Prints as the console does, then each benchmark's time relative to the reference one's, or to
// the first one's when the reference did not run. Runs may come in any order (interleaved).
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    explicit RatioReporter(std::string reference)
        : ConsoleReporter(OO_Tabular), reference_(std::move(reference))
    {
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.function_name;
            if (std::find(order_.begin(), order_.end(), name) == order_.end())
                order_.push_back(name);
            times_[name] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (order_.empty())
            return;
        const std::string &name = times_.count(reference_) != 0 ? reference_ : order_.front();
        const double reference = times_[name];
        std::printf("\ntime relative to %s (higher is slower):\n", name.c_str());
        for (const auto &name : order_)
            std::printf("  %-20s %6.2fx\n", name.c_str(), times_[name] / reference);
    }

  private:
    std::string reference_;
    std::vector<std::string> order_;
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("IntCubeRoot", perCall, &IntCubeRoot);
    benchmark::RegisterBenchmark("IntCubeRootCompare", perCall, &IntCubeRootCompare);
    benchmark::RegisterBenchmark("IntCubeRootIf", perCall, &IntCubeRootIf);
    benchmark::RegisterBenchmark("IntCubeRootCbrt", perCall, &IntCubeRootCbrt);
    benchmark::RegisterBenchmark("IntCubeRootBisect", perCall, &IntCubeRootBisect);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter("IntCubeRoot");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
