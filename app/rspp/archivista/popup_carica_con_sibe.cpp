/*
 * Runs a popup that takes files by drop or picker, filters them and uploads the accepted ones
 * while showing one row for each. Both entries meet in _prendi: it reads the open proposals if
 * they were not passed in, applies the guards, fills the accepted and discarded rows, then starts
 * one upload coroutine for each accepted file. The view is rebuilt from member state by ridisegna,
 * so state is changed first and drawn after. A coroutine may outlive the popup, so after a
 * suspension it checks a QPointer through mostrato before using members. The index of a file in
 * _files is also its row in _righe.
 */
#include "rspp/archivista/popup_carica_con_sibe.h"

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/stato_query.h"
#include "platform/core/cancelled.h"
#include "platform/ui/plain_text.h"
#include "rspp/archivista/carica_con_sibe.h"
#include "rspp/archivista/filtra_con_guardie.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "rspp/popup_mattoni/posto_popup.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

#include <coroutine>
#include <exception>
#include <utility>

namespace orv {

using archivista::EsitoClassifica;
using archivista::StatoCaricamento;

namespace {

// fromRgba reads the value as 0xAARRGGBB and keeps the alpha byte; the leading FF makes these
// colours opaque.
const QColor kVerde = QColor::fromRgba(0xFF2E7D32);
const QColor kVerdeChiaro = QColor::fromRgba(0xFFD5EED5);
const QColor kSabbia = QColor::fromRgba(0xFFF3F0E8);
const QColor kAmbra = QColor::fromRgba(0xFF8A6D00);
const QColor kRosso = QColor::fromRgba(0xFFC62828);
const QColor kGrigioScartata = QColor::fromRgba(0xFFF2F2F2);
const QColor kGrigioIcona = QColor::fromRgba(0xFFBDBDBD);
const QColor kGrigioCoda = QColor::fromRgba(0xFF757575);
const QColor kVerdeRivedi = QColor::fromRgba(0xFFA8D8A8);
const QColor kGrigioInerte = QColor::fromRgba(0xFFDDDDDD);

// The popup's inner width: 320 less the frame's margins.
constexpr int kLarghezzaInterna = 292;

// Text is set as plain text, so a file name or an error message containing markup is shown
// literally. Wrapping is on unless aCapo is false, which the elided file name and the button
// captions use to stay on one line.
QLabel *testo(const QString &t, qreal punti, bool grassetto, QColor colore, QWidget *parent,
              bool aCapo = true) {
    auto *l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = TesselFlowTheme::of(parent)->bodyMedium().toFont();
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    l->setFont(f);
    l->setWordWrap(aCapo);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colore);
    l->setPalette(p);
    return l;
}

// Italian needs a separate singular: 1 gives "Ricevuto 1 file, lo controllo…", 3 gives "Ricevuti 3
// file, li controllo…".
QString testoInArrivo(int n) {
    if (n == 1)
        return QStringLiteral("Ricevuto 1 file, lo controllo…");
    return QStringLiteral("Ricevuti ") + QString::number(n) +
           QStringLiteral(" file, li controllo…");
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// state added later. The empty string covers a value outside the enumerators.
QString testoStato(StatoCaricamento s) {
    switch (s) {
    case StatoCaricamento::inCoda:
        return QStringLiteral("in coda");
    case StatoCaricamento::inLettura:
        return QStringLiteral("Sibe sta leggendo…");
    case StatoCaricamento::pronto:
        return QStringLiteral("pronto");
    case StatoCaricamento::errore:
        return QStringLiteral("errore");
    case StatoCaricamento::scartato:
        return QStringLiteral("scartato");
    }
    return {};
}

// Follows the same cases as testoStato, so a new state needs an entry in both. The fallback is an
// empty widget rather than null, because rigaDi puts the result straight into a layout.
QWidget *iconaStato(StatoCaricamento s, QWidget *parent) {
    switch (s) {
    case StatoCaricamento::inCoda:
        return iconaWidget(FFIcon{QStringLiteral("schedule"), 18, kGrigioCoda}, parent);
    case StatoCaricamento::inLettura:
        return new AttesaStandard(parent, 18, Qt::black, 2);
    case StatoCaricamento::pronto:
        return iconaWidget(FFIcon{QStringLiteral("check_circle"), 18, kVerde}, parent);
    case StatoCaricamento::errore:
        return iconaWidget(FFIcon{QStringLiteral("error_outline"), 18, kRosso}, parent);
    case StatoCaricamento::scartato:
        return iconaWidget(FFIcon{QStringLiteral("block"), 18, kGrigioIcona}, parent);
    }
    return new QWidget(parent);
}

// The assistant's star and a bold title beside it.
QWidget *rigaTitolo(const QString &titolo, const QString &nome) {
    // Created without a parent; it gets one when the caller adds it to the layout of its view.
    auto *riga = new QWidget;
    auto *h = new QHBoxLayout(riga);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    const auto tema = TesselFlowTheme::of(riga);
    h->addWidget(iconaWidget(FFIcon{QStringLiteral("star"), 22, tema->tealPrimaryV2()}, riga), 0,
                 Qt::AlignTop);
    QLabel *t = testo(titolo, 15, true, Qt::black, riga);
    t->setObjectName(nome);
    h->addWidget(t, 1);
    return riga;
}

// The first list of the open proposals. An error, or the popup going away
// before any list came, gives none.
class PrimaLista {
public:
    // The stream is held as a member until the awaiter ends. The guard is the object whose
    // destruction ends the wait when no list has come.
    PrimaLista(core::Stream<QList<PropostaDocumento>> sorgente, QObject *guardia)
        : m_sorgente(std::move(sorgente))
        , m_guardia(guardia) {}

    // The result can only come through the subscription, so await_suspend has to run each time.
    bool await_ready() const noexcept { return false; }

    // The callbacks capture this, so the awaiter must stay at the same address until it resumes. A
    // stream may answer inside subscribe itself: m_handle is still null then, finisci only records
    // the result, and returning false lets the coroutine go on without suspending.
    bool await_suspend(std::coroutine_handle<> h) {
        m_sub =
            m_sorgente.subscribe([this](const QList<PropostaDocumento> &lista) { finisci(lista); },
                                 [this](const core::StreamError &e) {
                                     qWarning().noquote()
                                         << "Carica con Sibe: proposte non lette:" << e.message;
                                     finisci(std::nullopt);
                                 });
        // Reached with an answer already recorded, or with no guard to wait for. Setting m_fatto
        // in the second case makes await_resume give the empty result and turns any later finisci
        // into a no-op.
        if (m_fatto || !m_guardia) {
            m_sub.reset();
            m_fatto = true;
            return false;
        }
        // Set only after subscribe has returned: a non-null handle is how finisci knows that the
        // coroutine is really suspended and may be resumed.
        m_handle = h;
        // QObject clears its QPointers before it emits destroyed, so a coroutine resumed from here
        // finds its own pointer to the popup null and can stop.
        m_uscita =
            QObject::connect(m_guardia, &QObject::destroyed, [this] { finisci(std::nullopt); });
        return true;
    }

    // An empty optional stands for both an error and a vanished guard; a stream that answered with
    // no proposals gives an empty list instead.
    std::optional<QList<PropostaDocumento>> await_resume() { return std::move(m_esito); }

private:
    // The first outcome wins: a second list, a late error or the guard's destruction finds m_fatto
    // set and does nothing. Once suspended, the connection and subscription are released before
    // the resume, because the resumed coroutine may finish and destroy the frame that holds this
    // awaiter.
    void finisci(std::optional<QList<PropostaDocumento>> esito) {
        if (m_fatto)
            return;
        m_fatto = true;
        m_esito = std::move(esito);
        if (!m_handle)
            return; // still inside await_suspend
        QObject::disconnect(m_uscita);
        m_sub.reset();
        // Nothing of this awaiter may be touched after resuming.
        std::exchange(m_handle, nullptr).resume();
    }

    core::Stream<QList<PropostaDocumento>> m_sorgente;
    QPointer<QObject> m_guardia;
    core::Subscription m_sub;
    QMetaObject::Connection m_uscita;
    std::coroutine_handle<> m_handle;
    std::optional<QList<PropostaDocumento>> m_esito;
    bool m_fatto = false;
};

// Wrapped lines are as tall as they will be in the frame less its padding.
constexpr int kLarghezzaElenco = 284;

// With 20 rows the passes build rows 0–5, 6–11, 12–17 and 18–19, so four turns in all.
constexpr qsizetype kRighePerGiro = 6;

// The popup's scrolled list, transparent through its palette: a style sheet
// would be polished through every row, a long stall on a big batch.
QScrollArea *scorrimentoRighe(QWidget *contenuto, int massimo, bool altreInArrivo) {
    auto *s = new QScrollArea;
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setAutoFillBackground(false);
    s->viewport()->setAutoFillBackground(false);
    s->setWidget(contenuto);
    // This has to follow setWidget, because QScrollArea turns autoFillBackground on for the widget
    // it is given.
    contenuto->setAutoFillBackground(false);
    contenuto->adjustSize();
    // The plain size hint does not know the final width, so wrapped labels may need more height
    // than it says; the larger of the two measures is used. With a top of 340, a complete list 120
    // high gets a minimum of 120, and one 900 high gets 340 and scrolls.
    int altezza = contenuto->sizeHint().height();
    if (contenuto->hasHeightForWidth())
        altezza = std::max(altezza, contenuto->heightForWidth(kLarghezzaElenco));
    // Rows still to come fill it to its top height.
    s->setMinimumHeight(altreInArrivo ? massimo : std::min(massimo, altezza));
    return s;
}

// A closed popup is hidden at once and deleted later: both count as gone.
bool mostrato(const QPointer<PopupCaricaConSibe> &popup) {
    // A popup not yet shown passes too, since m_chiuso is set only by a hide that follows a show.
    // A batch given to the constructor can therefore be processed before the popup appears.
    return popup && !popup->chiuso();
}

} // namespace

PopupCaricaConSibe::PopupCaricaConSibe(QStringList aziende, ArchivioNoto archivio,
                                       bool scartaIdentici, CaricaPerSibe carica,
                                       PropostePerSibe proposte,
                                       QList<desktop::DroppedItem> trascinati, QWidget *parent)
    : CornicePopup({nuovoPosto()}, 320, false, parent)
    , m_aziende(std::move(aziende))
    , m_archivio(std::move(archivio))
    , m_scartaIdentici(scartaIdentici)
    , m_carica(std::move(carica))
    , m_proposte(std::move(proposte)) {
    setObjectName(QStringLiteral("popup_carica_con_sibe"));
    // ridisegna puts its views inside this placeholder, so it must be looked up before the first
    // draw below.
    m_posto = findChild<QWidget *>(QStringLiteral("posto_popup"));

    // Any local item may be dropped: the guards say what they refuse.
    auto *bersaglio = new desktop::FileDropTarget(this);
    QPointer<PopupCaricaConSibe> self(this);
    connect(bersaglio, &desktop::FileDropTarget::hoverChanged, this, [self](bool sopra) {
        if (!self || self->_trascinando == sopra)
            return;
        // The flag is kept current even in the progress view, but only the choice view changes
        // colour with it; skipping the redraw there avoids rebuilding all the rows on each hover.
        self->_trascinando = sopra;
        if (!self->m_progressoMostrato)
            self->ridisegna();
    });
    connect(bersaglio, &desktop::FileDropTarget::itemsDropped, this,
            [self](const QList<desktop::DroppedItem> &elementi) {
                if (self)
                    self->_accettaTrascinati(elementi);
            });

    // The choice view is drawn first, then replaced by the receiving text if files came with the
    // constructor. The returned task is not kept: a QCoro task starts at once and runs on without
    // its Task object.
    ridisegna();
    if (!trascinati.isEmpty())
        _accettaTrascinati(std::move(trascinati));
}

void PopupCaricaConSibe::showEvent(QShowEvent *event) {
    CornicePopup::showEvent(event);
    m_visto = true;
}

// Hides that come before the first show are ignored. Spontaneous events come from the window
// system and do not count as closing. m_chiuso is not set back, so a popup hidden by the program
// stays closed for its coroutines even if shown again.
void PopupCaricaConSibe::hideEvent(QHideEvent *event) {
    CornicePopup::hideEvent(event);
    // A minimised window hides it too, without closing it.
    if (m_visto && !event->spontaneous())
        m_chiuso = true;
}

// An upload that failed counts as finished. With no accepted rows the result is true, so a batch
// that was wholly discarded has nothing pending.
bool PopupCaricaConSibe::_finito() const {
    for (const _RigaCaricamento &r : _righe) {
        if (r.stato != StatoCaricamento::pronto && r.stato != StatoCaricamento::errore)
            return false;
    }
    return true;
}

int PopupCaricaConSibe::_pronti() const {
    int n = 0;
    for (const _RigaCaricamento &r : _righe)
        n += r.stato == StatoCaricamento::pronto ? 1 : 0;
    return n;
}

// Discarded files are counted apart from the total: three rows with two ready and one failed, plus
// one discarded, give "Sibe ha finito: 2 su 3 pronti · 1 scartato". The case with no rows comes
// first, since _finito would be true there and the text would read "0 su 0".
QString PopupCaricaConSibe::_testata() const {
    const int scartati = int(_scartate.size());
    const int righe = int(_righe.size());
    if (righe == 0) {
        if (scartati == 1)
            return QStringLiteral("Nessun documento caricato: 1 scartato");
        return QStringLiteral("Nessun documento caricato: ") + QString::number(scartati) +
               QStringLiteral(" scartati");
    }
    QString t;
    if (_finito())
        t = QStringLiteral("Sibe ha finito: ") + QString::number(_pronti()) +
            QStringLiteral(" su ") + QString::number(righe) + QStringLiteral(" pronti");
    else
        t = QStringLiteral("Sibe sta leggendo ") + QString::number(righe) + QLatin1Char(' ') +
            (righe == 1 ? QStringLiteral("documento") : QStringLiteral("documenti")) +
            QStringLiteral("…");
    if (scartati > 0)
        t += QStringLiteral(" · ") + QString::number(scartati) + QLatin1Char(' ') +
             (scartati == 1 ? QStringLiteral("scartato") : QStringLiteral("scartati"));
    return t;
}

// Builds a whole new view each time, so pointers to widgets of the previous one must not be used
// after this call. The flag is set before the view is built and is also what hover and new batches
// check to leave the progress view alone.
void PopupCaricaConSibe::ridisegna() {
    m_progressoMostrato = !_righe.isEmpty() || !_scartate.isEmpty();
    sostituisci(m_posto, {m_progressoMostrato ? _progresso() : _scelta()});
    update();
}

QWidget *PopupCaricaConSibe::_scelta() {
    auto *vista = new QWidget;
    vista->setObjectName(QStringLiteral("vista_scelta"));
    auto *l = new QVBoxLayout(vista);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(rigaTitolo(QStringLiteral("Carica con Sibe"), QStringLiteral("titolo_carica")));

    auto *area = new RiquadroPopup(_trascinando ? kVerdeChiaro : kSabbia,
                                   _trascinando ? kVerde : QColor(Qt::black), 1.5, 12, vista);
    area->setObjectName(QStringLiteral("area_trascina"));
    area->setFixedHeight(120);
    auto *al = new QVBoxLayout(area);
    al->setContentsMargins(12, 10, 12, 10);
    al->setSpacing(8);
    al->addStretch(1);
    const QColor colore = _trascinando ? kVerde : QColor(Qt::black);
    // Zero means that no batch is being examined. Above zero the area shows a spinner and the
    // count in place of the invitation to drop.
    if (_inArrivo < 1) {
        al->addWidget(iconaWidget(FFIcon{QStringLiteral("upload"), 30, colore}, area), 0,
                      Qt::AlignHCenter);
        QLabel *t = testo(_trascinando ? QStringLiteral("lascia qui i file")
                                       : QStringLiteral("trascina qui i documenti"),
                          13, true, colore, area);
        t->setObjectName(QStringLiteral("testo_trascina"));
        t->setAlignment(Qt::AlignCenter);
        al->addWidget(t);
    } else {
        al->addWidget(new AttesaStandard(area, 22, colore, 3), 0, Qt::AlignHCenter);
        QLabel *t = testo(testoInArrivo(_inArrivo), 13, true, colore, area);
        t->setObjectName(QStringLiteral("testo_in_arrivo"));
        t->setAlignment(Qt::AlignCenter);
        al->addWidget(t);
    }
    al->addStretch(1);
    l->addWidget(area);

    QPointer<PopupCaricaConSibe> self(this);
    auto *scegli = new BottoneRossoPopup(
        QStringLiteral("SCEGLI I FILE"), false,
        [self] {
            // Checked again at click time, besides the disabled state below, so that a second
            // batch cannot start while one is being examined.
            if (self && self->_inArrivo < 1)
                self->_scegli();
        },
        vista);
    scegli->setObjectName(QStringLiteral("scegli_file"));
    if (_inArrivo > 0) {
        scegli->setEnabled(false);
        scegli->setRiempimento(kGrigioInerte);
    }
    l->addWidget(scegli);

    // The limits named here are fixed text, not taken from the guards, so a change to a limit has
    // to be made here as well.
    auto *istruzione = new IstruzionePopup(
        QStringLiteral("PDF, JPG o PNG; fino a 20 file per giro, 20 MB l'uno. Dei documenti "
                       "lunghi Sibe legge le prime 30 pagine e il file si archivia intero. Sibe "
                       "propone azienda, categoria, titolo, date e dipendente: tu confermi."),
        vista);
    istruzione->setObjectName(QStringLiteral("istruzione_carica"));
    l->addWidget(istruzione);
    return vista;
}

// Accepted and discarded rows are numbered separately from 0, so object names stay distinct: the
// first of each are "riga_carica_0" and "riga_scartata_0", and the labels inside use the same
// ending.
QWidget *PopupCaricaConSibe::rigaDi(const _RigaCaricamento &riga, int indice, bool scartata) {
    const QString suffisso = (scartata ? QStringLiteral("scartata_") : QStringLiteral("carica_")) +
                             QString::number(indice);
    auto *box = new RiquadroPopup(scartata ? kGrigioScartata : QColor(Qt::white),
                                  scartata ? Qt::transparent : kGrigioInerte, 1, 10);
    box->setObjectName(QStringLiteral("riga_") + suffisso);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(10, 8, 10, 8);
    h->setSpacing(8);
    h->addWidget(iconaStato(riga.stato, box), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    // The label starts empty because eliding needs the metrics of its own font, which testo sets.
    QLabel *nome =
        testo(QString(), 13, true, scartata ? kGrigioCoda : QColor(Qt::black), box, false);
    nome->setObjectName(QStringLiteral("nome_") + suffisso);
    // The room for the name is the inner width less the two side margins, the icon and the gap:
    // 292 - 20 - 18 - 8 = 246 pixels. The tooltip keeps the full name.
    nome->setText(nome->fontMetrics().elidedText(riga.nome, Qt::ElideRight,
                                                 kLarghezzaInterna - 2 * 10 - 18 - 8));
    nome->setToolTip(ui::plainToolTip(riga.nome));
    col->addWidget(nome);
    QLabel *stato = testo(testoStato(riga.stato), 11, false, kGrigioCoda, box);
    stato->setObjectName(QStringLiteral("stato_") + suffisso);
    col->addWidget(stato);
    if (riga.scarto) {
        QLabel *t = testo(*riga.scarto, 11, false, Qt::black, box);
        t->setObjectName(QStringLiteral("scarto_") + suffisso);
        col->addWidget(t);
    }
    if (riga.avviso) {
        QLabel *t = testo(*riga.avviso, 11, false, kAmbra, box);
        t->setObjectName(QStringLiteral("avviso_") + suffisso);
        col->addWidget(t);
    }
    if (riga.errore) {
        QLabel *t = testo(*riga.errore, 11, false, kRosso, box);
        t->setObjectName(QStringLiteral("errore_") + suffisso);
        col->addWidget(t);
    }
    h->addLayout(col, 1);
    return box;
}

QWidget *PopupCaricaConSibe::_progresso() {
    auto *vista = new QWidget;
    vista->setObjectName(QStringLiteral("vista_progresso"));
    auto *l = new QVBoxLayout(vista);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(rigaTitolo(_testata(), QStringLiteral("testata_carica")));

    auto *elenco = new QWidget;
    elenco->setObjectName(QStringLiteral("elenco_carica"));
    auto *el = new QVBoxLayout(elenco);
    el->setContentsMargins(0, 0, 0, 0);
    el->setSpacing(6);
    // A big batch's rows are built a few per turn of the event loop, so that
    // the window keeps answering while they appear.
    QList<std::pair<_RigaCaricamento, bool>> tutte;
    // The rows are copied, accepted ones first, so the later passes work on what was there when
    // this view was drawn. A state change meanwhile redraws the whole view from the members.
    for (const _RigaCaricamento &r : std::as_const(_righe))
        tutte.append({r, false});
    for (const _RigaCaricamento &r : std::as_const(_scartate))
        tutte.append({r, true});
    // Builds rows from da up to at most kRighePerGiro more and returns the index to go on from.
    // Discarded rows get their own numbering by taking off the accepted count: with 4 accepted,
    // entry 5 becomes "scartata_1". It uses this, so a delayed call must first check that the
    // popup is alive.
    const auto costruisci = [this, el, tutte](qsizetype da) {
        const qsizetype a = std::min(tutte.size(), da + kRighePerGiro);
        const qsizetype scartateDa = _righe.size();
        for (qsizetype i = da; i < a; ++i) {
            const bool scartata = tutte[i].second;
            el->insertWidget(int(i),
                             rigaDi(tutte[i].first, int(scartata ? i - scartateDa : i), scartata));
        }
        return a;
    };
    // Added before any row: inserting row i at position i then keeps the stretch last, however
    // many passes follow.
    el->addStretch(1);
    // The first pass runs at once because scorrimentoRighe measures the content. If rows remain,
    // the list takes its top height now instead of growing as they appear.
    const qsizetype costruite = costruisci(0);
    l->addWidget(scorrimentoRighe(elenco, 340, costruite < tutte.size()), 1);
    if (costruite < tutte.size()) {
        QPointer<QWidget> vistaViva(vista);
        QPointer<PopupCaricaConSibe> popup(this);
        auto prosegui = std::make_shared<std::function<void(qsizetype)>>();
        // The function needs to reach itself to schedule the next pass. A strong pointer captured
        // inside it would form a cycle that is not freed; with a weak one, the pending timer's
        // callback keeps it alive, and it goes when no pass is left.
        std::weak_ptr<std::function<void(qsizetype)>> debole = prosegui;
        *prosegui = [popup, vistaViva, costruisci, debole, n = tutte.size()](qsizetype da) {
            const auto prosegui = debole.lock();
            if (!prosegui)
                return;
            // A view replaced meanwhile is hidden and on its way out.
            if (!popup || !vistaViva || vistaViva->isHidden())
                return;
            const qsizetype fin = costruisci(da);
            if (fin >= n)
                return;
            // The view is the timer's context object, so the call is dropped if the view is
            // deleted first.
            QTimer::singleShot(0, vistaViva, [prosegui, fin] {
                if (*prosegui)
                    (*prosegui)(fin);
            });
        };
        QTimer::singleShot(0, vista, [prosegui, costruite] {
            if (*prosegui)
                (*prosegui)(costruite);
        });
    }

    // When every file was discarded, _finito is true and the note is left out, since no proposal
    // will arrive.
    if (!_finito()) {
        QLabel *nota =
            testo(QStringLiteral(
                      "Puoi chiudere: le proposte arrivano lo stesso nella lista «da rivedere»."),
                  11, false, kGrigioCoda, vista);
        nota->setObjectName(QStringLiteral("nota_carica"));
        l->addWidget(nota);
    }

    auto *bottoni = new QWidget(vista);
    auto *bl = new QHBoxLayout(bottoni);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(10);
    QPointer<PopupCaricaConSibe> self(this);
    // Captures local variables by reference, so it must be used only within this call. An empty
    // azione leaves the box with neither pointer cursor nor click action, which is how RIVEDI is
    // made inert.
    const auto bottone = [&](const QString &etichetta, const QString &nome, QColor fondo,
                             std::function<void()> azione) {
        auto *b = new RiquadroPopup(fondo, Qt::black, 1.5, RiquadroPopup::kPillola, bottoni);
        b->setObjectName(nome);
        b->setFixedHeight(40);
        auto *h = new QHBoxLayout(b);
        h->setContentsMargins(8, 0, 8, 0);
        QLabel *t = testo(etichetta, 13, true, Qt::black, b, false);
        t->setAlignment(Qt::AlignCenter);
        h->addWidget(t);
        if (azione) {
            b->setCursor(Qt::PointingHandCursor);
            b->setAzione(std::move(azione));
        }
        bl->addWidget(b, 1);
        return b;
    };
    bottone(QStringLiteral("CHIUDI"), QStringLiteral("chiudi_carica"), Qt::white, [self] {
        if (self)
            chiudiPopup(self);
    });
    // One ready row is enough: RIVEDI works while other files are still being read.
    const bool rivedi = _pronti() > 0;
    bottone(QStringLiteral("RIVEDI"), QStringLiteral("rivedi_carica"),
            rivedi ? kVerdeRivedi : kGrigioInerte,
            rivedi ? std::function<void()>([self] {
                if (self)
                    chiudiPopup(self, true);
            })
                   : std::function<void()>());
    l->addWidget(bottoni);
    return vista;
}

// indice is the position among the accepted rows; one outside the list is ignored. An error is
// written only when given, so a plain state change leaves an earlier message in place.
void PopupCaricaConSibe::aggiornaRiga(int indice, StatoCaricamento stato,
                                      std::optional<QString> errore) {
    if (indice < 0 || indice >= _righe.size())
        return;
    _righe[indice].stato = stato;
    if (errore)
        _righe[indice].errore = std::move(errore);
    // The list keeps where the user scrolled it.
    int scorrimento = 0;
    // Read before ridisegna, which replaces the scroll area together with its position.
    if (auto *s = m_posto->findChild<QScrollArea *>())
        scorrimento = s->verticalScrollBar() ? s->verticalScrollBar()->value() : 0;
    ridisegna();
    if (auto *vista = m_posto->findChild<QWidget *>(QStringLiteral("vista_progresso"))) {
        if (auto *s = vista->findChild<QScrollArea *>())
            s->verticalScrollBar()->setValue(scorrimento);
    }
}

QCoro::Task<void> PopupCaricaConSibe::_accettaTrascinati(QList<desktop::DroppedItem> elementi) {
    QPointer<PopupCaricaConSibe> self(this);
    // The drop ends the hover, so the highlight is cleared even if the batch is then refused.
    _trascinando = false;
    // A batch already taken, or one still being examined, keeps the popup as it is.
    if (m_progressoMostrato || _inArrivo > 0 || elementi.isEmpty()) {
        if (!m_progressoMostrato)
            ridisegna();
        co_return;
    }
    // Set before the first suspension: the check above then refuses another drop that arrives
    // while this one is still being examined.
    _inArrivo = int(elementi.size());
    ridisegna();
    // The open proposals first: a twin of one does not count toward the 20.
    QCoro::Task<QHash<QString, QString>> note = _proposteNote();
    QHash<QString, QString> proposteNote = co_await std::move(note);
    // The popup may have been closed or deleted during the wait, so no member may be touched
    // before this check. The same holds after each later co_await.
    if (!mostrato(self))
        co_return;
    QCoro::Task<Trascinati> lettura = leggiTrascinati(
        std::move(elementi), GemelliNoti{m_archivio, proposteNote, m_scartaIdentici});
    const Trascinati letti = co_await std::move(lettura);
    if (!mostrato(self))
        co_return;
    avvisaNonLeggibili(this, letti.nonLeggibili);
    // Nothing usable came, so the popup goes back to the choice. If only names past the limit are
    // left, the flow goes on, so that they are listed as discarded.
    if (letti.file.isEmpty() && letti.oltreIlLimite.isEmpty()) {
        _inArrivo = 0;
        ridisegna();
        co_return;
    }
    // The proposals read above are handed over, which spares _prendi a second read.
    QCoro::Task<void> presa = _prendi(letti.file, letti.oltreIlLimite, std::move(proposteNote));
    co_await std::move(presa);
}

QCoro::Task<void> PopupCaricaConSibe::_scegli() {
    QPointer<PopupCaricaConSibe> self(this);
    QCoro::Task<QList<FileDaLeggere>> scelta = scegliFileArchivista(this);
    const QList<FileDaLeggere> file = co_await scelta;
    // A drop may have been taken while the file picker was open, so the two busy checks are made
    // after the wait. An empty list leaves the view as it is.
    if (!mostrato(self) || file.isEmpty() || self->m_progressoMostrato || self->_inArrivo > 0)
        co_return;
    self->_prendi(file);
}

QCoro::Task<QHash<QString, QString>> PopupCaricaConSibe::_proposteNote() {
    // Without a source function an empty list stands in, so the await ends without waiting on a
    // backend. The popup is the guard, so its destruction ends the wait too.
    PrimaLista prima(m_proposte ? m_proposte() : core::Stream<QList<PropostaDocumento>>::just({}),
                     this);
    const std::optional<QList<PropostaDocumento>> aperte = co_await std::move(prima);
    QHash<QString, QString> proposteNote;
    // Proposals without a hash are skipped, as they would all share the empty key. If two have the
    // same hash, the later file name replaces the earlier one. No member is used after the await,
    // so this loop can run even if the popup has gone.
    for (const PropostaDocumento &p : aperte.value_or(QList<PropostaDocumento>()))
        if (!p.hash.isEmpty())
            proposteNote.insert(p.hash, p.nomeFile);
    co_return proposteNote;
}

// note is present on the drop path and absent after the picker, where the proposals are read here.
// The count shown includes the unread names: 20 files and 3 past the limit show 23.
QCoro::Task<void> PopupCaricaConSibe::_prendi(QList<FileDaLeggere> file, QStringList oltreIlLimite,
                                              std::optional<QHash<QString, QString>> note) {
    QPointer<PopupCaricaConSibe> self(this);
    _inArrivo = int(file.size() + oltreIlLimite.size());
    ridisegna();

    QHash<QString, QString> proposteNote;
    if (note) {
        proposteNote = std::move(*note);
    } else {
        QCoro::Task<QHash<QString, QString>> lettura = _proposteNote();
        proposteNote = co_await std::move(lettura);
        if (!mostrato(self))
            co_return;
    }

    // Measured off the UI thread while the receiving text stays on.
    QCoro::Task<EsitoFiltro> misura =
        filtraConGuardie(file, m_archivio, std::move(proposteNote), m_scartaIdentici);
    EsitoFiltro esito = co_await misura;
    if (!mostrato(self))
        co_return;
    // Left unread past the batch's limit: listed as the guards list them.
    for (const QString &nome : std::as_const(oltreIlLimite)) {
        // Each name is added to both lists, so that files and outcomes stay in step.
        esito.file.append(FileDaLeggere{nome, QByteArray(), 0});
        esito.esiti.append(EsitoGuardia{nome, kScartoOltreIlLimite, std::nullopt});
    }
    // Cleared before the redraw below; otherwise a return to the choice view would still show the
    // receiving text and a disabled button.
    _inArrivo = 0;
    // The two accepted lists must have the same order: _avviaTutti uploads _files[i] and reports
    // its progress to _righe[i].
    const QList<FileDaLeggere> accettati = esito.accettati();
    const QList<EsitoGuardia> accettatiEsiti = esito.accettatiEsiti();
    const QList<EsitoGuardia> scartati = esito.scartati();
    // With neither accepted nor discarded files the rows stay untouched, and the redraw brings
    // back the choice view.
    if (!accettati.isEmpty() || !scartati.isEmpty()) {
        _files = accettati;
        _righe.clear();
        for (const EsitoGuardia &e : accettatiEsiti)
            _righe.append(_RigaCaricamento{e.nome, e.avviso, std::nullopt, StatoCaricamento::inCoda,
                                           std::nullopt});
        _scartate.clear();
        for (const EsitoGuardia &e : scartati)
            _scartate.append(_RigaCaricamento{e.nome, std::nullopt, e.scarto,
                                              StatoCaricamento::scartato, std::nullopt});
    }
    // The queued rows are drawn before the uploads start, because a started upload may report a
    // state at once.
    ridisegna();
    if (!accettati.isEmpty())
        _avviaTutti();
}

// No upload is awaited: each call runs to its first suspension and the loop moves on to the next
// file, so the uploads can overlap.
void PopupCaricaConSibe::_avviaTutti() {
    QPointer<PopupCaricaConSibe> self(this);
    for (int i = 0; i < _files.size(); ++i)
        _avvia(self, m_carica, m_aziende, _files[i], i);
}

// Static and with its arguments by value: the coroutine frame owns the file, the companies and the
// upload function, so the upload does not depend on the popup's members.
QCoro::Task<void> PopupCaricaConSibe::_avvia(QPointer<PopupCaricaConSibe> popup,
                                             CaricaPerSibe carica, QStringList aziende,
                                             FileDaLeggere file, int indice) {
    // The upload goes on after the popup closes; only its row updates stop.
    std::function<void(StatoCaricamento)> onStato = [popup, indice](StatoCaricamento stato) {
        if (mostrato(popup))
            popup->aggiornaRiga(indice, stato);
    };
    EsitoClassifica esito;
    try {
        QCoro::Task<EsitoClassifica> caricamento = carica(aziende, file.byte, file.nome, onStato);
        esito = co_await caricamento;
    } catch (const std::exception &e) {
        // The exception's text becomes the row's error message, the same path as an error returned
        // by the upload itself.
        esito.errore = QString::fromUtf8(e.what());
    } catch (const core::Cancelled &) {
        // Rethrown ahead of the catch-all, which would otherwise show a cancellation as an unknown
        // error.
        throw;
    } catch (...) {
        esito.errore = QStringLiteral("errore sconosciuto");
    }
    // Logged before the popup check, so a failure is still recorded when the popup has been
    // closed.
    if (esito.errore)
        qWarning().noquote() << "Carica con Sibe:" << file.nome << *esito.errore;
    if (!mostrato(popup))
        co_return;
    // The presence of an error decides the final state, and its text goes to the same row.
    popup->aggiornaRiga(indice, esito.errore ? StatoCaricamento::errore : StatoCaricamento::pronto,
                        esito.errore);
}

} // namespace orv
