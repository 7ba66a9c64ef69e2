#pragma once

#include "backend/query_con_modifiche.h"
#include "components/giorno_hr/logica_card_giorno.h"
#include "components/navigazione/segui_query.h"
#include "platform/ui/long_list.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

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
// the "Alert" filter over the loaded days. Cards exist only for the days in
// view (a card made again starts anew); a live change touches only the
// cards of the days it changed.
class ElencoGiorniHR : public QWidget {
    Q_OBJECT
public:
    explicit ElencoGiorniHR(FiltroGiorniHR filtro, QWidget *parent = nullptr);

    void impostaFiltroAlert(bool attivo);
    // The cards that exist, in list order.
    QList<TimeComputoGiornalieroQuadroV11Widget *> schede() const;
    // Scrolls to the card of day `id` (when it passes the filter) and gives it.
    TimeComputoGiornalieroQuadroV11Widget *scheda(const QString &id);
    // How many days pass the filter.
    int giorniMostrati() const;
    ui::LongListView *vista() const { return m_vista; }
    bool inAttesa() const { return m_attesa; }

private:
    void arrivati();
    void mostra(const RecordConModifiche<TimeComputoGiornalieroRecord> &giorni);
    void mostraAlPosto(QWidget *w);

    QWidget *m_avviso = nullptr;
    QWidget *m_avvisoLimite = nullptr;
    ui::LongListView *m_vista = nullptr;
    ui::KeyedListModel<TimeComputoGiornalieroRecord> *m_giorni = nullptr;
    ui::RowFilter *m_filtro = nullptr;
    bool m_attesa = true;
    bool m_filtroAlert = false;
    SeguiQuery<RecordConModifiche<TimeComputoGiornalieroRecord>> m_query;
};

} // namespace orv
