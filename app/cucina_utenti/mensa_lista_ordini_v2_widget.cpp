/*
 * Lists the user's order lines for one day and, under them, the amounts of that day's cart. A day
 * picked in the calendar is stored in the model and ricostruisci replaces the body with two gates,
 * one for the lines and one for the totals. Each gate leads to a live query of its own, both
 * filtered by delGiorno, so the two parts load and update separately. From here the user can open
 * the cancel page for a line, while annullaOfferto allows it, or write the takeaway choice on the
 * cart.
 */
#include "cucina_utenti/mensa_lista_ordini_v2_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "components/mensa/gate_cucina.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "cucina_utenti/pezzi_mensa.h"
#include "cucina_utenti/regole_carrello.h"
#include "platform/core/clock.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/tessel_flow_util.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// This is fixed text: annullaOfferto decides whether the button appears, so a change to the
// deadline has to be carried over here by hand.
const QString kNota = QStringLiteral(
    "L'ordine \u00E8 annullabile entro le ore 14:00  del giorno lavorativo precedente.");

DateTimeRange oggi() {
    // Midnight is taken in the Rome time zone, so the day's bounds do not follow the machine's own
    // zone.
    const QDateTime inizio(core::clock().today(), QTime(0, 0), core::romeTimeZone());
    return {inizio, endOfDay(inizio)};
}

// The user's records of the chosen day at the gate's kitchen.
QueryBuilder delGiorno(const QString &cucina, const DateTimeRange &giorno) {
    // The user is read when the builder is made, not when the query runs. With nobody signed in, a
    // default reference supplies the path, so an empty optional is not dereferenced.
    const QString utente = currentUserReference().value_or(db::DocumentReference()).path();
    // Everything is captured by value, because the builder is returned and outlives the arguments,
    // which are references.
    return [cucina, giorno, utente](db::Query q) {
        q = filtroUguale(q, "cucina", db::Value(cucina));
        // The range includes both ends, so records dated exactly at the start of the day are
        // found.
        q = q.where(db::FieldPath(QStringLiteral("dataMenu")), db::Op::GreaterOrEqual,
                    db::Value(giorno.start));
        q = q.where(db::FieldPath(QStringLiteral("dataMenu")), db::Op::LessOrEqual,
                    db::Value(giorno.end));
        // Order lines and carts are both filtered on cucina, dataMenu and userRifRef, which lets
        // one builder serve both queries; renaming a field in one of them would break this.
        return filtroUguale(q, "userRifRef", db::Value::reference(utente));
    };
}

} // namespace

void MensaListaOrdiniV2Model::initState(QWidget *) {
    bottoneIconaNavModel = std::make_unique<BottoneIconaNavModel>();
    // Must be set before the gates call righe and totali, which build their queries from it.
    giornoScelto = oggi();
    menuBottomModel = std::make_unique<MenuBottomModel>();
}

void MensaListaOrdiniV2Model::dispose() {
    bottoneIconaNavModel.reset();
    menuBottomModel.reset();
}

MensaListaOrdiniV2Widget::MensaListaOrdiniV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("MensaListaOrdiniV2Widget"));
    m_model = createModel<MensaListaOrdiniV2Model>(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, TesselFlowTheme::of(this)->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

    auto *scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    auto *contenuto = new QWidget(scorri);
    auto *c = new QVBoxLayout(contenuto);
    c->setContentsMargins(12, 12, 12, 12);
    c->setSpacing(12);
    // Used as a title for its look only: its action returns at once.
    auto *titolo = new BottoneIconaNavWidget(
        QStringLiteral("I Tuoi ordini giorno per giorno"),
        iconaWidget(FFIcon{QStringLiteral("restaurant_menu"), 24, QColor(Qt::white)}, contenuto),
        []() -> QCoro::Task<void> { co_return; }, std::nullopt, contenuto);
    titolo->setObjectName(QStringLiteral("ordini_titolo"));
    c->addWidget(titolo);
    QPointer<MensaListaOrdiniV2Widget> self(this);
    c->addWidget(calendarioMensa(
        [self](const DateTimeRange &giorno) {
            if (!self)
                return;
            // Stored first, since the gates made by the rebuild read the day from the model.
            self->m_model->giornoScelto = giorno;
            self->ricostruisci();
        },
        contenuto));
    m_corpo = new QWidget(contenuto);
    auto *corpo = new QVBoxLayout(m_corpo);
    corpo->setContentsMargins(0, 0, 0, 0);
    c->addWidget(m_corpo);
    c->addStretch();
    scorri->setWidget(contenuto);
    col->addWidget(scorri, 1);
    auto *barra = new AuthUserStreamWidget(
        [self](QWidget *ctx) -> QWidget * {
            return self ? static_cast<QWidget *>(barraMensa(self, true)) : new QWidget(ctx);
        },
        this);
    // The bar sits outside the scroll area and the page layout has no margins, so it needs the 12
    // at each side that the content has.
    barra->setContentsMargins(12, 0, 12, 0);
    col->addWidget(barra);
    // Called last, as it needs m_corpo and returns without it.
    ricostruisci();
}

void MensaListaOrdiniV2Widget::ricostruisci() {
    if (!m_corpo)
        return;
    // Lines, divider and totals are built in a new area and swapped in together, so the two parts
    // do not stay on different days.
    auto *area = new QWidget(m_corpo);
    auto *l = new QVBoxLayout(area);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    QPointer<MensaListaOrdiniV2Widget> self(this);
    auto *righeGate = new GateCucina(
        [self](QWidget *parent, const QString &cucina) -> QWidget * {
            return self ? self->righe(parent, cucina) : new QWidget(parent);
        },
        {}, {}, area);
    righeGate->setObjectName(QStringLiteral("ordini_righe"));
    l->addWidget(righeGate);
    l->addWidget(divisoreMensa(area));
    auto *totaliGate = new GateCucina(
        [self](QWidget *parent, const QString &cucina) -> QWidget * {
            return self ? self->totali(parent, cucina) : new QWidget(parent);
        },
        {}, {}, area);
    totaliGate->setObjectName(QStringLiteral("ordini_totali"));
    l->addWidget(totaliGate);
    sostituisciContenuto(m_corpo, area);
}

QWidget *MensaListaOrdiniV2Widget::righe(QWidget *parent, const QString &cucina) {
    QPointer<MensaListaOrdiniV2Widget> self(this);
    QueryOptions o;
    // The day is read when the gate calls this method, not when the gate is made.
    o.queryBuilder = delGiorno(cucina, m_model->giornoScelto);
    return new SezioneLive<QList<App2OrdiniRecord>>(
        queryApp2OrdiniRecord(o),
        [self](const QList<App2OrdiniRecord> &lista, QWidget *parent) -> QWidget * {
            auto *w = new QWidget(parent);
            auto *l = new QVBoxLayout(w);
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(6);
            if (self) {
                // The rows follow the order the query gives; nothing sorts them here.
                for (const App2OrdiniRecord &r : lista)
                    l->addWidget(self->riga(r, w));
            }
            return w;
        },
        parent);
}

QWidget *MensaListaOrdiniV2Widget::riga(const App2OrdiniRecord &r, QWidget *parent) {
    auto *w = new RiquadroNav(parent);
    w->setObjectName(QStringLiteral("ordine_") + r.reference().id());
    w->riempimento = Qt::white;
    w->raggi = CornerRadii::all(12);
    w->setMinimumHeight(80);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(12);
    auto *testa = new QHBoxLayout();
    QLabel *nome = etichettaMensa(r.nome(), w, 16, 600);
    nome->setObjectName(QStringLiteral("ordine_nome"));
    testa->addWidget(nome, 1);
    QLabel *prezzo = etichettaMensa(formatNumber(r.prezzo(), DecimalType::commaDecimal), w, 16);
    prezzo->setObjectName(QStringLiteral("ordine_prezzo"));
    testa->addWidget(prezzo);
    col->addLayout(testa);
    // Checked against the start of the chosen day while the row is built; when it fails the row
    // has no button at all, not a disabled one.
    if (annullaOfferto(core::clock().now(), m_model->giornoScelto.start)) {
        QPointer<MensaListaOrdiniV2Widget> self(this);
        // The record is copied into the variant, because the tap comes after the list that held it
        // may be gone.
        const QVariant record = QVariant::fromValue(r);
        FFButtonWidget *annulla = bottoneMensa(
            QStringLiteral("annulla"),
            [self, record]() -> QCoro::Task<void> {
                if (self)
                    apriConDocumento(self, QStringLiteral("mensaAnnullaOrdineV2"),
                                     QStringLiteral("prodottoSelezionatoDaListaOrdini"), record);
                co_return;
            },
            true, w);
        annulla->setFixedHeight(30);
        annulla->setObjectName(QStringLiteral("ordine_annulla"));
        col->addWidget(annulla);
    }
    return w;
}

QWidget *MensaListaOrdiniV2Widget::totali(QWidget *parent, const QString &cucina) {
    QPointer<MensaListaOrdiniV2Widget> self(this);
    QueryOptions o;
    // Asks for one record, but the result still comes as a list, which is empty when the user has
    // no cart that day.
    o.singleRecord = true;
    o.queryBuilder = delGiorno(cucina, m_model->giornoScelto);
    return new SezioneLive<QList<App2CarrelloRecord>>(
        queryApp2CarrelloRecord(o),
        [self](const QList<App2CarrelloRecord> &lista, QWidget *parent) -> QWidget * {
            // Without a cart the whole block is left out, the note included.
            if (!self || lista.isEmpty())
                return new QWidget(parent);
            return self->bloccoTotali(lista.first(), parent);
        },
        parent);
}

QWidget *MensaListaOrdiniV2Widget::bloccoTotali(const App2CarrelloRecord &carrello,
                                                QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    const ImportiCarrello importi = importiCarrello(carrello);
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("blocco_totali"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    // Each call adds its row to the column at once, so the order of the calls is the order on
    // screen. A widget passed as inMezzo sits between two stretches, with the label at the left
    // and the amount at the right.
    const auto rigaImporto = [&](const QString &etichetta, double importo, const char *nome,
                                 QWidget *inMezzo = nullptr) {
        auto *r = new QHBoxLayout();
        r->addWidget(etichettaMensa(etichetta, w, 16, 600));
        r->addStretch();
        if (inMezzo) {
            r->addWidget(inMezzo);
            r->addStretch();
        }
        QLabel *valore = etichettaMensa(formatNumber(importo, DecimalType::periodDecimal), w, 16);
        valore->setObjectName(QString::fromLatin1(nome));
        r->addWidget(valore);
        col->addLayout(r);
    };
    // Stays null when takeaway is not offered, and its row then shows just label and amount.
    QWidget *interruttori = nullptr;
    if (takeawayOfferto(carrello, core::clock().now())) {
        interruttori = new QWidget(w);
        auto *t = new QHBoxLayout(interruttori);
        t->setContentsMargins(0, 0, 0, 0);
        t->setSpacing(8);
        // The guard is on this block, not on the page: a live update can replace the block while
        // the write is running.
        QPointer<QWidget> guardia(w);
        // Copied out, since the cart passed in is a reference that need not last until a tap.
        const db::DocumentReference ref = carrello.reference();
        // The buttons set the choice and do not flip or count it: "add" writes the fields for true
        // and "remove" those for false, so a second tap on the same button asks for the same thing
        // again.
        const auto interruttore = [&](bool richiesto, const char *icona, const char *nome) {
            TesselFlowIconButton::Settings s;
            s.icon = FFIcon{QString::fromLatin1(icona), 18, QColor(Qt::black)};
            s.buttonSize = 30;
            s.borderRadius = 15;
            s.fillColor = tema->yellowActionV2();
            auto *b = new TesselFlowIconButton(
                s,
                [guardia, ref, richiesto]() -> QCoro::Task<void> {
                    const db::Map campi = campiTakeaway(richiesto);
                    QCoro::Task<core::Status> scrittura = firestore().update(ref, campi);
                    const core::Status esito = co_await std::move(scrittura);
                    // Only a failure needs handling here; after a success the live cart query
                    // brings the new amounts.
                    if (guardia && !esito.ok())
                        mostraErroreMensa(guardia, esito.error().message);
                },
                interruttori);
            b->setObjectName(QString::fromLatin1(nome));
            t->addWidget(b);
        };
        interruttore(true, "add", "takeaway_piu");
        interruttore(false, "remove", "takeaway_meno");
    }
    // The takeaway buttons must exist before these calls, because the second row takes them in.
    rigaImporto(QStringLiteral("SubTotale: "), importi.subTotale, "totale_subtotale");
    rigaImporto(QStringLiteral("Takeaway:"), importi.takeaway, "totale_takeaway", interruttori);
    rigaImporto(QStringLiteral("Contrib. Dipendente: "), importi.contributo, "totale_contributo");
    rigaImporto(QStringLiteral("Prodotti Senza Contrib: "), importi.senzaContributo,
                "totale_senza_contributo");
    rigaImporto(QStringLiteral("Totale: "), importi.totale, "totale_totale");
    QLabel *nota = etichettaMensa(kNota, w, 14);
    nota->setObjectName(QStringLiteral("totale_nota"));
    nota->setWordWrap(true);
    nota->setAlignment(Qt::AlignCenter);
    // The same 320 is used to work out the height below; if the two differed, the reserved height
    // would not match the wrapped text.
    nota->setFixedWidth(320);
    // A wrapped label in a nested layout is not given its second line by itself.
    nota->setMinimumHeight(nota->heightForWidth(320));
    col->addWidget(nota, 0, Qt::AlignHCenter);
    return w;
}

} // namespace orv
