/*
 * Turns one employee's day into the widgets of a two-faced card and keeps them current as data and
 * period texts arrive. New data and newly arrived period texts go through ricostruisci, which
 * redraws just the face on show and marks the other stale; the flip signal then builds a stale
 * face as it is about to appear. The front reuses its labels while its shape stays the same,
 * whereas the back is built afresh each time. Period requests run as coroutines with a generation
 * number, so an answer for earlier inputs is dropped. Members must be set before ricostruisci,
 * because both builders read them.
 */
#include "components/giorno_hr/time_computo_giornaliero_quadro_v11_widget.h"

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/flip_card.h"
#include "platform/ui/plain_text.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"
#include "time_utenti/periodo_richiesta/periodo_richiesta.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// A plain function pointer, so default arguments of testoConStile do not apply through it and each
// call passes all three arguments. It compiles only while that function has a single overload.
const auto testo = &testoConStile;

// Red is both a listed case and the way out of the switch: rosso breaks to the final return, so a
// value outside the enum also gives red and every path returns a colour.
QColor coloreDelloStato(const TesselFlowTheme &t, const QString &stato) {
    switch (coloreStatoGiorno(stato)) {
    case ColoreStato::tealChiaro:
        return t.tealLightV2();
    case ColoreStato::grigio:
        return t.grayTextV2();
    case ColoreStato::rosso:
        break;
    }
    return t.redErrorV2();
}

// Children go first, each leaving the layout as it dies, then the layout itself. It must go too,
// because a QWidget that still has a layout does not accept the new one the builders install. A
// face without a layout is fine, since deleting null does nothing. Pointers kept to labels of the
// face dangle after this call, so the caller has to replace them.
void svuota(QWidget *w) {
    qDeleteAll(w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    delete w->layout();
}

// A line of labels that scrolls sideways when it does not fit.
QWidget *rigaScorrevole(const QStringList &voci, const TextStyle &stile, QWidget *parent,
                        const QString &nome, QList<QLabel *> *etichette = nullptr) {
    auto *area = new QScrollArea(parent);
    area->setObjectName(nome);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolled by wheel or drag; a bar would crowd the short line. No Tab
    // stop: it has no action, and its focus could not be seen.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *interno = new QWidget(area);
    auto *riga = new QHBoxLayout(interno);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->setSpacing(12);
    // With its twin after the loop, this stretch centres the labels when they are narrower than
    // the area; when they are wider both shrink to nothing and the line scrolls.
    riga->addStretch();
    for (const QString &v : voci) {
        QLabel *l = testo(v, stile, interno);
        riga->addWidget(l);
        // The labels are appended in the order of voci, so index i of the list belongs to text i.
        // The in-place update of the front relies on this.
        if (etichette)
            etichette->append(l);
    }
    riga->addStretch();
    area->setWidget(interno);
    // Measured after the labels are in, since the hint comes from them. An empty list still gives
    // a valid line, with just the margins and the 4 extra pixels as height.
    area->setFixedHeight(interno->sizeHint().height() + 4);
    return area;
}

QStringList orari(const QList<QDateTime> &tempi) {
    QStringList out;
    for (const QDateTime &t : tempi)
        out << dateTimeFormat(QStringLiteral("Hm"), t);
    return out;
}

// Builds a label box and a value box side by side. The stretches 3 and 2 share the width left
// after the 6 pixel gap: 306 pixels give about 180 to the label and 120 to the value. The two out
// pointers are optional and hand back the labels whose text can change later.
QWidget *rigaCifra(const RigaCifra &r, const TesselFlowTheme &t, QWidget *parent,
                   QLabel **etichetta = nullptr, QLabel **valoreOut = nullptr) {
    auto *riga = new QWidget(parent);
    riga->setObjectName(QStringLiteral("riga_cifra"));
    auto *l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    auto *sx = new RiquadroNav(riga);
    sx->riempimento = t.tealLightV2();
    sx->raggi = CornerRadii{8, 8, 8, 8};
    auto *sl = new QHBoxLayout(sx);
    sl->setContentsMargins(8, 4, 8, 4);
    QLabel *nome = testo(r.etichetta, t.bodyMedium(), sx);
    sl->addWidget(nome);
    l->addWidget(sx, 3);
    auto *dx = new RiquadroNav(riga);
    dx->riempimento = Qt::white;
    dx->bordo = t.grayBorderV2();
    dx->spessoreBordo = 1;
    dx->raggi = CornerRadii{8, 8, 8, 8};
    auto *dl = new QHBoxLayout(dx);
    dl->setContentsMargins(8, 4, 8, 4);
    QLabel *valore = testo(r.valore, r.elenco ? t.bodySmall() : t.bodyMedium(), dx);
    valore->setObjectName(QStringLiteral("valore_cifra"));
    // Wrapping lets a long value grow downwards within its share of the row instead of widening
    // the card.
    valore->setWordWrap(true);
    valore->setAlignment((r.allineaSinistra ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    dl->addWidget(valore);
    l->addWidget(dx, 2);
    if (etichetta)
        *etichetta = nome;
    if (valoreOut)
        *valoreOut = valore;
    return riga;
}

QString nomeDelGiorno(const DatiCardGiorno &d) {
    return d.nomeUtente.isEmpty() ? QStringLiteral("nome user") : d.nomeUtente;
}

QString dataDelGiorno(const DatiCardGiorno &d) {
    return dateTimeFormat(QStringLiteral("d/M/y"), d.data);
}

QWidget *intestazione(const DatiCardGiorno &d, const TesselFlowTheme &t, QWidget *parent,
                      QLabel **nomeOut = nullptr, QLabel **dataOut = nullptr) {
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    QLabel *nome = testo(nomeDelGiorno(d), t.titleLarge(), box);
    nome->setObjectName(QStringLiteral("card_nome"));
    nome->setMinimumWidth(0);
    // Ignored drops the label's own width hint, so a long name takes the width it is given and
    // cannot force the card wider. The minimum of 0 lets it shrink fully.
    nome->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(nome);
    QLabel *data = testo(dataDelGiorno(d), t.bodyMedium(), box);
    l->addWidget(data);
    if (nomeOut)
        *nomeOut = nome;
    if (dataOut)
        *dataOut = data;
    return box;
}

// This text and the ones below come from functions because the front uses them twice, when it
// creates a label and when it updates one in place; both ways must give the same wording.
QString testoSessione(const DatiCardGiorno &d) {
    return QStringLiteral("Sessione Lavorativa: ") +
           (d.stato.isEmpty() ? QStringLiteral("n.d.") : d.stato);
}

QString testoNumTimb(const DatiCardGiorno &d) {
    return QStringLiteral("N° Timbrature: ") + QString::number(d.numTimb);
}

QString testoOrarioPersonale(const DatiCardGiorno &d) {
    return QStringLiteral("Orario personalizzato: ") +
           orarioPersonaleTesto(d.orarioInizioPersonaleHM, d.orarioFinePersonaleHM);
}

// The list has two entries whatever the data, an empty effectiveHM being shown as 00:00. That
// fixed length is why the totals take no part in the front's shape.
QStringList testiTotali(const DatiCardGiorno &d) {
    return {QStringLiteral("Ore Totali: ") +
                (d.effectiveHM.isEmpty() ? QStringLiteral("00:00") : d.effectiveHM),
            QStringLiteral("Minuti Reali: ") + d.realEffectiveMinutes};
}

// A label takes a new text only when it differs: an equal text would still
// ask its layout to measure again.
void cambiaTesto(QLabel *l, const QString &t) {
    if (l->text() != t)
        ui::setPlainText(l, t);
}

// Both faces share one frame: white, rounded, a thin grey border.
QWidget *faccia(const QString &nome) {
    auto *f = new RiquadroNav;
    f->setObjectName(nome);
    f->riempimento = Qt::white;
    f->bordo = QColor(0xC8, 0xC8, 0xC8);
    f->spessoreBordo = 1;
    f->raggi = CornerRadii{24, 24, 24, 24};
    return f;
}

} // namespace

// The faces and the flip card must exist before ricostruisci, which asks the card which side is
// shown. The first build comes before the period requests, so the card has content while they are
// pending.
TimeComputoGiornalieroQuadroV11Widget::TimeComputoGiornalieroQuadroV11Widget(
    DatiCardGiorno dati, QWidget *parent, std::optional<TimeComputoGiornalieroRecord> record)
    : QWidget(parent)
    , m_record(std::move(record))
    , m_dati(std::move(dati)) {
    setObjectName(QStringLiteral("card_giorno"));
    m_fronte = faccia(QStringLiteral("card_fronte"));
    m_retro = faccia(QStringLiteral("card_retro"));
    m_card = new ui::FlipCard(m_fronte, m_retro, this);
    m_card->setFlipOnTouch(true);
    anelloFuori(m_card, CornerRadii::all(24));
    m_card->setDuration(400);
    // In a scrolling list a card keeps its full height.
    m_card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_card);
    // The flag tells which face is about to appear. A face that is up to date is left alone, so
    // turning the card back and forth without new data rebuilds nothing.
    connect(m_card, &ui::FlipCard::aboutToShow, this, [this](bool fronte) {
        if (fronte ? m_fronteVecchio : m_retroVecchio)
            aggiornaFaccia(fronte);
    });
    // The back is built when the card first turns to it: most cards of a
    // long list are never turned.
    ricostruisci();
    caricaPeriodi();
}

void TimeComputoGiornalieroQuadroV11Widget::impostaDati(DatiCardGiorno dati) {
    // Compared before the move below, which replaces the old data that the comparison needs.
    const bool stessi = stessiInputPeriodi(m_dati, dati);
    m_dati = std::move(dati);
    if (!stessi) {
        // The old period texts belong to the previous inputs. Clearing them before the rebuild
        // keeps them from appearing beside the new day while the new answers are awaited.
        m_periodoFerie.reset();
        m_periodoAssenza.reset();
    }
    ricostruisci();
    if (!stessi)
        caricaPeriodi();
}

void TimeComputoGiornalieroQuadroV11Widget::impostaRecordEDati(TimeComputoGiornalieroRecord record,
                                                               DatiCardGiorno dati) {
    // The record is stored first, so the rebuild inside impostaDati already sees it together with
    // the new data.
    m_record = std::move(record);
    impostaDati(std::move(dati));
}

// Exactly one face is built and the other only marked. With the front on show, ten updates in a
// row cost ten front refreshes and no back build; the back is then built once, when it is turned
// to.
void TimeComputoGiornalieroQuadroV11Widget::ricostruisci() {
    const bool fronte = m_card->isFrontShown();
    if (fronte)
        aggiornaFaccia(true);
    else
        m_fronteVecchio = true;
    if (!fronte)
        aggiornaFaccia(false);
    else
        m_retroVecchio = true;
}

// Clears the stale mark, builds the face and then settles its geometry, in that order: the
// children must be visible before the layout is activated, or it would measure them as absent.
void TimeComputoGiornalieroQuadroV11Widget::aggiornaFaccia(bool fronte) {
    QWidget *f = fronte ? m_fronte : m_retro;
    if (fronte) {
        m_fronteVecchio = false;
        costruisciFronte();
    } else {
        m_retroVecchio = false;
        costruisciRetro();
    }
    // Children made in a shown face stay hidden until shown, and a layout
    // counts them as empty: the rows would collapse onto each other.
    for (QWidget *c : f->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!c->testAttribute(Qt::WA_WState_ExplicitShowHide))
            c->show();
    if (f->layout())
        f->layout()->activate();
    // The new content can change the height, so both the flip card and this widget tell their
    // parent layouts to ask for their size again.
    m_card->updateGeometry();
    updateGeometry();
}

// The front's shape: what decides which labels it has, where and in which
// colours (the theme's, as now). A change that keeps it sets the texts in place.
TimeComputoGiornalieroQuadroV11Widget::FormaFronte
TimeComputoGiornalieroQuadroV11Widget::formaFronte(const TesselFlowTheme &t,
                                                   const QList<RigaCifra> &righe) const {
    FormaFronte f;
    f.coloreStato = coloreDelloStato(t, m_dati.stato).rgba();
    f.coloreIcona = (m_dati.warnings.isEmpty() ? t.tealPrimaryV2() : t.redErrorV2()).rgba();
    f.coloreOrario = t.grayTextV2().rgba();
    f.orarioPersonalizzato = m_dati.orarioPersonalizzato;
    f.orari = int(m_dati.timbrature.size());
    for (const RigaCifra &r : righe)
        f.righe << (r.elenco ? 2 : 0) + (r.allineaSinistra ? 1 : 0);
    return f;
}

// Works out the rows and the shape first, then either changes texts in the existing labels or
// clears the face and builds it again. Anything new that affects which labels exist, their style
// or their colour must also enter formaFronte, or the quick path would leave the old look in
// place.
void TimeComputoGiornalieroQuadroV11Widget::costruisciFronte() {
    const auto t = TesselFlowTheme::of(this);
    const QList<RigaCifra> righe = righeFronte(m_dati, m_periodoFerie, m_periodoAssenza);
    const FormaFronte forma = formaFronte(*t, righe);
    if (m_pezziFronte && m_pezziFronte->forma == forma) {
        PezziFronte &p = *m_pezziFronte;
        cambiaTesto(p.nome, nomeDelGiorno(m_dati));
        cambiaTesto(p.data, dataDelGiorno(m_dati));
        cambiaTesto(p.sessione, testoSessione(m_dati));
        cambiaTesto(p.numTimb, testoNumTimb(m_dati));
        // Null when the day has no personal hours. The equal shape guarantees that the label
        // exists exactly when the data asks for it.
        if (p.orarioPersonale)
            cambiaTesto(p.orarioPersonale, testoOrarioPersonale(m_dati));
        const QStringList o = orari(m_dati.timbrature);
        // The indexes stay in range because the shape holds the number of clock times and one
        // entry per row, and equal shapes mean equal counts.
        for (int i = 0; i < o.size(); ++i)
            cambiaTesto(p.orari[i], o[i]);
        for (int i = 0; i < righe.size(); ++i) {
            cambiaTesto(p.etichette[i], righe[i].etichetta);
            cambiaTesto(p.valori[i], righe[i].valore);
        }
        const QStringList tot = testiTotali(m_dati);
        for (int i = 0; i < tot.size(); ++i)
            cambiaTesto(p.totali[i], tot[i]);
        return;
    }
    svuota(m_fronte);
    // Replaces the old set of pointers, whose labels svuota has just deleted. The shape stored
    // next is what the following update is compared with.
    m_pezziFronte.emplace();
    PezziFronte &p = *m_pezziFronte;
    p.forma = forma;
    auto *l = new QVBoxLayout(m_fronte);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(6);

    auto *alto = new QHBoxLayout;
    auto *righeStato = new QVBoxLayout;
    righeStato->addWidget(intestazione(m_dati, *t, m_fronte, &p.nome, &p.data));
    const TextStyle stileStato =
        t->bodyMedium().override({.color = coloreDelloStato(*t, m_dati.stato)});
    p.sessione = testo(testoSessione(m_dati), stileStato, m_fronte);
    p.sessione->setObjectName(QStringLiteral("card_stato"));
    righeStato->addWidget(p.sessione);
    p.numTimb = testo(testoNumTimb(m_dati), stileStato, m_fronte);
    righeStato->addWidget(p.numTimb);
    if (m_dati.orarioPersonalizzato) {
        p.orarioPersonale = testo(testoOrarioPersonale(m_dati),
                                  t->bodyMedium().override({.color = t->grayTextV2()}), m_fronte);
        righeStato->addWidget(p.orarioPersonale);
    }
    alto->addLayout(righeStato, 1);
    alto->addWidget(
        iconaWidget(FFIcon{QStringLiteral("sync"), 28,
                           m_dati.warnings.isEmpty() ? t->tealPrimaryV2() : t->redErrorV2()},
                    m_fronte),
        0, Qt::AlignTop);
    l->addLayout(alto);

    l->addWidget(rigaScorrevole(orari(m_dati.timbrature), t->bodyLarge(), m_fronte,
                                QStringLiteral("card_orari"), &p.orari));
    for (const RigaCifra &r : righe) {
        QLabel *etichetta = nullptr;
        QLabel *valore = nullptr;
        l->addWidget(rigaCifra(r, *t, m_fronte, &etichetta, &valore));
        p.etichette << etichetta;
        p.valori << valore;
    }
    l->addWidget(rigaScorrevole(testiTotali(m_dati), t->bodyLarge(), m_fronte,
                                QStringLiteral("card_totali"), &p.totali));
}

// Has no quick path: its sections come and go with the data and the actions available, so
// everything is removed and built again.
void TimeComputoGiornalieroQuadroV11Widget::costruisciRetro() {
    svuota(m_retro);
    const auto t = TesselFlowTheme::of(this);
    auto *l = new QVBoxLayout(m_retro);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(6);
    auto *alto = new QHBoxLayout;
    alto->addWidget(intestazione(m_dati, *t, m_retro), 1);
    alto->addWidget(iconaWidget(FFIcon{QStringLiteral("sync"), 20, t->tealPrimaryV2()}, m_retro), 0,
                    Qt::AlignTop);
    l->addLayout(alto);
    const bool hr = azioni().tutte;
    // A null result means there are no actions to offer, and the row is left out rather than added
    // empty.
    if (QWidget *riga = rigaAzioni(m_retro))
        l->addWidget(riga);

    l->addWidget(testo(QStringLiteral("Timbrature:"), t->titleSmall(), m_retro));
    // The heading above stays even on a day without clock times. With the full set of actions the
    // times come from orariConElimina, otherwise from the plain scrolling line.
    if (!m_dati.timbrature.isEmpty())
        l->addWidget(hr ? orariConElimina(m_retro)
                        : rigaScorrevole(orari(m_dati.timbrature), t->bodyLarge(), m_retro,
                                         QStringLiteral("retro_orari")));
    if (!m_dati.richTimb.isEmpty()) {
        l->addWidget(testo(QStringLiteral("Richieste Timbrature:"), t->titleSmall(), m_retro));
        l->addWidget(rigaScorrevole(orari(m_dati.richTimb), t->bodyLarge(), m_retro,
                                    QStringLiteral("retro_richieste")));
    }
    if (!m_dati.warnings.isEmpty()) {
        l->addWidget(testo(QStringLiteral("Warning:"), t->titleSmall(), m_retro));
        for (const QString &w : m_dati.warnings) {
            QLabel *riga = testo(w, t->bodyMedium().override({.color = t->redErrorV2()}), m_retro);
            riga->setWordWrap(true);
            l->addWidget(riga);
        }
    }
    if (!m_dati.note.isEmpty()) {
        l->addWidget(testo(QStringLiteral("Note"), t->titleSmall(), m_retro));
        QLabel *nota = testo(notaMostrata(m_dati.note), t->bodyMedium(), m_retro);
        nota->setWordWrap(true);
        l->addWidget(nota);
    }
    l->addStretch();
}

// The number rises even when neither text is needed, so answers still under way for the old inputs
// are dropped too. For example, a request started as 1 finds 2 after a change of day and is
// ignored. Both requests share one number, so neither cancels the other.
void TimeComputoGiornalieroQuadroV11Widget::caricaPeriodi() {
    ++m_generazione;
    if (chiedePeriodoFerie(m_dati))
        caricaFerie(m_generazione);
    if (chiedePeriodoAssenza(m_dati))
        caricaAssenza(m_generazione);
}

QCoro::Task<void> TimeComputoGiornalieroQuadroV11Widget::caricaFerie(int generazione) {
    // The card can be deleted while the request is pending, and the coroutine then resumes with a
    // dangling this. The guard is therefore tested first after the wait, before any member is
    // read. An answer equal to the current text, such as none when none is set, causes no rebuild
    // and no signal.
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    const std::optional<QString> p =
        co_await periodoFerieDelGiorno(m_dati.idUtente, m_dati.azienda, m_dati.data);
    // Dropped when the card closed or was given another day meanwhile.
    if (!io || generazione != m_generazione || p == m_periodoFerie)
        co_return;
    m_periodoFerie = p;
    ricostruisci();
    Q_EMIT periodiAggiornati();
}

QCoro::Task<void> TimeComputoGiornalieroQuadroV11Widget::caricaAssenza(int generazione) {
    // Follows the same guard as caricaFerie but finishes independently, so a day needing both
    // texts may be rebuilt and signalled twice, in either order.
    QPointer<TimeComputoGiornalieroQuadroV11Widget> io(this);
    const std::optional<QString> p =
        co_await periodoAssenzaDelGiorno(m_dati.idUtente, m_dati.azienda, m_dati.data);
    if (!io || generazione != m_generazione || p == m_periodoAssenza)
        co_return;
    m_periodoAssenza = p;
    ricostruisci();
    Q_EMIT periodiAggiornati();
}

} // namespace orv
