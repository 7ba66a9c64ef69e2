#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace orv {

// The number of requests of kind `tipo` ("totale", "timbratura", "permesso",
// "ferie", "trasferta") waiting for the user's decision, counted by the server;
// 0 when no count was read. A "totale" count also sets the application icon's
// badge and, from then on, recounts it whenever the application is paused or
// resumed.
QCoro::Task<int> contaPendingPerTipo(QString tipo, QString email, QString azienda);

namespace detail {
// Forgets the lifecycle registration of the badge (tests only).
void resetBadgeIconaSyncForTests();
// Whether the badge follows the lifecycle.
bool badgeIconaSyncRegistered();
} // namespace detail

} // namespace orv
