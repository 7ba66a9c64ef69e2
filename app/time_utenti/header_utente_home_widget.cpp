/*
 * Draws the home header: a teal rounded band holding a clickable picture and a one-line greeting.
 * The choice between photo and icon is made once, in the constructor, whereas the greeting's
 * builder reads the current user's record each time it runs. Its label keeps the whole text and
 * shows as much as its width allows.
 */
#include "time_utenti/header_utente_home_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "components/foto_rotonda/foto_rotonda.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace orv {

namespace {

// The white circle with a grey border that holds the picture and reacts to clicks.
class CerchioFoto : public AreaCliccabile {
public:
    CerchioFoto(QColor bordo, AsyncAction azione, QWidget *parent)
        : AreaCliccabile(std::move(azione), parent)
        , m_bordo(bordo) {
        // 48 less the layout's margin of 4 on both sides leaves exactly the 40 given to the
        // picture.
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_bordo, 2));
        p.setBrush(Qt::white);
        // A pen of width 2 is centred on the outline, so half of it falls outside. The inset of 1
        // keeps the ring within the widget instead of cut at its edges.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor m_bordo;
};

// A one-line label that cuts its text with an ellipsis to its width.
class EtichettaTroncata : public QLabel {
public:
    using QLabel::QLabel;
    // The accessible name gets the whole text, so a screen reader is not given the shortened one.
    // Plain text keeps a name containing markup characters from being read as rich text.
    void impostaTesto(const QString &testo) {
        setTextFormat(Qt::PlainText);
        m_intero = testo;
        setAccessibleName(testo);
        aggiorna();
    }
    QString intero() const { return m_intero; }

protected:
    void resizeEvent(QResizeEvent *e) override {
        QLabel::resizeEvent(e);
        aggiorna();
    }
    // With the label's usual minimum width the layout could not make it narrower than its current
    // text, and the ellipsis would not follow a shrinking window.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    // Cuts from the stored text, not from what is shown, so widening the label brings back the
    // words lost before.
    void aggiorna() { setText(fontMetrics().elidedText(m_intero, Qt::ElideRight, width())); }
    QString m_intero;
};

} // namespace

QString salutoUtente(const QString &nome, const QString &cognome) {
    QString completo = fullName(nome, cognome);
    // The fallback replaces the whole name only; with just one of the two parts given, the
    // greeting uses that part.
    if (completo.isEmpty())
        completo = QString::fromUtf8(kNomeDiRiserva);
    return QStringLiteral("Benvenuto ") + completo + QStringLiteral("!");
}

HeaderUtenteHomeWidget::HeaderUtenteHomeWidget(const QString &foto, const FFIcon &icona,
                                               AsyncAction azione, QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(12, 10, 16, 10);
    riga->setSpacing(12);
    auto *cerchio = new CerchioFoto(tema->grayTextV2(), std::move(azione), this);
    cerchio->setObjectName(QStringLiteral("header_foto"));
    auto *dentro = new QHBoxLayout(cerchio);
    dentro->setContentsMargins(4, 4, 4, 4);
    // The photo only when the user has one now; otherwise the icon.
    m_foto = new FotoRotonda(currentUserPhoto().isEmpty() ? QString() : foto, 40, icona, cerchio);
    // Lets clicks pass through the picture to the circle beneath, which carries the action.
    m_foto->setAttribute(Qt::WA_TransparentForMouseEvents);
    dentro->addWidget(m_foto);
    riga->addWidget(cerchio);

    const TextStyle stile = tema->titleMedium().override({.color = QColor(Qt::white)});
    // The style is captured by value because the builder can run after this constructor has ended.
    auto *saluto = new AuthUserStreamWidget(
        [stile](QWidget *context) -> QWidget * {
            const std::optional<UsersRecord> r = currentUserRecord();
            auto *l = new EtichettaTroncata(context);
            l->setObjectName(QStringLiteral("header_saluto"));
            l->setFont(stile.toFont());
            l->setStyleSheet(QStringLiteral("color: white;"));
            l->impostaTesto(salutoUtente(r ? r->name() : QString(), r ? r->surname() : QString()));
            return l;
        },
        this);
    // The stretch gives the greeting the width the circle leaves, which sets where its text is
    // cut.
    riga->addWidget(saluto, 1);
}

void HeaderUtenteHomeWidget::paintEvent(QPaintEvent *) {
    const auto tema = TesselFlowTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tema->tealPrimaryV2());
    p.drawRoundedRect(QRectF(rect()), 16, 16);
}

} // namespace orv
