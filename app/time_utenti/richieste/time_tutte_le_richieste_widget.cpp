/*
 * Builds one request card from a DatiRigaRichiesta: two lines of text on the left, then a
 * re-evaluation note or button, then a bin. The constructor moves the callbacks out of the data,
 * the tap into the card and the other two into clickable areas of their own. The flags in the data
 * alone decide which of these parts exist, and nothing is rebuilt afterwards. The mouse handlers
 * turn a press and a release inside the card into the tap action.
 */
#include "time_utenti/richieste/time_tutte_le_richieste_widget.h"

#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "time_utenti/richieste/testo_troncato.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orv {

namespace {

QLabel *testoRiga(const QString &testo, const TextStyle &stile, const QString &nome,
                  QWidget *parent) {
    TestoTroncato *l = testoTroncato(testo, stile, parent);
    l->setObjectName(nome);
    return l;
}

} // namespace

TimeTutteLeRichiesteWidget::TimeTutteLeRichiesteWidget(DatiRigaRichiesta dati, QWidget *parent)
    : RiquadroNav(parent)
    , m_tocco(std::move(dati.tocco))
    , m_model(new TimeTutteLeRichiesteModel) {
    m_model->initState(this);
    const auto tema = TesselFlowTheme::of(this);
    riempimento = Qt::white;
    raggi = CornerRadii::all(12);
    // The 4 pixel margins above and below leave 40 of these 48 for the two lines of text.
    setFixedHeight(48);
    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(12, 4, 12, 4);
    riga->setSpacing(8);

    auto *testi = new QVBoxLayout();
    testi->setSpacing(0);
    testi->addWidget(
        testoRiga(dati.titolo, tema->titleMedium(), QStringLiteral("riga_titolo"), this));
    auto *seconda = new QHBoxLayout();
    seconda->setSpacing(6);
    const QString principale =
        dati.testoPrincipale.isEmpty() ? QStringLiteral("descrizione") : dati.testoPrincipale;
    QLabel *primo =
        testoRiga(principale, tema->bodyMedium(), QStringLiteral("riga_principale"), this);
    seconda->addWidget(primo);
    if (!dati.testoSecondario.isEmpty()) {
        QLabel *secondo = testoRiga(dati.testoSecondario, tema->bodyMedium(),
                                    QStringLiteral("riga_secondario"), this);
        seconda->addWidget(secondo);
    }
    seconda->addStretch();
    testi->addLayout(seconda);
    // The stretch of 1 gives the texts all the spare width, and the parts added after them stay at
    // the right edge.
    riga->addLayout(testi, 1);

    // A request already sent wins over the offer: with both flags true the card shows the note and
    // no button, so the employee cannot ask twice from here.
    if (dati.rivalutazioneRichiesta) {
        auto *nota = new QWidget(this);
        nota->setObjectName(QStringLiteral("riga_rivalutazione_richiesta"));
        auto *h = new QHBoxLayout(nota);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(
            iconaWidget(FFIcon{QStringLiteral("replay"), 20, tema->secondaryText()}, nota));
        h->addWidget(testoConStile(QStringLiteral("Rivalutazione richiesta"),
                                   tema->bodySmall().override({.italic = true}), nota));
        riga->addWidget(nota);
    } else if (dati.offriRivalutazione) {
        auto *chiedi = new AreaCliccabile(std::move(dati.rivalutazione), this);
        chiedi->setObjectName(QStringLiteral("riga_chiedi_rivalutazione"));
        chiedi->setCursor(Qt::PointingHandCursor);
        auto *h = new QHBoxLayout(chiedi);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(iconaWidget(FFIcon{QStringLiteral("replay"), 20, Qt::black}, chiedi));
        h->addWidget(testoConStile(
            QStringLiteral("Chiedi rivalutazione"),
            tema->bodySmall().override({.color = Qt::black, .fontWeight = 600}), chiedi));
        riga->addWidget(chiedi);
    }

    if (dati.mostraCestino) {
        auto *cestino = new AreaCliccabile(std::move(dati.cestino), this);
        cestino->setObjectName(QStringLiteral("riga_cestino"));
        cestino->setCursor(Qt::PointingHandCursor);
        auto *h = new QHBoxLayout(cestino);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(iconaWidget(FFIcon{QStringLiteral("delete"), 30, Qt::black}, cestino));
        riga->addWidget(cestino);
    }
    if (m_tocco)
        setCursor(Qt::PointingHandCursor);
}

TimeTutteLeRichiesteWidget::~TimeTutteLeRichiesteWidget() {
    m_model->dispose();
    delete m_model;
}

void TimeTutteLeRichiesteWidget::mousePressEvent(QMouseEvent *event) {
    // A press of another button clears the flag, so pressing left, then right, and releasing gives
    // no tap.
    m_premuta = event->button() == Qt::LeftButton;
    event->accept();
}

void TimeTutteLeRichiesteWidget::mouseReleaseEvent(QMouseEvent *event) {
    // Both halves are needed: the press must have begun on this card with the left button, and the
    // pointer must still be inside it. Dragging out before letting go cancels the tap.
    const bool tocco = m_premuta && rect().contains(event->position().toPoint());
    // Cleared before the action runs, so that one press can start it once at most.
    m_premuta = false;
    event->accept();
    if (tocco && m_tocco)
        eseguiAzione(*m_tocco, "riga richiesta");
}

} // namespace orv
