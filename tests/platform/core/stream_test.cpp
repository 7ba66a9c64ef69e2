#include "platform/core/stream.h"
#include "platform/core/stream_ops.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace orv::core {
namespace {

TEST(Stream, Compiles) {
    Subject<int> s;
    std::vector<int> seen;
    auto a = map(s.stream(), [](int v) { return v * 2; });
    auto b = switchMap(s.stream(), [](int v) { return Stream<int>::just(v); });
    auto c = startWith(distinct(shareReplay(s.stream())), 0);
    auto d = combineLatest(std::vector<Stream<int>>{a, b});
    auto e = combineLatest(a, b, c);
    auto f = debounce(a, 10ms);
    Subscription sub = c.subscribe([&](const int &v) { seen.push_back(v); });
    auto sub2 = d.subscribe([](const std::vector<int> &) {});
    auto sub3 = e.subscribe([](const std::tuple<int, int, int> &) {});
    auto sub4 = f.subscribe([](const int &) {});
    s.add(1);
    auto t = firstWithin(a, 10ms);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

} // namespace
} // namespace orv::core
