/*
 * Creates the process-wide state on the first call to instance() and hands the same object to
 * later callers, who hear of changes through changed() when notifyListeners() is called.
 */
#include "app_state/app_state.h"

namespace orv {

FFAppState *FFAppState::_instance = nullptr;

FFAppState::FFAppState()
    : aziendePredefinite{QStringLiteral("Calvenor S.r.l."),
                         QStringLiteral("Calvenor Servizi S.r.l."),
                         QStringLiteral("Calvenor Ristorazione S.r.l."),
                         QStringLiteral("Calvenor Sicurezza S.r.l."),
                         QStringLiteral("Calvenor Consulenze S.r.l.")} {}

FFAppState *FFAppState::_internal() {
    // Lives until the process ends, like every process-wide object.
    static FFAppState *state = new FFAppState();
    return state;
}

FFAppState &FFAppState::instance() {
    if (!_instance)
        _instance = _internal();
    return *_instance;
}

QCoro::Task<> FFAppState::initializePersistedState() {
    // Makes the function a coroutine, so callers can await it though it has no work to do.
    co_return;
}

void FFAppState::notifyListeners() {
    Q_EMIT changed();
}

} // namespace orv
