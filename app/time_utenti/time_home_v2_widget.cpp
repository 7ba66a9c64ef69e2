/*
 * Builds the employee's start page and keeps it in step with two sources: the live record of today
 * and the pending total read after opening. The constructor mounts an AuthUserStreamWidget whose
 * builder, costruisci, makes a CorpoHome and subscribes it to giornoDiOggi. CorpoHome shows a
 * placeholder until the first answer, then builds the page; later answers only refill the widgets
 * left in its fields. The total travels apart, through avvio and m_pending into montaBarra, which
 * replaces the bottom bar alone. Either source may come first, because the bar reads m_pending
 * whenever it is built and aggiornaBarra does nothing while the page has no place for it.
 */
#include "time_utenti/time_home_v2_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/flow_layout.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/conta_pending.h"
#include "platform/core/clock.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"
#include "time_utenti/attesa_identita.h"
#include "time_utenti/header_utente_home_widget.h"
#include "time_utenti/stato_giornata.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// The box gets no border here; a caller that wants one sets bordo and spessoreBordo afterwards, as
// the day card does.
RiquadroNav *riquadro(QColor riempimento, qreal raggio, QWidget *parent) {
    auto *r = new RiquadroNav(parent);
    r->riempimento = riempimento;
    r->raggi = CornerRadii::all(raggio);
    return r;
}

// The white "Richieste" pill of the band.
class PillolaRichieste : public AreaCliccabile {
public:
    PillolaRichieste(const TesselFlowTheme &tema, AsyncAction azione, QWidget *parent)
        : AreaCliccabile(std::move(azione), parent) {
        // The height is fixed because the ring's radius below is half of it: 60 / 2 = 30. If only
        // one of the two changes, the ring no longer follows the round ends.
        setFixedHeight(60);
        // On the band's blue the program's ring would not show: a white one
        // around the pill.
        anelloFuori(this, CornerRadii::all(30), Qt::white);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(20, 0, 24, 0);
        h->setSpacing(10);
        h->addWidget(
            iconaWidget(FFIcon{QStringLiteral("event_note"), 24, tema.tealPrimaryV2()}, this));
        QLabel *l =
            testoConStile(QStringLiteral("Richieste"),
                          tema.titleMedium().override({.color = tema.tealPrimaryV2()}), this);
        h->addWidget(l);
    }

protected:
    // Paints only the white ground; the icon and the label are child widgets and are drawn over
    // it. Half the real height as radius makes the short sides full half circles.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

// The part of the page that follows the day document: until the first answer
// the standard waiting view, then header, band, day card and bottom bar.
class CorpoHome : public QWidget {
public:
    // Only stores the builder: nothing of the page exists until mostra calls it. The builder
    // receives this object so that it can leave its widgets in the public fields below.
    CorpoHome(std::function<QWidget *(CorpoHome *)> costruisci, QWidget *parent)
        : QWidget(parent)
        , m_costruisci(std::move(costruisci)) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        m_attesa = statoQuery(StatoConnessione::inAttesa, false, this);
        l->addWidget(m_attesa);
    }

    // The callbacks hold a QPointer rather than this, so an answer that comes after the body is
    // deleted is dropped. An empty list is an answer too: it becomes nullopt, and the page is
    // built without a day record.
    void ascolta(core::Stream<QList<TimeComputoGiornalieroRecord>> giorno) {
        QPointer<CorpoHome> self(this);
        m_sub = giorno.subscribe(
            [self](const QList<TimeComputoGiornalieroRecord> &lista) {
                if (self)
                    self->mostra(lista.isEmpty() ? std::nullopt : std::optional(lista.first()));
            },
            [self](const core::StreamError &) {
                // Refused before its first answer: the read failure in place of
                // the whole content; later the last content stays.
                if (!self || !self->m_attesa)
                    return;
                // The failure view takes the place of the waiting view in m_attesa and still
                // counts as a placeholder, so an answer after the failure would remove it and
                // build the page.
                delete self->m_attesa;
                self->m_attesa = statoQuery(StatoConnessione::conclusa, false, self);
                self->layout()->addWidget(self->m_attesa);
            });
    }

    // The latest day record, empty when the query found none. aggiornaGiorno reads it from here
    // instead of taking an argument.
    std::optional<TimeComputoGiornalieroRecord> giorno;
    // These pointers are set by the builder and are null until then. The widgets belong to the
    // page through their Qt parents; the fields only let later updates reach them.
    QLabel *stato = nullptr;
    RiquadroNav *boxStato = nullptr;
    QLabel *etichettaTimbrature = nullptr;
    QWidget *chip = nullptr;
    QWidget *postoBarra = nullptr;
    // Writes the day into the widgets above. It runs after every answer, the first included, so
    // the builder itself fills in no day data.
    std::function<void()> aggiornaGiorno;

private:
    // The order matters: the record is stored, the page is built if the placeholder still stands,
    // and only then is it filled. On a second answer m_attesa is null, so the widgets stay and
    // only their content changes.
    void mostra(std::optional<TimeComputoGiornalieroRecord> doc) {
        giorno = std::move(doc);
        if (m_attesa) {
            delete m_attesa;
            layout()->addWidget(m_costruisci(this));
        }
        if (aggiornaGiorno)
            aggiornaGiorno();
    }

    std::function<QWidget *(CorpoHome *)> m_costruisci;
    // The QPointer turns null when the view is deleted, and that null is the mark that the page
    // has been built.
    QPointer<QWidget> m_attesa;
    core::Subscription m_sub;
};

} // namespace

core::Stream<QList<TimeComputoGiornalieroRecord>> giornoDiOggi(const QString &azienda, int numero,
                                                               const QDateTime &adesso) {
    // The empty answer still lets CorpoHome leave its waiting view, which a stream that never
    // answered would not.
    if (numero == 0 || azienda.isEmpty())
        return core::Stream<QList<TimeComputoGiornalieroRecord>>::just({});
    // Computed once from the caller's adesso, so the stream stays on this one day code for as long
    // as it lives.
    const QString codice = timeCodiceRichiesta(numero, adesso);
    QueryOptions opzioni;
    // The number in the query too: a server lets a person read only the own days.
    opzioni.queryBuilder = [azienda, codice, numero](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, azienda)
            .where(db::FieldPath(QStringLiteral("IdUtente")), db::Op::Equal, qint64(numero))
            .where(db::FieldPath(QStringLiteral("codiceTimbrComp")), db::Op::Equal, codice);
    };
    // CorpoHome uses just the first record of the list, so one is enough.
    opzioni.singleRecord = true;
    return queryTimeComputoGiornalieroRecord(opzioni);
}

TimeHomeV2Widget::TimeHomeV2Widget(QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_contenuto =
        new AuthUserStreamWidget([this](QWidget *context) { return costruisci(context); }, this);
    layout->addWidget(m_contenuto);
    // After the first frame: the pending total, then a redraw.
    QMetaObject::invokeMethod(
        this, [this] { static_cast<void>(avvio()); }, Qt::QueuedConnection);
}

// Waits until the identity is known, then reads the pending total and redraws the bottom bar. The
// page may be closed during either wait, so self is tested after each one before a member is
// touched.
QCoro::Task<void> TimeHomeV2Widget::avvio() {
    QPointer<TimeHomeV2Widget> self(this);
    // Arguments are named before each co_await: g++ 12 destroys temporaries
    // inside a co_await expression twice.
    std::optional<UsersRecord> gia = currentUserRecord();
    core::Stream<std::optional<UsersRecord>> utenti = authenticatedUserStream();
    co_await attesaIdentita(std::move(gia), std::move(utenti));
    if (!self)
        co_return;
    // Read again after the wait, since the value taken above may have been empty and has been
    // moved away. With no record the company is an empty string and the count is asked all the
    // same.
    const std::optional<UsersRecord> record = currentUserRecord();
    const QString tipo = QStringLiteral("totale");
    const QString email = currentUserEmail();
    const QString azienda = record ? record->azienda() : QString();
    const int totale = co_await contaPendingPerTipo(tipo, email, azienda);
    if (!self)
        co_return;
    // Stored before the redraw because montaBarra reads it. If the page is not built yet, the
    // builder picks this value up later.
    m_pending = totale;
    m_pendingLetto = true;
    aggiornaBarra();
}

QWidget *TimeHomeV2Widget::costruisci(QWidget *context) {
    // The user is read when the body is made, not in the constructor. Without a record the company
    // is empty and the number 0, the case giornoDiOggi answers without a query.
    const std::optional<UsersRecord> record = currentUserRecord();
    const QString azienda = record ? record->azienda() : QString();
    const int numero = record ? int(record->numeroID()) : 0;
    // Runs from inside CorpoHome::mostra. What must change with later answers is left in a field
    // of c; the rest, such as the header and the clock, is made once and stays.
    auto *corpo = new CorpoHome(
        [this](CorpoHome *c) -> QWidget * {
            const auto tema = TesselFlowTheme::of(c);
            auto *pagina = new QWidget(c);
            auto *col = new QVBoxLayout(pagina);
            col->setContentsMargins(12, 12, 12, 0);
            col->setSpacing(12);

            col->addWidget(new HeaderUtenteHomeWidget(
                currentUserPhoto(), FFIcon{QStringLiteral("person"), 48, tema->grayTextV2()},
                [this]() -> QCoro::Task<void> {
                    static_cast<void>(pushNamedAuth(this, QStringLiteral("utenteHomeV2"), true));
                    co_return;
                },
                pagina));

            // The band: the clock of this build, the requests pill, the note.
            RiquadroNav *fascia = riquadro(tema->tealPrimaryV2(), 16, pagina);
            auto *fasciaCol = new QVBoxLayout(fascia);
            fasciaCol->setContentsMargins(16, 16, 16, 12);
            fasciaCol->setSpacing(10);
            auto *primaRiga = new QHBoxLayout();
            RiquadroNav *orologio = riquadro(Qt::white, 12, fascia);
            orologio->setObjectName(QStringLiteral("home_orologio"));
            auto *orologioCol = new QVBoxLayout(orologio);
            orologioCol->setContentsMargins(16, 8, 16, 8);
            orologioCol->setSpacing(0);
            // One reading serves both labels, so the date and the time cannot come from different
            // sides of midnight.
            const QDateTime adesso = core::clock().now();
            orologioCol->addWidget(testoConStile(dateTimeFormat(QStringLiteral("d/M"), adesso),
                                                 tema->bodyMedium(), orologio));
            orologioCol->addWidget(testoConStile(
                dateTimeFormat(QStringLiteral("Hm"), adesso),
                tema->bodyMedium().override({.fontSize = 36, .fontWeight = 600}), orologio));
            primaRiga->addWidget(orologio);
            primaRiga->addStretch();
            auto *richieste = new PillolaRichieste(
                *tema,
                [this]() -> QCoro::Task<void> {
                    AppRouter::of(this)->pushNamed(QStringLiteral("timeCalendarioV2"));
                    co_return;
                },
                fascia);
            richieste->setObjectName(QStringLiteral("home_richieste"));
            primaRiga->addWidget(richieste, 0, Qt::AlignVCenter);
            fasciaCol->addLayout(primaRiga);
            auto *nota = new QHBoxLayout();
            nota->addStretch();
            nota->addWidget(iconaWidget(FFIcon{QStringLiteral("phone"), 18, Qt::white}, fascia));
            nota->addWidget(testoConStile(QStringLiteral("Si timbra dall'app sul telefono"),
                                          tema->bodyMedium().override({.color = Qt::white}),
                                          fascia));
            nota->addStretch();
            fasciaCol->addLayout(nota);
            col->addWidget(fascia);

            // The day card.
            RiquadroNav *card = riquadro(Qt::white, 16, pagina);
            card->bordo = tema->grayBorderV2();
            card->spessoreBordo = 1;
            auto *cardCol = new QVBoxLayout(card);
            cardCol->setContentsMargins(16, 16, 16, 16);
            cardCol->setSpacing(10);
            cardCol->addWidget(testoConStile(
                QStringLiteral("Oggi"), tema->titleMedium().override({.fontWeight = 700}), card));
            c->boxStato = riquadro(tema->grayBgV2(), 12, card);
            auto *statoCol = new QVBoxLayout(c->boxStato);
            statoCol->setContentsMargins(14, 12, 14, 12);
            // Empty for now: aggiornaGiorno writes the text as soon as the builder has returned.
            c->stato = testoConStile(QString(), tema->bodyLarge(), c->boxStato);
            c->stato->setObjectName(QStringLiteral("home_stato"));
            c->stato->setWordWrap(true);
            statoCol->addWidget(c->stato);
            cardCol->addWidget(c->boxStato);
            c->etichettaTimbrature =
                testoConStile(QStringLiteral("Timbrature di oggi"),
                              tema->bodyMedium().override({.color = tema->secondaryText()}), card);
            c->etichettaTimbrature->setObjectName(QStringLiteral("home_etichetta_timbrature"));
            cardCol->addWidget(c->etichettaTimbrature);
            auto *scorri = new QScrollArea(card);
            scorri->setWidgetResizable(true);
            scorri->setFrameShape(QFrame::NoFrame);
            scorri->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                                 "{ background: white; }"));
            // Read-only chips: no Tab stop, whose focus nothing would show.
            scorri->setFocusPolicy(Qt::NoFocus);
            c->chip = new QWidget(scorri);
            // The layout attaches itself to c->chip through its parent and is found again with
            // layout(). Updates replace the chips and leave the layout in place.
            new FlowLayout(c->chip, 8);
            scorri->setWidget(c->chip);
            // The stretch gives this area the spare height of the card, so a long list of times
            // scrolls here and the button below stays in view.
            cardCol->addWidget(scorri, 1);
            auto *storico = new BottoneStandardWidget(
                QStringLiteral("Storico Timbrature"), tema->gialloOcraV2(),
                [this]() -> QCoro::Task<void> {
                    AppRouter::of(this)->pushNamed(QStringLiteral("timeStoricoTimbratureV2"));
                    co_return;
                },
                false, card);
            storico->setObjectName(QStringLiteral("home_storico"));
            cardCol->addWidget(storico);
            col->addWidget(card, 1);

            // A holder with its own layout, so that montaBarra can swap the bar without touching
            // the page's column.
            c->postoBarra = new QWidget(pagina);
            auto *barraLayout = new QVBoxLayout(c->postoBarra);
            barraLayout->setContentsMargins(0, 0, 0, 0);
            col->addWidget(c->postoBarra);

            // Captures just c, the object that keeps this function, so it does not depend on the
            // locals of the builder.
            c->aggiornaGiorno = [c] {
                const auto t = TesselFlowTheme::of(c);
                // With no record the times are empty and the number and state are nullopt;
                // statoGiornata then chooses the text for a day without data.
                const QList<QDateTime> orari =
                    c->giorno ? c->giorno->timbrature() : QList<QDateTime>();
                const StatoGiornata s = statoGiornata(
                    c->giorno ? std::optional<int>(int(c->giorno->numTimb())) : std::nullopt,
                    c->giorno ? std::optional<QString>(c->giorno->stato()) : std::nullopt, orari);
                c->stato->setText(s.testo);
                // The order of the tests matters: sessioneAperta counts only once haTimbrato is
                // true. No clock-in gives grey with primaryText, an open session alertV2 with
                // white, a closed one teal with white.
                const QColor fondo = !s.haTimbrato      ? t->grayBgV2()
                                     : s.sessioneAperta ? t->alertV2()
                                                        : t->tealPrimaryV2();
                c->boxStato->riempimento = fondo;
                c->stato->setStyleSheet(
                    QStringLiteral("color: %1;")
                        .arg(s.haTimbrato ? QStringLiteral("white") : t->primaryText().name()));
                // Setting riempimento does not ask for a repaint, so the new ground is requested
                // here.
                c->boxStato->update();
                c->etichettaTimbrature->setVisible(!orari.isEmpty());
                // Old chips are deleted at once, so they never share the layout with the new ones.
                // Only direct children are listed: a deep search would also return the labels,
                // which die with their chip and would then be deleted twice.
                for (QWidget *vecchio :
                     c->chip->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                    delete vecchio;
                for (const QDateTime &orario : orari) {
                    RiquadroNav *chip = riquadro(t->grayBgV2(), 16, c->chip);
                    chip->setObjectName(QStringLiteral("home_chip_timbratura"));
                    auto *h = new QHBoxLayout(chip);
                    h->setContentsMargins(14, 6, 14, 6);
                    h->addWidget(testoConStile(oraTimbratura(orario),
                                               t->bodyMedium().override({.fontWeight = 600}),
                                               chip));
                    c->chip->layout()->addWidget(chip);
                }
            };
            // Needs postoBarra and its layout, both made above. Mounting here as well as in
            // aggiornaBarra lets a page built after the total arrived show it from the start.
            montaBarra(c->postoBarra);
            return pagina;
        },
        context);
    corpo->ascolta(giornoDiOggi(azienda, numero, core::clock().now()));
    return corpo;
}

// The static cast holds because costruisci, the builder given to m_contenuto, returns a CorpoHome
// and nothing else. Its postoBarra is null until the first answer of the day stream.
void TimeHomeV2Widget::aggiornaBarra() {
    auto *corpo = m_contenuto ? static_cast<CorpoHome *>(m_contenuto->child()) : nullptr;
    if (corpo && corpo->postoBarra)
        montaBarra(corpo->postoBarra);
}

// Clears posto and puts in one new bar made from the current m_pending, so repeated calls leave a
// single bar. posto must already have a layout.
void TimeHomeV2Widget::montaBarra(QWidget *posto) {
    const auto tema = TesselFlowTheme::of(this);
    for (QWidget *vecchia : posto->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete vecchia;
    MenuBottomParametri p;
    p.modalitaMensa = true;
    // Dark on the yellow button: a white icon there is hardly seen.
    p.iconaMensa = FFIcon{QStringLiteral("own3:E807"), 36, QColor(Qt::black)};
    p.azioneSinistra = [this]() -> QCoro::Task<void> {
        AppRouter::of(this)->pushNamed(QStringLiteral("mensaHomeV2"));
        co_return;
    };
    // The total acts twice: being above 0 is passed on to decide whether the menu shows, and it
    // picks the colour. With 0 the call gets false and the colour is tealLightV2; with 3 it gets
    // true and the colour is redErrorV2.
    p.mostraMenu = puoAprireMenuQuadroCorrente(m_pending > 0);
    p.coloreMenu = m_pending >= 1 ? tema->redErrorV2() : tema->tealLightV2();
    p.azioneMenu = [this]() -> QCoro::Task<void> {
        QPointer<TimeHomeV2Widget> self(this);
        const QString modalita = QStringLiteral("quadro");
        // The page may be gone when this wait ends, hence the test of self. The rebuilt bar asks
        // puoAprireMenuQuadroCorrente again but keeps the m_pending already read.
        co_await apriMenuQuadroEtc(this, modalita);
        if (self)
            aggiornaBarra();
    };
    posto->layout()->addWidget(new MenuBottomWidget(p, posto));
}

} // namespace orv
