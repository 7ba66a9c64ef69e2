#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace orv {

// One redraw in the next turn of the event loop, however many times it is
// asked for before then: snapshots and choices come in bursts, and the
// handler asking may belong to a widget the redraw replaces. Nothing runs
// once the owner (or this object) is gone.
class RidisegnoInCoda {
public:
    RidisegnoInCoda(QObject *proprietario, std::function<void()> ridisegna);
    ~RidisegnoInCoda();
    RidisegnoInCoda(const RidisegnoInCoda &) = delete;
    RidisegnoInCoda &operator=(const RidisegnoInCoda &) = delete;

    void chiedi();
    // A redraw is asked for and has not run yet.
    bool inCoda() const;

private:
    struct Stato {
        std::function<void()> ridisegna;
        bool inCoda = false;
    };
    QPointer<QObject> m_proprietario;
    std::shared_ptr<Stato> m_stato;
};

} // namespace orv
