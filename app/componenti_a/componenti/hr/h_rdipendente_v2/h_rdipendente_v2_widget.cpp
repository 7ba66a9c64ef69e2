/*
 * Draws one employee as a white card: name, subtitle, optional task lines, an expiry badge and an
 * arrow. The constructor builds everything from the record and the tasks, and nothing refreshes it
 * afterwards, so new data needs a new widget. Name and subtitle use a label that cuts its text to
 * the width at each resize and adapts its own height. The accessors return the uncut text of those
 * two labels.
 */
#include "componenti_a/componenti/hr/h_rdipendente_v2/h_rdipendente_v2_widget.h"

#include "components/elenco_aziende/liste_ereditate.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/clock.h"
#include "platform/core/text_direction.h"
#include "platform/ui/plain_text.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <QVBoxLayout>

namespace orv {
namespace {

// A label that shows its text on at most `righe` lines, the last one elided.
class TestoTroncato : public QLabel {
public:
    TestoTroncato(QString testo, int righe, QWidget *parent)
        : QLabel(parent)
        // Drawn without directional controls: they would reorder what follows.
        , m_testo(core::withoutDirectionalControls(testo))
        , m_righe(righe) {
        setMinimumWidth(40);
        // The ignored horizontal policy lets the layout make the label narrower than its text, so
        // a long name is cut instead of widening the row.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setTextFormat(Qt::PlainText);
        setToolTip(ui::plainToolTip(m_testo));
        setText(m_testo);
        setFixedHeight(fontMetrics().lineSpacing() + 2);
    }
    QString testoPieno() const { return m_testo; }
    QSize sizeHint() const override {
        // At least one line is counted, so an empty text keeps its height. With a line spacing of
        // 15, two lines give 15 * 2 + 2 = 32.
        return {200, fontMetrics().lineSpacing() * std::max(1, m_mostrate) + 2};
    }
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *e) override {
        QLabel::resizeEvent(e);
        aggiorna();
    }

private:
    // Breaks the full text again for the present width. It starts from m_testo and not from
    // text(), which may already be cut, so widening the label brings words back.
    void aggiorna() {
        const QFontMetrics fm = fontMetrics();
        const int w = std::max(1, width());
        QTextLayout layout(m_testo, font());
        layout.beginLayout();
        QStringList righe;
        while (righe.size() < m_righe) {
            QTextLine linea = layout.createLine();
            // The text ended before the permitted number of lines was used.
            if (!linea.isValid())
                break;
            linea.setLineWidth(w);
            // The last permitted line takes all the remaining text and elides it. With a limit of
            // 2, the first line holds what the layout fits and the second the rest, cut if too
            // long; with a limit of 1, the whole text is elided at once.
            const bool ultima = righe.size() == m_righe - 1;
            const QString resto = m_testo.mid(linea.textStart());
            righe << (ultima ? fm.elidedText(resto, Qt::ElideRight, w)
                             : m_testo.mid(linea.textStart(), linea.textLength()).trimmed());
        }
        layout.endLayout();
        setText(righe.join(QLatin1Char('\n')));
        // A new fixed height can cause another resize event. Acting only when the line count
        // changes stops the cycle, since the same width gives the same count.
        if (int(righe.size()) != m_mostrate) {
            m_mostrate = int(righe.size());
            setFixedHeight(sizeHint().height());
        }
    }

    QString m_testo;
    int m_righe;
    int m_mostrate = 1;
};

// The orange pill of the expiry badge.
class Pillola : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x98, 0x00));
        // A radius of half the height makes the ends semicircles: 10 for a pill 20 high.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The painter must finish before QLabel opens its own on the same widget. The text is then
        // drawn over the pill.
        p.end();
        QLabel::paintEvent(e);
    }
};

} // namespace

// Joins the person's details and their superiors with a dot, and leaves the separator out when
// there are no superiors to name.
QString sottotitoloDipendente(const InfoUtentiRecord &r) {
    const QString base =
        sottotitoloPersona(r.azienda(), r.grado(), r.idUtente(), r.livelloGestione());
    const QString superiori =
        superioriPersona(r.grado(), r.quadro(), r.saltaGrado(), r.superiore());
    return superiori.isEmpty() ? base : base + QStringLiteral(" · ") + superiori;
}

HRdipendenteV2Widget::HRdipendenteV2Widget(const InfoUtentiRecord &r,
                                           const std::optional<IncarichiPersona> &incarichi,
                                           QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(parent);
    setMinimumHeight(60);
    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(14, 10, 10, 10);
    riga->setSpacing(8);
    auto *colonna = new QVBoxLayout;
    colonna->setSpacing(3);
    QString nome = fullName(r.name(), r.surname());
    if (nome.isEmpty())
        nome = QStringLiteral("nome cognome");
    m_nome = new TestoTroncato(nome, 1, this);
    m_nome->setObjectName(QStringLiteral("dipendente_nome"));
    m_nome->setFont(tema->titleSmall().override({.fontWeight = 700}).toFont());
    colonna->addWidget(m_nome);
    m_sottotitolo = new TestoTroncato(sottotitoloDipendente(r), 2, this);
    m_sottotitolo->setObjectName(QStringLiteral("dipendente_sottotitolo"));
    m_sottotitolo->setFont(tema->bodySmall().toFont());
    // A palette, not a style sheet: a sheet per row made the rows slow to build.
    QPalette grigio = m_sottotitolo->palette();
    grigio.setColor(QPalette::WindowText, tema->secondaryText());
    m_sottotitolo->setPalette(grigio);
    colonna->addWidget(m_sottotitolo);
    // Without a value for the tasks, neither task lines nor badge are created, and m_avviso is not
    // assigned here.
    if (incarichi) {
        for (const QString &testo : righeIncarichi(*incarichi)) {
            auto *l = testoConStile(
                testo, tema->bodySmall().override({.color = tema->tealPrimaryV2()}), this);
            l->setObjectName(QStringLiteral("dipendente_incarico"));
            l->setWordWrap(true);
            colonna->addWidget(l);
            m_righe << l;
        }
        // The expiry is judged against the clock at construction time, so the badge does not
        // change while the row stays on screen.
        if (const std::optional<QString> avviso = avvisoScadenza(*incarichi, core::clock().now())) {
            m_avviso = new Pillola(*avviso, this);
            m_avviso->setTextFormat(Qt::PlainText);
            m_avviso->setObjectName(QStringLiteral("dipendente_scadenza"));
            m_avviso->setFont(tema->bodySmall().override({.fontWeight = 700}).toFont());
            m_avviso->setStyleSheet(QStringLiteral("color: white; padding: 2px 10px;"));
            colonna->addWidget(m_avviso, 0, Qt::AlignLeft);
        }
    }
    riga->addLayout(colonna, 1);
    riga->addWidget(
        iconaWidget(FFIcon{QStringLiteral("chevron_right"), 18, tema->secondaryText()}, this), 0,
        Qt::AlignVCenter);
}

QString HRdipendenteV2Widget::nome() const {
    // The cast holds because the constructor puts a TestoTroncato in m_nome; the same goes for
    // m_sottotitolo below. A different label type there would make it invalid.
    return static_cast<TestoTroncato *>(m_nome)->testoPieno();
}
QString HRdipendenteV2Widget::sottotitolo() const {
    return static_cast<TestoTroncato *>(m_sottotitolo)->testoPieno();
}
QStringList HRdipendenteV2Widget::righe() const {
    QStringList out;
    for (const QLabel *l : m_righe)
        out << l->text();
    return out;
}
QString HRdipendenteV2Widget::avviso() const {
    // An empty string means that the row has no badge.
    return m_avviso ? m_avviso->text() : QString();
}

void HRdipendenteV2Widget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p.setBrush(Qt::white);
    // The half-pixel inset keeps the border, 1 wide, entirely inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace orv
