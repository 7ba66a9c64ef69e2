#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace orv::bench {

// A 1 ms timer on the UI thread: the longest gap between two of its ticks,
// less the interval, is the longest time the thread did not come back to its
// event loop (a stall the user sees as a frozen window).
class SondaStalli : public QObject {
public:
    // `ogniTick` runs at each tick with the milliseconds since the last one.
    explicit SondaStalli(std::function<void(qint64)> ogniTick = {});
    // Starts a new measure from now.
    void azzera();
    double stalloMassimoMs() const;
    // Time the benchmark itself spent on the thread (looking at the page),
    // left out of the next gap.
    void escludi(qint64 nanosecondi) { m_escluso += nanosecondi; }

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_orologio;
    qint64 m_ultimo = 0;
    qint64 m_massimo = 0;
    qint64 m_escluso = 0;
    std::function<void(qint64)> m_ogniTick;
};

// The resident memory of this process, in KiB.
qint64 memoriaResidenteKiB();

// The load average of the machine over the last minute.
double caricoMedio();

} // namespace orv::bench
