#pragma once

#include "platform/db/path.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QPlainTextEdit;

namespace orv {

class HeaderGenericoModel;
class MenuBottomModel;

class UtenteAbitudiniAlimentariV2Model : public TesselFlowModel {
public:
    void initState(QWidget *context) override;
    void dispose() override;

    std::unique_ptr<HeaderGenericoModel> headerGenericoModel;
    std::unique_ptr<MenuBottomModel> menuBottomModel;
};

// The page of route "utenteAbitudiniAlimentariV2": the user's eating habits,
// allergies and intolerances, each edited in its own sheet.
class UtenteAbitudiniAlimentariV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit UtenteAbitudiniAlimentariV2Widget(QWidget *parent = nullptr);

private:
    QWidget *righe(QWidget *context);
    QCoro::Task<void> apri(QWidget *foglio);

    UtenteAbitudiniAlimentariV2Model *m_model = nullptr;
};

// One of the two text sheets: the field starts from the stored value of `chiave`;
// "Conferma" writes it on the user's record, then to the HR-side copy.
class FoglioTestoDieta : public QWidget {
    Q_OBJECT
public:
    FoglioTestoDieta(QString chiave, const QString &suggerimento, QWidget *parent = nullptr);

private:
    QCoro::Task<void> conferma();

    QString m_chiave;
    QPlainTextEdit *m_campo = nullptr;
};

class BSAbitudiniV2Widget : public FoglioTestoDieta {
    Q_OBJECT
public:
    explicit BSAbitudiniV2Widget(QWidget *parent = nullptr);
};

class BSIntollleranzeV2Widget : public FoglioTestoDieta {
    Q_OBJECT
public:
    explicit BSIntollleranzeV2Widget(QWidget *parent = nullptr);
};

// The allergy sheet: a multi-select over the allergen list; "Conferma" writes
// the user's record and the HR-side copy (when there is one) together.
class BSAllergieV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit BSAllergieV2Widget(QWidget *parent = nullptr);

    QStringList selezione() const { return m_selezione; }

private:
    QWidget *controlli(QWidget *parent);
    QCoro::Task<void> conferma();

    QStringList m_selezione;
    std::unique_ptr<FormListFieldController<QString>> m_controller;
    std::optional<db::DocumentReference> m_copia;
};

} // namespace orv
