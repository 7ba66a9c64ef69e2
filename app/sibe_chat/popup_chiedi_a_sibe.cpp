/*
 * Runs a short question and answer dialog about one item. The constructor builds the fixed widgets
 * once; after that the state lives in the message list and the busy flag, and a full redraw
 * derives what is shown from them. Chips, the Enter key and the send button all lead to one
 * sending coroutine, which adds the question, redraws, awaits the answer, adds it and redraws
 * again. State must therefore be changed before each redraw, and the scroll to the bottom comes
 * after it.
 */
#include "sibe_chat/popup_chiedi_a_sibe.h"

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/flow_layout.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/widgets/bolla_sibe.h"
#include "platform/core/cancelled.h"
#include "platform/core/clock.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace orv {

namespace {

const QString kIntro = QStringLiteral(
    "Sibe legge il documento, la scheda, le regole dell'archivio e il fascicolo della persona. "
    "Non modifica niente: se qualcosa è da cambiare, lo fai tu con le tendine o con MODIFICA.");

// A suggested question: a small rounded chip.
class ChipSuggerita : public RiquadroNav {
public:
    ChipSuggerita(const QString &testo, std::function<void()> azione, QWidget *parent)
        : RiquadroNav(parent)
        , m_azione(std::move(azione)) {
        const auto tema = TesselFlowTheme::of(parent);
        riempimento = tema->tealLightV2();
        bordo = tema->tealPrimaryV2();
        spessoreBordo = 1;
        raggi = CornerRadii::all(14);
        setCursor(Qt::PointingHandCursor);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(10, 5, 10, 5);
        l->addWidget(testoConStile(testo, tema->bodySmall(), this));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // A release outside the chip does nothing, so a press can be called off by dragging away.
        // Sending hides the chips without deleting them, which leaves this one valid for the base
        // handler below.
        if (rect().contains(event->position().toPoint()) && m_azione)
            m_azione();
        RiquadroNav::mouseReleaseEvent(event);
    }
    // Accepting the press makes this chip the receiver of the matching release; a plain QWidget
    // ignores presses, and they would pass to the parent.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::function<void()> m_azione;
};

// The conversation box: as tall as its content, scrolling when the frame
// has no more room.
class ScatolaConversazione : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        QSize s = QScrollArea::sizeHint();
        if (QWidget *w = widget()) {
            // Wrapped text grows taller as it gets narrower, so the height is asked for at the
            // real viewport width. Before there is a width, or for content whose height does not
            // depend on it, the plain hint is used. Content of 200 with no frame gives 200.
            const int contenuto = w->hasHeightForWidth() && viewport()->width() > 0
                                      ? w->heightForWidth(viewport()->width())
                                      : w->sizeHint().height();
            s.setHeight(contenuto + 2 * frameWidth());
        }
        return s;
    }
    // A small fixed minimum lets the layout squeeze the area below its content's height, which is
    // when scrolling starts.
    QSize minimumSizeHint() const override { return {40, 40}; }
};

} // namespace

// The full text is kept apart from the displayed one, which gets shortened. Plain text format
// keeps markup in a title from being interpreted, and the Ignored policy lets the layout set the
// width whatever the length of the text.
EtichettaTroncata::EtichettaTroncata(const QString &testo, QWidget *parent)
    : QLabel(parent)
    , m_testo(testo) {
    setTextFormat(Qt::PlainText);
    setText(testo);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize EtichettaTroncata::minimumSizeHint() const {
    return {10, QLabel::minimumSizeHint().height()};
}

void EtichettaTroncata::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    // Shortens from the full text and not from the text on display, so a label that widens again
    // gets its lost words back.
    setText(fontMetrics().elidedText(m_testo, Qt::ElideRight, event->size().width()));
}

const QStringList &PopupChiediASibe::domandeSuggerite() {
    static const QStringList domande = {
        QStringLiteral("Perché l'hai messo qui?"),
        QStringLiteral("Cosa copre per questa persona?"),
        QStringLiteral("Cosa le manca?"),
        QStringLiteral("Questa data da dove viene?"),
        QStringLiteral("Quanto vale questo attestato per legge?"),
    };
    return domande;
}

int PopupChiediASibe::larghezzaPer(int larghezzaVista) {
    return larghezzaVista >= kVistaAmpia ? kLarghezzaAmpia : kLarghezzaStretta;
}

// Each argument is moved into a member except the view width, which is used just once to pick the
// frame's width; a later change of the window does not alter that choice.
PopupChiediASibe::PopupChiediASibe(ContestoSibe contesto, QString etichetta, Invia invia,
                                   GeneraSessionId generaSessionId, int larghezzaVista,
                                   QWidget *parent)
    : QWidget(parent)
    , m_contesto(std::move(contesto))
    , m_etichetta(std::move(etichetta))
    , m_invia(std::move(invia))
    , m_generaSessionId(std::move(generaSessionId)) {
    setObjectName(QStringLiteral("popup_chiedi_a_sibe"));
    const auto tema = TesselFlowTheme::of(this);

    auto *titolo = new QWidget();
    auto *riga = new QHBoxLayout(titolo);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->setSpacing(8);
    riga->addWidget(BollaSibe::avatar(titolo));
    auto *testoTitolo =
        new EtichettaTroncata(QStringLiteral("Chiedi a Sibe · ") + m_etichetta, titolo);
    testoTitolo->setObjectName(QStringLiteral("sibe_doc_titolo"));
    testoTitolo->setFont(tema->titleMedium().override({.fontWeight = 700}).toFont());
    riga->addWidget(testoTitolo, 1);

    m_suggerite = new QWidget();
    auto *flusso = new FlowLayout(m_suggerite, 6, 6);
    flusso->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < domandeSuggerite().size(); ++i) {
        const QString domanda = domandeSuggerite().at(i);
        auto *chip = new ChipSuggerita(
            domanda,
            [self = QPointer<PopupChiediASibe>(this), domanda] {
                if (self)
                    static_cast<void>(self->_invia(domanda));
            },
            m_suggerite);
        chip->setObjectName(QStringLiteral("suggerita_") + QString::number(i));
        flusso->addWidget(chip);
    }

    auto *box = new RiquadroNav();
    box->setObjectName(QStringLiteral("sibe_doc_conversazione"));
    box->riempimento = tema->grayBgV2();
    box->raggi = CornerRadii::all(12);
    box->setMinimumHeight(120);
    // The conversation takes whatever room the dialog has: the dialog's size
    // does not follow what it shows.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    m_scatola = new ScatolaConversazione(box);
    // The content follows the viewport's width, which is what makes the rows wrap instead of
    // running off the side, where there is no scroll bar.
    m_scatola->setWidgetResizable(true);
    m_scatola->setFrameShape(QFrame::NoFrame);
    m_scatola->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scatola->viewport()->setAutoFillBackground(false);
    auto *contenuto = new QWidget(m_scatola);
    contenuto->setObjectName(QStringLiteral("sibe_doc_contenuto"));
    // The selector names this one widget, so the transparent background does not spread to the
    // rows inside it.
    contenuto->setStyleSheet(QStringLiteral("#sibe_doc_contenuto { background: transparent; }"));
    m_righe = new QVBoxLayout(contenuto);
    m_righe->setContentsMargins(8, 8, 8, 8);
    m_righe->setSpacing(8);
    m_scatola->setWidget(contenuto);
    boxLayout->addWidget(m_scatola);

    auto *coda = new QWidget();
    auto *codaLayout = new QVBoxLayout(coda);
    codaLayout->setContentsMargins(0, 0, 0, 0);
    // The limit notice and the input row share this block, and the redraw shows one or the other.
    QLabel *tetto = testoConStile(QStringLiteral("Hai fatto 8 domande su questo documento: per "
                                                 "continuare riapri «Chiedi a Sibe»."),
                                  tema->bodyMedium().override({.color = tema->redErrorV2()}), coda);
    tetto->setObjectName(QStringLiteral("sibe_doc_tetto"));
    tetto->setWordWrap(true);
    m_tetto = tetto;
    codaLayout->addWidget(tetto);
    m_rigaInput = new QWidget(coda);
    auto *input = new QHBoxLayout(m_rigaInput);
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(8);
    m_campo = new QLineEdit(m_rigaInput);
    m_campo->setObjectName(QStringLiteral("sibe_doc_campo"));
    m_campo->setMinimumHeight(44);
    m_campo->setFont(tema->bodyMedium().toFont());
    m_campo->setStyleSheet(QStringLiteral("QLineEdit { background: #FBE38B; border: 1.5px solid "
                                          "black; border-radius: 22px; padding: 0 14px; }"));
    connect(m_campo, &QLineEdit::returnPressed, this, [this] { static_cast<void>(_invia()); });
    input->addWidget(m_campo, 1);
    // Created with empty settings: its icon, size and colour come from the redraw, because the
    // colour changes while an answer is awaited.
    m_bottoneInvia = new TesselFlowIconButton(
        {},
        [self = QPointer<PopupChiediASibe>(this)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            QCoro::Task<void> invio = self->_invia();
            co_await std::move(invio);
        },
        m_rigaInput);
    m_bottoneInvia->setObjectName(QStringLiteral("sibe_doc_invia"));
    input->addWidget(m_bottoneInvia);
    codaLayout->addWidget(m_rigaInput);

    QLabel *nota = testoConStile(QStringLiteral("Il documento entra nel prompt (in cache): poche "
                                                "domande mirate. Il costo va in Abbonamenti → "
                                                "Consumo Sibe."),
                                 tema->labelSmall(), nullptr);
    nota->setObjectName(QStringLiteral("sibe_doc_nota"));
    nota->setWordWrap(true);

    // The frame stacks the parts in the order given here: title, suggestions, conversation, notice
    // or input, cost note.
    auto *cornice = new CornicePopup({titolo, m_suggerite, box, coda, nota},
                                     larghezzaPer(larghezzaVista), true, this);
    m_cornice = cornice;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cornice);
    // Must stay after the creation of the widgets above, since the redraw uses the conversation
    // area, the notice, the field and the button without checking them for null.
    ridisegna();
}

PopupChiediASibe::~PopupChiediASibe() = default;

QSize PopupChiediASibe::sizeHint() const {
    // As tall as the frame may be (the window permitting) from the opening
    // on: the suggestions going and the answers coming would otherwise
    // resize it, and the host, which centres it, would move it each time.
    QSize s = QWidget::sizeHint();
    int altezza = m_cornice->maximumHeight();
    // Without a parent, or with one that has no height yet, the frame's maximum stands alone.
    // Otherwise the popup leaves the window margin free both above and below.
    if (const QWidget *host = parentWidget(); host && host->height() > 0)
        altezza = std::min(altezza, host->height() - 2 * qRound(kPopupMargineFinestra));
    // In a very low window the subtraction could go under what the layout needs, even below zero,
    // so the minimum height wins.
    s.setHeight(std::max(altezza, minimumSizeHint().height()));
    return s;
}

// Counts the user's messages; answers and error rows do not use up the limit. Two questions, one
// answered and one ending in an error row, make four messages but a count of 2. A question is
// added before it is sent, so a failed one counts too.
int PopupChiediASibe::domande() const {
    int n = 0;
    for (const Messaggio &m : m_messaggi)
        n += m.utente ? 1 : 0;
    return n;
}

// Rebuilds the conversation rows from scratch and brings the other widgets in line with the state.
// It can be called at any moment on a live popup, because it reads the state and changes none of
// it.
void PopupChiediASibe::ridisegna() {
    const auto tema = TesselFlowTheme::of(this);
    m_suggerite->setVisible(m_messaggi.isEmpty());

    // The layout gives up ownership of each item it returns, hence the delete. The widgets are
    // hidden at once because deleteLater acts only when control is back in the event loop, and old
    // rows would meanwhile show beside the new ones. The closing stretch has no widget, so just
    // its item goes.
    while (QLayoutItem *item = m_righe->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *contenuto = m_scatola->widget();
    if (m_messaggi.isEmpty()) {
        QLabel *intro = testoConStile(
            kIntro, tema->bodySmall().override({.color = tema->grayTextLightV2()}), contenuto);
        intro->setObjectName(QStringLiteral("sibe_doc_intro"));
        intro->setWordWrap(true);
        m_righe->addWidget(intro);
    }
    const QString ora = localValues(core::clock().now()).toString(QStringLiteral("HH:mm"));
    for (const Messaggio &m : std::as_const(m_messaggi)) {
        if (m.errore) {
            QLabel *errore = testoConStile(
                m.testo, tema->bodySmall().override({.color = tema->redErrorV2()}), contenuto);
            errore->setObjectName(QStringLiteral("sibe_doc_errore"));
            errore->setWordWrap(true);
            m_righe->addWidget(errore);
        } else {
            m_righe->addWidget(new BollaSibe(m.testo, ora, m.utente, contenuto));
        }
    }
    // The waiting row is not a message: it comes from the busy flag and vanishes at the first
    // redraw after the flag is cleared.
    if (m_occupato) {
        auto *attesa = new QWidget(contenuto);
        attesa->setObjectName(QStringLiteral("sibe_doc_attesa"));
        auto *riga = new QHBoxLayout(attesa);
        riga->setContentsMargins(0, 0, 0, 0);
        riga->setSpacing(8);
        riga->addWidget(new AttesaStandard(attesa, 16, tema->tealPrimaryV2(), 2));
        riga->addWidget(testoConStile(QStringLiteral("Sibe sta leggendo il documento…"),
                                      tema->bodySmall(), attesa));
        riga->addStretch();
        m_righe->addWidget(attesa);
    }
    // The stretch takes the spare height, which keeps a short conversation at the top of the box.
    m_righe->addStretch();
    // Shown now, so that the box's height counts them at once.
    for (int i = 0; i < m_righe->count(); ++i) {
        if (QWidget *w = m_righe->itemAt(i)->widget())
            w->setVisible(true);
    }
    // The area's size hint depends on its content, so the enclosing layout has to be told that it
    // is out of date.
    m_scatola->updateGeometry();

    const bool finite = esaurite();
    m_tetto->setVisible(finite);
    m_rigaInput->setVisible(!finite);
    // The placeholder shows the questions used so far, such as "chiedi a Sibe… (3/8)" after the
    // third.
    m_campo->setPlaceholderText(QStringLiteral("chiedi a Sibe… (") + QString::number(domande()) +
                                QLatin1Char('/') + QString::number(kMassimoDomande) +
                                QLatin1Char(')'));
    // Read-only instead of disabled, because a disabled field would lose the keyboard focus at
    // every question.
    m_campo->setReadOnly(m_occupato);
    TesselFlowIconButton::Settings invia;
    invia.icon = FFIcon{QStringLiteral("send"), 20, tema->primaryText()};
    invia.buttonSize = 44;
    invia.borderRadius = 22;
    invia.fillColor = m_occupato ? tema->grayBottoni() : tema->yellowActionV2();
    m_bottoneInvia->setSettings(invia);
    m_bottoneInvia->setEnabled(!m_occupato);
}

// The scroll waits for a later turn of the event loop: right after a redraw the bar's maximum
// still belongs to the old rows. The popup may be closed in between, hence the guarded pointer.
void PopupChiediASibe::aFondo() {
    QPointer<PopupChiediASibe> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            QScrollBar *barra = self->m_scatola->verticalScrollBar();
            barra->setValue(barra->maximum());
        },
        Qt::QueuedConnection);
}

// Sends the given text, or the field's content when there is none. The chips pass their own
// question; Enter and the button pass nothing.
QCoro::Task<void> PopupChiediASibe::_invia(std::optional<QString> testo) {
    const QString domanda = (testo ? *testo : m_campo->text()).trimmed();
    // Blank text, a pending answer or a used-up limit end the call before any state changes.
    // Keeping one question in flight at a time also keeps each answer directly below its question.
    if (domanda.isEmpty() || m_occupato || domande() >= kMassimoDomande)
        co_return;
    QPointer<PopupChiediASibe> self(this);
    // The session id is made at the first question and reused for the later ones, so they all go
    // out under the same id.
    if (!m_sessionId)
        m_sessionId = m_generaSessionId ? m_generaSessionId() : sibeGeneraSessionId();
    m_messaggi.append(Messaggio{domanda, true, false});
    m_campo->clear();
    // The flag has to be set before the redraw, which uses it to add the waiting row and lock the
    // input, and before the await, during which other events can call this method again.
    m_occupato = true;
    ridisegna();
    aFondo();

    try {
        if (m_invia) {
            QCoro::Task<EsitoSibe> lavoro = m_invia(domanda, *m_sessionId, m_contesto);
            const EsitoSibe esito = co_await std::move(lavoro);
            // The popup may have been destroyed during the await, so members are touched only
            // after this check. A failure reported in the result becomes an error row, drawn in
            // red.
            if (self)
                m_messaggi.append(Messaggio{esito.testo(), false, esito.errore()});
        }
    } catch (const std::exception &e) {
        // A thrown error is only logged: the conversation gets no row for it, and control goes on
        // to the unlocking below, so the user can ask again while the limit allows.
        qWarning("PopupChiediASibe: %s", e.what());
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        qWarning("PopupChiediASibe: errore sconosciuto");
    }
    // Checked again because the catch branches that log also arrive here, without having looked at
    // whether the popup still exists.
    if (!self)
        co_return;
    // Cleared before the redraw, or the waiting row would be drawn again and the field would stay
    // locked.
    m_occupato = false;
    ridisegna();
    aFondo();
}

} // namespace orv
