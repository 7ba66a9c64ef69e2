/*
 * Times the gaps between timer ticks on one monotonic clock, in nanoseconds, and reads process and
 * machine figures from /proc. A tick closes the current gap, takes off the excluded time and keeps
 * the largest. The reader also counts the gap still open, so a stall shows before the next tick
 * arrives.
 */
#include "bench/pages/sonda.h"

#include <QFile>
#include <QString>

#include <algorithm>

namespace orv::bench {

SondaStalli::SondaStalli(std::function<void(qint64)> ogniTick)
    : m_ogniTick(std::move(ogniTick)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_orologio.start();
    m_timer.start();
}

void SondaStalli::azzera() {
    m_ultimo = m_orologio.nsecsElapsed();
    m_massimo = 0;
    m_escluso = 0;
}

// A 50 ms gap with 10 ms excluded counts as 40 and is reported as 39; gaps under the 1 ms interval
// give 0.
double SondaStalli::stalloMassimoMs() const {
    // Also the spell still going on.
    const qint64 ora = m_orologio.nsecsElapsed() - m_ultimo - m_escluso;
    return double(std::max<qint64>(std::max(m_massimo, ora) - 1'000'000, 0)) / 1e6;
}

void SondaStalli::tick() {
    const qint64 ora = m_orologio.nsecsElapsed();
    const qint64 passo = ora - m_ultimo - m_escluso;
    m_escluso = 0;
    m_massimo = std::max(m_massimo, passo);
    m_ultimo = ora;
    if (m_ogniTick)
        m_ogniTick(passo / 1'000'000);
}

qint64 memoriaResidenteKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &riga : f.readAll().split('\n')) {
        // The value sits between padding and a unit: "VmRSS:   2048 kB" gives 2048.
        if (riga.startsWith("VmRSS:"))
            return riga.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

double caricoMedio() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().split(' ').value(0).toDouble();
}

} // namespace orv::bench
