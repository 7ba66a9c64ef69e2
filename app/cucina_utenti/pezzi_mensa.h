#pragma once

#include "components/navigazione/segui_query.h"
#include "components/navigazione/stato_query.h"
#include "cucina_utenti/regole_carrello.h"
#include "platform/core/stream.h"
#include "platform/db/query.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

class MenuBottomWidget;
class TesselFlowCalendar;
struct DateTimeRange;

// How a dish category is drawn: the strip's label and colour (a theme colour
// name, empty for none) and its pictogram with its size.
struct StileCategoria {
    QString etichetta;
    QString colore;
    QString icona;
    qreal dimensione = 28;
};
StileCategoria stileCategoria(const QString &categoria);
// The diet badge: its disc colour (theme name) and pictogram.
std::pair<QString, QString> badgeDieta(const QString &abitudiniAlimentari);
// A theme colour by name (transparent for an empty or unknown one).
QColor coloreTema(QWidget *context, const QString &nome);

// A part of a page that follows one live query (the shared section: spinner,
// then the data, or the read failure when the query ends without an answer).
template <typename T> using SezioneLive = SezioneQuery<T>;

// What the order and cancel pages read live of a menu day: the user's cart at
// the kitchen and the day counter of a dish name there, each as last delivered.
class LettureGiornoMensa {
public:
    // (Re)starts both queries; `cambiate` runs after every answer.
    void avvia(const QString &cucina, const QDateTime &dataMenu, const QString &nome,
               std::function<void()> cambiate);
    bool pronte() const { return m_carrello && m_contatore; }
    // One of the two queries ended without an answer: the page shows its read failure.
    bool fallita() const { return m_fallita; }
    std::optional<App2CarrelloRecord> carrello() const { return m_carrello.value_or(std::nullopt); }
    std::optional<App2OrdiniRaggruppatiRecord> contatore() const {
        return m_contatore.value_or(std::nullopt);
    }

private:
    std::optional<std::optional<App2CarrelloRecord>> m_carrello;
    std::optional<std::optional<App2OrdiniRaggruppatiRecord>> m_contatore;
    core::Subscription m_ascoltoCarrello;
    core::Subscription m_ascoltoContatore;
    bool m_fallita = false;
};

// The white card of the order and cancel pages, at least `altezza` high, with
// its column (16 inside, 12 between the elements).
class RiquadroNav;
RiquadroNav *schedaMensa(const QString &nome, int altezza, QWidget *parent);

// An empty area with a vertical layout and the waiting spinner in it.
QWidget *areaInAttesa(QWidget *parent);

// Runs `azione` once the page's first frame is out (call from its first showEvent).
void dopoIlPrimoFotogramma(QWidget *pagina, AsyncAction azione, const char *dove);

// The bar's "BACK" (back arrow, safePop) and "Home" (route timeHomeV2).
struct MenuBottomParametri;
MenuBottomParametri parametriBarraIndietro(QWidget *pagina);

// The week calendar of the canteen pages: Monday first, no "Oggi" button,
// the calendar icon selects today.
TesselFlowCalendar *calendarioMensa(std::function<void(const DateTimeRange &)> suGiorno,
                                    QWidget *parent);

// The bottom bar of the canteen pages: "BACK" (when `conBack`), "Menu" in
// kitchen mode to whoever may open it, "Home".
MenuBottomWidget *barraMensa(QWidget *pagina, bool conBack);

// The shared card button: a full-width FFButtonWidget.
FFButtonWidget *bottoneMensa(const QString &testo, AsyncAction azione, bool attivo,
                             QWidget *parent);

// A label in the theme's style.
QLabel *etichettaMensa(const QString &testo, QWidget *parent, int pixel = 16, int peso = 400,
                       bool corsivo = false);

// An equality filter.
db::Query filtroUguale(db::Query q, const char *campo, const db::Value &v);
template <typename R> std::optional<R> primoDi(const QList<R> &lista) {
    return lista.isEmpty() ? std::nullopt : std::optional<R>(lista.first());
}

// The signed-in employee for an order.
UtenteOrdine utenteOrdineCorrente();

// The frame of the order and cancel pages: the page background, the canteen
// gate around the content and the bar below, rebuilt with the user's record.
void impostaPaginaMensa(QWidget *pagina,
                        std::function<QWidget *(QWidget *, const QString &)> contenuto);

// Replaces everything in `area` (a widget with a vertical layout) by `nuovo`.
void sostituisciContenuto(QWidget *area, QWidget *nuovo);

// Runs the writes of an order or a cancellation inside a journal entry of kind
// `azione` with the details {"prodotto": prodotto}; the entry fails with the
// write's reason.
QCoro::Task<core::Status> registraScrittura(QString azione, QString prodotto,
                                            std::function<QCoro::Task<core::Status>()> passo);

// Opens `rotta` with the record as its document parameter `nome`: its path as
// the query parameter and the record itself as extra data.
void apriConDocumento(QWidget *context, const QString &rotta, const QString &nome,
                      const QVariant &record);

// A thin horizontal rule.
QWidget *divisoreMensa(QWidget *parent);

// Shows "Errore: " and the reason in the theme's error red.
void mostraErroreMensa(QWidget *context, const QString &motivo);

} // namespace orv
