/*
 * Keeps one child widget in place and swaps it between a waiting view, a kitchen's content and a
 * no-canteen view. The subscriptions to the company map and to the user's record both lead to the
 * same decision method, which reads the current state afresh instead of using the notified value.
 * An empty factory for the waiting or no-canteen view falls back on a widget built here.
 */
#include "components/mensa/gate_cucina.h"

#include "backend/backend.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/utente_corrente/utente_corrente.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orv {

namespace {

// The gate's own waiting look: a progress circle of 40 by 40, centred.
class AttesaGate : public QWidget {
public:
    explicit AttesaGate(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("gate_cucina_attesa"));
        auto *giro = new QVariantAnimation(this);
        giro->setStartValue(0.0);
        giro->setEndValue(360.0);
        giro->setDuration(1000);
        giro->setLoopCount(-1);
        connect(giro, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angolo = v.toReal();
            update();
        });
        giro->start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Highlight), 4);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // The 36-unit box leaves room for the 4-wide pen: radius 18 plus half the stroke, 2, just
        // reaches the edge of the 40 by 40 widget.
        const QRectF box(width() / 2.0 - 18, height() / 2.0 - 18, 36, 36);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
        // turns the arc clockwise: at 90 degrees it starts at -1440.
        p.drawArc(box, int(-m_angolo * 16), 270 * 16);
    }

private:
    qreal m_angolo = 0;
};

QWidget *attesaPredefinita(QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    auto *cerchio = new AttesaGate(box);
    cerchio->setFixedSize(40, 40);
    l->addWidget(cerchio, 0, Qt::AlignCenter);
    return box;
}

QWidget *senzaMensaPredefinita(QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(16, 16, 16, 16);
    auto *testo = new QLabel(QStringLiteral("La tua azienda non ha il servizio mensa."), box);
    testo->setTextFormat(Qt::PlainText);
    testo->setObjectName(QStringLiteral("gate_cucina_senza_mensa"));
    const auto stile = TesselFlowTheme::of(parent)->bodyMedium();
    testo->setFont(stile.toFont());
    QPalette pal = testo->palette();
    pal.setColor(QPalette::WindowText, stile.colorOr(Qt::black));
    testo->setPalette(pal);
    testo->setAlignment(Qt::AlignCenter);
    testo->setWordWrap(true);
    l->addWidget(testo, 0, Qt::AlignCenter);
    return box;
}

} // namespace

GateCucina::GateCucina(Contenuto contenuto, Vista attesa, Vista senzaMensa, QWidget *parent)
    : QWidget(parent)
    , m_contenuto(std::move(contenuto))
    , m_attesa(std::move(attesa))
    , m_senzaMensa(std::move(senzaMensa)) {
    setObjectName(QStringLiteral("gate_cucina"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The callbacks hold a guarded pointer, so one that runs after the gate's destruction does
    // nothing.
    QPointer<GateCucina> self(this);
    m_mappa = CucineAziende::instance().aggiungiAscoltatore([self] {
        if (self)
            self->decidi();
    });
    m_record = utenteCorrenteRecordStream().subscribe([self](const std::optional<UsersRecord> &) {
        if (self)
            self->decidi();
    });
    decidi();
}

GateCucina::~GateCucina() = default;

void GateCucina::decidi() {
    Stato stato = Stato::attesa;
    QString cucina;
    if (currentUserRecord() && CucineAziende::instance().mappaCaricata()) {
        cucina = cucinaUtenteCorrente();
        stato = cucina.isEmpty() ? Stato::senzaMensa : Stato::cucina;
    }
    // The id is compared too, since going from one kitchen to another keeps the same state. A null
    // child forces a build, as on the first call.
    if (stato == m_stato && cucina == m_cucina && m_child)
        return;
    m_stato = stato;
    m_cucina = cucina;
    if (m_child) {
        m_child->hide();
        layout()->removeWidget(m_child);
        // Deletion is deferred because the notification may come from the child's own code; hiding
        // and removing it first keeps it from showing beside its successor.
        m_child->deleteLater();
    }
    QWidget *nuovo = nullptr;
    switch (stato) {
    case Stato::attesa:
        nuovo = m_attesa ? m_attesa(this) : attesaPredefinita(this);
        break;
    case Stato::cucina:
        nuovo = m_contenuto(this, cucina);
        break;
    case Stato::senzaMensa:
    case Stato::nessuno:
        nuovo = m_senzaMensa ? m_senzaMensa(this) : senzaMensaPredefinita(this);
        break;
    }
    m_child = nuovo;
    // A factory may return null: the gate then stays empty and the next notification builds again.
    if (m_child) {
        m_child->setParent(this);
        layout()->addWidget(m_child);
        m_child->show();
    }
}

} // namespace orv
