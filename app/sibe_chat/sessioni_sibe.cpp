/*
 * Shows a user's saved conversations and keeps them current through a database subscription. Each
 * document is turned into a session, and ridisegna() then picks what to show: an error text, a
 * waiting indicator or the list. Once the list is up, new results and a change of current
 * conversation go through aggiorna(), which hands the model keys, rows and the set of changed ids
 * so that it need not start over. Ordering and removal of duplicates happen on the device, at each
 * update.
 */
#include "sibe_chat/sessioni_sibe.h"

#include "backend/backend.h"
#include "backend/schema/util/firestore_util.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/clock.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QSet>
#include <QTextLayout>
#include <QVBoxLayout>

namespace orv {

namespace {

// Upper bound passed to the query, so it applies before the sessions are ordered on the device.
constexpr int kMassimoSessioni = 200;

// One row: a rounded box that opens its conversation.
class RigaSessione : public AreaCliccabile {
public:
    RigaSessione(AsyncAction azione, bool corrente, QWidget *parent)
        : AreaCliccabile(std::move(azione), parent)
        , m_corrente(corrente) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto tema = TesselFlowTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal spessore = m_corrente ? 1.5 : 1.0;
        // A pen is centred on its path, so the box is inset by half the pen width to keep the
        // whole outline inside the widget. With a 1.5 pen on a 100 pixel wide row the path runs
        // from 0.75 to 99.25 and the stroke covers 0 to 100.
        const QRectF r =
            QRectF(rect()).adjusted(spessore / 2, spessore / 2, -spessore / 2, -spessore / 2);
        p.setPen(QPen(m_corrente ? tema->tealPrimaryV2() : tema->grayBorderV2(), spessore));
        p.setBrush(m_corrente ? tema->tealLightV2() : QColor(Qt::white));
        p.drawRoundedRect(r, 12, 12);
    }

private:
    bool m_corrente;
};

// A title on at most two lines, the rest cut with an ellipsis.
class TitoloDueRighe : public QLabel {
public:
    TitoloDueRighe(const QString &testo, QWidget *parent)
        : QLabel(testo, parent)
        , m_completo(testo) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        // Cuts again from the full text at each resize, not from the text on show, so widening the
        // label brings back words that were cut.
        const QString cortato = dueRighe(contentsRect().width());
        // Setting a text can cause a new layout and another resize, so an unchanged result must
        // stop here.
        if (cortato != text())
            setText(cortato);
    }

private:
    QString dueRighe(int larghezza) const {
        // Before the label has a usable width there is nothing to measure against, so the text
        // stays whole.
        if (larghezza <= 0)
            return m_completo;
        QTextLayout impaginato(m_completo, font());
        QTextOption opzioni;
        // A single word wider than the label is broken inside, so no line runs past the width.
        opzioni.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        impaginato.setTextOption(opzioni);
        impaginato.beginLayout();
        QList<QTextLine> righe;
        // Lays out the whole text to learn how many lines it needs; createLine() returns an
        // invalid line once the text is used up.
        for (QTextLine r = impaginato.createLine(); r.isValid(); r = impaginato.createLine()) {
            r.setLineWidth(larghezza);
            righe << r;
        }
        impaginato.endLayout();
        if (righe.size() <= 2)
            return m_completo;
        const QString prima = m_completo.mid(righe[0].textStart(), righe[0].textLength());
        // Takes everything from the second line to the end, not just that line, so that the cut
        // leaves an ellipsis. If the lines are "Ferie di agosto", "e permessi per" and "il
        // rientro", the rest is "e permessi per il rientro", and it is shortened to one line such
        // as "e permessi p…".
        const QString resto = m_completo.mid(righe[1].textStart());
        return prima.trimmed() + QLatin1Char('\n') +
               fontMetrics().elidedText(resto, Qt::ElideRight, larghezza);
    }

    // The source of every cut; text() may hold only the shortened form.
    QString m_completo;
};

QWidget *rigaSessione(const SessioneSibe &s, bool corrente, const QString &data,
                      const ApriSessione &onApri, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    // The id is copied into the action, because the row may be clicked long after the reference s
    // has ceased to be valid.
    auto *riga = new RigaSessione(
        [onApri, id = s.id]() -> QCoro::Task<void> {
            if (onApri)
                onApri(id);
            co_return;
        },
        corrente, parent);
    riga->setObjectName(QStringLiteral("sessione_riga"));
    riga->setProperty("sessioneId", s.id);
    riga->setProperty("corrente", corrente);
    auto *col = new QVBoxLayout(riga);
    col->setContentsMargins(10, 8, 10, 8);
    col->setSpacing(2);
    auto *titolo = new TitoloDueRighe(titoloSessioneConContesto(s), riga);
    const TextStyle stile =
        tema->bodyMedium().override({.fontSize = 14, .fontWeight = corrente ? 700 : 400});
    // Set before the row's layout gives the title its width, so dueRighe() measures with the font
    // that is really drawn.
    titolo->setFont(stile.toFont());
    QPalette colori = titolo->palette();
    colori.setColor(QPalette::WindowText, stile.colorOr(QColor(Qt::black)));
    titolo->setPalette(colori);
    titolo->setObjectName(QStringLiteral("sessione_titolo"));
    // Keeps the whole title readable from outside, since the label's own text may be cut.
    titolo->setProperty("testoCompleto", titoloSessioneConContesto(s));
    col->addWidget(titolo);
    // Without a date label the row is simply shorter, with no blank line left in its place.
    if (!data.isEmpty()) {
        QLabel *quando = testoConStile(
            data, tema->bodySmall().override({.color = tema->grayTextLightV2(), .fontSize = 11}),
            riga);
        quando->setObjectName(QStringLiteral("sessione_data"));
        col->addWidget(quando);
    }
    return riga;
}

} // namespace

ElencoSessioniSibe::ElencoSessioniSibe(const QList<SessioneSibe> &sessioni,
                                       const QString &sessioneCorrente, const QDateTime &adesso,
                                       ApriSessione onApri, NuovaSessione onNuova, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("elenco_sessioni"));
    const auto tema = TesselFlowTheme::of(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(8);

    auto *testa = new QHBoxLayout();
    testa->addWidget(testoConStile(QStringLiteral("Conversazioni"),
                                   tema->bodyMedium().override({.fontSize = 15, .fontWeight = 700}),
                                   this));
    testa->addStretch();
    TesselFlowIconButton::Settings nuova;
    nuova.icon = FFIcon{QStringLiteral("add_comment"), 22, tema->tealPrimaryV2()};
    nuova.buttonSize = 36;
    auto *bottone = new TesselFlowIconButton(
        nuova,
        [onNuova]() -> QCoro::Task<void> {
            if (onNuova)
                onNuova();
            co_return;
        },
        this);
    bottone->setObjectName(QStringLiteral("sessione_nuova"));
    bottone->setToolTip(QStringLiteral("Nuova conversazione"));
    testa->addWidget(bottone);
    col->addLayout(testa);

    QLabel *vuoto = testoConStile(
        QStringLiteral("Nessuna conversazione salvata: scrivi a Sibe e la ritrovi qui."),
        tema->bodyMedium().override({.color = tema->grayTextLightV2()}), this);
    vuoto->setObjectName(QStringLiteral("sessioni_vuote"));
    m_vuoto = vuoto;
    vuoto->setWordWrap(true);
    m_vuoto->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    col->addWidget(m_vuoto, 0, Qt::AlignTop);

    m_righe = new ui::KeyedListModel<RigaElencoSessioni>(this);
    m_vista = new ui::LongListView(this);
    m_vista->setObjectName(QStringLiteral("sessioni_righe"));
    m_vista->setSpacing(4);
    // Only an estimate, because real heights vary: a title takes one or two lines and the date may
    // be absent.
    m_vista->setEstimatedRowHeight(56);
    m_vista->setAutoFillBackground(false);
    m_vista->viewport()->setAutoFillBackground(false);
    m_vista->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    {
        auto *righe = m_righe;
        ApriSessione apri = onApri;
        // The factory looks the row up in the model when a widget is built, so it uses the values
        // of the latest update and not those present at construction.
        m_vista->setRowFactory([righe, apri](const QModelIndex &i, QWidget *parent) {
            const RigaElencoSessioni &r = righe->value(i.row());
            return rigaSessione(r.sessione, r.corrente, r.data, apri, parent);
        });
    }
    m_vista->setModel(m_righe);
    col->addWidget(m_vista, 1);
    // Comes last because it needs the model, the view and the empty-list text to exist; it also
    // decides which of the last two is visible.
    aggiorna(sessioni, sessioneCorrente, adesso);
}

void ElencoSessioniSibe::aggiorna(const QList<SessioneSibe> &sessioni,
                                  const QString &sessioneCorrente, const QDateTime &adesso) {
    const QList<SessioneSibe> ordinate = ordinaSessioni(sessioni);
    QStringList chiavi;
    QList<RigaElencoSessioni> righe;
    QSet<QString> viste;
    QSet<QString> cambiate;
    for (const SessioneSibe &s : ordinate) {
        // Keys must be unique in the model, so of two sessions with the same id only the first in
        // sorted order is kept.
        if (viste.contains(s.id))
            continue;
        viste.insert(s.id);
        // The current mark and the date label are part of the row, so a row can change even when
        // its document did not, for example when "today" has become another day.
        const RigaElencoSessioni r{s, s.id == sessioneCorrente,
                                   etichettaDataSessione(s.ultimoMessaggio, adesso)};
        const int prima = m_righe->rowOf(s.id);
        // Compares with the rows still in the model, so it must run before update(). A negative
        // index means a new id, which is not a change. Moving the current mark from A to B, with
        // all else equal, puts just A and B in the set.
        if (prima >= 0 && !(m_righe->value(prima) == r))
            cambiate.insert(s.id);
        chiavi << s.id;
        righe << r;
    }
    m_righe->update(chiavi, righe, cambiate);
    m_vuoto->setVisible(righe.isEmpty());
    m_vista->setVisible(!righe.isEmpty());
}

SessioniSibe::SessioniSibe(const QString &uid, const QString &sessioneCorrente, ApriSessione onApri,
                           NuovaSessione onNuova, QWidget *parent)
    : QWidget(parent)
    , m_corrente(sessioneCorrente)
    , m_onApri(std::move(onApri))
    , m_onNuova(std::move(onNuova)) {
    setObjectName(QStringLiteral("sessioni_sibe"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // daDocumento() has no failing path, so a document with missing fields still gives a session,
    // with those fields left empty.
    const RecordBuilder<SessioneSibe> leggi = [](const db::DocumentSnapshot &d) {
        return core::Result<SessioneSibe>(daDocumento(d));
    };
    // No order asked of the database: it would leave out the conversations
    // without `ultimoMessaggio`. The list is ordered on the device.
    const QueryBuilder filtro = [uid](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("idUtente")), db::Op::Equal, db::Value(uid));
    };
    // The callbacks capture a bare this, so the subscription held in m_sub must not outlive the
    // widget.
    m_sub = queryCollection<SessioneSibe>(db::CollectionReference(QStringLiteral("chatSibe")),
                                          leggi, filtro, kMassimoSessioni)
                .subscribe(
                    [this](const QList<SessioneSibe> &sessioni) {
                        m_sessioni = sessioni;
                        ridisegna();
                    },
                    [this](const core::StreamError &) {
                        m_errore = true;
                        ridisegna();
                    });
    // Shows the waiting indicator when no result has arrived yet. If one came during subscribe(),
    // the list already exists and this call only refreshes it.
    ridisegna();
}

SessioniSibe::~SessioniSibe() = default;

SessioneSibe SessioniSibe::daDocumento(const db::DocumentSnapshot &documento) {
    const QVariantMap dati = mapFromFirestore(documento.data());
    SessioneSibe s;
    s.id = documento.id();
    const QVariant titolo = dati.value(QStringLiteral("titolo"));
    s.titolo = titolo.isNull() ? QString() : titolo.toString();
    const QVariant ultimo = dati.value(QStringLiteral("ultimoMessaggio"));
    // Only a real, valid date is accepted; a text or a number in this field leaves ultimoMessaggio
    // at its default.
    if (ultimo.metaType() == QMetaType::fromType<QDateTime>() && ultimo.toDateTime().isValid())
        s.ultimoMessaggio = localValues(ultimo.toDateTime());
    const QVariant contesto = dati.value(QStringLiteral("contesto"));
    // The context title is set only when contesto is a map holding a non-null titolo; otherwise
    // titoloContesto is left untouched.
    if (contesto.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariant t = contesto.toMap().value(QStringLiteral("titolo"));
        if (t.isValid() && !t.isNull())
            s.titoloContesto = t.toString();
    }
    return s;
}

void SessioniSibe::impostaSessioneCorrente(const QString &id) {
    // Selecting the conversation that is already current costs no redraw.
    if (id == m_corrente)
        return;
    m_corrente = id;
    ridisegna();
}

void SessioniSibe::ridisegna() {
    // A live change or a new current conversation touches only the rows it changed.
    if (m_elenco && m_figlio == m_elenco && !m_errore && m_sessioni) {
        m_elenco->aggiorna(*m_sessioni, m_corrente, core::clock().now());
        return;
    }
    if (m_figlio) {
        layout()->removeWidget(m_figlio);
        // deleteLater() leaves the old child alive until the event loop runs, so it is taken out
        // of the layout and hidden now to avoid showing it beside the new one.
        m_figlio->hide();
        m_figlio->deleteLater();
    }
    const auto tema = TesselFlowTheme::of(this);
    QWidget *figlio = nullptr;
    // Tested before the sessions, so an error replaces the list even when earlier results are
    // still held.
    if (m_errore) {
        QLabel *errore =
            testoConStile(QStringLiteral("Cronologia non disponibile."),
                          tema->bodyMedium().override({.color = tema->grayTextLightV2()}), this);
        errore->setObjectName(QStringLiteral("sessioni_errore"));
        errore->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        errore->setContentsMargins(12, 12, 12, 12);
        figlio = errore;
    } else if (!m_sessioni) {
        auto *attesa = new QWidget(this);
        auto *centro = new QHBoxLayout(attesa);
        auto *giro = new AttesaStandard(attesa, 20, tema->tealPrimaryV2(), 2.5);
        centro->addWidget(giro, 0, Qt::AlignCenter);
        figlio = attesa;
    } else {
        // Reached when the first result is in; later calls find this list on show and take the
        // short path at the top.
        m_elenco = new ElencoSessioniSibe(*m_sessioni, m_corrente, core::clock().now(), m_onApri,
                                          m_onNuova, this);
        figlio = m_elenco;
    }
    // Remembered so that the next call can tell which child is on show and either update or
    // replace it.
    m_figlio = figlio;
    layout()->addWidget(figlio);
}

} // namespace orv
