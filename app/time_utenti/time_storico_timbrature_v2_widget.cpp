/*
 * Shows one month of the employee's day records, with arrows to move to the month before or after.
 * The page keeps the chosen month in m_mese and m_anno; cambiaMese changes them and mostraMese
 * replaces the whole body, so each month has its own query and subscription. The body is an
 * AuthUserStreamWidget whose builder, corpo, passes the stream of giorniDelMese to a CorpoMese.
 * CorpoMese turns each answer into a summary and a list of rows, through giornoRiepilogo and
 * datiRiga, or into the empty view.
 */
#include "time_utenti/time_storico_timbrature_v2_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/firebase_user_provider.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/clock.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "time_utenti/riga_giorno_storico_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

RiquadroNav *riquadro(QColor riempimento, qreal raggio, QWidget *parent) {
    auto *r = new RiquadroNav(parent);
    r->riempimento = riempimento;
    r->raggi = CornerRadii::all(raggio);
    return r;
}

// Copies what one row shows out of the record, so the row widget needs no access to the document.
// oggi is passed in so that all rows of one list are compared with the same date.
DatiGiornoStorico datiRiga(const TimeComputoGiornalieroRecord &doc, const QDate &oggi) {
    DatiGiornoStorico d;
    d.data = doc.data();
    d.stato = doc.stato();
    d.timbrature = doc.timbrature();
    d.tipoAssenza = doc.assenzaGiustTipo();
    // A missing start or end goes in as nullopt, which keeps an absent time apart from a stored
    // one.
    d.spanAssenza = formatAssenzaInizioFine(
        doc.hasAssenzaGiustInizio() ? std::optional(doc.assenzaGiustInizio()) : std::nullopt,
        doc.hasAssenzaGiustFine() ? std::optional(doc.assenzaGiustFine()) : std::nullopt);
    d.protocollo = doc.assenzaGiustProtocollo();
    d.permessoAutomatico = doc.permitAutoHM();
    d.permessi = doc.permits();
    d.ferie = doc.ferieHM();
    d.nota = doc.note();
    // Both dates come from core::romeDate, so the time zone of the computer does not decide which
    // row is today's.
    d.oggi = core::romeDate(doc.data()) == oggi;
    return d;
}

// Picks out the values the month's summary is computed from; datiRiga does the same for the
// visible row.
GiornoRiepilogo giornoRiepilogo(const TimeComputoGiornalieroRecord &doc) {
    GiornoRiepilogo g;
    g.assenzaTipo = doc.assenzaGiustTipo();
    g.effettivoHM = doc.effectiveHM();
    // Only a stored boolean true marks the night-shift day.
    const QVariant notte = doc.snapshotData().value(QStringLiteral("isTurnoNotturno"));
    // The type is tested first because QVariant::toBool also turns the number 1 or the text "true"
    // into true. A missing field gives an invalid variant and so false.
    g.notturno = notte.typeId() == QMetaType::Bool && notte.toBool();
    g.numTimb = int(doc.numTimb());
    g.timbrature = doc.timbrature();
    return g;
}

// The month's body: the waiting view until the first answer, then the
// summary and the rows (newest first), or the empty view.
class CorpoMese : public QWidget {
public:
    CorpoMese(core::Stream<QList<TimeComputoGiornalieroRecord>> giorni, QWidget *parent)
        : QWidget(parent) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(10);
        // Must stand before the subscription, since every answer goes through sostituisci, which
        // deletes the view held in m_vista.
        m_vista = statoQuery(StatoConnessione::inAttesa, false, this);
        l->addWidget(m_vista);
        QPointer<CorpoMese> self(this);
        m_sub = giorni.subscribe(
            [self](const QList<TimeComputoGiornalieroRecord> &lista) {
                if (self)
                    self->mostra(lista);
            },
            [self](const core::StreamError &) {
                // After a first answer the body keeps what it shows.
                if (self && !self->m_arrivato)
                    self->sostituisci(statoQuery(StatoConnessione::conclusa, false, self));
            });
    }

private:
    // The body holds one view at a time: the old one is deleted, which also takes it out of the
    // layout, and the new one is added. nuova must already have this body as its parent.
    void sostituisci(QWidget *nuova) {
        delete m_vista;
        m_vista = nuova;
        layout()->addWidget(nuova);
    }

    void mostra(const QList<TimeComputoGiornalieroRecord> &lista) {
        // Set on any answer, even an empty list, so that a later error no longer replaces the
        // content. Each answer rebuilds the whole view, and the list starts again from the top.
        m_arrivato = true;
        QList<TimeComputoGiornalieroRecord> giorni;
        // Records without a date are left out of both the summary and the rows. The test for the
        // empty view comes after this filter, so a list of undated records alone counts as an
        // empty month.
        for (const TimeComputoGiornalieroRecord &doc : lista)
            if (doc.hasData())
                giorni.append(doc);
        const auto tema = TesselFlowTheme::of(this);
        auto *vista = new QWidget(this);
        auto *col = new QVBoxLayout(vista);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        if (giorni.isEmpty()) {
            vista->setObjectName(QStringLiteral("storico_vuoto"));
            col->addStretch();
            col->addWidget(
                iconaWidget(FFIcon{QStringLiteral("event_busy"), 44, tema->secondaryText()}, vista),
                0, Qt::AlignHCenter);
            QLabel *testo =
                testoConStile(QStringLiteral("Nessuna timbratura in questo mese"),
                              tema->bodyMedium().override({.color = tema->secondaryText()}), vista);
            testo->setObjectName(QStringLiteral("storico_vuoto_testo"));
            testo->setAlignment(Qt::AlignCenter);
            col->addWidget(testo);
            col->addStretch();
            sostituisci(vista);
            return;
        }
        // The summary is made from the same filtered list as the rows, so the two cover the same
        // days.
        QList<GiornoRiepilogo> voci;
        for (const TimeComputoGiornalieroRecord &doc : giorni)
            voci.append(giornoRiepilogo(doc));
        auto *riepilogo = new RiepilogoMeseStorico(voci, vista);
        riepilogo->setObjectName(QStringLiteral("storico_riepilogo"));
        col->addWidget(riepilogo);
        auto *scorri = new QScrollArea(vista);
        scorri->setWidgetResizable(true);
        scorri->setFrameShape(QFrame::NoFrame);
        scorri->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                             "{ background: transparent; }"));
        auto *righe = new QWidget(scorri);
        auto *righeCol = new QVBoxLayout(righe);
        righeCol->setContentsMargins(0, 0, 0, 0);
        righeCol->setSpacing(8);
        // Read once per answer, outside the loop, so that midnight cannot fall between two rows
        // and mark both as today.
        const QDate oggi = core::romeDate(core::clock().now());
        // The query delivers the days in ascending order, and walking the list backwards puts the
        // newest on top. Without the order set in giorniDelMese this loop would not give that
        // result.
        for (auto it = giorni.crbegin(); it != giorni.crend(); ++it) {
            auto *riga = new RigaGiornoStorico(datiRiga(*it, oggi), righe);
            riga->setObjectName(QStringLiteral("giorno_") + it->reference().id());
            righeCol->addWidget(riga);
        }
        // The stretch gathers the spare height at the bottom, so a few rows stay at the top at
        // their own size.
        righeCol->addStretch();
        scorri->setWidget(righe);
        col->addWidget(scorri, 1);
        sostituisci(vista);
    }

    QWidget *m_vista = nullptr;
    bool m_arrivato = false;
    core::Subscription m_sub;
};

} // namespace

// The live records of one employee in one month, oldest first. With number 0 or no company it runs
// no query and gives an empty list, so the body shows its empty view and does not go on waiting.
core::Stream<QList<TimeComputoGiornalieroRecord>> giorniDelMese(const QString &azienda, int numero,
                                                                int mese, int anno) {
    if (numero == 0 || azienda.isEmpty())
        return core::Stream<QList<TimeComputoGiornalieroRecord>>::just({});
    const QDateTime inizio = timeGetDataInizioMese(mese, anno);
    const QDateTime fine = timeGetDataFineMese(mese, anno);
    QueryOptions opzioni;
    // Captured by value, because opzioni keeps this function and it may run after the locals here
    // are gone.
    opzioni.queryBuilder = [=](db::Query q) {
        const db::FieldPath data(QStringLiteral("data"));
        // The range is half open: a record dated exactly inizio is in, one dated exactly fine is
        // out. Company and number restrict it to one person.
        return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, azienda)
            .where(db::FieldPath(QStringLiteral("IdUtente")), db::Op::Equal, numero)
            .where(data, db::Op::GreaterOrEqual, inizio)
            .where(data, db::Op::Less, fine)
            .orderBy(data);
    };
    return queryTimeComputoGiornalieroRecord(opzioni);
}

TimeStoricoTimbratureV2Widget::TimeStoricoTimbratureV2Widget(QWidget *parent)
    : QWidget(parent)
    , m_mese(timeGetMeseCorrente())
    , m_anno(timeGetAnnoCorrente()) {
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->whiteBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 0);
    col->setSpacing(12);

    RiquadroNav *testata = riquadro(tema->tealPrimaryV2(), 12, this);
    testata->setFixedHeight(48);
    auto *testataL = new QHBoxLayout(testata);
    QLabel *titolo = testoConStile(QStringLiteral("Storico Timbrature"),
                                   tema->titleMedium().override({.color = Qt::white}), testata);
    titolo->setAlignment(Qt::AlignCenter);
    testataL->addWidget(titolo);
    col->addWidget(testata);

    RiquadroNav *fascia = riquadro(Qt::white, 12, this);
    fascia->bordo = tema->grayBorderV2();
    fascia->spessoreBordo = 1;
    fascia->setFixedHeight(52);
    auto *fasciaL = new QHBoxLayout(fascia);
    fasciaL->setContentsMargins(8, 0, 8, 0);
    // Makes one arrow button. The outer lambda may capture by reference since it is used only
    // inside the constructor; the click action outlives it and therefore copies this and passo.
    const auto freccia = [&](const QString &icona, const QString &nome, int passo) {
        auto *b = new AreaCliccabile(
            [this, passo]() -> QCoro::Task<void> {
                cambiaMese(passo);
                co_return;
            },
            fascia);
        b->setObjectName(nome);
        b->setFixedSize(36, 36);
        auto *cerchio = new RiquadroNav(b);
        // The circle fills the whole 36 by 36 button, and the radius of 18, half the side, makes
        // it round.
        cerchio->setGeometry(0, 0, 36, 36);
        cerchio->riempimento = Qt::white;
        cerchio->bordo = tema->grayBorderV2();
        cerchio->spessoreBordo = 1;
        cerchio->raggi = CornerRadii::all(18);
        // Lets the clicks through to the button, which the circle covers entirely.
        cerchio->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *l = new QHBoxLayout(cerchio);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(iconaWidget(FFIcon{icona, 22, tema->primaryText()}, cerchio), 0,
                     Qt::AlignCenter);
        return b;
    };
    fasciaL->addWidget(
        freccia(QStringLiteral("chevron_left"), QStringLiteral("storico_mese_precedente"), -1));
    m_etichetta = testoConStile(
        QString(), tema->bodyLarge().override({.fontSize = 20, .fontWeight = 600}), fascia);
    m_etichetta->setObjectName(QStringLiteral("storico_mese"));
    m_etichetta->setAlignment(Qt::AlignCenter);
    // The label takes all the spare width, so the arrows stay at the edges however long the
    // month's name is.
    fasciaL->addWidget(m_etichetta, 1);
    fasciaL->addWidget(
        freccia(QStringLiteral("chevron_right"), QStringLiteral("storico_mese_successivo"), 1));
    col->addWidget(fascia);

    m_postoCorpo = new QWidget(this);
    auto *postoL = new QVBoxLayout(m_postoCorpo);
    postoL->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_postoCorpo, 1);

    MenuBottomParametri p;
    p.testo = QStringLiteral("BACK");
    p.mostraFreccia = true;
    p.azioneSinistra = [this]() -> QCoro::Task<void> {
        safePop(this);
        co_return;
    };
    p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
    p.azioneHome = [this]() -> QCoro::Task<void> {
        AppRouter::of(this)->pushNamed(QStringLiteral("timeHomeV2"));
        co_return;
    };
    col->addWidget(new MenuBottomWidget(p, this));
    // Comes last because it writes to m_etichetta and fills m_postoCorpo, which must both exist by
    // now.
    mostraMese();
}

// Moves by one month and carries the year: from 12 a step of 1 gives 13, so month 1 of the next
// year; from 1 a step of -1 gives 0, so month 12 of the year before. The wrap sets a fixed month,
// so it is right only for steps of one, which is what the arrows pass.
void TimeStoricoTimbratureV2Widget::cambiaMese(int passo) {
    m_mese += passo;
    if (m_mese > 12) {
        m_mese = 1;
        ++m_anno;
    } else if (m_mese < 1) {
        m_mese = 12;
        --m_anno;
    }
    mostraMese();
}

void TimeStoricoTimbratureV2Widget::mostraMese() {
    m_etichetta->setText(timeGetEtichettaMese(m_mese, m_anno));
    // A new body makes the query of the month anew; the old one ends with it.
    delete m_corpo;
    // The builder reads m_mese and m_anno when it runs, so both must be set before this point, as
    // cambiaMese does.
    m_corpo =
        new AuthUserStreamWidget([this](QWidget *context) { return corpo(context); }, m_postoCorpo);
    m_postoCorpo->layout()->addWidget(m_corpo);
}

// The user is read anew for each body. Without a record the company is empty and the number 0, and
// giorniDelMese then answers without a query.
QWidget *TimeStoricoTimbratureV2Widget::corpo(QWidget *context) {
    const std::optional<UsersRecord> record = currentUserRecord();
    const QString azienda = record ? record->azienda() : QString();
    const int numero = record ? int(record->numeroID()) : 0;
    return new CorpoMese(giorniDelMese(azienda, numero, m_mese, m_anno), context);
}

} // namespace orv
