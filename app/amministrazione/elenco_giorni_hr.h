#pragma once

#include "components/giorno_hr/logica_card_giorno.h"
#include "platform/core/stream.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace orv {

class TimeComputoGiornalieroQuadroV11Widget;

// What the HR day list shows: a company's computed days of a period, newest
// first, optionally of one employee.
struct FiltroGiorniHR {
    QString azienda;
    QDateTime inizio;
    QDateTime fine;
    // None: every employee. 0 is no number: nothing is listed.
    std::optional<qint64> idUtente;
};

// The most days one list loads.
inline constexpr int kLimiteGiorniHR = 3000;

// The live list of day cards, with the notice when the limit is reached and
// the "Alert" filter over the loaded days.
class ElencoGiorniHR : public QWidget {
    Q_OBJECT
public:
    explicit ElencoGiorniHR(FiltroGiorniHR filtro, QWidget *parent = nullptr);

    void impostaFiltroAlert(bool attivo);
    // The cards in list order (hidden ones included).
    QList<TimeComputoGiornalieroQuadroV11Widget *> schede() const;
    bool inAttesa() const { return m_attesa; }

private:
    void mostra(const QList<TimeComputoGiornalieroRecord> &giorni);
    void mostraAlPosto(QWidget *w);
    void applicaFiltro();

    QVBoxLayout *m_contenuto = nullptr;
    QWidget *m_avviso = nullptr;
    bool m_attesa = true;
    bool m_filtroAlert = false;
    // Cards keep their state while the list changes around them.
    QHash<QString, QPointer<TimeComputoGiornalieroQuadroV11Widget>> m_schede;
    QList<QString> m_ordine;
    core::Subscription m_sottoscrizione;
};

} // namespace orv
