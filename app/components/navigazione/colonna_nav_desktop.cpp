/*
 * Shows the navigation column of wide windows and rebuilds its entries whenever the user's record,
 * the kitchen map, the privacy notice, the path or the pending counts change. PostoColonnaNav
 * creates the column when shown and discards it when hidden. A click or key on a pill goes through
 * vai to the column's callback and from there to the root. Counts are refreshed on the first show
 * and on each path change, stored in m_pending and drawn by another rebuild. Callbacks that can
 * outlive a widget hold it through a QPointer. LarghezzaMassima separately caps and centres the
 * page.
 */
#include "components/navigazione/colonna_nav_desktop.h"

#include "auth/base_auth_user_provider.h"
#include "auth/firebase_auth_manager.h"
#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/accesso_menu/informativa_obbligata.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/navigazione/segui_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/conta_pending.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/scroll_keeper.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>
#include <vector>

namespace orv {

namespace {

const auto testo = &testoConStile;

// A label on one line, cut with an ellipsis to its width.
class TestoTroncato : public QLabel {
public:
    TestoTroncato(const QString &t, const TextStyle &stile, QWidget *parent)
        : QLabel(parent)
        , m_testo(t) {
        // Names come from user data, so any markup in them is shown as typed instead of being
        // rendered.
        setTextFormat(Qt::PlainText);
        setFont(stile.toFont());
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, stile.colorOr(Qt::black));
        setPalette(pal);
        // The text's own width is ignored by the layout. Otherwise a long name would ask for its
        // full width and there would be nothing to cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(t);
    }
    QString testoIntero() const { return m_testo; }
    void setTesto(const QString &t) {
        m_testo = t;
        taglia();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        taglia();
    }

private:
    // Cuts from the whole text in m_testo and not from what the label shows, so a label that grows
    // wider gets its missing letters back. With no width yet the whole text is set, and the next
    // resize cuts it.
    void taglia() {
        setText(width() > 0 ? fontMetrics().elidedText(m_testo, Qt::ElideRight, width()) : m_testo);
    }

    QString m_testo;
};

// A filled circle (icon badge, warning dot) or rounded box (count).
class Disco : public QWidget {
public:
    Disco(QColor colore, QWidget *parent)
        : QWidget(parent)
        , m_colore(colore) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colore);
        // Half the shorter side makes one shape serve for three: 28 by 28 gives radius 14, a
        // circle; 30 by 20 gives radius 10, a box with round ends; a height of 1 gives a thin
        // line.
        const qreal r = std::min(width(), height()) / 2.0;
        p.drawRoundedRect(QRectF(rect()), r, r);
    }

private:
    QColor m_colore;
};

// The column's own section heading: capitals, then a line to the row's end.
QWidget *intestazioneSezione(const QString &titolo, QWidget *parent) {
    const auto theme = TesselFlowTheme::of(parent);
    auto *w = new QWidget(parent);
    // The name keeps the title as it was passed in; only the label is put in capitals.
    w->setObjectName(QStringLiteral("sezione_") + titolo);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(8, 12, 8, 4);
    row->setSpacing(8);
    row->addWidget(testo(titolo.toUpper(),
                         theme->bodySmall().override({.color = theme->secondaryText(),
                                                      .fontSize = 13,
                                                      .fontWeight = 700,
                                                      .letterSpacing = 1.2}),
                         w));
    auto *linea = new Disco(theme->grayBorderV2(), w);
    linea->setFixedHeight(1);
    linea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(linea, 1, Qt::AlignVCenter);
    return w;
}

// Signing out from the column, as the notice's own sign-out does.
QCoro::Task<void> esci() {
    // The router is told before the sign-out starts, so it is prepared when the change of user
    // arrives.
    if (AppRouter *router = appNavigatorKey())
        router->prepareAuthEvent();
    co_await authManager().signOut();
    InformativaObbligata::instance().libera();
    // The router is looked up again, since the one found before the wait may be gone by now.
    if (AppRouter *router = appNavigatorKey())
        router->goNamed(QStringLiteral("utenteLogin"));
}

} // namespace

PillVoceNav::PillVoceNav(VoceNav voce, bool corrente, std::optional<int> conteggio,
                         std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_voce(std::move(voce))
    , m_corrente(corrente)
    , m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("nav_") + m_voce.id);
    setCursor(Qt::PointingHandCursor);
    // A Tab stop: Space or Enter go where a tap goes.
    rendiRaggiungibile(
        this, [this] { vai(); }, 12);
    const auto theme = TesselFlowTheme::of(parent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 10, 6);
    row->setSpacing(10);

    auto *cerchio = new Disco(theme->tealPrimaryV2(), this);
    cerchio->setFixedSize(28, 28);
    auto *cl = new QHBoxLayout(cerchio);
    cl->setContentsMargins(0, 0, 0, 0);
    auto *icona = new QLabel(cerchio);
    icona->setPixmap(iconPixmap(m_voce.icona, 15, Qt::white, devicePixelRatioF()));
    cl->addWidget(icona, 0, Qt::AlignCenter);
    row->addWidget(cerchio);

    m_etichetta =
        new TestoTroncato(m_voce.etichetta,
                          theme->bodyMedium().override(
                              {.color = theme->primaryText(), .fontWeight = corrente ? 600 : 400}),
                          this);
    m_etichetta->setObjectName(QStringLiteral("etichetta_") + m_voce.id);
    // The label takes the free width, which pushes the dot and the count to the right edge.
    row->addWidget(m_etichetta, 1);

    if (m_voce.avviso) {
        m_punto = new Disco(theme->error(), this);
        m_punto->setObjectName(QStringLiteral("avviso_") + m_voce.id);
        m_punto->setFixedSize(10, 10);
        // Hidden until the stream first gives true, so an entry whose warning is unknown shows no
        // dot.
        m_punto->hide();
        row->addWidget(m_punto);
        QPointer<QWidget> punto = m_punto;
        m_avviso = m_voce.avviso().subscribe(
            [punto](const bool &acceso) {
                if (punto)
                    punto->setVisible(acceso);
            },
            // A badge that cannot be read stays as it is: the item works without it.
            erroreSoloConsole("colonna: avviso"));
    }

    // The badge needs an entry with a pending type and a count above zero: an unread count and a
    // count of 0 both show nothing. The number is fixed for the life of the pill; a new one
    // arrives with a rebuild.
    if (m_voce.tipoPending && conteggio && *conteggio > 0) {
        auto *badge = new Disco(theme->error(), this);
        badge->setObjectName(QStringLiteral("badge_") + m_voce.id);
        auto *bl = new QHBoxLayout(badge);
        bl->setContentsMargins(6, 0, 6, 0);
        auto *numero = testo(QString::number(*conteggio),
                             theme->bodyMedium().override(
                                 {.color = QColor(Qt::white), .fontSize = 12, .fontWeight = 700}),
                             badge);
        numero->setObjectName(QStringLiteral("conteggio"));
        numero->setAlignment(Qt::AlignCenter);
        bl->addWidget(numero);
        badge->setFixedHeight(20);
        // With the height of 20 this makes a narrow number a circle, while a longer one such as
        // "120" widens the badge and keeps its round ends.
        badge->setMinimumWidth(20);
        row->addWidget(badge);
    }
}

void PillVoceNav::paintEvent(QPaintEvent *) {
    if (!m_corrente)
        return;
    const auto theme = TesselFlowTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme->primaryText(), 1.5));
    p.setBrush(theme->primaryBackground());
    // The pen is 1.5 wide and centred on the path, so an inset of 0.75 keeps the outer half of the
    // outline inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.drawRoundedRect(r, 12, 12);
}

void PillVoceNav::mousePressEvent(QMouseEvent *event) {
    event->accept();
    // A press of another button clears the flag, so its release does not navigate.
    m_premuta = event->button() == Qt::LeftButton;
}

void PillVoceNav::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // The flag is read and cleared before vai, which may lead to this pill's deletion. A release
    // outside the pill clears it too, so dragging away cancels the click.
    const bool premuta = m_premuta;
    m_premuta = false;
    if (premuta && rect().contains(event->position().toPoint()))
        vai();
}

void PillVoceNav::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    // The column scrolls only when the user moves the keys into it: focus
    // that the program or the window's activation puts here leaves it still.
    if ((event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason) ||
        ui::givingFocusBack())
        return;
    // Only the nearest scroll area is moved, and with zero margins by no more than it takes to
    // show the pill.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(this, 0, 0);
            break;
        }
    }
}

void PillVoceNav::vai() {
    if (m_onTap) {
        // Navigating may rebuild the column and delete this pill.
        const auto onTap = m_onTap;
        // Called from Qt event handlers, through which an exception must not pass, so a failed
        // navigation ends here as a warning.
        try {
            onTap();
        } catch (const std::exception &e) {
            qWarning("ColonnaNavDesktop: navigazione non riuscita: %s", e.what());
        } catch (...) {
            qWarning("ColonnaNavDesktop: navigazione non riuscita");
        }
    }
}

ColonnaNavDesktop::ColonnaNavDesktop(QString percorsoCorrente,
                                     std::function<void(const QString &)> onNaviga, QWidget *parent)
    : QWidget(parent)
    , m_percorso(std::move(percorsoCorrente))
    , m_onNaviga(std::move(onNaviga)) {
    setObjectName(QStringLiteral("colonna_nav_desktop"));
    setFixedWidth(kLarghezza);
    const auto theme = TesselFlowTheme::of(parent);

    auto *col = new QVBoxLayout(this);
    // The pixel kept free on the right is where paintEvent draws the border; children would
    // otherwise cover it.
    col->setContentsMargins(0, 0, 1, 0);
    col->setSpacing(0);

    auto *testa = new QWidget(this);
    auto *tl = new QVBoxLayout(testa);
    tl->setContentsMargins(16, 16, 16, 8);
    tl->setSpacing(2);
    auto *titolo = testo(QStringLiteral("Orvanto"), theme->titleMedium(), testa);
    titolo->setObjectName(QStringLiteral("colonna_titolo"));
    tl->addWidget(titolo);
    m_sottotitolo = new TestoTroncato(
        QString(), theme->bodySmall().override({.color = theme->secondaryText()}), testa);
    m_sottotitolo->setObjectName(QStringLiteral("colonna_utente"));
    tl->addWidget(m_sottotitolo);
    col->addWidget(testa);

    auto *area = new QScrollArea(this);
    m_area = area;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its entries are the stops; the area would be one that shows nothing.
    area->setFocusPolicy(Qt::NoFocus);
    m_contenuto = new QWidget();
    m_sezioni = new QVBoxLayout(m_contenuto);
    m_sezioni->setContentsMargins(8, 0, 8, 8);
    m_sezioni->setSpacing(2);
    // The area takes ownership of the content, which was therefore created without a parent. The
    // layout is already set on it, as QScrollArea needs in order to size it.
    area->setWidget(m_contenuto);
    area->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns this fill on; left on, it would hide the column's own
    // background.
    m_contenuto->setAutoFillBackground(false);
    col->addWidget(area, 1);

    auto *bordo = new Disco(theme->grayBorderV2(), this);
    bordo->setFixedHeight(1);
    col->addWidget(bordo);
    m_piede = new QWidget(this);
    auto *pl = new QVBoxLayout(m_piede);
    pl->setContentsMargins(8, 8, 8, 8);
    col->addWidget(m_piede);

    // A change of the user's record rebuilds the sections, without a refresh
    // of the counts.
    QPointer<ColonnaNavDesktop> self(this);
    // Subscribed only now that the subtitle, the sections and the foot exist, because the callback
    // rebuilds all three.
    m_record = authenticatedUserStream().subscribe(
        [self](const std::optional<UsersRecord> &) {
            if (self)
                self->ricostruisci();
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("colonna_nav_desktop: record utente"));
    // The kitchen section follows the company-to-kitchen map, which may load
    // after the record.
    m_cucine = CucineAziende::instance().aggiungiAscoltatore([self] {
        if (self)
            self->ricostruisci();
    });
    // Whether the notice is compulsory decides which entries are offered, so a change of it needs
    // new ones.
    connect(&InformativaObbligata::instance(), &InformativaObbligata::cambiata, this,
            &ColonnaNavDesktop::ricostruisci);
    ricostruisci();
}

// Sums what has been stored so far: 0 before the first refresh, and 6 for counts of 2, 0, 1 and 3.
int ColonnaNavDesktop::pendingTotale() const {
    int totale = 0;
    for (int n : m_pending)
        totale += n;
    return totale;
}

QWidget *ColonnaNavDesktop::pill(const VoceNav &voce, bool conConteggio, QWidget *parent) {
    // Decided once, while building; this is why a new path has to rebuild the column for the
    // highlight to move.
    const bool corrente = voce.percorso && voce.percorso() == m_percorso;
    // Stays empty when the type has not been counted yet, which the pill treats like no pending
    // items.
    std::optional<int> conteggio;
    if (conConteggio && voce.tipoPending && m_pending.contains(*voce.tipoPending))
        conteggio = m_pending.value(*voce.tipoPending);
    QPointer<ColonnaNavDesktop> self(this);
    // The callback keeps its own copy, since the entry passed in belongs to a list that is gone
    // once the rebuild ends.
    const VoceNav copia = voce;
    return new PillVoceNav(
        voce, corrente, conteggio,
        [self, copia] {
            // The route name is read now: it may follow the user's record.
            if (self && self->m_onNaviga && copia.nomeRotta)
                self->m_onNaviga(copia.nomeRotta());
        },
        parent);
}

void ColonnaNavDesktop::ricostruisci() {
    const std::optional<UsersRecord> record = currentUserRecord();
    QStringList chi;
    const QString nome = currentUserDisplayName();
    if (!nome.isEmpty())
        chi << nome;
    const QString livello = etichettaMansione(record ? record->livelloGestione() : QString());
    if (!livello.isEmpty())
        chi << livello;
    // The cast holds because the constructor always creates this label as a TestoTroncato, a type
    // the header does not know. The parts present are joined with a dot between them, and with
    // none the label is hidden.
    static_cast<TestoTroncato *>(m_sottotitolo)->setTesto(chi.join(QStringLiteral(" · ")));
    m_sottotitolo->setVisible(!chi.isEmpty());

    // The entries are built again where the user left them: the view at its
    // place, the keys on the entry built in place of the one that had them.
    // The column holds the keys meanwhile, or Qt would pass them along every
    // entry as each one goes.
    QWidget *aveva = QApplication::focusWidget();
    const bool fuocoQui = aveva && aveva != this && isAncestorOf(aveva);
    // The pill itself will be deleted, so the name, "nav_" plus the entry's id, is what links it
    // to its replacement.
    const QString nomeFuoco = fuocoQui ? aveva->objectName() : QString();
    if (fuocoQui)
        setFocus(Qt::OtherFocusReason);
    const QList<QPoint> posizioni = ui::scrollPositions(m_area);
    costruisciVoci();
    ui::restoreScrollPositions(m_area, posizioni);
    // Focus goes back only if the column still holds it, so a widget that took it meanwhile keeps
    // it. When the entry no longer exists, the column stays focused. The reason given is not a Tab
    // one, so focusInEvent does not undo the restored scroll position.
    if (fuocoQui && QApplication::focusWidget() == this) {
        for (PillVoceNav *p : pillMostrate()) {
            if (p->objectName() == nomeFuoco) {
                p->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

void ColonnaNavDesktop::costruisciVoci() {
    // A taken item belongs to the caller and is deleted here. Its widget is hidden at once but
    // deleted later, because the rebuild may have been started by a click on that very pill, whose
    // handler is still running.
    while (QLayoutItem *item = m_sezioni->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // A user held on the privacy notice is offered the notice and signing out.
    const bool obbligata = informativaObbligata();
    QList<SezioneNav> sezioni;
    if (obbligata) {
        SezioneNav sola;
        sola.voci << voceInformativa();
        sezioni << sola;
    } else {
        // The sections receive the total of the counts, so they too can depend on the pending
        // items.
        sezioni = sezioniNavCorrenti(pendingTotale());
    }
    for (const SezioneNav &sezione : sezioni) {
        if (!sezione.titolo.isEmpty())
            m_sezioni->addWidget(intestazioneSezione(sezione.titolo, m_contenuto));
        for (const VoceNav &voce : sezione.voci)
            m_sezioni->addWidget(pill(voce, true, m_contenuto));
    }
    // Takes up the spare height, so that a few entries stay together at the top.
    m_sezioni->addStretch();

    QLayout *piede = m_piede->layout();
    while (QLayoutItem *item = piede->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (obbligata) {
        // The sign-out is not awaited. It uses nothing of the column, so it can finish even if the
        // column is deleted on the way.
        piede->addWidget(new PillVoceNav(
            voceEsci(), false, std::nullopt, [] { static_cast<void>(esci()); }, m_piede));
        return;
    }
    // The profile entry never shows a count.
    piede->addWidget(pill(voceProfilo(), false, m_piede));
}

QList<PillVoceNav *> ColonnaNavDesktop::pillMostrate() const {
    QList<PillVoceNav *> out;
    // Reads the layouts and not the child widgets, since replaced pills remain children until
    // their deferred deletion. Headings fail the cast and are skipped, as is the stretch, which
    // has no widget.
    for (QLayout *l : {static_cast<QLayout *>(m_sezioni), m_piede->layout()}) {
        for (int i = 0; i < l->count(); ++i) {
            if (auto *p = qobject_cast<PillVoceNav *>(l->itemAt(i)->widget()))
                out << p;
        }
    }
    return out;
}

void ColonnaNavDesktop::setPercorsoCorrente(const QString &percorso) {
    if (percorso == m_percorso)
        return;
    m_percorso = percorso;
    // Moves the highlight at once with the counts already known; the refresh rebuilds again when
    // the new ones are in.
    ricostruisci();
    avviaAggiornamento();
}

void ColonnaNavDesktop::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Later shows, such as restoring a minimised window, start no refresh; after the first one
    // only a new path does.
    if (m_giaMostrata)
        return;
    m_giaMostrata = true;
    avviaAggiornamento();
}

void ColonnaNavDesktop::paintEvent(QPaintEvent *) {
    const auto theme = TesselFlowTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), theme->whiteBgV2());
    p.fillRect(QRect(width() - 1, 0, 1, height()), theme->grayBorderV2());
}

void ColonnaNavDesktop::avviaAggiornamento() {
    // The run goes on by itself; a failure stays inside it.
    static_cast<void>(aggiornaPending());
}

QCoro::Task<void> ColonnaNavDesktop::aggiornaPending() {
    // One refresh at a time: a request while one runs is dropped.
    if (m_inCorso)
        co_return;
    m_inCorso = true;
    // Counts the refreshes that got past the check above, including those that then stop for want
    // of an e-mail.
    ++m_avviati;
    QPointer<ColonnaNavDesktop> self(this);
    // Its destructor runs on every way out, early return and exception included, so the column
    // cannot stay marked as busy. On success it runs after the rebuild, so listeners of the signal
    // find the new counts in place. If the column is gone it does nothing.
    struct Fine {
        QPointer<ColonnaNavDesktop> colonna;
        ~Fine() {
            if (colonna) {
                colonna->m_inCorso = false;
                Q_EMIT colonna->pendingAggiornati();
            }
        }
    } fine{self};

    try {
        const QString email = currentUserEmail();
        const std::optional<UsersRecord> record = currentUserRecord();
        const QString azienda = record ? record->azienda() : QString();
        if (email.isEmpty())
            co_return;
        // The four counts run at once.
        std::vector<QCoro::Task<int>> conteggi;
        // A QCoro task starts when it is created, so the wait is about that of the slowest count
        // and not the sum. Awaiting them in the same order keeps each value at the index of its
        // type.
        for (const QString &tipo : kTipiPending)
            conteggi.push_back(contaPendingPerTipo(tipo, email, azienda));
        QList<int> valori;
        for (QCoro::Task<int> &t : conteggi)
            valori.append(co_await std::move(t));
        // The column may have been discarded during the waits, so its members are reached only
        // through this pointer from here on.
        if (!self)
            co_return;
        // Stored only once every count has been read: if one fails, the previous numbers all stay.
        // Values 2, 0, 1, 3 give timbratura 2, permesso 0, ferie 1 and trasferta 3.
        for (int i = 0; i < kTipiPending.size(); ++i)
            self->m_pending.insert(kTipiPending[i], valori[i]);
        self->ricostruisci();
    } catch (const std::exception &e) {
        qWarning("ColonnaNavDesktop: conteggi non aggiornati: %s", e.what());
    }
}

PostoColonnaNav::PostoColonnaNav(std::function<QString()> percorso,
                                 std::function<void(const QString &)> onNaviga, QWidget *parent)
    : QWidget(parent)
    , m_percorso(std::move(percorso))
    , m_onNaviga(std::move(onNaviga)) {
    setObjectName(QStringLiteral("posto_colonna_nav"));
    setFixedWidth(ColonnaNavDesktop::kLarghezza);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
}

void PostoColonnaNav::crea() {
    // Repeated show events keep the column that is already there.
    if (m_colonna)
        return;
    m_colonna = new ColonnaNavDesktop(m_percorso ? m_percorso() : QString(), m_onNaviga, this);
    layout()->addWidget(m_colonna);
    // A child added to a parent already on show must be shown itself. This also triggers the
    // column's first show event, which starts its first count.
    m_colonna->show();
}

void PostoColonnaNav::setPercorsoCorrente(const QString &percorso) {
    // Without a column the path can be dropped, since crea asks for the current one.
    if (m_colonna)
        m_colonna->setPercorsoCorrente(percorso);
}

void PostoColonnaNav::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (!visible && m_colonna) {
        // Leaving the desktop layout discards the column with its counts.
        ColonnaNavDesktop *vecchia = m_colonna;
        // Cleared by hand, because the QPointer would empty itself only at the deferred deletion,
        // and a show before that would find the old column and create none.
        m_colonna = nullptr;
        vecchia->hide();
        vecchia->deleteLater();
    }
}

void PostoColonnaNav::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example on restoring the window, and do
    // not mean that the root has shown this place.
    if (!event->spontaneous())
        crea();
}

LarghezzaMassima::LarghezzaMassima(QWidget *figlio, QWidget *parent)
    : QWidget(parent)
    , m_figlio(figlio) {
    setObjectName(QStringLiteral("larghezza_massima"));
    if (figlio) {
        figlio->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        figlio->show();
    }
}

int LarghezzaMassima::larghezzaDichiarata() const {
    // Measured on the window and not on this widget, which may be narrower beside the column: a
    // window of 1400 gives 1000, one of 800 gives 800.
    return std::min(window()->width(), kMassimo);
}

int LarghezzaMassima::larghezzaVista(const QWidget *context) {
    if (!context)
        return 0;
    // Climbs from the context itself, and the first frame met decides. Without one the result is
    // the full window width.
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *lm = qobject_cast<const LarghezzaMassima *>(w))
            return lm->larghezzaDichiarata();
        // The root's own page-width frame caps its pages the same way.
        if (w->inherits("orv::PageWidthFrame"))
            return std::min(context->window()->width(), kMassimo);
    }
    return context->window()->width();
}

void LarghezzaMassima::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (!m_figlio)
        return;
    // The box never grows beyond the space it has.
    const int w = std::min(larghezzaDichiarata(), width());
    // In a window of 1400 with the column of 264 beside it, the box has 1136: the page gets 1000
    // and starts at 68. In a window of 900 the box has 636, less than the declared 900, so the
    // page fills it from 0.
    m_figlio->setGeometry((width() - w) / 2, 0, w, height());
}

void LarghezzaMassima::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const bool scuro = ambientBrightness(this) == ThemeBrightness::dark;
    // Fills the whole box; the page lies on top, so this colour shows at its sides.
    p.fillRect(rect(), scuro ? QColor(0x10, 0x12, 0x13) : QColor(0xEC, 0xED, 0xEF));
}

} // namespace orv
