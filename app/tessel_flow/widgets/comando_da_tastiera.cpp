#include "tessel_flow/widgets/comando_da_tastiera.h"

#include "platform/ui/form_keys.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace orv {

namespace {

const char *const kNomeTasti = "orv_tasti_controllo";
const char *const kNomeAnello = "anello_fuoco";
const char *const kNomeFuori = "orv_anello_fuori";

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
    bool acceso = false;

protected:
    void paintEvent(QPaintEvent *) override {
        if (!acceso)
            return;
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

    QWidget *anello() const {
        return m_anello && m_anello->acceso && m_anello->isVisible() ? m_anello : nullptr;
    }

    // The ring is drawn outside the control by another.
    bool interno = true;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            mostraAnello(interno);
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
    // Shown once and then only drawn or not: showing or hiding a child
    // has every layout up to the window worked out again.
    void mostraAnello(bool mostra) {
        if (!mostra) {
            if (m_anello && m_anello->acceso) {
                m_anello->acceso = false;
                m_anello->update();
            }
            return;
        }
        const bool nuovo = !m_anello;
        if (nuovo) {
            m_anello = new AnelloFuoco(m_controllo);
            m_anello->raggio = m_raggio;
            m_anello->colore = m_colore;
        }
        m_anello->acceso = true;
        m_anello->setGeometry(m_controllo->rect());
        m_anello->raise();
        if (nuovo)
            m_anello->show();
        else
            m_anello->update();
    }

    QWidget *m_controllo;
    std::function<void()> m_premi;
    qreal m_raggio;
    QColor m_colore;
    QPointer<AnelloFuoco> m_anello;
};

// The ring around a control, drawn in a container of it: a sibling laid
// over the control, wider by the ring and its gap on every side.
class AnelloAttorno : public QWidget {
public:
    AnelloAttorno(CornerRadii raggi, QColor colore, QWidget *padre)
        : QWidget(padre)
        , m_raggi(raggi)
        , m_colore(colore) {
        setObjectName(QString::fromLatin1(kNomeAnello));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(
            QPen(m_colore.isValid() ? m_colore : TesselFlowTheme::of(this)->tealPrimaryV2(), 2));
        p.setBrush(Qt::NoBrush);
        // The pen's middle line, 1 px in from the edge; the corners grow with it.
        const qreal fuori = kDistanzaAnelloFuori - 1;
        const auto piu = [fuori](qreal r) { return r > 0 ? r + fuori : 0; };
        const CornerRadii r{piu(m_raggi.topLeft), piu(m_raggi.topRight), piu(m_raggi.bottomLeft),
                            piu(m_raggi.bottomRight)};
        // Where its container leaves no room the ring is cut off there rather
        // than drawn over the control: the control's own pixels never change.
        const int d = kDistanzaAnelloFuori;
        p.setClipRegion(QRegion(rect()).subtracted(QRegion(intero.adjusted(d, d, -d, -d))));
        p.drawPath(roundedPath(QRectF(intero).adjusted(1, 1, -1, -1), r));
    }

public:
    // The whole ring, in this widget's coordinates: larger than the widget
    // where the container cuts it.
    QRect intero;

private:
    CornerRadii m_raggi;
    QColor m_colore;
};

bool eVistaScorrevole(const QWidget *w) {
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
    return area && area->viewport() == w;
}

class AnelloFuori : public QObject {
public:
    AnelloFuori(QWidget *controllo, CornerRadii raggi, QColor colore)
        : QObject(controllo)
        , m_controllo(controllo)
        , m_raggi(raggi)
        , m_colore(colore) {
        setObjectName(QString::fromLatin1(kNomeFuori));
        controllo->installEventFilter(this);
    }

    // Later, not now: the ring's container may be deleting its children,
    // the ring among them, from a list it took before.
    ~AnelloFuori() override {
        lasciaAntenati();
        if (m_anello) {
            m_anello->hide();
            m_anello->deleteLater();
        }
    }

    QWidget *anello() const {
        return m_acceso && m_anello && m_anello->isVisible() ? m_anello : nullptr;
    }

protected:
    bool eventFilter(QObject *o, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (o == m_controllo && !m_anello)
                prepara();
            break;
        case QEvent::FocusIn:
            if (o == m_controllo)
                mostra();
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
            if (o == m_controllo)
                nascondi();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (anello())
                posiziona();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QRect attorno(const QWidget *ospite) const {
        const int d = kDistanzaAnelloFuori;
        return QRect(m_controllo->mapTo(ospite, QPoint(0, 0)), m_controllo->size())
            .adjusted(-d, -d, d, d);
    }

    // The nearest container that holds the whole ring, stopping at a
    // scrolled view (the ring never covers what lies outside it) and at the
    // window.
    QWidget *ospite() const {
        QWidget *o = m_controllo->parentWidget();
        while (o && !o->rect().contains(attorno(o)) && !o->isWindow() && !eVistaScorrevole(o) &&
               o->parentWidget())
            o = o->parentWidget();
        return o;
    }

    // Where a scrolled view or the window leaves no room, the ring keeps
    // inside it and is left out on that side.
    void posiziona() {
        if (!m_anello || !m_anello->parentWidget())
            return;
        const QRect intero = attorno(m_anello->parentWidget());
        const QRect mostrato = intero & m_anello->parentWidget()->rect();
        m_anello->intero = intero.translated(-mostrato.topLeft());
        m_anello->setGeometry(mostrato);
        m_anello->update();
    }

    // Showing a child has every layout up to the window worked out again: the
    // ring is shown, with no size, while its control is shown with its page,
    // where that work is done anyway, not at the control's first focus.
    void prepara() {
        QWidget *o = ospite();
        if (!o)
            return;
        m_anello = new AnelloAttorno(m_raggi, m_colore, o);
        m_anello->setGeometry(QRect(attorno(o).topLeft(), QSize(0, 0)));
        m_anello->show();
    }

    // The ring stays shown in its container, with no size while the control
    // has no focus: showing or hiding it would cost that work at each focus
    // change.
    void mostra() {
        QWidget *o = ospite();
        if (!o)
            return;
        bool daMostrare = false;
        if (!m_anello) {
            m_anello = new AnelloAttorno(m_raggi, m_colore, o);
            daMostrare = true;
        } else if (m_anello->parentWidget() != o) {
            m_anello->setParent(o);
            daMostrare = true;
        }
        m_acceso = true;
        // A container between the control and the ring that moves, moves the control.
        lasciaAntenati();
        for (QWidget *w = m_controllo->parentWidget(); w && w != o; w = w->parentWidget()) {
            w->installEventFilter(this);
            m_antenati << w;
        }
        posiziona();
        m_anello->raise();
        if (daMostrare)
            m_anello->show();
    }

    void nascondi() {
        lasciaAntenati();
        m_acceso = false;
        if (m_anello)
            m_anello->setGeometry(QRect(m_anello->pos(), QSize(0, 0)));
    }

    void lasciaAntenati() {
        for (const QPointer<QWidget> &w : std::as_const(m_antenati))
            if (w)
                w->removeEventFilter(this);
        m_antenati.clear();
    }

    QWidget *m_controllo;
    CornerRadii m_raggi;
    QColor m_colore;
    QPointer<AnelloAttorno> m_anello;
    bool m_acceso = false;
    QList<QPointer<QWidget>> m_antenati;
};

AnelloFuori *fuoriDi(const QWidget *controllo) {
    return controllo ? controllo->findChild<AnelloFuori *>(QString::fromLatin1(kNomeFuori),
                                                           Qt::FindDirectChildrenOnly)
                     : nullptr;
}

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
    ui::setStopWithControls(controllo);
    auto *tasti = new TastiControllo(controllo, std::move(premi), raggio);
    tasti->interno = !fuoriDi(controllo);
}

void anelloFuori(QWidget *controllo, CornerRadii raggi, QColor colore) {
    if (!controllo)
        return;
    delete fuoriDi(controllo);
    new AnelloFuori(controllo, raggi, colore);
    if (TastiControllo *tasti = tastiDi(controllo))
        tasti->interno = false;
}

void formaAnelloFuoco(QWidget *controllo, qreal raggio, QColor colore) {
    if (TastiControllo *tasti = tastiDi(controllo))
        tasti->forma(raggio, colore);
}

QWidget *anelloFuocoDi(const QWidget *controllo) {
    if (TastiControllo *tasti = tastiDi(controllo); tasti && tasti->anello())
        return tasti->anello();
    AnelloFuori *fuori = fuoriDi(controllo);
    return fuori ? fuori->anello() : nullptr;
}

} // namespace orv
