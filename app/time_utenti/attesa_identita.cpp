/*
 * Suspends a coroutine until a user record exists, by narrowing the stream of optional records to
 * those that hold one.
 */
#include "time_utenti/attesa_identita.h"

#include "platform/core/stream_ops.h"

namespace orv {

QCoro::Task<void> attesaIdentita(std::optional<UsersRecord> record,
                                 core::Stream<std::optional<UsersRecord>> utenti) {
    if (record)
        co_return;
    auto conRecord = core::Stream<UsersRecord>::create([utenti](core::Observer<UsersRecord> o) {
        return utenti.subscribe(
            [o](const std::optional<UsersRecord> &r) {
                if (r)
                    o.next(*r);
            },
            [o](const core::StreamError &e) { o.error(e); });
    });
    // The outcome is dropped, so a caller cannot tell a record from a timeout and must look for
    // itself.
    static_cast<void>(co_await core::firstWithin(
        std::move(conRecord), std::chrono::milliseconds(kAttesaIdentitaMassima)));
}

} // namespace orv
