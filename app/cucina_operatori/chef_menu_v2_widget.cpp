/*
 * Shows a kitchen's dishes for one day as cards that can be edited, duplicated or deleted, and
 * copies the whole day to another date. MenuGiornoCucina runs two live queries, one for the dishes
 * and one for the order counters; the dishes decide what is listed, the counters whether a dish
 * may be deleted. Either answer redraws the list from the members. Deletes and copies only write
 * to the database, and the cards follow when the dish query answers again. The copy goes from
 * copia, which asks and filters, to copiaGiornata, which writes.
 */
#include "cucina_operatori/chef_menu_v2_widget.h"

#include "backend/backend.h"
#include "components/mensa/ordine_piatti_menu.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "cucina_operatori/barra_cucina.h"
#include "cucina_operatori/menu_giornata.h"
#include "platform/core/clock.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messages.h"
#include "platform/ui/plain_text.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions_mensa.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/utils/tessel_flow_util.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/picker_looks.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

namespace orv {

namespace {

// A white rounded card that runs its action on a tap.
class CardPiatto : public AreaCliccabile {
public:
    using AreaCliccabile::AreaCliccabile;

protected:
    // The rectangle is drawn in by half a pixel because the 1 pixel pen is centred on the outline;
    // on the widget's edge half of it would be cut off.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Plain text keeps any markup in the stored text from being interpreted. QColor::name gives the
// #rrggbb form, for example #e0e0e0 for 224, 224, 224, so an alpha value would be lost.
QLabel *pillola(const QString &testo, const QColor &sfondo, QWidget *parent) {
    auto *l = new QLabel(testo, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 10px;")
                         .arg(sfondo.name()));
    return l;
}

// The whole record travels as an extra under the key the target route expects, so the page need
// not read it again. Without a router nothing happens.
void apriConPiatto(QWidget *context, const QString &rotta, const QString &parametro,
                   const App2MenuRecord &piatto) {
    if (AppRouter *router = AppRouter::of(context))
        router->pushNamed(rotta, {}, {{parametro, QVariant::fromValue(piatto)}});
}

// spento only greys the icon. The caller must also disable the button, as azioniPiattoChef does
// for the delete.
TesselFlowIconButton *bottoneAzione(const QString &icona, const QString &nome,
                                    const QString &suggerimento, AsyncAction azione,
                                    QWidget *parent, bool spento = false) {
    const auto tema = TesselFlowTheme::of(parent);
    TesselFlowIconButton::Settings s;
    s.icon = FFIcon{icona, 20, spento ? tema->grayTextLightV2() : tema->primaryText()};
    s.buttonSize = 32;
    s.borderRadius = 8;
    auto *b = new TesselFlowIconButton(s, std::move(azione), parent);
    b->setObjectName(nome);
    b->setToolTip(ui::plainToolTip(suggerimento));
    return b;
}

} // namespace

// The actions of one dish: edit, duplicate, delete (after a confirmation,
// disabled while blocked).
QWidget *azioniPiattoChef(const QString &nome, bool bloccato, AsyncAction modifica,
                          AsyncAction duplica, AsyncAction elimina, QWidget *parent) {
    auto *riga = new QWidget(parent);
    riga->setObjectName(QStringLiteral("azioni_piatto"));
    auto *l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(bottoneAzione(QStringLiteral("edit"), QStringLiteral("azioneModifica"),
                               QStringLiteral("Modifica"), std::move(modifica), riga));
    l->addWidget(bottoneAzione(QStringLiteral("content_copy"), QStringLiteral("azioneDuplica"),
                               QStringLiteral("Duplica"), std::move(duplica), riga));
    QPointer<QWidget> guardia(riga);
    // The button's action is the question, not the deletion: elimina runs only after a yes, and an
    // empty elimina is skipped.
    auto conferma = [guardia, nome, elimina]() -> QCoro::Task<void> {
        if (!guardia)
            co_return;
        const QString titolo = QStringLiteral("Eliminare \"%1\"?").arg(nome);
        const QString vuoto;
        const QString conferma = QStringLiteral("Elimina");
        const QString annulla = QStringLiteral("Annulla");
        QWidget *contesto = guardia;
        const bool si = co_await ui::showConfirm(contesto, titolo, vuoto, conferma, annulla);
        if (si && elimina)
            co_await elimina();
    };
    auto *cestino = bottoneAzione(QStringLiteral("delete"), QStringLiteral("azioneElimina"),
                                  bloccato ? QStringLiteral("Già ordinato: non eliminabile")
                                           : QStringLiteral("Elimina"),
                                  conferma, riga, bloccato);
    // The grey icon alone would still take taps.
    cestino->setEnabled(!bloccato);
    l->addWidget(cestino);
    return riga;
}

MenuGiornoCucina::MenuGiornoCucina(QString cucina, DateTimeRange giorno, QWidget *parent)
    : ContenutoGiornoCucina(std::move(cucina), QStringLiteral("menu_giorno_cucina"), parent) {
    impostaGiorno(giorno);
}

// m_menu is the value the dishes and counters are matched on, so it has to be set before ascolta
// builds its queries.
void MenuGiornoCucina::impostaGiorno(const DateTimeRange &giorno) {
    if (!cambiaGiorno(giorno))
        return;
    m_menu = dataMenu(giorno.start);
    ascolta();
}

// Starts both queries from a clean state. Subscriptions go first, then the data and flags they
// fill, then a redraw that shows the waiting state. This is the only place where the two flags
// return to false, so a failed counter query stays marked until the day changes.
void MenuGiornoCucina::ascolta() {
    m_ascolto.reset();
    m_ascoltoContatori.reset();
    m_piatti.reset();
    m_contatoriCaricati = false;
    m_contatoriFalliti = false;
    m_nomiOrdinati.clear();
    disegna();
    // Local copies let the query builder keep its own values instead of reading members that a
    // change of day would alter.
    const QString cucina = m_cucina;
    const QDateTime menu = m_menu;
    QueryOptions contatori;
    contatori.queryBuilder = [cucina, menu](db::Query q) {
        return q.where(QStringLiteral("cucina"), db::Op::Equal, cucina)
            .where(QStringLiteral("dataMenu"), db::Op::Equal, menu);
    };
    m_ascoltoContatori = segui(
        queryApp2OrdiniRaggruppatiRecord(contatori),
        [this](const QList<App2OrdiniRaggruppatiRecord> &righe) {
            // Rebuilt from scratch so that names no longer among the counters drop out. A name is
            // entered whatever its quantity, 0 included.
            m_nomiOrdinati.clear();
            for (const App2OrdiniRaggruppatiRecord &r : righe)
                m_nomiOrdinati.insert(r.nome());
            m_contatoriCaricati = true;
            // If the counters arrive before the dishes, m_piatti is still empty and the page goes
            // on waiting; if they arrive later, this redraw updates the delete buttons.
            disegna();
        },
        [this] {
            // The dishes stay; every delete stays blocked.
            m_contatoriFalliti = true;
            disegna();
        });
    // Ordered on the device: a dish without a category must be listed too.
    m_ascolto =
        segui(queryApp2MenuRecord(opzioniGiorno()), [this](const QList<App2MenuRecord> &righe) {
            // The answer is const, so a copy is sorted.
            QList<App2MenuRecord> ordinati = righe;
            ordinaPiattiMenu(ordinati);
            m_piatti = ordinati;
            disegna();
        });
}

void MenuGiornoCucina::disegna() {
    mostra(m_piatti.has_value(), [this] {
        return elencoScorrevole(10, [this](QWidget *lista, QVBoxLayout *l) { carte(lista, l); });
    });
}

// Runs only when m_piatti has a value. An empty day shows no copy button, but the counter error
// can still appear above an empty list.
void MenuGiornoCucina::carte(QWidget *lista, QVBoxLayout *l) {
    if (m_contatoriFalliti) {
        // The counts decide the deletes: without them every delete stays blocked.
        auto *errore = new ErroreLettura(lista);
        errore->setObjectName(QStringLiteral("errore_contatori"));
        l->addWidget(errore);
    }
    if (!m_piatti->isEmpty()) {
        const auto tema = TesselFlowTheme::of(this);
        FFButtonOptions o;
        o.textStyle = tema->titleSmall().override({.color = tema->tealPrimaryV2()});
        o.color = Qt::transparent;
        o.padding = QMargins(8, 0, 8, 0);
        QPointer<MenuGiornoCucina> self(this);
        auto *copia = new FFButtonWidget(
            QStringLiteral("Copia giornata"),
            [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->copia();
            },
            o, FFIcon{QStringLiteral("content_copy"), 20, tema->tealPrimaryV2()}, lista);
        copia->setObjectName(QStringLiteral("copiaGiornata"));
        l->addWidget(copia, 0, Qt::AlignRight);
    }
    for (const App2MenuRecord &p : *m_piatti)
        l->addWidget(card(p, lista));
}

// Builds one card from a single dish. The three actions capture the dish by value, because the
// next answer replaces m_piatti while an action may still be in use.
QWidget *MenuGiornoCucina::card(const App2MenuRecord &piatto, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    QPointer<MenuGiornoCucina> self(this);
    const AsyncAction modifica = [self, piatto]() -> QCoro::Task<void> {
        if (self)
            apriConPiatto(self, QStringLiteral("ChefModificaProdotto"),
                          QStringLiteral("prodottoSelezionatoDaChef"), piatto);
        co_return;
    };
    const AsyncAction duplica = [self, piatto]() -> QCoro::Task<void> {
        if (self)
            apriConPiatto(self, QStringLiteral("ChefCreaPiattoV2"),
                          QStringLiteral("piattoDaDuplicare"), piatto);
        co_return;
    };
    const AsyncAction elimina = [self, piatto]() -> QCoro::Task<void> {
        const db::DocumentReference ref = piatto.reference();
        // On success nothing is removed by hand: the live query drops the dish and the list is
        // redrawn. Only a failure needs a log line and a message.
        const core::Status esito = co_await firestore().remove(ref);
        if (!esito.ok()) {
            qWarning().noquote() << QStringLiteral("Eliminazione piatto non riuscita: ") +
                                        esito.error().message;
            if (self)
                ui::showMessage(self, QStringLiteral("Eliminazione non riuscita, riprova"));
        }
    };
    // A tap anywhere on the card does the same as its edit button.
    auto *c = new CardPiatto(modifica, parent);
    c->setObjectName(QStringLiteral("piatto_") + piatto.reference().id());
    c->setCursor(Qt::PointingHandCursor);
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(16, 8, 8, 12);
    col->setSpacing(4);
    auto *prima = new QHBoxLayout();
    // Matches the fixed width of the actions on the right, so the category is centred between two
    // equal 100 pixel strips.
    prima->addSpacing(100);
    QLabel *categoria =
        testoConStile(piatto.categoria(), tema->bodyMedium().override({.italic = true}), c);
    categoria->setObjectName(QStringLiteral("categoria_piatto"));
    categoria->setAlignment(Qt::AlignCenter);
    prima->addWidget(categoria, 1);
    // Worked out again at each redraw from the counters' current state. Until they have loaded,
    // the flag passed here is false and the delete is blocked.
    const bool bloccato = eliminazioneBloccata(m_contatoriCaricati, piatto.dataMenu(), m_menu,
                                               m_nomiOrdinati, piatto.name());
    auto *azioni = azioniPiattoChef(piatto.name(), bloccato, modifica, duplica, elimina, c);
    // Three buttons of 32 and two gaps of 2 make 96 + 4 = 100. A fourth button or a larger size
    // would need this width and the spacing on the left changed together.
    azioni->setFixedWidth(100);
    prima->addWidget(azioni);
    col->addLayout(prima);
    QLabel *nome = testoConStile(piatto.name(), tema->titleMedium(), c);
    nome->setObjectName(QStringLiteral("nome_piatto"));
    nome->setWordWrap(true);
    col->addWidget(nome);
    QLabel *ingredienti = testoConStile(
        piatto.ingredienti(), tema->bodySmall().override({.color = tema->secondaryText()}), c);
    ingredienti->setWordWrap(true);
    // The label stays in the layout but is hidden when the text is empty or only spaces, so no
    // blank line is left on the card.
    ingredienti->setVisible(!piatto.ingredienti().trimmed().isEmpty());
    col->addWidget(ingredienti);
    auto *ultima = new QHBoxLayout();
    // No diet stored: no pill (an empty one would show as a bare coloured chip).
    if (!piatto.abitudiniAlimentari().trimmed().isEmpty()) {
        QLabel *dieta = pillola(piatto.abitudiniAlimentari(),
                                coloreDieta(piatto.abitudiniAlimentari(), tema->accent1()), c);
        dieta->setObjectName(QStringLiteral("dieta_piatto"));
        ultima->addWidget(dieta);
    }
    // Any non-empty apportoCalorico earns the label; the value itself is not shown.
    if (!piatto.apportoCalorico().isEmpty()) {
        QLabel *speciale = testoConStile(QStringLiteral("Piatto Speciale"),
                                         tema->bodySmall().override({.fontWeight = 600}), c);
        speciale->setObjectName(QStringLiteral("piatto_speciale"));
        ultima->addWidget(speciale);
    }
    ultima->addStretch();
    QString prezzo = formatNumber(piatto.price(), DecimalType::commaDecimal);
    // A price that formats to nothing is shown as "0", so the corner of the card is never blank.
    if (prezzo.isEmpty())
        prezzo = QStringLiteral("0");
    QLabel *etichettaPrezzo = testoConStile(prezzo, tema->titleMedium(), c);
    etichettaPrezzo->setObjectName(QStringLiteral("prezzo_piatto"));
    ultima->addWidget(etichettaPrezzo);
    col->addLayout(ultima);
    return c;
}

// Asks for a target day, reads what that day already has, and copies only the dishes missing
// there. The widget can be destroyed during any wait, so self is checked after each co_await
// before a member or this is used again.
QCoro::Task<void> MenuGiornoCucina::copia() {
    QPointer<MenuGiornoCucina> self(this);
    // Day and dishes are taken before the date picker opens. If the list changes while it is open,
    // the copy still concerns what was on screen at the tap.
    const QDateTime mostrato = m_giorno.start;
    const QList<App2MenuRecord> piatti = m_piatti.value_or(QList<App2MenuRecord>());
    const std::optional<QDateTime> scelto = co_await scegliDataMenu(this, mostrato);
    // No date means the picker was left without a choice, so the copy ends without a message.
    if (!self || !scelto)
        co_return;
    // Compares calendar dates, not moments: two different hours of the same day count as the same
    // day.
    if (core::romeDate(*scelto) == core::romeDate(mostrato)) {
        ui::showMessage(
            this,
            QStringLiteral("Il giorno scelto è quello già visualizzato: scegli un altro giorno"));
        co_return;
    }
    const QString cucina = m_cucina;
    const QDateTime menu = dataMenu(*scelto);
    const QueryBuilder costruttore = [cucina, menu](db::Query q) {
        return q.where(QStringLiteral("cucina"), db::Op::Equal, cucina)
            .where(QStringLiteral("dataMenu"), db::Op::Equal, menu);
    };
    QueryOptions opzioni;
    opzioni.queryBuilder = costruttore;
    // A single read, not a subscription: the target day matters only for this decision and must
    // not disturb the list on screen.
    const core::Result<QList<App2MenuRecord>> letti = co_await queryApp2MenuRecordOnce(opzioni);
    if (!self || !letti.ok())
        co_return;
    QStringList nomi;
    for (const App2MenuRecord &p : letti.value())
        nomi << p.name();
    // Dishes are matched by name, since a copy gets a new document id and could not be recognised
    // by it.
    const auto [mancanti, presenti] = piattiDaCopiare(piatti, nomi);
    const QString giorno = dateTimeFormat(QStringLiteral("dd/MM"), *scelto);
    if (mancanti.isEmpty()) {
        ui::showMessage(this, QStringLiteral("Tutti i piatti sono già presenti sul ") + giorno);
        co_return;
    }
    // Only what the copy can rebuild is counted and copied.
    const QList<App2MenuRecord> daCopiare = piattiCopiabili(mancanti, *scelto);
    // Document paths identify the dishes that will be copied, as two dishes may share a name. With
    // 5 missing and 4 copiable, one is logged as skipped and the question below speaks of 4.
    QSet<QString> copiati;
    for (const App2MenuRecord &p : daCopiare)
        copiati.insert(p.reference().path());
    for (const App2MenuRecord &p : mancanti)
        if (!copiati.contains(p.reference().path()))
            qInfo().noquote() << QStringLiteral("Copia giornata: %1 saltato, prezzo non copiabile")
                                     .arg(p.reference().path());
    if (daCopiare.isEmpty()) {
        ui::showMessage(this, kNessunPiattoCopiabile);
        co_return;
    }
    // The question is asked only if the target day already has dishes, even when none of them
    // matches by name. An empty day is filled at once.
    if (!letti.value().isEmpty()) {
        const QString domanda =
            _messaggioConferma(giorno, int(daCopiare.size()), int(presenti.size()));
        const QString vuoto;
        const QString copia = QStringLiteral("Copia");
        const QString annulla = QStringLiteral("Annulla");
        const bool si = co_await ui::showConfirm(this, domanda, vuoto, copia, annulla);
        if (!self || !si)
            co_return;
    }
    QCoro::Task<void> lavoro = copiaGiornata(daCopiare, *scelto);
    co_await std::move(lavoro);
}

// Takes the list and the day by value, so the coroutine keeps its own copies across the commit.
QCoro::Task<void> MenuGiornoCucina::copiaGiornata(QList<App2MenuRecord> piatti, QDateTime giorno) {
    QPointer<MenuGiornoCucina> self(this);
    // Checked again here because the batch is made from these field maps, not from the dishes
    // passed in; the final message counts the maps too.
    const QList<db::Map> campi = campiCopiaGiornoMenu(piatti, giorno);
    if (campi.isEmpty()) {
        ui::showMessage(this, kNessunPiattoCopiabile);
        co_return;
    }
    db::WriteBatch batch = firestore().batch();
    // Each copy goes to a fresh id, so no existing dish is overwritten. All are committed as one
    // batch: either the whole set appears or none of it.
    for (const db::Map &c : campi)
        batch.set(App2MenuRecord::collection().doc(db::Database::newId()), c);
    const core::Status esito = co_await batch.commit();
    // The log line comes before the check on self, so a failure is recorded even if the user has
    // already left the page.
    if (!esito.ok()) {
        qWarning().noquote() << QStringLiteral("Copia giornata non riuscita: ") +
                                    esito.error().message;
        if (self)
            ui::showMessage(this, QStringLiteral("Copia non riuscita, riprova"));
        co_return;
    }
    if (!self)
        co_return;
    ui::showMessage(this, esitoCopiaGiornata(int(campi.size()),
                                             dateTimeFormat(QStringLiteral("dd/MM"), giorno)));
}

ChefMenuV2Widget::ChefMenuV2Widget(QWidget *parent)
    : PaginaGiornoCucina(QStringLiteral("chef_menu_page"), parent) {
    auto *margine = new QHBoxLayout();
    margine->setContentsMargins(16, 8, 16, 0);
    // With false the calendar's weeks start on Sunday, unlike the customers and orders pages,
    // which pass true for Monday.
    margine->addWidget(calendario(impostazioniCalendario(false), this));
    colonna()->addLayout(margine);
    // The stretch gives the dish list the height left between the calendar and the bar.
    colonna()->addWidget(gate<MenuGiornoCucina>(this), 1);
    colonna()->addWidget(barraCucina(this));
}

} // namespace orv
