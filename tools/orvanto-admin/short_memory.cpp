/*
 * Builds the error for memory running short, and keeps for each allocation site a countdown that
 * failAllocationAt() sets and allocating() runs down.
 */
#include "tools/orvanto-admin/short_memory.h"

#include <atomic>
#include <new>

namespace orv::admin {

namespace {

std::atomic<int> g_failAt[int(AllocationSite::Count)];

} // namespace

core::Error outOfMemory(const QString &what) {
    return core::Error{QStringLiteral("resource-exhausted"),
                       QStringLiteral("memoria insufficiente per leggere %1: liberarne o alzare il "
                                      "limite, e riprovare")
                           .arg(what)};
}

void failAllocationAt(AllocationSite site, int nth) {
    g_failAt[int(site)].store(nth, std::memory_order_relaxed);
}

void allocating(AllocationSite site) {
    std::atomic<int> &at = g_failAt[int(site)];
    // Nothing asked: one load.
    if (at.load(std::memory_order_relaxed) <= 0)
        return;
    // fetch_sub returns the value before subtracting: with 3 set, two calls pass and the third
    // sees 1 and throws, leaving 0, so later calls pass.
    if (at.fetch_sub(1, std::memory_order_relaxed) == 1)
        throw std::bad_alloc();
}

} // namespace orv::admin
