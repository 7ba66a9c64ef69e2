#pragma once

#include "backend/backend.h"
#include "components/mensa/gate_cucina.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/date_time_range.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace orv {

// What a kitchen page shows of one day of one kitchen: it follows the
// calendar's day and swaps its content at each reading, with the standard
// wait until the first one.
class ContenutoGiornoCucina : public QWidget {
    Q_OBJECT
public:
    virtual void impostaGiorno(const DateTimeRange &giorno) = 0;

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
    QScrollArea *elencoScorrevole(int spaziatura,
                                  const std::function<void(QWidget *, QVBoxLayout *)> &riempi);

    QString m_cucina;
    DateTimeRange m_giorno;
    core::Subscription m_ascolto;

private:
    QVBoxLayout *m_corpo = nullptr;
    QPointer<QWidget> m_contenuto;
    bool m_letturaFallita = false;
};

// A kitchen page of one day: the grey page starting on today, a calendar
// that moves the day and the day's content of the user's kitchen, built
// under the kitchen gate.
class PaginaGiornoCucina : public QWidget {
    Q_OBJECT
protected:
    using Fabbrica = std::function<ContenutoGiornoCucina *(
        const QString &cucina, const DateTimeRange &giorno, QWidget *context)>;

    PaginaGiornoCucina(const QString &nome, QWidget *parent);

    // The page's column, no margins, no spacing.
    QVBoxLayout *colonna() const { return m_colonna; }
    QLabel *titolo(const QString &testo, QWidget *parent);
    // The kitchen calendar that carries each chosen day to the content.
    TesselFlowCalendar::Settings impostazioniCalendario(bool settimanaDaLunedi);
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
};

} // namespace orv
