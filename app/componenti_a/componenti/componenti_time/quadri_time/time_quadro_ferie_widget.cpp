/*
 * Shows a leave request as a card, with text rows at the left, approve and reject boxes at the
 * right, and a detail sheet opened by click or keyboard. The constructor seeds the ticks in the
 * model, fills the rows, and leaves the decision column to a stream widget that calls back into
 * colonnaDecisione. A toggle updates the model and then runs the action given by the card's
 * creator. When the stored request changes, aggiorna either replaces the texts in place or refuses
 * and leaves the card as it was.
 */
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_ferie_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/componenti_time/quadri_time/rivalutazione_logic.h"
#include "componenti_a/componenti/componenti_time/quadri_time/scheda_decisione.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_b_sheet_dett_ferie_widget.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/plain_text.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

QColor coloreBordoStato(const QWidget *context, const QString &stato) {
    const auto theme = TesselFlowTheme::of(context);
    if (stato == QLatin1String("zero"))
        return theme->accent2();
    if (stato == QLatin1String("positivo"))
        return theme->success();
    // Every state other than the two above ends here, an empty or unknown one included, and shares
    // the colour of the reject circle.
    return theme->accent1();
}

// Two conditions must both hold for the boxes to work: the state allows a decision, and the caller
// enabled it. With `azioneAbilitata` true, "zero" is open, "positivo" is locked, and "positivo"
// with a re-evaluation asked is open again. An unknown state stays locked even then, because it
// does not count as decided.
bool azioneDisabilitata(const QString &stato, bool rivalutazioneRichiesta, bool azioneAbilitata) {
    if (stato != QLatin1String("zero") &&
        !azioneSbloccataDaRivalutazione(rivalutazioneRichiesta, stato))
        return true;
    return !azioneAbilitata;
}

namespace {

// The order must match the list returned by testiFerie: the constructor pairs label and text by
// index, and aggiorna later rewrites the value labels in that same order.
const QStringList kEtichetteFerie = {QStringLiteral("UTENTE:"), QStringLiteral("INIZIO:"),
                                     QStringLiteral("FINE:"), QStringLiteral("DURATA:")};
// The stored fields behind those rows; the detail sheet reads the card's
// request when it opens.
const QStringList kCampiTestoFerie = {QStringLiteral("nomeUtente"), QStringLiteral("inizio"),
                                      QStringLiteral("fine")};

// Gives the value texts for the constructor and for aggiorna alike, so a card updated in place
// reads like a new one. The duration is derived from the two dates, so a change of either
// refreshes it too.
QStringList testiFerie(const FerieRecord &r) {
    const auto giorno = [](bool presente, const QDateTime &d) {
        return presente ? dateTimeFormat(QStringLiteral("d/M/y"), d) : QStringLiteral("-");
    };
    const std::optional<QString> durata =
        timeDurataFerie(r.hasInizio() ? std::optional(r.inizio()) : std::nullopt,
                        r.hasFine() ? std::optional(r.fine()) : std::nullopt);
    const QString nome = r.nomeUtente();
    return {nome.isEmpty() ? QStringLiteral("nome utente") : nome,
            giorno(r.hasInizio(), r.inizio()), giorno(r.hasFine(), r.fine()),
            durata && !durata->isEmpty() ? *durata : QStringLiteral("...")};
}

} // namespace

TimeQuadroFerieWidget::TimeQuadroFerieWidget(FerieRecord ferieRecord, AsyncAction onApprova,
                                             AsyncAction onRifiuta, bool azioneAbilitata,
                                             QWidget *parent)
    : QWidget(parent)
    , m_record(std::move(ferieRecord))
    , m_onApprova(std::move(onApprova))
    , m_onRifiuta(std::move(onRifiuta))
    , m_azioneAbilitata(azioneAbilitata) {
    m_model = createModel<TimeQuadroFerieModel>(
        this, [] { return creaModelloScheda<TimeQuadroFerieModel>(); });
    // The boxes start from the request's state once per model.
    if (!m_model->checkboxValue1)
        m_model->checkboxValue1 = m_record.statoRichiesta() == QLatin1String("positivo");
    if (!m_model->checkboxValue2)
        m_model->checkboxValue2 = m_record.statoRichiesta() == QLatin1String("negativo");
    m_bordo = coloreBordoStato(this, m_record.statoRichiesta());
    setCursor(Qt::PointingHandCursor);
    // The card opens its detail by the keyboard as by a tap.
    rendiRaggiungibile(this, [this] { apriDettaglio(); });
    anelloFuori(this, CornerRadii::all(12));

    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(14, 10, 10, 10);
    riga->setSpacing(8);
    m_dettagli = new QWidget(this);
    auto *griglia = new QGridLayout(m_dettagli);
    griglia->setContentsMargins(0, 0, 0, 0);
    griglia->setHorizontalSpacing(6);
    griglia->setVerticalSpacing(2);
    // Column 2 stays without widgets and absorbs the spare width, so the values sit next to their
    // labels.
    griglia->setColumnStretch(2, 1);
    riga->addWidget(m_dettagli, 1);

    const QString io = currentUserEmail();
    const QStringList testi = testiFerie(m_record);
    for (int i = 0; i < kEtichetteFerie.size(); ++i)
        m_testi << aggiungiRiga(kEtichetteFerie[i], testi[i], false);
    const auto oTrattino = [](const QString &t) { return t.isEmpty() ? QStringLiteral("-") : t; };
    // The row appears only when the address differs from the signed-in user's. The comparison is
    // exact, so another letter case is enough to show it; an empty address shows as "-" unless the
    // user's own is empty too.
    if (m_record.quadroEmail() != io)
        aggiungiRiga(QStringLiteral("QUADRO:"), oTrattino(m_record.quadroEmail()), true);
    if (m_record.referenteEmail() != io)
        aggiungiRiga(QStringLiteral("RESP.:"), oTrattino(m_record.referenteEmail()), true);
    if (m_record.rivalutazioneRichiesta()) {
        auto *icona =
            iconaWidget(FFIcon{QStringLiteral("sync"), 18, QColor(Qt::black)}, m_dettagli);
        aggiungiRiga(QString(),
                     QStringLiteral("RIVALUTAZIONE: ") + oTrattino(m_record.rivalutazioneMotivo()),
                     true, icona);
    }

    // The decision column follows the signed-in user's record.
    QPointer<TimeQuadroFerieWidget> self(this);
    m_colonna = new AuthUserStreamWidget(
        [self](QWidget *context) -> QWidget * {
            // The builder has to return a widget in either case, so an empty one is given if the
            // card is gone.
            return self ? self->colonnaDecisione(context) : new QWidget(context);
        },
        this);
    riga->addWidget(m_colonna);
}

// Appends one row below the others and returns its value label. With `icona` the icon takes the
// label's cell, `etichetta` is not used, and the value is laid out as the re-evaluation row.
QLabel *TimeQuadroFerieWidget::aggiungiRiga(const QString &etichetta, const QString &valore,
                                            bool medio, QWidget *icona) {
    const auto theme = TesselFlowTheme::of(this);
    // The cast relies on the constructor having given m_dettagli its grid, so no row can be added
    // before that.
    auto *griglia = static_cast<QGridLayout *>(m_dettagli->layout());
    // A new grid already counts one row, so the first detail lands in row 1 and row 0 stays empty.
    const int r = griglia->rowCount();
    const TextStyle stileEtichetta = medio ? theme->bodyMedium() : theme->bodyLarge();
    const TextStyle stileValore =
        medio ? theme->bodySmall() : theme->bodyLarge().override({.fontWeight = 800});
    if (icona) {
        griglia->addWidget(icona, r, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto *testo = testoConStile(valore, stileValore, m_dettagli);
        testo->setObjectName(QStringLiteral("riga_rivalutazione"));
        testo->setWordWrap(true);
        testo->setMaximumWidth(200);
        // Leaves room for two lines of text: with a line spacing of 16 the label stops at 32. The
        // tooltip below carries the whole reason for when it is cut.
        testo->setMaximumHeight(testo->fontMetrics().lineSpacing() * 2);
        testo->setToolTip(ui::plainToolTip(m_record.rivalutazioneMotivo().isEmpty()
                                               ? QStringLiteral("-")
                                               : m_record.rivalutazioneMotivo()));
        griglia->addWidget(testo, r, 1);
        return testo;
    }
    griglia->addWidget(testoConStile(etichetta, stileEtichetta, m_dettagli), r, 0);
    auto *testo = testoConStile(valore, stileValore, m_dettagli);
    testo->setObjectName(QStringLiteral("riga_") + etichetta);
    griglia->addWidget(testo, r, 1);
    return testo;
}

// False means that a field other than the name and the two dates differs, and the card keeps its
// old record. A new state, for instance, would also alter the border, the ticks and the lock, none
// of which are refreshed here, so it takes a new card to show it. On true the record is replaced
// as well, and a detail sheet opened later uses the new dates.
bool TimeQuadroFerieWidget::aggiorna(const FerieRecord &nuovo) {
    if (!cambiaSoloTesti(m_record.snapshotData(), nuovo.snapshotData(), kCampiTestoFerie))
        return false;
    m_record = nuovo;
    mostraTesti(m_testi, testiFerie(m_record));
    return true;
}

QStringList TimeQuadroFerieWidget::righe() const {
    QStringList out;
    auto *griglia = static_cast<QGridLayout *>(m_dettagli->layout());
    for (int r = 0; r < griglia->rowCount(); ++r) {
        QStringList parti;
        for (int c = 0; c < 2; ++c) {
            if (QLayoutItem *item = griglia->itemAtPosition(r, c)) {
                // The icon, empty cells and empty texts add nothing; a row with no parts, such as
                // the unused row 0, is left out of the result.
                if (auto *l = qobject_cast<QLabel *>(item->widget()); l && !l->text().isEmpty())
                    parti << l->text();
            }
        }
        if (!parti.isEmpty())
            out << parti.join(QLatin1Char(' '));
    }
    return out;
}

// Builds a fresh column for the user record current at the time of the call and points m_approva
// and m_rifiuta at its boxes. The ticks are read from the model, so they carry over from one
// column to the next. When the column is left empty both pointers are null, and code that uses
// them must allow for that.
QWidget *TimeQuadroFerieWidget::colonnaDecisione(QWidget *context) {
    auto *colonna = new QWidget(context);
    const std::optional<UsersRecord> utente = currentUserRecord();
    // Without a user record the grade is 0, which takes the path with boxes.
    const qint64 grado = utente ? utente->grado() : 0;
    // A head of department sees requests past the first level without boxes.
    if (grado == 2 && m_record.livelloRichiesta() == 2) {
        m_approva = m_rifiuta = nullptr;
        return colonna;
    }
    const auto theme = TesselFlowTheme::of(this);
    // Worked out once per column. An in-place update can leave it alone, since aggiorna refuses a
    // change of the state or of the re-evaluation flag.
    const bool bloccata = azioneDisabilitata(m_record.statoRichiesta(),
                                             m_record.rivalutazioneRichiesta(), m_azioneAbilitata);
    auto *l = new QVBoxLayout(colonna);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    const QString id = m_record.reference().id();
    m_approva = box(QStringLiteral("approva_") + id, theme->success(), m_model->checkboxValue1,
                    m_onApprova, bloccata, colonna);
    m_rifiuta = box(QStringLiteral("rifiuta_") + id, theme->accent1(), m_model->checkboxValue2,
                    m_onRifiuta, bloccata, colonna);
    // `box` returns the tick box; its parent is the coloured circle, which is what goes in the
    // column.
    l->addWidget(m_approva->parentWidget());
    l->addWidget(m_rifiuta->parentWidget());
    return colonna;
}

QCheckBox *TimeQuadroFerieWidget::box(const QString &nome, QColor cerchio,
                                      std::optional<bool> &valore, const AsyncAction &azione,
                                      bool bloccata, QWidget *parent) {
    auto *tondo = new RiquadroNav(parent);
    tondo->riempimento = cerchio;
    tondo->raggi = CornerRadii{21, 21, 21, 21};
    tondo->setFixedSize(42, 42);
    QCheckBox *box = boxSpunta(tondo);
    box->setObjectName(nome);
    // Done before the signal is connected, so restoring a tick from the model does not start the
    // action.
    box->setChecked(valore.value_or(false));
    box->setEnabled(!bloccata);
    boxDaTastiera(box);
    auto *centro = new QHBoxLayout(tondo);
    centro->setContentsMargins(0, 0, 0, 0);
    centro->addWidget(box, 0, Qt::AlignCenter);
    QPointer<TimeQuadroFerieWidget> self(this);
    // The address is captured because the toggle must write into the caller's optional and not
    // into a copy. It has to stay valid while the box is in use; both callers pass fields of
    // m_model.
    std::optional<bool> *slot = &valore;
    // The value is stored first and the action started last. Ticking and clearing both start it,
    // and the action is not told which of the two happened.
    connect(box, &QCheckBox::toggled, this, [self, slot, azione](bool spuntata) {
        if (!self)
            return;
        *slot = spuntata;
        self->update();
        eseguiAzione(azione, "TimeQuadroFerieWidget");
    });
    return box;
}

void TimeQuadroFerieWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_bordo, 2));
    p.setBrush(Qt::white);
    // Pulled in by half the pen's width of 2, so the whole border falls inside the widget and is
    // not clipped at its edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

// The event's position and the column's geometry are both in the card's coordinates, so they
// compare directly. The test takes the column's full rectangle, including the gap between the two
// circles.
void TimeQuadroFerieWidget::mouseReleaseEvent(QMouseEvent *event) {
    // The boxes' column, locked boxes included, never opens the sheet.
    if (event->button() != Qt::LeftButton ||
        m_colonna->geometry().contains(event->position().toPoint()))
        return;
    apriDettaglio();
}

void TimeQuadroFerieWidget::apriDettaglio() {
    if (m_dettaglioAperto)
        return;
    // Raised before the sheet is started, so a second click or key press while it is open does
    // nothing. It is lowered once the sheet has closed, provided the card still exists, since the
    // card may go away during the wait.
    m_dettaglioAperto = true;
    QPointer<TimeQuadroFerieWidget> self(this);
    // The record is captured by value, so an aggiorna during the wait does not change what this
    // sheet was opened with.
    eseguiAzione(
        [self, record = m_record]() -> QCoro::Task<void> {
            co_await apriDettaglioFerie(self, record);
            if (self) {
                self->m_dettaglioAperto = false;
                self->update();
            }
        },
        "TimeQuadroFerieWidget");
}

} // namespace orv
