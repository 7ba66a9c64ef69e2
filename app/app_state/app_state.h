#pragma once

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace orv {

// The application state, one per process and handed to every page. Nothing of
// it is stored: a new process starts from the initial values. Writes are plain
// assignments; a page that shows a value rebuilds itself after changing it.
class FFAppState : public QObject {
    Q_OBJECT
public:
    // The single instance, created on first use.
    static FFAppState &instance();
    FFAppState(const FFAppState &) = delete;
    FFAppState &operator=(const FFAppState &) = delete;

    // Nothing is persisted, so there is nothing to load.
    QCoro::Task<> initializePersistedState();

    // Tells the listeners; writes alone do not.
    void notifyListeners();

    // Whether the HR staff search page shows search results rather than its full list.
    bool ricercaAttiva = false;
    // The company names used when no company records are found.
    QStringList aziendePredefinite;

Q_SIGNALS:
    void changed();

private:
    static FFAppState *_instance;
    FFAppState();
    static FFAppState *_internal();
};

} // namespace orv
