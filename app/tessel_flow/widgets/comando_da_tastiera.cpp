#include "tessel_flow/widgets/comando_da_tastiera.h"

#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace orv {

namespace {

const char *const kNomeTasti = "orv_tasti_controllo";
const char *const kNomeAnello = "anello_fuoco";

// Drawn over the control's own children, which would hide a ring of the control.
class AnelloFuoco : public QWidget {
public:
    explicit AnelloFuoco(QWidget *controllo)
        : QWidget(controllo) {
        setObjectName(QString::fromLatin1(kNomeAnello));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    qreal raggio = 8;
    QColor colore;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = colore.isValid() ? colore : TesselFlowTheme::of(this)->tealPrimaryV2();
        p.setPen(QPen(c, 2));
        p.setBrush(Qt::NoBrush);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const qreal arco = raggio < 0 ? r.height() / 2 : std::min(raggio, r.height() / 2);
        p.drawRoundedRect(r, arco, arco);
    }
};

bool premeComeClic(const QKeyEvent *key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                                      key->key() == Qt::Key_Enter);
}

class TastiControllo : public QObject {
public:
    TastiControllo(QWidget *controllo, std::function<void()> premi, qreal raggio)
        : QObject(controllo)
        , m_controllo(controllo)
        , m_premi(std::move(premi))
        , m_raggio(raggio) {
        setObjectName(QString::fromLatin1(kNomeTasti));
        controllo->installEventFilter(this);
    }

    void forma(qreal raggio, QColor colore) {
        m_raggio = raggio;
        m_colore = colore;
        if (m_anello) {
            m_anello->raggio = raggio;
            m_anello->colore = colore;
            m_anello->update();
        }
    }

    QWidget *anello() const { return m_anello && m_anello->isVisible() ? m_anello : nullptr; }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            mostraAnello(true);
            break;
        case QEvent::FocusOut:
            mostraAnello(false);
            break;
        case QEvent::Resize:
            if (m_anello)
                m_anello->setGeometry(m_controllo->rect());
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!premeComeClic(key))
                return false;
            key->accept();
            // The press may take the control away: nothing of it is used after.
            if (!key->isAutoRepeat() && m_controllo->isEnabled()) {
                const auto premi = m_premi;
                premi();
            }
            return true;
        }
        case QEvent::KeyRelease:
            if (premeComeClic(static_cast<QKeyEvent *>(event))) {
                event->accept();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void mostraAnello(bool mostra) {
        if (!mostra) {
            if (m_anello)
                m_anello->hide();
            return;
        }
        if (!m_anello) {
            m_anello = new AnelloFuoco(m_controllo);
            m_anello->raggio = m_raggio;
            m_anello->colore = m_colore;
        }
        m_anello->setGeometry(m_controllo->rect());
        m_anello->raise();
        m_anello->show();
    }

    QWidget *m_controllo;
    std::function<void()> m_premi;
    qreal m_raggio;
    QColor m_colore;
    QPointer<AnelloFuoco> m_anello;
};

TastiControllo *tastiDi(const QWidget *controllo) {
    return controllo ? controllo->findChild<TastiControllo *>(QString::fromLatin1(kNomeTasti),
                                                              Qt::FindDirectChildrenOnly)
                     : nullptr;
}

} // namespace

void rendiRaggiungibile(QWidget *controllo, std::function<void()> premi, qreal raggio) {
    if (!controllo || !premi)
        return;
    delete tastiDi(controllo);
    controllo->setFocusPolicy(Qt::TabFocus);
    new TastiControllo(controllo, std::move(premi), raggio);
}

void formaAnelloFuoco(QWidget *controllo, qreal raggio, QColor colore) {
    if (TastiControllo *tasti = tastiDi(controllo))
        tasti->forma(raggio, colore);
}

QWidget *anelloFuocoDi(const QWidget *controllo) {
    TastiControllo *tasti = tastiDi(controllo);
    return tasti ? tasti->anello() : nullptr;
}

} // namespace orv
