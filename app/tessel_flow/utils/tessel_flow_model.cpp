/*
 * Binds page models to widgets and releases them. createModel searches the providers and the
 * pending stack kept here for an offered model, or has a keeper own a new one, then calls _init. A
 * depth counter raised during initState tells it whether a new model belongs to an enclosing one.
 */
#include "tessel_flow/utils/tessel_flow_model.h"

#include <vector>

namespace orv {

namespace detail {
namespace {
// A count, not a flag: one model's initState can initialise another, and the inner end must not
// clear the outer state.
int g_initDepth = 0;
}
struct InitScope {
    InitScope() { ++g_initDepth; }
    ~InitScope() { --g_initDepth; }
};
bool insideInitState() {
    return g_initDepth > 0;
}
} // namespace detail

void TesselFlowModel::_init(QWidget *context) {
    if (isInitialised)
        return;
    // Set before initState, so a nested _init on the same model returns at once.
    isInitialised = true;
    detail::InitScope scope;
    initState(context);
}

void TesselFlowModel::maybeDispose() {
    if (disposeWithWidget)
        dispose();
}

TesselFlowModel &TesselFlowModel::setOnUpdate(const std::function<void()> &onUpdate) {
    Q_UNUSED(onUpdate);
    return *this;
}

namespace detail {

ModelProvider::ModelProvider(TesselFlowModel *model, QWidget *child)
    : QObject(child)
    , m_model(model) {}

ModelKeeper::ModelKeeper(std::unique_ptr<TesselFlowModel> model, QWidget *owner, bool disposesModel)
    : QObject(owner)
    , m_model(std::move(model))
    , m_disposesModel(disposesModel) {}

ModelKeeper::~ModelKeeper() {
    if (m_model && m_disposesModel)
        m_model->maybeDispose();
}

namespace {
std::vector<TesselFlowModel *> &pending() {
    static std::vector<TesselFlowModel *> models;
    return models;
}
} // namespace

TesselFlowModel *const *pendingBegin() {
    return pending().data();
}
TesselFlowModel *const *pendingEnd() {
    return pending().data() + pending().size();
}
void pushPending(TesselFlowModel *model) {
    pending().push_back(model);
}
void popPending() {
    pending().pop_back();
}

} // namespace detail

QWidget *wrapWithModel(TesselFlowModel *model, QWidget *child,
                       const std::function<void()> &updateCallback) {
    model->setOnUpdate(updateCallback);
    model->disposeWithWidget = false;
    if (child)
        new detail::ModelProvider(model, child);
    return child;
}

FieldCheck asValidator(const ContextFieldCheck &check, QWidget *context) {
    if (!check)
        return {};
    // Once the widget is gone the check still runs, with a null context it has to accept.
    QPointer<QWidget> bound(context);
    return [check, bound](const QString &text) { return check(bound.data(), text); };
}

} // namespace orv
