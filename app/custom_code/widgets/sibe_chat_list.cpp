/*
 * Shows the messages of one chat session and keeps them current. The owner passes its state
 * through imposta, which subscribes to the session's messages when the session is new and then
 * redraws. Each later snapshot or stream error is stored and leads to the same redraw, which
 * rebuilds the rows from the stored fields alone. A message just sent is shown ahead of its stored
 * copy and drops out once that copy is among the latest ones.
 */
#include "custom_code/widgets/sibe_chat_list.h"

#include "backend/backend.h"
#include "backend/schema/util/firestore_util.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/widgets/bolla_sibe.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orv {

namespace {

// How many of the latest entries, from either speaker, are searched for the stored copy of a
// message just sent.
constexpr int kUltimiMessaggi = 4;

// The typing row: the avatar and "Sibe sta scrivendo...".
QWidget *rigaDigitazione(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *riga = new QWidget(parent);
    riga->setObjectName(QStringLiteral("sibe_digitazione"));
    auto *layout = new QHBoxLayout(riga);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(BollaSibe::avatar(riga));
    layout->addWidget(
        testoConStile(QStringLiteral("Sibe sta scrivendo..."),
                      tema->bodyMedium().override(
                          {.color = tema->grayTextLightV2(), .fontSize = 13, .italic = true}),
                      riga));
    layout->addStretch();
    return riga;
}

} // namespace

// Turns a stored message into a list entry and tolerates missing fields: without a text the bubble
// is empty, and without a usable time ora keeps its default.
VoceSibe VoceSibe::daDocumento(const db::DocumentSnapshot &documento) {
    const QVariantMap dati = mapFromFirestore(documento.data());
    VoceSibe voce;
    voce.testo = dati.value(QStringLiteral("testo")).toString();
    const QVariant quando = dati.value(QStringLiteral("timestamp"));
    // The type is checked first because toDateTime would also convert other kinds of value, such
    // as a date written as text.
    if (quando.metaType() == QMetaType::fromType<QDateTime>() && quando.toDateTime().isValid())
        voce.ora = localValues(quando.toDateTime()).toString(QStringLiteral("HH:mm"));
    const QVariant ruolo = dati.value(QStringLiteral("ruolo"));
    // A missing or null role counts as the assistant. The comparison below sends every role other
    // than "user" to that side too.
    const QString chi =
        ruolo.isValid() && !ruolo.isNull() ? ruolo.toString() : QStringLiteral("assistant");
    voce.utente = chi == QLatin1String("user");
    return voce;
}

QStringList testiRecentiUtente(const QList<VoceSibe> &voci) {
    QStringList recenti;
    // Walks back from the newest entry. With six entries it looks at indexes 5 to 2, and if 2 and
    // 4 are the user's it returns the texts of 4 and 2. The index is signed, so an empty or short
    // list ends the loop at once or at zero.
    for (qsizetype i = voci.size() - 1; i >= 0 && i >= voci.size() - kUltimiMessaggi; --i) {
        if (voci.at(i).utente)
            recenti << voci.at(i).testo;
    }
    return recenti;
}

// Decides whether the message just sent still needs a bubble of its own. Both sides are trimmed,
// so " ciao " is recognised in a stored "ciao" and is not shown twice; a blank message is not
// shown at all.
bool mostraMessaggioInVolo(const QStringList &testiRecenti,
                           const std::optional<QString> &messaggioInVolo) {
    if (!messaggioInVolo || messaggioInVolo->trimmed().isEmpty())
        return false;
    const QString inVolo = messaggioInVolo->trimmed();
    for (const QString &testo : testiRecenti) {
        if (testo.trimmed() == inVolo)
            return false;
    }
    return true;
}

SibeChatList::SibeChatList(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sibe_chat_list"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("sibe_messaggi"));
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contenuto = new QWidget(m_area);
    m_contenuto->setObjectName(QStringLiteral("sibe_messaggi_contenuto"));
    // The rule names this one widget, so the transparent background is not handed down to the
    // bubbles inside it.
    m_contenuto->setStyleSheet(
        QStringLiteral("#sibe_messaggi_contenuto { background: transparent; }"));
    m_area->viewport()->setAutoFillBackground(false);
    m_righe = new QVBoxLayout(m_contenuto);
    m_righe->setContentsMargins(12, 12, 12, 12);
    m_righe->setSpacing(10);
    m_area->setWidget(m_contenuto);
    layout->addWidget(m_area);
    ridisegna();
}

SibeChatList::~SibeChatList() = default;

// The fields are set before subscribing, so that a redraw started by the subscription would
// already see the new session. The redraw at the end is needed as well, since with an unchanged
// session only the typing state or the message on its way may differ.
void SibeChatList::imposta(const QString &sessionId, bool staScrivendo,
                           const std::optional<QString> &messaggioInVolo) {
    m_sessionId = sessionId;
    m_staScrivendo = staScrivendo;
    m_inVolo = messaggioInVolo;
    sottoscrivi(sessionId);
    ridisegna();
}

void SibeChatList::sottoscrivi(const QString &sessionId) {
    // The same session keeps its running subscription. An empty id leaves it in place too, and
    // ridisegna then shows nothing; going back to that session shows the stored messages without a
    // new query.
    if (sessionId.isEmpty() || sessionId == m_sottoscritta)
        return;
    m_sottoscritta = sessionId;
    m_apertaQuery = true;
    // Messages and error belong to the previous session and must go before the redraw, or they
    // would appear under the new one until its first snapshot.
    m_documenti.clear();
    m_erroreQuery.reset();
    const db::CollectionReference messaggi(QStringLiteral("chatSibe/") + sessionId +
                                           QStringLiteral("/messaggi"));
    const RecordBuilder<VoceSibe> leggi = [](const db::DocumentSnapshot &d) {
        return core::Result<VoceSibe>(VoceSibe::daDocumento(d));
    };
    // The order matters elsewhere: testiRecentiUtente reads from the end of the list, and the view
    // scrolls to the bottom for the newest message.
    const QueryBuilder ordina = [](db::Query q) {
        return q.orderBy(db::FieldPath(QStringLiteral("timestamp")));
    };
    m_sub = queryCollection<VoceSibe>(messaggi, leggi, ordina)
                .subscribe(
                    [this](const QList<VoceSibe> &voci) {
                        // A snapshot brings the whole list, so it replaces the stored one and is
                        // not added to it.
                        m_documenti = voci;
                        ridisegna();
                    },
                    [this](const core::StreamError &e) {
                        // The error stays until another session is subscribed, and while it is set
                        // the redraw shows it in place of the messages.
                        m_erroreQuery = e.message.isEmpty() ? e.code : e.message;
                        ridisegna();
                    });
}

void SibeChatList::ridisegna() {
    // Taking an item out of the layout does not delete its widget. The widget is hidden at once
    // because deleteLater acts only when control is back in the event loop, and the old row would
    // otherwise stay visible beneath the new ones. Stretches have no widget and are just deleted.
    while (QLayoutItem *item = m_righe->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_mostrate.clear();
    m_digitazione = false;
    m_errore.clear();
    if (m_sessionId.isEmpty() || !m_apertaQuery)
        return;
    if (m_erroreQuery) {
        m_errore = QStringLiteral("Errore: ") + *m_erroreQuery;
        const auto tema = TesselFlowTheme::of(this);
        QLabel *errore = testoConStile(m_errore, tema->bodyMedium(), m_contenuto);
        errore->setObjectName(QStringLiteral("sibe_messaggi_errore"));
        errore->setAlignment(Qt::AlignCenter);
        errore->setWordWrap(true);
        m_righe->addStretch();
        m_righe->addWidget(errore);
        m_righe->addStretch();
        return;
    }
    m_mostrate = m_documenti;
    // The message on its way goes last, as a user entry with no time. It is added to m_mostrate
    // only, so m_documenti stays an exact copy of the stored messages.
    if (mostraMessaggioInVolo(testiRecentiUtente(m_documenti), m_inVolo))
        m_mostrate.append(VoceSibe{m_inVolo->trimmed(), QString(), true});
    for (const VoceSibe &voce : std::as_const(m_mostrate))
        m_righe->addWidget(new BollaSibe(voce.testo, voce.ora, voce.utente, m_contenuto));
    if (m_staScrivendo) {
        m_digitazione = true;
        m_righe->addWidget(rigaDigitazione(m_contenuto));
    }
    // Takes up the spare height, so that a short conversation stays at the top and its rows are
    // not spread out.
    m_righe->addStretch();
    // Shown now, so that the scroll range counts them before the scroll.
    for (int i = 0; i < m_righe->count(); ++i) {
        if (QWidget *w = m_righe->itemAt(i)->widget())
            w->setVisible(true);
    }
    if (!m_mostrate.isEmpty()) {
        ++m_scorrimenti;
        // The scroll is queued so that it runs after this redraw has finished and the new rows can
        // count in the bar's range. With this object as context, the call is dropped if the list
        // is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { scorriInFondo(); }, Qt::QueuedConnection);
    }
}

void SibeChatList::scorriInFondo() {
    QScrollBar *barra = m_area->verticalScrollBar();
    if (!barra)
        return;
    // A redraw may come within the 300 milliseconds of the previous scroll, and two animations
    // would then move the same bar.
    if (m_animazione)
        m_animazione->stop();
    auto *animazione = new QPropertyAnimation(barra, "value", this);
    animazione->setDuration(300);
    animazione->setEasingCurve(QEasingCurve::OutCubic);
    animazione->setStartValue(barra->value());
    // The end is the bar's maximum at this moment; rows that arrive later bring their own redraw
    // and scroll.
    animazione->setEndValue(barra->maximum());
    m_animazione = animazione;
    animazione->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace orv
