#include "custom_code/actions/journal_seam.h"

namespace orv {

namespace {

JournalRunner &runner() {
    static JournalRunner r;
    return r;
}

} // namespace

void setJournalRunner(JournalRunner r) {
    runner() = std::move(r);
}

QCoro::Task<ResultMap> runJournalled(QString azione, QVariantMap dettagli, JournalStep step) {
    // Copied so that a runner replaced during the call stays alive.
    const JournalRunner current = runner();
    if (!current)
        co_return co_await step();
    co_return co_await current(std::move(azione), std::move(dettagli), std::move(step));
}

} // namespace orv
