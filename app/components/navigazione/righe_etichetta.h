/*
 * Declares rows that pair a label with a value, in an editable, a read-only and a two-line form,
 * plus model classes with set-up and tear-down hooks. A row gets its texts and its action when it
 * is built and has no public setter, so showing another value means building another row. The
 * editable row is sized from its window, so it follows its own show and resize events and can also
 * filter those of another widget.
 */
#pragma once

#include "components/navigazione/componenti_condivisi.h"

#include <QLineEdit>
#include <QPointer>

#include <memory>

namespace orv {

class RowEditLabelModel : public TesselFlowModel {
public:
    void initState(QWidget *) override;
    void dispose() override;

    // Deleted by the model through unique_ptr. A Qt parent that died first would delete it as
    // well, so do not give it one that the model can outlive.
    std::unique_ptr<QWidget> focusNode;
    std::unique_ptr<QLineEdit> textController;
};

class RowInfoLabelModel : public TesselFlowModel {
public:
    void initState(QWidget *) override {}
    void dispose() override {}
};

class BoxRiferimentoModel : public TesselFlowModel {
public:
    void initState(QWidget *) override {}
    void dispose() override {}
};

// A settings row: the label box (0.68 of the window's width) and the value.
class RowEditLabelWidget : public QWidget {
    Q_OBJECT
public:
    RowEditLabelWidget(bool modificabile, const QString &valore, const QString &etichetta,
                       AsyncAction azione, QWidget *info = nullptr, QWidget *parent = nullptr);

    QWidget *boxEtichetta() const { return m_sinistra; }
    QWidget *boxValore() const { return m_destra; }
    QWidget *bottoneTimer() const { return m_timer; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Qt calls this before the watched object gets the event; returning true keeps the event from
    // it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void misura();

    QWidget *m_sinistra = nullptr;
    QWidget *m_destra = nullptr;
    QWidget *m_timer = nullptr;
    // Weak because the row does not own it: it reads null once that widget is destroyed.
    QPointer<QWidget> m_finestraOsservata;
};

// A read-only row: label and value ("n.d." when missing), with an edit icon
// when changes are allowed.
class RowInfoLabelWidget : public QWidget {
    Q_OBJECT
public:
    // A `valore` of nullopt means missing, which is a different input from an empty text.
    RowInfoLabelWidget(const QString &etichetta, const std::optional<QString> &valore,
                       bool modificabile, AsyncAction azione = {}, QWidget *parent = nullptr);
    QString valoreMostrato() const;
    QWidget *iconaModifica() const { return m_icona; }

private:
    QLabel *m_valore = nullptr;
    QWidget *m_icona = nullptr;
};

// A two-line box naming a reference person.
class BoxRiferimentoWidget : public QWidget {
    Q_OBJECT
public:
    BoxRiferimentoWidget(const QString &ruolo, const QString &persona, bool modificabile,
                         AsyncAction azione, QWidget *parent = nullptr);
    QString ruoloMostrato() const;
    QString personaMostrata() const;
    QWidget *iconaModifica() const { return m_icona; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_ruolo = nullptr;
    QLabel *m_persona = nullptr;
    QWidget *m_icona = nullptr;
};

} // namespace orv
