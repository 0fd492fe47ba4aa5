// Decimal add, multiply and divide on 30-digit operands, each against the
// same operation on unsigned __int128 fixed point (nine decimal places): the
// fixed-point figure is the floor that a 128-bit coefficient costs without
// exponents, rounding or special values.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "adt/adt_decimal.h"
#include "adt/adt_string_view.h"

namespace {

using u128 = unsigned __int128;

constexpr size_t Count = 1024;
constexpr u128 Scale = 1000000000u;

struct Operands {
    std::vector<adt::DecimalNumber> a, b;
    std::vector<u128> fa, fb;

    Operands()
    {
        std::mt19937_64 rng(7);
        adt::DecimalContext context;
        auto digits = [&](int n) {
            std::string s(1, char('1' + rng() % 9));
            for (int i = 1; i < n; ++i)
                s += char('0' + rng() % 10);
            return s;
        };
        for (size_t i = 0; i < Count; ++i) {
            adt::DecimalNumber x, y;
            std::string tx = digits(30), ty = digits(30);
            tx.insert(12, ".");
            ty.insert(10, ".");
            adt::decimal::fromString(x, adt::StringView(tx.c_str()), context);
            adt::decimal::fromString(y, adt::StringView(ty.c_str()), context);
            a.push_back(x);
            b.push_back(y);
            // Fixed point: 18 digits with nine of them after the point, so
            // that products and scaled dividends stay inside 128 bits.
            fa.push_back(u128(rng() % 1000000000000000000ULL) + 1);
            fb.push_back(u128(rng() % 1000000000000000000ULL) + 1);
        }
    }
};

const Operands& operands()
{
    static const Operands o;
    return o;
}

template <void (*Op)(adt::DecimalNumber&, const adt::DecimalNumber&, const adt::DecimalNumber&,
                     adt::DecimalContext&)>
void decimalOp(benchmark::State& state)
{
    const Operands& o = operands();
    adt::DecimalContext context;
    adt::DecimalNumber r;
    size_t i = 0;
    for (auto _ : state) {
        Op(r, o.a[i], o.b[i], context);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (Count - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void DecimalAdd(benchmark::State& state)
{
    decimalOp<adt::decimal::add>(state);
}
BENCHMARK(DecimalAdd);

void DecimalMultiply(benchmark::State& state)
{
    decimalOp<adt::decimal::multiply>(state);
}
BENCHMARK(DecimalMultiply);

void DecimalDivide(benchmark::State& state)
{
    decimalOp<adt::decimal::divide>(state);
}
BENCHMARK(DecimalDivide);

void DecimalClassAdd(benchmark::State& state)
{
    const Operands& o = operands();
    adt::Decimal sum;
    adt::Decimal addend;
    size_t i = 0;
    for (auto _ : state) {
        addend.number = o.a[i];
        sum.add(addend);
        benchmark::DoNotOptimize(sum.number);
        i = (i + 1) & (Count - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DecimalClassAdd);

template <u128 (*Op)(u128, u128)>
void fixedOp(benchmark::State& state)
{
    const Operands& o = operands();
    size_t i = 0;
    for (auto _ : state) {
        u128 r = Op(o.fa[i], o.fb[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (Count - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

u128 fixedAdd(u128 a, u128 b)
{
    return a + b;
}

u128 fixedMul(u128 a, u128 b)
{
    return a * b / Scale;
}

u128 fixedDiv(u128 a, u128 b)
{
    return a * Scale / b;
}

void FixedInt128Add(benchmark::State& state)
{
    fixedOp<fixedAdd>(state);
}
BENCHMARK(FixedInt128Add);

void FixedInt128Multiply(benchmark::State& state)
{
    fixedOp<fixedMul>(state);
}
BENCHMARK(FixedInt128Multiply);

void FixedInt128Divide(benchmark::State& state)
{
    fixedOp<fixedDiv>(state);
}
BENCHMARK(FixedInt128Divide);

} // namespace

BENCHMARK_MAIN();
