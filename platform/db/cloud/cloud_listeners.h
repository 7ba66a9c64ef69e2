#pragma once

// Document and query listeners of the cloud backend, as targets of the
// database's one Listen stream.

#include "platform/db/cloud/watch_stream.h"
#include "platform/db/database.h"

namespace orv::db::cloud {

ListenerRegistration listenToDocument(WatchStream &stream, const DocumentReference &reference,
                                      std::function<void(const DocumentSnapshot &)> onSnapshot,
                                      std::function<void(const core::Error &)> onError);

ListenerRegistration listenToQuery(WatchStream &stream, const Query &query,
                                   std::function<void(const QuerySnapshot &)> onSnapshot,
                                   std::function<void(const core::Error &)> onError);

} // namespace orv::db::cloud
