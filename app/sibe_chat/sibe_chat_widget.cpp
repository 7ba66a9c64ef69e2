/*
 * Builds the chat page and keeps its widgets in step with one SibeChatModel. The constructor makes
 * the column, the chat pane, the drawer and the single conversation list in that order, since
 * disponi() and aggiorna() use them all. Every action (new conversation, opening a saved one,
 * sending) writes the model first and then calls aggiorna(), which copies it into the widgets.
 * Resizing goes through disponi(), which moves the conversation list between column and drawer.
 * Sending is a coroutine that can outlive the page, so it checks that the page is still there
 * after its wait.
 */
#include "sibe_chat/sibe_chat_widget.h"

#include "auth/base_auth_user_provider.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/invia_messaggio_sibe.h"
#include "custom_code/widgets/sibe_chat_list.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/side_drawer.h"
#include "sibe_chat/sessioni_sibe.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orv {

namespace {

// The column of saved conversations: white with a grey line on its right.
class ColonnaSessioni : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        const auto tema = TesselFlowTheme::of(this);
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // With the fixed width of 280 the line is drawn at x = 279, the one pixel that the
        // column's right layout margin keeps free of the list.
        p.fillRect(QRect(width() - 1, 0, 1, height()), tema->grayBorderV2());
    }
};

// The object name is how the page's elements are looked up, so each caller passes its own. A 24
// icon sits in a 40 button.
TesselFlowIconButton *bottoneIcona(const QString &icona, QColor colore, const QString &nome,
                                   AsyncAction azione, QWidget *parent) {
    TesselFlowIconButton::Settings s;
    s.icon = FFIcon{icona, 24, colore};
    s.buttonSize = 40;
    auto *b = new TesselFlowIconButton(s, std::move(azione), parent);
    b->setObjectName(nome);
    return b;
}

} // namespace

SibeChatWidget::SibeChatWidget(QWidget *parent)
    : QWidget(parent) {
    m_model = createModel<SibeChatModel>(this);
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);

    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->setSpacing(0);
    m_colonna = _colonnaSessioni();
    riga->addWidget(m_colonna);
    riga->addWidget(_chat(), 1);

    m_drawer = new ui::SideDrawer(this, kLarghezzaColonna);
    // The list starts under the column, whatever the width; disponi() then puts it in its real
    // place. Both callbacks hold the page through a QPointer, so one that comes after the page is
    // destroyed does nothing.
    m_sessioni = new SessioniSibe(
        currentUserUid(), m_model->sessioneAperta,
        [self = QPointer<SibeChatWidget>(this)](const QString &id) {
            if (!self)
                return;
            self->_apriSessione(id);
            // In the wide layout the drawer is not open and this call has no effect, so the same
            // callback serves both layouts.
            self->_chiudiDrawer();
        },
        [self = QPointer<SibeChatWidget>(this)] {
            if (!self)
                return;
            self->_nuovaSessione();
            self->_chiudiDrawer();
        },
        m_colonna);
    disponi(width() >= kLarghezzaAmpia);
    aggiorna();

    // The conversation starts after the first frame.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Until this runs the open conversation has an empty id. The page is the context of
            // the queued call, so Qt drops it if the page is destroyed first.
            m_model->sessioneAperta = sibeGeneraSessionId();
            aggiorna();
        },
        Qt::QueuedConnection);
}

SibeChatWidget::~SibeChatWidget() = default;

QWidget *SibeChatWidget::_colonnaSessioni() {
    auto *colonna = new ColonnaSessioni(this);
    colonna->setObjectName(QStringLiteral("sibe_colonna_sessioni"));
    colonna->setFixedWidth(kLarghezzaColonna);
    auto *layout = new QVBoxLayout(colonna);
    layout->setContentsMargins(0, 0, 1, 0);
    return colonna;
}

QWidget *SibeChatWidget::_chat() {
    const auto tema = TesselFlowTheme::of(this);
    auto *chat = new QWidget(this);
    chat->setObjectName(QStringLiteral("sibe_chat"));
    auto *col = new QVBoxLayout(chat);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *testa = new RiquadroNav(chat);
    testa->setObjectName(QStringLiteral("sibe_testata"));
    testa->riempimento = tema->tealPrimaryV2();
    testa->raggi = CornerRadii{0, 0, 16, 16};
    auto *riga = new QHBoxLayout(testa);
    riga->setContentsMargins(8, 10, 8, 10);
    const QColor bianco(Qt::white);
    riga->addWidget(bottoneIcona(
        QStringLiteral("arrow_back"), bianco, QStringLiteral("sibe_indietro"),
        [self = QPointer<SibeChatWidget>(this)]() -> QCoro::Task<void> {
            // Goes back one page, or to "/" when this is the only page on the stack.
            if (self)
                safePop(self);
            co_return;
        },
        testa));
    QLabel *titolo =
        testoConStile(QStringLiteral("Sibe"),
                      tema->headlineSmall().override({.color = bianco, .fontWeight = 700}), testa);
    titolo->setAlignment(Qt::AlignCenter);
    riga->addWidget(titolo, 1);
    m_cronologia = bottoneIcona(
        QStringLiteral("history"), bianco, QStringLiteral("sibe_cronologia"),
        [self = QPointer<SibeChatWidget>(this)]() -> QCoro::Task<void> {
            if (self)
                self->m_drawer->open();
            co_return;
        },
        testa);
    m_cronologia->setToolTip(QStringLiteral("Conversazioni"));
    riga->addWidget(m_cronologia);
    auto *nuova = bottoneIcona(
        QStringLiteral("add_comment"), bianco, QStringLiteral("sibe_nuova"),
        [self = QPointer<SibeChatWidget>(this)]() -> QCoro::Task<void> {
            if (self)
                self->_nuovaSessione();
            co_return;
        },
        testa);
    nuova->setToolTip(QStringLiteral("Nuova conversazione"));
    riga->addWidget(nuova);
    col->addWidget(testa);

    // The list has the only stretch in this column, so it takes the height that the header, the
    // error box and the input bar leave.
    m_lista = new SibeChatList(chat);
    col->addWidget(m_lista, 1);

    m_boxErrore = new RiquadroNav(chat);
    m_boxErrore->setObjectName(QStringLiteral("sibe_errore"));
    m_boxErrore->riempimento = QColor(0xFF, 0xEB, 0xEE);
    m_boxErrore->bordo = tema->redErrorV2();
    m_boxErrore->spessoreBordo = 1;
    m_boxErrore->raggi = CornerRadii::all(8);
    auto *errore = new QHBoxLayout(m_boxErrore);
    errore->setContentsMargins(10, 8, 10, 8);
    errore->setSpacing(8);
    errore->addWidget(
        iconaWidget(FFIcon{QStringLiteral("error_outline"), 20, tema->redErrorV2()}, m_boxErrore),
        0, Qt::AlignTop);
    m_testoErrore = testoConStile(
        QString(), tema->bodyMedium().override({.color = tema->redErrorV2()}), m_boxErrore);
    m_testoErrore->setObjectName(QStringLiteral("sibe_errore_testo"));
    m_testoErrore->setWordWrap(true);
    errore->addWidget(m_testoErrore, 1);
    auto *margineErrore = new QHBoxLayout();
    margineErrore->setContentsMargins(12, 6, 12, 6);
    margineErrore->addWidget(m_boxErrore);
    col->addLayout(margineErrore);

    auto *barra = new RiquadroNav(chat);
    barra->setObjectName(QStringLiteral("sibe_barra"));
    barra->riempimento = tema->tealPrimaryV2();
    auto *invio = new QHBoxLayout(barra);
    invio->setContentsMargins(12, 10, 12, 10);
    invio->setSpacing(10);
    m_campo = new QLineEdit(barra);
    m_campo->setObjectName(QStringLiteral("sibe_campo"));
    m_campo->setPlaceholderText(QStringLiteral("Scrivi un messaggio..."));
    // Only the send button sends.
    ui::setEnterPressesNothing(m_campo);
    m_campo->setMinimumHeight(44);
    m_campo->setFont(tema->bodyMedium().toFont());
    m_campo->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid %1; "
                                          "border-radius: 12px; padding: 0 12px; }")
                               .arg(tema->grayBottoni().name()));
    invio->addWidget(m_campo, 1);
    TesselFlowIconButton::Settings manda;
    manda.icon = FFIcon{QStringLiteral("send"), 22, tema->primaryText()};
    manda.buttonSize = 44;
    manda.fillColor = tema->yellowActionV2();
    manda.borderRadius = 8;
    m_invia = new TesselFlowIconButton(
        manda,
        [self = QPointer<SibeChatWidget>(this)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            // The button's action ends only when the send does. Nothing of the page is used after
            // the wait, as the page may be gone by then.
            QCoro::Task<void> invio = self->invia();
            co_await std::move(invio);
        },
        barra);
    m_invia->setObjectName(QStringLiteral("sibe_invia"));
    invio->addWidget(m_invia);
    col->addWidget(barra);
    return chat;
}

void SibeChatWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    disponi(event->size().width() >= kLarghezzaAmpia);
}

// Chooses the layout: 900 is already wide, 899 is not. Resizing within one layout returns at once.
// The first call must always run, though: m_ampio starts false, so without m_disposto a narrow
// start would look already done and the list would never reach the drawer.
void SibeChatWidget::disponi(bool ampio) {
    if (m_disposto && ampio == m_ampio)
        return;
    m_disposto = true;
    m_ampio = ampio;
    // One list of conversations: beside the chat, or in the drawer.
    if (ampio) {
        // The drawer lets go of the list before the column takes it, so the two never hold it
        // together.
        m_drawer->close();
        m_drawer->setContent(nullptr);
        m_sessioni->setParent(m_colonna);
        m_colonna->layout()->addWidget(m_sessioni);
        // Qt hides a widget when its parent changes, so the list has to be shown again.
        m_sessioni->show();
    } else {
        // On a narrow first call the layout does not hold the list yet, and removing it does
        // nothing.
        m_colonna->layout()->removeWidget(m_sessioni);
        m_drawer->setContent(m_sessioni);
    }
    m_colonna->setVisible(ampio);
    m_cronologia->setVisible(!ampio);
}

// Copies the whole model into the widgets without changing it, so repeating it is harmless. A
// model change that is not followed by this call stays unseen.
void SibeChatWidget::aggiorna() {
    m_lista->imposta(m_model->sessioneAperta, m_model->occupato, m_model->messaggioInVolo);
    m_sessioni->impostaSessioneCorrente(m_model->sessioneAperta);
    m_boxErrore->setVisible(m_model->erroreInvio.has_value());
    m_testoErrore->setText(m_model->erroreInvio.value_or(QString()));
    m_invia->setEnabled(!m_model->occupato);
}

// Sends the field's text to the open conversation, one send at a time. The text goes out as typed:
// " ciao " keeps its spaces, while a text of spaces alone is refused.
QCoro::Task<void> SibeChatWidget::invia() {
    const QString testo = m_campo->text();
    if (testo.trimmed().isEmpty() || m_model->occupato)
        co_return;
    QPointer<SibeChatWidget> self(this);
    // All of this happens before the first wait, so a second call made meanwhile finds occupato
    // set and returns.
    m_model->messaggioInVolo = testo;
    m_campo->clear();
    m_model->occupato = true;
    m_model->erroreInvio.reset();
    aggiorna();

    // Copied because the user can open another conversation during the wait; this message stays
    // with the one it was written in.
    const QString sessione = m_model->sessioneAperta;
    QCoro::Task<EsitoSibe> lavoro = inviaMessaggioSibe(testo, sessione);
    const EsitoSibe esito = co_await std::move(lavoro);
    // This check must come before any use of the members, the model included.
    if (!self)
        co_return;
    // Success and failure both end the busy state and drop the temporary bubble; only a failure
    // also shows its text and puts the message back in the field.
    m_model->occupato = false;
    m_model->messaggioInVolo.reset();
    if (esito.errore()) {
        m_model->erroreInvio = esito.testo();
        m_campo->setText(testo);
    }
    aggiorna();
}

// Leaves occupato alone: with a send still on its way, the send button stays disabled in the new
// conversation too.
void SibeChatWidget::_nuovaSessione() {
    m_model->sessioneAperta = sibeGeneraSessionId();
    m_model->erroreInvio.reset();
    aggiorna();
}

void SibeChatWidget::_apriSessione(const QString &id) {
    // Choosing the conversation already open changes nothing, so an error shown for it stays.
    if (id == m_model->sessioneAperta)
        return;
    m_model->sessioneAperta = id;
    m_model->erroreInvio.reset();
    aggiorna();
}

void SibeChatWidget::_chiudiDrawer() {
    if (m_drawer->isOpen())
        m_drawer->close();
}

} // namespace orv
