#pragma once

#include "backend/backend.h"
#include "components/mensa/gate_cucina.h"
#include "platform/core/stream.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/utils/date_time_range.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace orv {

// Where the rows of a kitchen page stand: the row (by name) at the top of the
// view, how far into it the view starts, and the plain scroll value for when
// that row is gone.
struct AncoraCucina {
    QString riga;
    int scarto = 0;
    int valore = 0;
};

// What a kitchen page shows of one day of one kitchen: it follows the
// calendar's day and swaps its content at each reading, with the standard
// wait until the first one.
class ContenutoGiornoCucina : public QWidget {
    Q_OBJECT
public:
    virtual void impostaGiorno(const DateTimeRange &giorno) = 0;

    // Where the rows stand (nothing at the top). The view keeps it while
    // readings come, until the user scrolls or the day changes.
    std::optional<AncoraCucina> ancora() const;
    // The view goes back to `ancora` as soon as its rows are shown.
    void riprendiAncora(const AncoraCucina &ancora);

protected:
    ContenutoGiornoCucina(QString cucina, const QString &nome, QWidget *parent);

    // False when `giorno` is already shown and still listened to; otherwise
    // it becomes the day shown.
    bool cambiaGiorno(const DateTimeRange &giorno);
    // The kitchen's rows of the day shown, by day and then by `poi` if given.
    QueryOptions opzioniGiorno(const QString &poi = {}) const;
    // Each reading goes to `ricevi` while this widget lives; a reading that
    // fails after an answer keeps what is shown, one refused before any
    // answer shows the read failure until the day changes (or, with
    // `fallita`, calls it instead: a query beside the main one).
    template <typename T, typename F>
    core::Subscription segui(const core::Stream<QList<T>> &righe, F ricevi,
                             std::function<void()> fallita = {}) {
        QPointer<ContenutoGiornoCucina> self(this);
        auto arrivata = std::make_shared<bool>(false);
        return righe.subscribe(
            [self, ricevi, arrivata](const QList<T> &lette) {
                *arrivata = true;
                if (self)
                    ricevi(lette);
            },
            [self, arrivata, fallita](const core::StreamError &) {
                if (!self || *arrivata)
                    return;
                if (fallita)
                    fallita();
                else
                    self->letturaFallita();
            });
    }
    void letturaFallita();
    // Drops what is shown for the wait while `pronto` is false, otherwise
    // for what `costruisci` builds.
    void mostra(bool pronto, const std::function<QWidget *()> &costruisci);
    // A frameless scrolling column that `riempi` fills; a stretch closes it.
    // Its named children are the rows.
    QScrollArea *elencoScorrevole(int spaziatura,
                                  const std::function<void(QWidget *, QVBoxLayout *)> &riempi);
    // The widget whose named children are the rows of what `costruisci`
    // builds, inside a scroll area of the page.
    void segnaRighe(QWidget *contenitore) { m_righe = contenitore; }

    QString m_cucina;
    DateTimeRange m_giorno;
    core::Subscription m_ascolto;

private:
    // The scroll area the rows are in.
    QScrollArea *scorrimento() const;
    std::optional<AncoraCucina> ancoraMostrata() const;
    // Follows the rows' scroll bar while an anchor is kept.
    void tieniAncora();
    void applicaAncora();

    QVBoxLayout *m_corpo = nullptr;
    QPointer<QWidget> m_contenuto;
    bool m_letturaFallita = false;
    QPointer<QWidget> m_righe;
    std::optional<AncoraCucina> m_ancora;
    // The value the view was last put at, to tell the user's scrolling apart.
    int m_valorePosto = 0;
};

// A kitchen page of one day: the grey page starting on today, a calendar
// that moves the day and the day's content of the user's kitchen, built
// under the kitchen gate. Under other pages it keeps the chosen day, the
// week shown and where its rows stand.
class PaginaGiornoCucina : public QWidget, public PaginaRiposabile {
    Q_OBJECT
public:
    std::any scelte() const override;
    void riprendiScelte(const std::any &scelte) override;

protected:
    using Fabbrica = std::function<ContenutoGiornoCucina *(
        const QString &cucina, const DateTimeRange &giorno, QWidget *context)>;

    PaginaGiornoCucina(const QString &nome, QWidget *parent);

    // The page's column, no margins, no spacing.
    QVBoxLayout *colonna() const { return m_colonna; }
    QLabel *titolo(const QString &testo, QWidget *parent);
    // The kitchen calendar that carries each chosen day to the content.
    TesselFlowCalendar::Settings impostazioniCalendario(bool settimanaDaLunedi);
    // The page's calendar ("calendario").
    TesselFlowCalendar *calendario(const TesselFlowCalendar::Settings &impostazioni,
                                   QWidget *parent);
    GateCucina *gate(Fabbrica crea, QWidget *parent);
    template <typename C> GateCucina *gate(QWidget *parent) {
        return gate([](const QString &cucina, const DateTimeRange &giorno, QWidget *context)
                        -> ContenutoGiornoCucina * { return new C(cucina, giorno, context); },
                    parent);
    }
    ContenutoGiornoCucina *contenuto() const { return m_contenuto; }

    DateTimeRange m_giorno;

private:
    QVBoxLayout *m_colonna = nullptr;
    QPointer<ContenutoGiornoCucina> m_contenuto;
    QPointer<TesselFlowCalendar> m_calendario;
    // Taken back before the gate made the content: handed to it once made.
    std::optional<AncoraCucina> m_ancora;
};

} // namespace orv
