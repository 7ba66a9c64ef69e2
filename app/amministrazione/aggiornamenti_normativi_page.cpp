/*
 * Shows an administrator the document rules, the state of the checks and the open proposals, and
 * lets them start a check, decide on proposals and change the interval. entra() opens live reads
 * that fill the members, and their answers call ridisegna(), which builds a fresh body from those
 * members; esci() drops reads and data together. User actions run as coroutines that look at a
 * QPointer before touching the page again after a wait, since it may be gone by then. m_richiesta
 * and m_inDecisione only mark work in flight; changed rules and proposals come in through the
 * reads.
 */
#include "amministrazione/aggiornamenti_normativi_page.h"

#include "components/navigazione/segui_query.h"

#include "amministrazione/normativa/normativa_backend.h"
#include "backend/backend.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/stato_query.h"
#include "custom_code/actions/action_services.h"
#include "platform/core/clock.h"
#include "platform/desktop/link_opener.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orv {

namespace {

// The "needs attention" colour: no successful check yet, next check overdue, or a proposal whose
// confidence is neither "alta" nor "media".
const QColor kArancione(0xFFD8A8);
const QColor kOcraScuro(0xB26A00);

// A bold small text on a fully rounded box with a black border.
QWidget *pill(const QString &testo, std::optional<QColor> evidenza, QWidget *parent,
              const QString &nome = {}, int pt = 12) {
    auto *box = new RiquadroNav(parent);
    box->riempimento = evidenza.value_or(QColor(Qt::white));
    box->bordo = Qt::black;
    box->spessoreBordo = 1.5;
    box->raggi = CornerRadii::all(14);
    auto *r = new QHBoxLayout(box);
    r->setContentsMargins(10, 4, 10, 4);
    auto *l = new QLabel(testo, box);
    // Plain text is forced because a QLabel otherwise guesses the format, and stored text that
    // looks like markup would be rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSize(pt);
    f.setBold(true);
    l->setFont(f);
    r->addWidget(l);
    if (!nome.isEmpty())
        box->setObjectName(nome);
    // Tells highlighted from plain without comparing colours. It follows the argument, not the
    // look: white passed explicitly still counts as highlighted.
    box->setProperty("evidenza", evidenza.has_value());
    return box;
}

QLabel *etichetta(const QString &testo, QWidget *parent, const QString &nome = {},
                  std::optional<QColor> colore = std::nullopt, bool grassetto = false) {
    auto *l = new QLabel(testo, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The style sheet is set only when a colour is given, so that other labels keep the palette's
    // text colour.
    if (colore)
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colore->name()));
    if (grassetto) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

// The round-ended button of the page: its colour, a black border, bold label;
// grey and inert while busy.
QPushButton *bottone(const QString &testo, QColor colore, bool occupato, int altezza,
                     QWidget *parent, const QString &nome) {
    auto *b = new QPushButton(occupato ? QStringLiteral("…") : testo, parent);
    b->setObjectName(nome);
    b->setFixedHeight(altezza);
    // A disabled button emits no clicked signal, so the busy state blocks the action as well as
    // changing the look.
    b->setEnabled(!occupato);
    b->setCursor(Qt::PointingHandCursor);
    // The radius is half the fixed height, which makes the ends semicircles: 48 gives 24 and 40
    // gives 20. A caller that changes the height afterwards has to set the radius again.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; border: 1.5px "
                                    "solid black; border-radius: %2px; font-weight: bold; "
                                    "padding: 0 14px; }")
                         .arg((occupato ? QColor(0xEDEDED) : colore).name())
                         .arg(altezza / 2));
    return b;
}

// Only an http or https address with a host is a link.
std::optional<QUrl> indirizzo(const QString &url) {
    // Tolerant parsing repairs small slips such as stray spaces, but it doesn't add a scheme. A
    // bare host name therefore has an empty scheme and is refused, as are file and mailto
    // addresses.
    const QUrl u(url, QUrl::TolerantMode);
    const QString schema = u.scheme().toLower();
    if (!u.isValid() || (schema != QLatin1String("http") && schema != QLatin1String("https")) ||
        u.host().isEmpty())
        return std::nullopt;
    return u;
}

} // namespace

// Delegates to the constructor below with the real operations, so both ways of building the page
// share one setup.
AggiornamentiNormativiPage::AggiornamentiNormativiPage(QWidget *parent)
    : AggiornamentiNormativiPage(chiediControllo, applicaProposta, scartaProposta, parent) {}

AggiornamentiNormativiPage::AggiornamentiNormativiPage(Chiedi chiedi, Decidi applica, Decidi scarta,
                                                       QWidget *parent)
    : PaginaGestore(QStringLiteral("Aggiornamenti normativi"), true, parent)
    , m_chiedi(std::move(chiedi))
    , m_applica(std::move(applica))
    , m_scarta(std::move(scarta)) {
    setObjectName(QStringLiteral("aggiornamenti_normativi_page"));
    // Created once and kept across redraws, while the drop-down bound to it is rebuilt each time.
    // It has to exist before avviaGestore(), because testata() writes to it without a null test.
    m_intervallo = new FormFieldController<int>(6, this);
    // Called from this constructor and not from the base one: while the base is under
    // construction, virtual calls would not reach this class's entra() and esci().
    avviaGestore();
}

AggiornamentiNormativiPage::~AggiornamentiNormativiPage() = default;

bool AggiornamentiNormativiPage::occupato() const {
    // Two sources are needed. m_richiesta covers a request made here whose record has not been
    // read yet; the stored record covers a check started elsewhere or before this page was opened.
    return m_richiesta || (m_ultimo && m_ultimo->inCorso());
}

qint64 AggiornamentiNormativiPage::intervallo() const {
    // Six months stands in both when the TUTTE record has not been read and when it lacks the
    // field. A stored value is returned unchanged, even one the drop-down doesn't offer.
    if (m_tutte && m_tutte->hasIntervalloControlloNormativaMesi())
        return m_tutte->intervalloControlloNormativaMesi();
    return 6;
}

// Opens the live reads and keeps their subscriptions in m_letture. The callbacks hold a QPointer
// instead of a bare this, so an answer delivered after the page is destroyed does nothing.
void AggiornamentiNormativiPage::entra() {
    QPointer<AggiornamentiNormativiPage> self(this);
    auto ridisegna = [self] {
        if (self)
            self->ridisegna();
    };
    // The only read the body can't do without: until it answers, ridisegna() shows a connection
    // state in place of the page.
    m_letture.push_back(queryDocCategorieRecord().subscribe(
        [self, ridisegna](const QList<DocCategorieRecord> &c) {
            if (!self)
                return;
            self->m_categorie = c;
            ridisegna();
        },
        [self, ridisegna](const core::StreamError &) {
            if (!self)
                return;
            // Matters only if no list ever arrived. ridisegna() looks at m_categorie first, so an
            // error after a good answer leaves the last table on screen.
            self->m_categorieFinite = true;
            ridisegna();
        }));
    m_letture.push_back(listeTutte().subscribe(
        [self, ridisegna](const std::optional<ListeRecord> &t) {
            if (!self)
                return;
            self->m_tutte = t;
            ridisegna();
        },
        // The page does not wait for it: a value never read counts as none.
        erroreSoloConsole("aggiornamenti normativi: listeTutte")));
    m_letture.push_back(ultimoControllo().subscribe(
        [self, ridisegna](const std::optional<ControlloNormativo> &c) {
            if (!self)
                return;
            self->m_ultimo = c;
            ridisegna();
        },
        // The page does not wait for it: a value never read counts as none.
        erroreSoloConsole("aggiornamenti normativi: ultimoControllo")));
    m_letture.push_back(ultimoControlloOk().subscribe(
        [self, ridisegna](const std::optional<ControlloNormativo> &c) {
            if (!self)
                return;
            self->m_ultimoOk = c;
            ridisegna();
        },
        // The page does not wait for it: a value never read counts as none.
        erroreSoloConsole("aggiornamenti normativi: ultimoControlloOk")));
    m_letture.push_back(proposteAperte().subscribe(
        [self, ridisegna](const QList<PropostaNormativa> &p) {
            if (!self)
                return;
            self->m_proposte = p;
            ridisegna();
        },
        // The page does not wait for it: a value never read counts as none.
        erroreSoloConsole("aggiornamenti normativi: proposteAperte")));
    // Draws at once, so that the waiting state is visible before the first answer comes in.
    ridisegna();
}

void AggiornamentiNormativiPage::esci() {
    // The subscriptions go before the data they fill. m_richiesta and m_inDecisione are left alone
    // on purpose of their owners: controlla() and decidi() clear their own marks when their calls
    // end.
    m_letture.clear();
    m_categorie.reset();
    m_categorieFinite = false;
    m_tutte.reset();
    m_ultimo.reset();
    m_ultimoOk.reset();
    m_proposte.clear();
}

void AggiornamentiNormativiPage::ridisegna() {
    // Reads and coroutines can finish after the user has stopped being an administrator; this test
    // keeps them from drawing the body then.
    if (!amministratore())
        return;
    // An absent list means "not read yet" and differs from an empty one, which goes on to draw the
    // page with an empty table.
    if (!m_categorie) {
        QWidget *stato = statoQuery(
            m_categorieFinite ? StatoConnessione::conclusa : StatoConnessione::inAttesa, false);
        mostra(stato);
        return;
    }
    // Computed once and passed to both the header, which counts the rows without a source, and the
    // table, so the count and the rows agree.
    const QList<RigaNormativa> righe = righeNormativa(*m_categorie);
    auto *corpo = new QWidget;
    corpo->setObjectName(QStringLiteral("corpo_normativa"));
    auto *col = new QVBoxLayout(corpo);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(14);
    col->addWidget(testata(corpo, righe));
    col->addWidget(listaProposte(corpo));
    col->addWidget(tabella(righe, corpo));
    col->addStretch(1);
    mostra(corpo);
}

// Builds the top card: explanation, check dates, interval choice, outcome of the latest checks and
// the button that starts a new one.
QWidget *AggiornamentiNormativiPage::testata(QWidget *parent, const QList<RigaNormativa> &righe) {
    const auto tema = TesselFlowTheme::of(this);
    auto *card = new CardGestore(parent);
    card->setObjectName(QStringLiteral("testata_normativa"));
    QVBoxLayout *c = card->colonna();
    auto *titolo = new QHBoxLayout();
    titolo->addWidget(iconaWidget(FFIcon{QStringLiteral("gavel"), 22, tema->primaryText()}, card));
    titolo->addWidget(testoGestore(QStringLiteral("Le regole dell'Archivio documenti"),
                                   tema->titleMedium().override({.fontWeight = 700}), card),
                      1);
    c->addLayout(titolo);
    c->addWidget(testoGestore(
        QStringLiteral("Periodicità, voci senza scadenza, obblighi, fascicolo e minimi per "
                       "azienda vengono da queste tabelle (docCategorie). Sibe le applica; con il "
                       "controllo le verifica contro la normativa in vigore e propone le "
                       "modifiche. Le applichi tu, una per una."),
        tema->bodyMedium(), card));

    // One reading of the clock serves both the label of the next check and the overdue test, so
    // the text and its colour can't disagree.
    const QDateTime adesso = core::clock().now();
    // The dates count from the last successful check. A failed or running one doesn't move the
    // next due date.
    const std::optional<QDateTime> ok =
        m_ultimoOk ? std::optional<QDateTime>(m_ultimoOk->quando) : std::nullopt;
    const qint64 mesi = intervallo();
    const bool busy = occupato();
    auto *riga = new QHBoxLayout();
    riga->setSpacing(8);
    riga->addWidget(pill(etichettaUltimoControllo(ok),
                         ok ? std::nullopt : std::optional<QColor>(kArancione), card,
                         QStringLiteral("pill_ultimo")));
    riga->addWidget(
        pill(etichettaProssimoControllo(mesi, adesso, ok),
             controlloScaduto(mesi, adesso, ok) ? std::optional<QColor>(kArancione) : std::nullopt,
             card, QStringLiteral("pill_prossimo")));
    riga->addWidget(new QLabel(QStringLiteral("ogni"), card));
    // The drop-down offers 3, 6 and 12 only, so another stored value, say 9, is shown as 6 while
    // the pills still reckon with 9. Setting this on each redraw is also what puts the stored
    // choice back after a refused write.
    m_intervallo->setValue(mesi == 3 || mesi == 12 ? int(mesi) : 6);
    DropDownStyle stile;
    stile.width = 110;
    stile.height = 36;
    stile.textStyle = tema->bodyMedium();
    stile.disabled = busy;
    stile.borderWidth = 1;
    stile.borderColor = QColor(0xC9C6BE);
    QPointer<AggiornamentiNormativiPage> self(this);
    auto *scelta = TesselFlowDropDown<int>::single(
        m_intervallo, {3, 6, 12},
        QStringList{QStringLiteral("3 mesi"), QStringLiteral("6 mesi"), QStringLiteral("12 mesi")},
        [self](const std::optional<int> &m) {
            // The task is dropped deliberately: a QCoro coroutine keeps running when its Task
            // object is destroyed, and cambiaIntervallo() reports problems by itself.
            if (self && m)
                static_cast<void>(self->cambiaIntervallo(*m));
        },
        stile, card);
    scelta->setObjectName(QStringLiteral("intervallo"));
    scelta->setEnabled(!busy);
    riga->addWidget(scelta);
    riga->addStretch(1);
    c->addLayout(riga);

    if (m_ultimoOk && !m_ultimoOk->sintesi.isEmpty())
        c->addWidget(
            notaGestore(m_ultimoOk->riassunto() + QStringLiteral(" — ") + m_ultimoOk->sintesi, card,
                        QStringLiteral("sintesi")));
    // A failure is shown only while it is news: the attempt has ended, and no later success
    // exists. With a failure on day 3 and a success on day 5 nothing appears; with the days
    // swapped the red line does. The two records come from separate reads, so their order has to
    // be compared here.
    if (m_ultimo && !m_ultimo->ok() && !m_ultimo->inCorso() &&
        (!m_ultimoOk || m_ultimo->quando > m_ultimoOk->quando))
        c->addWidget(etichetta(QStringLiteral("L'ultimo tentativo (") + dataIt(m_ultimo->quando) +
                                   QStringLiteral(") non è riuscito: ") + m_ultimo->motivo,
                               card, QStringLiteral("tentativo_fallito"), tema->redErrorV2()));
    const int mancanti = senzaFonte(righe);
    if (mancanti > 0)
        c->addWidget(
            etichetta(QString::number(mancanti) + QLatin1Char(' ') +
                          (mancanti == 1 ? QStringLiteral("voce") : QStringLiteral("voci")) +
                          QStringLiteral(" senza fonte: Sibe parte comunque, ma con la "
                                         "fonte annotata sa cosa verificare."),
                      card, QStringLiteral("senza_fonte"), kOcraScuro));

    QString testo = QStringLiteral("★  Chiedi a Sibe un controllo");
    // With a running record at hand the text gives its start time. Between the request and the
    // arrival of that record only m_richiesta is set, and the text without a time is used.
    if (busy)
        testo = m_ultimo && m_ultimo->inCorso()
                    ? QStringLiteral("Sibe sta consultando le norme dal ") +
                          dataOraIt(m_ultimo->quando) + QStringLiteral("… (puoi cambiare pagina)")
                    : QStringLiteral("Sibe sta consultando le norme… (qualche minuto)");
    // The busy argument is false even when busy, because bottone() would then replace the
    // explanatory text with "…". The block below applies the disabled state and the grey by hand.
    QPushButton *chiedi =
        bottone(testo, tema->yellowActionV2(), false, 48, card, QStringLiteral("chiedi_controllo"));
    if (busy) {
        chiedi->setEnabled(false);
        // Swaps the colour inside the finished style sheet, which works because bottone() wrote it
        // there with the same name() spelling. Changing how bottone() writes colours would break
        // this replacement.
        chiedi->setStyleSheet(
            chiedi->styleSheet().replace(tema->yellowActionV2().name(), QColor(0xEDEDED).name()));
    }
    connect(chiedi, &QPushButton::clicked, this, [self] {
        // The state is tested again at click time, since the button shows it only as it was at the
        // last redraw.
        if (self && !self->occupato())
            static_cast<void>(self->controlla());
    });
    c->addWidget(chiedi);
    QLabel *costo = notaGestore(
        QStringLiteral("Costa uno o due euro (ricerca web e token, in Abbonamenti → Consumo Sibe). "
                       "Escono solo le tabelle: mai dati personali."),
        card);
    costo->setAlignment(Qt::AlignCenter);
    c->addWidget(costo);
    return card;
}

QWidget *AggiornamentiNormativiPage::listaProposte(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("lista_proposte"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // The count picks the heading: none open, "1 proposta" or, for example, "3 proposte". The
    // explanatory note appears only when the list is empty.
    const qsizetype n = m_proposte.size();
    col->addWidget(testoGestore(
        n == 0 ? QStringLiteral("Nessuna proposta aperta")
               : QString::number(n) + QLatin1Char(' ') +
                     (n == 1 ? QStringLiteral("proposta") : QStringLiteral("proposte")) +
                     QStringLiteral(" da rivedere"),
        tema->titleMedium().override({.fontWeight = 700}), box, QStringLiteral("titolo_proposte")));
    if (n == 0)
        col->addWidget(notaGestore(
            QStringLiteral("Dopo un controllo le modifiche proposte da Sibe compaiono qui, con la "
                           "fonte: le applichi o le scarti tu."),
            box));
    for (const PropostaNormativa &p : m_proposte)
        col->addWidget(cardProposta(p, box));
    return box;
}

// Builds the card of one proposal. Object names end in the proposal's id, which keeps the widgets
// of different cards apart.
QWidget *AggiornamentiNormativiPage::cardProposta(const PropostaNormativa &p, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *card = new CardGestore(parent, QColor(Qt::black));
    card->setObjectName(QStringLiteral("proposta_") + p.id);
    QVBoxLayout *c = card->colonna();
    auto *testa = new QHBoxLayout();
    testa->addWidget(etichetta(p.categoria + QStringLiteral(" / ") + p.voce +
                                   QStringLiteral(" · ") + etichettaCampo(p.campo),
                               card, {}, std::nullopt, true),
                     1);
    // Green for "alta", yellow for "media"; any other value, an empty one included, falls to
    // orange, so an unknown level is never shown as a good one.
    const QColor chip = p.confidenza == QLatin1String("alta")    ? QColor(0xA8D8A8)
                        : p.confidenza == QLatin1String("media") ? QColor(0xFBE38B)
                                                                 : kArancione;
    testa->addWidget(pill(QStringLiteral("confidenza ") + p.confidenza, chip, card,
                          QStringLiteral("confidenza_") + p.id, 10),
                     0, Qt::AlignTop);
    c->addLayout(testa);
    c->addWidget(etichetta(descriviValore(p.campo, p.valoreAttuale) + QStringLiteral("  →  ") +
                               descriviValore(p.campo, p.valoreProposto),
                           card, QStringLiteral("valori_") + p.id));
    if (!p.motivazione.isEmpty())
        c->addWidget(notaGestore(p.motivazione, card));
    const QString fonte =
        p.fonteTesto().isEmpty() ? QStringLiteral("fonte non indicata") : p.fonteTesto();
    // The source becomes a clickable button only if its address passes indirizzo(). Otherwise the
    // same text is a plain note under the same object name, and the "link" property tells the two
    // apart.
    const std::optional<QUrl> link = indirizzo(p.url);
    QPointer<AggiornamentiNormativiPage> self(this);
    if (link) {
        auto *l = new QPushButton(fonte, card);
        l->setFlat(true);
        l->setCursor(Qt::PointingHandCursor);
        l->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-decoration: underline; "
                                        "border: none; text-align: left; padding: 0; }")
                             .arg(tema->tealPrimaryV2().name()));
        l->setObjectName(QStringLiteral("fonte_") + p.id);
        l->setProperty("link", true);
        // Copied because p refers to an element of m_proposte, which the next answer replaces
        // while the button may still exist.
        const QString url = p.url;
        connect(l, &QPushButton::clicked, this, [self, url] {
            if (self)
                self->apriFonte(url);
        });
        c->addWidget(l);
    } else {
        QLabel *l = notaGestore(fonte, card, QStringLiteral("fonte_") + p.id);
        l->setProperty("link", false);
        c->addWidget(l);
    }
    // Busy is kept per proposal, so deciding on one leaves the buttons of the others usable.
    const bool busy = m_inDecisione.contains(p.id);
    auto *bottoni = new QHBoxLayout();
    QPushButton *scarta = bottone(QStringLiteral("SCARTA"), QColor(0xF8C8C8), busy, 40, card,
                                  QStringLiteral("scarta_") + p.id);
    QPushButton *applica = bottone(QStringLiteral("APPLICA"), QColor(0xA8D8A8), busy, 40, card,
                                   QStringLiteral("applica_") + p.id);
    // Capturing p copies the whole proposal, although p is a reference here. The click thus acts
    // on exactly what the card displayed, even if the list has changed since.
    connect(scarta, &QPushButton::clicked, this, [self, p] {
        if (self && !self->m_inDecisione.contains(p.id))
            static_cast<void>(self->decidi(p, false));
    });
    connect(applica, &QPushButton::clicked, this, [self, p] {
        if (self && !self->m_inDecisione.contains(p.id))
            static_cast<void>(self->decidi(p, true));
    });
    bottoni->addWidget(scarta, 1);
    bottoni->addWidget(applica, 1);
    c->addLayout(bottoni);
    return card;
}

QWidget *AggiornamentiNormativiPage::tabella(const QList<RigaNormativa> &righe, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *card = new CardGestore(parent);
    card->setObjectName(QStringLiteral("tabella_normativa"));
    QVBoxLayout *c = card->colonna();
    if (righe.isEmpty()) {
        c->addWidget(notaGestore(QStringLiteral("Nessuna categoria in docCategorie."), card,
                                 QStringLiteral("tabella_vuota")));
        return card;
    }
    QString gruppo;
    bool primo = true;
    for (const RigaNormativa &r : righe) {
        // A heading is added whenever the category differs from the previous row, so rows must
        // come grouped: A, A, B gives two headings, but A, B, A gives three. primo covers a first
        // row with an empty category, which would otherwise equal the still empty gruppo.
        if (primo || r.categoria != gruppo) {
            primo = false;
            gruppo = r.categoria;
            auto *testa = new QHBoxLayout();
            testa->addWidget(testoGestore(r.etichettaCategoria,
                                          tema->titleSmall().override({.fontWeight = 700}), card),
                             1);
            testa->addWidget(notaGestore(r.perAzienda ? QStringLiteral("documento aziendale")
                                                      : QStringLiteral("persona"),
                                         card));
            c->addLayout(testa);
        }
        auto *riga = new QWidget(card);
        riga->setObjectName(QStringLiteral("riga_") + r.categoria + QLatin1Char('_') + r.voce);
        auto *rc = new QVBoxLayout(riga);
        rc->setContentsMargins(8, 4, 0, 4);
        rc->setSpacing(2);
        auto *prima = new QHBoxLayout();
        prima->setSpacing(6);
        prima->addWidget(etichetta(r.voce, riga, {}, std::nullopt, true), 1);
        prima->addWidget(notaGestore(r.etichettaScadenza(), riga));
        if (r.obbligoPerTutti)
            prima->addWidget(
                pill(QStringLiteral("obbligo per tutti"), QColor(0xF8C8C8), riga, {}, 9));
        if (r.fascicolo)
            prima->addWidget(pill(QStringLiteral("fascicolo"), QColor(0xCFE3FF), riga, {}, 9));
        // No minimum means no pill, while zero is a value of its own: 0 reads "mai rosso" and 2
        // reads "min 2/azienda".
        if (r.minimoAzienda)
            prima->addWidget(pill(*r.minimoAzienda == 0
                                      ? QStringLiteral("mai rosso")
                                      : QStringLiteral("min ") + QString::number(*r.minimoAzienda) +
                                            QStringLiteral("/azienda"),
                                  QColor(0xFBE38B), riga, {}, 9));
        if (r.perTutte)
            prima->addWidget(pill(QStringLiteral("per tutte"), QColor(0xA8D8A8), riga, {}, 9));
        rc->addLayout(prima);
        if (r.fonteMancante()) {
            QLabel *m = etichetta(QStringLiteral("fonte mancante"), riga, {}, kOcraScuro);
            QFont f = m->font();
            f.setItalic(true);
            m->setFont(f);
            rc->addWidget(m);
        } else {
            rc->addWidget(notaGestore(r.fonte, riga));
        }
        c->addWidget(riga);
    }
    return card;
}

// Asks for confirmation, runs the check and reports its outcome. Proposals are not taken from the
// result; they show up when the proposteAperte() read delivers them.
QCoro::Task<void> AggiornamentiNormativiPage::controlla() {
    QPointer<AggiornamentiNormativiPage> self(this);
    QCoro::Task<bool> domanda = ui::showConfirm(
        this, QStringLiteral("Chiedere a Sibe un controllo?"),
        QStringLiteral("Sibe consulta la normativa in vigore (ricerca web) e confronta le tabelle "
                       "voce per voce. Ci vogliono alcuni minuti e costa uno o due euro. Le "
                       "proposte compaiono in fondo alla pagina: niente viene cambiato senza il "
                       "tuo APPLICA."),
        QStringLiteral("Avvia"), QStringLiteral("Annulla"));
    const bool si = co_await std::move(domanda);
    // The dialog may stay open for long, so both the page and the administrator role are tested
    // again. self comes before the call made through it.
    if (!si || !self || !self->amministratore())
        co_return;
    // Raised only after the confirmation, so cancelling has nothing to undo, and redrawn before
    // the call so that the button is grey while it runs.
    m_richiesta = true;
    ridisegna();
    // The copy lives in the coroutine's frame. If the page is destroyed during the call, m_chiedi
    // goes with it, and a coroutine lambda stored there would lose its captures.
    Chiedi chiedi = m_chiedi;
    QCoro::Task<core::Result<EsitoControllo>> chiamata = chiedi();
    const core::Result<EsitoControllo> esito = co_await std::move(chiamata);
    if (!self)
        co_return;
    if (esito.ok())
        snack(esito.value().messaggio());
    else
        snack(QStringLiteral("Controllo non riuscito: ") + esito.error().message);
    // Reached after success and failure alike. The button can still stay grey, because occupato()
    // also looks at the stored record.
    m_richiesta = false;
    ridisegna();
}

// The proposal is taken by value because the redraw below and later answers can destroy the card
// and the list it came from, while its fields are needed after the wait.
QCoro::Task<void> AggiornamentiNormativiPage::decidi(PropostaNormativa proposta, bool applica) {
    QPointer<AggiornamentiNormativiPage> self(this);
    m_inDecisione.insert(proposta.id);
    ridisegna();
    Decidi operazione = applica ? m_applica : m_scarta;
    QCoro::Task<std::optional<QString>> chiamata = operazione(proposta.id);
    // An empty optional means success; a value is the reason for the refusal. A successful discard
    // shows no message.
    const std::optional<QString> motivo = co_await std::move(chiamata);
    if (!self)
        co_return;
    if (motivo)
        snack((applica ? QStringLiteral("Applica") : QStringLiteral("Scarta")) +
              QStringLiteral(" rifiutato: ") + *motivo);
    else if (applica)
        snack(QStringLiteral("Applicata: ") + proposta.categoria + QStringLiteral(" / ") +
              proposta.voce + QStringLiteral(", ") + etichettaCampo(proposta.campo) +
              QStringLiteral(" = ") + descriviValore(proposta.campo, proposta.valoreProposto));
    // Without this a refused proposal would keep its buttons disabled. An accepted one leaves the
    // page only when the read sends a list without it.
    m_inDecisione.remove(proposta.id);
    ridisegna();
}

QCoro::Task<void> AggiornamentiNormativiPage::cambiaIntervallo(int mesi) {
    QPointer<AggiornamentiNormativiPage> self(this);
    // The write needs the record as it was read. Without one, the redraw sets the drop-down back
    // to the default 6.
    if (!m_tutte) {
        snack(QStringLiteral("Manca il documento TUTTE in liste"));
        ridisegna();
        co_return;
    }
    QCoro::Task<core::Status> scrittura = salvaIntervallo(*m_tutte, mesi);
    const core::Status esito = co_await std::move(scrittura);
    if (!self)
        co_return;
    // Only failure is handled here: after a success the redraw comes with the next answer of
    // listeTutte(). An error without text is shown by its code.
    if (!esito.ok()) {
        // A refused write is shown; the drop-down goes back to the stored value.
        snack(QStringLiteral("Errore: ") +
              (esito.error().message.isEmpty() ? esito.error().code : esito.error().message));
        ridisegna();
    }
}

// Checks the address again, so this method doesn't depend on its caller having done so, and does
// nothing when no opener is available.
void AggiornamentiNormativiPage::apriFonte(const QString &url) {
    const std::optional<QUrl> link = indirizzo(url);
    if (!link)
        return;
    std::shared_ptr<desktop::LinkOpener> opener = linkOpener();
    if (!opener)
        return;
    QUrl u = *link;
    // The lambda captures nothing and takes its data as value parameters, which are copied into
    // the coroutine's frame. The lambda object dies at the end of this statement, so captures
    // would dangle during the wait; the shared pointer keeps the opener alive until the call ends.
    [](std::shared_ptr<desktop::LinkOpener> o, QUrl u) -> QCoro::Task<void> {
        QCoro::Task<core::Status> apertura = o->openLink(u);
        co_await std::move(apertura);
    }(opener, u);
}

void AggiornamentiNormativiPage::snack(const QString &testo) {
    // A call can finish while the page is hidden; its message is then dropped, not kept for later.
    if (!isVisible())
        return;
    const auto tema = TesselFlowTheme::of(this);
    ui::MessageStyle stile;
    stile.background = tema->gialloOcraV2();
    stile.textColor = tema->primaryText();
    ui::showMessage(this, testo, stile);
}

} // namespace orv
