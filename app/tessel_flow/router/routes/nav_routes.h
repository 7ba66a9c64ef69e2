#pragma once

#include "tessel_flow/router/nav.h"

#include <QList>

#include <memory>

namespace orv {

// The routes of tabellaRotte() (tessel_flow/router/rotte.h), in its order,
// each with its page.
QList<FFRoute> routeTable(AppStateNotifier *notifier);

// The router of the application: starts at "/", shows the route-0 decision for
// a location that matches no route, and leads guarded routes to the login page.
std::unique_ptr<AppRouter> createRouter(AppStateNotifier *notifier);

// Teaches the page parameters the record, struct and enumeration types of the
// data model (done by createRouter; safe to repeat).
void registerParamTypes();

} // namespace orv
